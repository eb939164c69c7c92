"""Session files, workbooks and the application's data file as the checks of the release binary write
them: a session of channels, a workbook of channels to import, and the data file that names the
session a start loads."""
import json

SESSION_KEYS = ["NoteStore", "channelStore", "frequencyStore", "groupStore", "receiverStore", "transmitterStore"]


def leaf(kind, value_type, value):
    return {"attributeType": kind, "valueType": value_type, "value": value}


def channel_uuid(n):
    return "00000000-0000-4000-8000-%012d" % n


def channel(n, group=0):
    """(uuid, record) of a session's channel n, on transmitter 4660 + n, in `group`."""
    uuid = channel_uuid(n)
    config = lambda value, value_type: leaf("config", value_type, value)  # noqa: E731
    return uuid, {
        "id": leaf("property", 4, uuid), "name": config(f"Ch {n}", 4), "txId": config(str(4660 + n), 4),
        "slotIndex": config(n, 2), "frequency": config(0, 3), "group": config(group, 2), "rxId": config("", 4),
        "rxChannelNumber": config("", 4), "rxPanelVisible": config(True, 5), "settingsLock": config(True, 5),
        "uiTabIndex": config(0, 2),
    }


def session_of_channels(count, groups=1):
    """A session of `count` channels, put in the first `groups` groups in turn."""
    content = {store: {} for store in SESSION_KEYS}
    content["channelStore"]["channelInventory"] = dict(channel(n, n % groups) for n in range(count))
    return content


def session_text_of_channels(count, groups=1):
    """`json.dumps(session_of_channels(count, groups))`, written out from one channel's text: a session
    of 100,000 channels in half the time."""
    n, group = 987654321, 123454321
    uuid, record = channel(n, group)
    template = (json.dumps(record).replace("%", "%%").replace(uuid, "%(uuid)s").replace(f"Ch {n}", "Ch %(n)d")
                .replace(f'"{4660 + n}"', '"%(tx)d"').replace(str(n), "%(n)d").replace(str(group), "%(group)d"))
    content = {store: {} for store in SESSION_KEYS}
    content["channelStore"]["channelInventory"] = "@"
    head, tail = json.dumps(content).split('"@"')
    channels = []
    for n in range(count):
        uuid = channel_uuid(n)
        channels.append(f'"{uuid}": ' + template % {"uuid": uuid, "n": n, "tx": 4660 + n, "group": n % groups})
    return head + "{" + ", ".join(channels) + "}" + tail


def data_file(home):
    """The application's data file in the Home folder home, its folder made."""
    path = home.data / "K7V" / "Tessaphon" / "TPDataFile.tpd"
    path.parent.mkdir(parents=True, exist_ok=True)
    return path


def naming(session_file):
    """The data file's text that names session_file as the last session, which a start loads."""
    return json.dumps({"appStore": {
        "storeId": leaf("property", 4, "appStore"), "storeVersion": leaf("property", 1, 1),
        "sessionFileName": leaf("config", 4, str(session_file))}})


def channel_workbook(path, count):
    """A workbook of `count` channels, as the channel list's export writes it."""
    import openpyxl
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("channelInventory")
    sheet.append(["name", "txId", "slotIndex", "frequency"])
    for n in range(count):
        sheet.append([f"Imported {n}", str(100000 + n), n % 8 + 1, 470 + n % 400 * 0.025])
    book.save(path)
