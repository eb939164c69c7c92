#!/usr/bin/python3
"""Checks what K7vWindow keeps in the settings file, with configparser as an independent reader.

Usage: check_window_settings.py TST_QML QML_FILE

Runs the steps of QML_FILE one process each, all with the same home folder (TESS_QML_HOME, a fresh
temporary folder; XDG_CONFIG_HOME points into it too, though the runner's test mode of QStandardPaths
puts the settings under $HOME/.qttest/config), and reads or prepares the INI file that QSettings
writes there between the steps.
"""
import sys
import tempfile

from qml_steps import expect, read_settings, run_step, settings_files, step_env, write_groups


def main():
    runner, qml_file = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        env = step_env(home)

        expect(settings_files(home) == [], "no settings file before the first window")
        run_step(runner, qml_file, env, "WindowSettings", "test_writesGeometry")
        files = settings_files(home)
        expect(len(files) == 1, f"one settings file written: {[str(f) for f in files]}")
        path = files[0]
        print(f"settings file: {path.relative_to(home)}")
        group = read_settings(path)["TestWin"] if read_settings(path).has_section("TestWin") else {}
        expect(dict(group) == {"width": "500", "height": "300", "x": "20", "y": "30", "maximized": "false"},
               f"destruction wrote the geometry: {dict(group)}")

        write_groups(path, {"TestWin": {"width": 410, "height": 220, "x": 5000, "y": 5000}})
        run_step(runner, qml_file, env, "WindowSettings", "test_offscreenPositionFallsBack")

        write_groups(path, {"TestWin": {"width": 0, "height": -5, "x": 10, "y": 10}})
        run_step(runner, qml_file, env, "WindowSettings", "test_emptySizeFallsBack")

        write_groups(path, {"TestWin": {"width": 1920, "height": 1061, "x": 0, "y": 19, "maximized": "true"}})
        run_step(runner, qml_file, env, "WindowSettings", "test_largeGeometryFitsTheScreen")
        group = dict(read_settings(path)["TestWin"])
        expect(group == {"width": "1920", "height": "1061", "x": "0", "y": "19", "maximized": "true"},
               f"a window closed while maximised keeps its earlier geometry and is marked maximised: {group}")

        stored = {"width": 500, "height": 300, "x": 20, "y": 30, "maximized": "false"}
        write_groups(path, {"TestWinMaximised": stored, "TestWinNormal": stored})
        run_step(runner, qml_file, env, "WindowSettings", "test_closedWhileMinimised")
        groups = read_settings(path)
        expect(dict(groups["TestWinMaximised"]) == dict({k: str(v) for k, v in stored.items()}, maximized="true"),
               f"a maximised window closed while minimised keeps its earlier geometry and is marked maximised: "
               f"{dict(groups['TestWinMaximised'])}")
        expect(dict(groups["TestWinNormal"]) == {"width": "400", "height": "250", "x": "60", "y": "70",
                                                 "maximized": "false"},
               f"a window closed while minimised keeps its last geometry and is not marked maximised: "
               f"{dict(groups['TestWinNormal'])}")

        before = path.read_bytes()
        run_step(runner, qml_file, env, "WindowSettings", "test_noCategoryWritesNothing")
        after = path.read_bytes()
        if after != before:
            print(f"before:\n{before.decode()}\nafter:\n{after.decode()}")
        expect(after == before, "a window without a category left the file as it was")
        expect(not read_settings(path).has_section("defaultWindowSettings"), "no default group in the file")
        expect(settings_files(home) == [path], "no other settings file")

        run_step(runner, qml_file, env, "WindowSettings", "test_contains")
        run_step(runner, qml_file, env, "WindowSettings", "test_placement")


if __name__ == "__main__":
    main()
