#!/usr/bin/python3
"""Smoke test of the real tessaphon binary: offscreen, temporary XDG folders, inside the network
sandbox. A first start creates the data folders, the data file and a log file named after the start;
a start whose data file names a session written here loads it, renders a frame and ends with exit
code 0 on SIGTERM, leaving both files as they were, no sanitizer report and no binding loop. The session's named,
coloured group and its note reach the live objects QML is given, as the live-data log reports. Neither
run reports a QML warning ("qrc:" file locations), a binding loop or objects still being created."""
import datetime
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'support'))
from xharness import qml_faults  # noqa: E402

SKIP = 77
binary = os.path.abspath(sys.argv[1])
names = {name for _, name in socket.if_nameindex()}
if not names <= {'lo', 'veth0', 'veth1'} or 'veth0' not in names:
    print('skipped: needs scripts/netns-run (interfaces: %s)' % sorted(names))
    sys.exit(SKIP)

UNFINISHED_CREATIONS = b'items in the process of being created at engine destruction'
SANITIZER_REPORT = re.compile(rb'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer')


def fail(message, stderr=b''):
    sys.stderr.write(message + '\n')
    sys.stderr.buffer.write(stderr[-4000:])
    sys.exit(1)


def run_until_first_frame(home, timeout=300.0):
    """Starts the app, waits for a rendered frame in its log, sends SIGTERM and returns
    (exit code, stderr, log text, log path, start time). The waits only catch a hang: a sanitizer
    build on a busy machine may take minutes to its first frame."""
    env = dict(os.environ)
    env.update({
        'XDG_DATA_HOME': os.path.join(home, 'data'),
        'XDG_CONFIG_HOME': os.path.join(home, 'config'),
        'XDG_CACHE_HOME': os.path.join(home, 'cache'),
        'XDG_RUNTIME_DIR': os.path.join(home, 'runtime'),
        'QT_QPA_PLATFORM': 'offscreen',
        'QT_QUICK_BACKEND': 'software',
        'QT_LOGGING_RULES': 'qt.scenegraph.time.renderloop=true;tessaphon.livedata.debug=true',
    })
    os.makedirs(env['XDG_RUNTIME_DIR'], mode=0o700, exist_ok=True)
    logs = os.path.join(env['XDG_DATA_HOME'], 'K7V', 'Tessaphon', 'Logs')
    # A run's log is named after its start to the second: the runs start in different seconds.
    time.sleep(1.1)
    earlier = set(os.listdir(logs)) if os.path.isdir(logs) else set()
    started = datetime.datetime.now().replace(microsecond=0)
    stderr_path = os.path.join(home, 'stderr.txt')
    with open(stderr_path, 'wb') as stderr_file:
        app = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=stderr_file)
        deadline = time.monotonic() + timeout
        log_path, text = None, ''
        while time.monotonic() < deadline and app.poll() is None:
            found = sorted(set(os.listdir(logs)) - earlier) if os.path.isdir(logs) else []
            if found:
                log_path = os.path.join(logs, found[-1])
                text = open(log_path, encoding='utf-8', errors='replace').read()
                if 'Frame rendered' in text:
                    break
            time.sleep(0.1)
        if app.poll() is not None:
            fail('the app ended before its first frame (code %s)' % app.returncode, open(stderr_path, 'rb').read())
        if 'Frame rendered' not in text:
            app.kill()
            app.wait()
            fail('no frame rendered within %d s' % timeout, open(stderr_path, 'rb').read())
        app.send_signal(signal.SIGTERM)
        try:
            code = app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
            fail('SIGTERM did not end the app within %d s' % timeout, open(stderr_path, 'rb').read())
    stderr = open(stderr_path, 'rb').read()
    text = open(log_path, encoding='utf-8', errors='replace').read()
    return code, stderr, text, log_path, started


def leaf(kind, value_type, value):
    return {'attributeType': kind, 'valueType': value_type, 'value': value}


def live_objects(text, vault):
    """What the live objects of a vault hold, by row id, as the log reports it last."""
    held = {}
    for match in re.finditer(r"%s: the live object of '([^']*)' holds (?=\{)" % re.escape(vault), text):
        values, _end = json.JSONDecoder().raw_decode(text, match.end())
        held[match.group(1)] = {key: value.get('value') if isinstance(value, dict) else value
                                for key, value in values.items()}
    return held


def config(value, value_type):
    return {'attributeType': 'config', 'failedRequestValue': None, 'lengthMax': None, 'requestedValue': None,
            'value': value, 'valueMax': None, 'valueMin': None, 'valueStep': None, 'valueType': value_type}


def channel(n):
    """(uuid, record) of the session's channel n, on transmitter 4660 + n."""
    uuid = '00000000-0000-4000-8000-%012d' % n
    return uuid, {
        'id': {'attributeType': 'property', 'value': uuid, 'valueType': 4},
        'name': config('Ch %d' % n, 4), 'txId': config(str(4660 + n), 4), 'slotIndex': config(n, 2),
        'frequency': config(0, 3), 'group': config(0, 2), 'rxId': config('', 4), 'rxChannelNumber': config('', 4),
        'rxPanelVisible': config(True, 5), 'settingsLock': config(True, 5), 'uiTabIndex': config(0, 2),
    }


def check_clean_exit(code, stderr, what):
    if code != 0:
        fail('exit code %d after SIGTERM (%s)' % (code, what), stderr)
    if SANITIZER_REPORT.search(stderr):
        fail('sanitizer report', stderr)
    # Objects still being created when the engine goes: the engine counts them and warns.
    if UNFINISHED_CREATIONS in stderr:
        fail('objects still being created at exit (%s)' % what, stderr)


def check_no_binding_loop(stderr, text, what):
    """No QML warning, binding loop or unfinished creation, at start, in use or at quit."""
    faults = qml_faults(stderr.decode(errors='replace') + '\n' + text)
    if faults:
        fail('QML warning, binding loop or unfinished creation (%s)' % what, '\n'.join(faults).encode())


with tempfile.TemporaryDirectory() as home:
    # First start: the folders, an empty data file and a log file named after the start time.
    code, stderr, text, log_path, started = run_until_first_frame(home)
    check_clean_exit(code, stderr, 'first start')
    check_no_binding_loop(stderr, text, 'first start')
    app_folder = os.path.join(home, 'data', 'K7V', 'Tessaphon')
    data_file = os.path.join(app_folder, 'TPDataFile.tpd')
    if not os.path.isfile(data_file):
        fail('no data file after the first start')
    name = os.path.basename(log_path)
    match = re.fullmatch(r'TPLogFile_(\d{4}-\d\d-\d\d_\d\d_\d\d_\d\d)\.log', name)
    if not match:
        fail('log file name %s' % name)
    stamp = datetime.datetime.strptime(match.group(1), '%Y-%m-%d_%H_%M_%S')
    if not started <= stamp <= datetime.datetime.now():
        fail('log file named %s for a start at %s' % (stamp, started))
    if 'File is empty: ' + data_file not in text:
        fail('the first start did not report the empty data file', text.encode())

    # A start whose data file names a session written here, with channels: the grid then holds
    # strips, and their editors must all be complete when the engine goes.
    session_file = os.path.join(home, 'show.tps')
    session = {store: {} for store in ['NoteStore', 'channelStore', 'frequencyStore', 'groupStore',
                                       'receiverStore', 'transmitterStore']}
    # Group 3 named and coloured among the 17 groups, and a pinned note of transmitter "tx1".
    group = {'name': leaf('config', 4, 'Vocals'), 'color': leaf('config', 4, '#e6194b')}
    session['groupStore'] = {'groupInventory': {str(n): group if n == 3 else {} for n in range(17)}}
    note = {'text': leaf('config', 4, 'Spare battery'), 'pinned': leaf('config', 5, True)}
    session['NoteStore'] = {'transmiterNoteInventory': {'tx1': note}}
    session['channelStore']['channelInventory'] = dict(channel(n) for n in range(4))
    with open(session_file, 'w', encoding='utf-8') as f:
        json.dump(session, f, separators=(',', ':'), sort_keys=True)
    app_data = {'appStore': {
        'storeId': {'attributeType': 'property', 'valueType': 4, 'value': 'appStore'},
        'storeVersion': {'attributeType': 'property', 'valueType': 1, 'value': 1},
        'sessionFileName': {'attributeType': 'config', 'valueType': 4, 'value': session_file},
        'scaleFactor': {'attributeType': 'config', 'valueType': 3, 'value': 1.8},
    }}
    with open(data_file, 'w', encoding='utf-8') as f:
        json.dump(app_data, f, separators=(',', ':'), sort_keys=True)
    before = {path: open(path, 'rb').read() for path in (data_file, session_file)}

    code, stderr, text, log_path, started = run_until_first_frame(home)
    check_clean_exit(code, stderr, 'session start')
    check_no_binding_loop(stderr, text, 'session start')
    if 'Loading session file: ' + session_file not in text:
        fail('the session was not loaded', text.encode())
    if UNFINISHED_CREATIONS.decode() in text:
        fail('objects still being created at exit', text.encode())
    if re.search(r'\{type: [12]\}', text):
        fail('warnings in the log', '\n'.join(l for l in text.split('\n') if re.search(r'\{type: [12]\}', l)).encode())
    for path, content in before.items():
        if open(path, 'rb').read() != content:
            fail('%s changed during the run' % path)
    groups = live_objects(text, 'groupLiveDataVault')
    if groups.get('3') != {'name': 'Vocals', 'color': '#e6194b', 'number': 3}:
        fail('the live object of group 3 holds %s' % groups.get('3'), text.encode())
    notes = live_objects(text, 'txNoteLiveDataVault')
    if not notes.get('tx1') or notes['tx1'].get('text') != 'Spare battery' or notes['tx1'].get('pinned') is not True:
        fail('the live object of the note of tx1 holds %s' % notes.get('tx1'), text.encode())
print('ok')
