#!/usr/bin/python3
"""Checks what the group commands window and the quick start window keep in the settings file, with
configparser as an independent reader.

Usage: check_group_window_settings.py TST_QML QML_FILE

Runs the steps of QML_FILE one process each, as successive runs of the application sharing one home
folder (TESS_QML_HOME, a fresh temporary folder), and reads or prepares the INI file that QSettings
writes there between the steps.
"""
import sys
import tempfile

from qml_steps import expect, read_settings, run_step, settings_file, step_env, write_groups

GROUP = "GroupCommand"
CASE = "GroupWindowSettings"


def main():
    runner, qml_file = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        env = step_env(home, screen=(1920, 1080))

        run_step(runner, qml_file, env, CASE, "test_writesGeometry")
        path = settings_file(home)
        print(f"settings file: {path.relative_to(home)}")
        parser = read_settings(path)
        expect(parser.has_section(GROUP), f"the group {GROUP} exists")
        group = dict(parser[GROUP])
        expect(group == {"width": "700", "height": "520", "x": "30", "y": "40", "maximized": "false"},
               f"destruction wrote the geometry: {group}")

        write_groups(path, {GROUP: {"width": 720, "height": 530, "x": 25, "y": 35}})
        run_step(runner, qml_file, env, CASE, "test_restoresGeometry")

        write_groups(path, {GROUP: {"width": 300, "height": 100, "x": 12, "y": 14}})
        run_step(runner, qml_file, env, CASE, "test_growsToTheMinimum")
        group = dict(read_settings(path)[GROUP])
        expect(group == {"width": "450", "height": "260", "x": "12", "y": "14", "maximized": "false"},
               f"the grown size was written: {group}")

        before = path.read_bytes()
        sections = read_settings(path).sections()
        run_step(runner, qml_file, env, CASE, "test_quickStartWritesNothing")
        after = path.read_bytes()
        if after != before:
            print(f"before:\n{before.decode()}\nafter:\n{after.decode()}")
        expect(after == before, "the quick start window left the file as it was")
        expect(read_settings(path).sections() == sections, f"no settings group added: {sections}")
        expect(settings_file(home) == path, "no other settings file")


if __name__ == "__main__":
    main()
