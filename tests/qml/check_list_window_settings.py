#!/usr/bin/python3
"""Checks that the connected transmitters, gateways and receivers windows keep their geometry under
their own settings groups, with configparser as an independent reader.

Usage: check_list_window_settings.py TST_QML QML_FILE

Runs the steps of QML_FILE one process each, all with the same home folder (TESS_QML_HOME, a fresh
temporary folder), reads the INI file the windows wrote, writes other geometries into it and lets
the next step check that the windows open with them.
"""
import sys
import tempfile

from qml_steps import expect, read_settings, run_step, settings_file, step_env, write_groups

WRITTEN = {
    "TransmitterList": {"width": "1450", "height": "420", "x": "10", "y": "20", "maximized": "false"},
    "GatewayList": {"width": "950", "height": "260", "x": "30", "y": "40", "maximized": "false"},
    "ConnectedReceiver": {"width": "980", "height": "350", "x": "50", "y": "60", "maximized": "false"},
}
RESTORED = {
    "TransmitterList": {"width": "1500", "height": "480", "x": "40", "y": "50"},
    "GatewayList": {"width": "1000", "height": "300", "x": "60", "y": "70"},
    "ConnectedReceiver": {"width": "1020", "height": "400", "x": "80", "y": "90"},
}


def main():
    runner, qml_file = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        env = step_env(home, screen=(1920, 1080))
        run_step(runner, qml_file, env, "ListWindowSettings", "test_writesGeometry")
        path = settings_file(home)
        parser = read_settings(path)
        for group, values in WRITTEN.items():
            found = dict(parser[group]) if parser.has_section(group) else {}
            expect(found == values, f"[{group}] holds {values}: {found}")

        write_groups(path, RESTORED)
        run_step(runner, qml_file, env, "ListWindowSettings", "test_restoresGeometry")


if __name__ == "__main__":
    main()
