"""Where the release checks find the application's windows, buttons and file dialogs: the main
window and Show Configuration as the settings the checks write place them, the buttons in their
client areas, and the file dialogs' titles."""

MAIN_WINDOW = (0, 0, 1300, 850)
CONFIG_WINDOW = (400, 300, 1250, 600)
# The Import and Export buttons of the Show Configuration window, from the top left of its client area.
IMPORT_BUTTON = (79, 40)
EXPORT_BUTTON = (189, 40)
# In Show Configuration, from the top left of its client area: the name cell of the first row, the
# rows' pitch, and across a row a point of the row between its slot and its name and one of the list's
# background left of the rows.
NAME_CELL = (260, 160)
CONFIG_ROW_PITCH = 44
ROW_LEFT_X, LIST_EDGE_X = 120, 14
# The file menu's button at the top of the main window's side bar, in points from the top left of its
# client area; Quit is the menu's last entry.
MENU_BUTTON = (36, 87)
SAVE_TITLE = "Save: Select Session File Name"
OPEN_TITLE = "Load: Select Session File"
IMPORT_TITLE = "Import: Select Import File Name"
EXPORT_TITLE = "Export: Select Export File Name"


def config_open_settings(home, folders):
    """The settings of a run after the first one (`home` a xharness.Home) with the main window and Show
    Configuration open where the checks place them, and the file dialogs' folders from `folders` (the
    AppSettings group)."""
    from xharness import window_setting
    settings = home.after_first_run()
    settings["windowStartupStates"]["channel"] = "true"
    settings["MainWindow"] = window_setting(MAIN_WINDOW)
    settings["ChannelList"] = window_setting(CONFIG_WINDOW)
    settings["AppSettings"] = dict(folders)
    return settings


def config_rows_shown(x, config, rows):
    """Waits until Show Configuration (window `config` on the xharness.XDisplay `x`) shows its first
    `rows` rows drawn and at rest, so that a click lands on a row; whether it does."""
    tops = [NAME_CELL[1] + row * CONFIG_ROW_PITCH for row in range(rows)]

    def drawn(image):
        seen = tuple(image.pixel(ROW_LEFT_X, y) for y in tops)
        return seen if all(colour != image.pixel(LIST_EDGE_X, y) for colour, y in zip(seen, tops)) else None
    return x.settled(config, key=drawn) is not None
