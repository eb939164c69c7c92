#!/usr/bin/python3
"""The tool windows as a person meets them, on the release binary under Xvfb with openbox (the window
manager adds the frames and title bars), inside the network sandbox. Judged by the frames the window
manager reports (_NET_FRAME_EXTENTS) and the screen's pixels, never by what the application says of
itself:

- in a fresh home folder, Connected Transmitters, Show Configuration, Group Commands and Connected
  Receivers, opened in turn from the side bar, each at its first opening: the whole frame, title bar
  included, on the screen, the window drawn, the title bars of those opened before it left in sight;
  then each closed with the window manager's close key;
- Connected Transmitters opens tall enough for ten rows;
- stored positions whose frames leave the screen (the old default 0, 0 with the title bar above the
  screen, a corner that pushes the window past the bottom right, a place on no screen) are brought
  back onto it, and the windows are drawn there;
- a last session that is gone is told in a message window at start-up; while the message has the
  keys, the link ID field of the main window under it shows no focus ring, and shows it again once
  the message is closed;
- no binding loop, QML warning or unfinished creation is reported, at start, in use or at quit;
- where the app chose the software renderer because OpenGL is only a software rasteriser (as under
  Xvfb), nothing of OpenGL starts in it: no rasteriser thread, no shader cache, no OpenGL scene graph;
- on a small screen (1280 × 720, and each size given with --screens): the main window, and each tool
  window the side bar opens, lie wholly on the screen, title bars included, every tool window
  transient for the main window (so it stays in front of it) and closed on its own; Connected
  Gateways opens tall enough for four gateways;
- the main window is mapped where it stays, at its stored (or fitted) place and size or maximised,
  never mapped elsewhere first and moved there;
- a run that ends with the main window maximised (maximised by keys, through the window manager's
  window menu) is followed by a start that is maximised again (_NET_WM_STATE), its frame on the
  screen; a restored geometry larger than the screen is fitted inside it.

Starts of the application: one in a fresh home folder, one with stored positions, one per small
screen, two for the maximised state.

Usage: app_windows.py TESSAPHON [--screens WxH,...] [SCREENSHOT_DIR]
With a folder, the pictures go there: each tool window at its first opening (window-<name>.png), the
start-up message (startup-session-gone.png), the group picker opened near the bottom edge of Show
Configuration (group-picker-bottom.png, a further start) and the application maximised on the
1280 × 720 screen (app-1280x720.png); app_keyboard takes it with Connected Transmitters open and
listing the simulated transmitters.
"""
import json
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, WAIT_S, App, Checks, Home, MapWatch, XDisplay, check_run, expect_no_qml_faults, near, wait_until)
from app_keyboard import RING  # noqa: E402
from session_files import data_file, naming, session_of_channels  # noqa: E402

SCREEN = (1920, 1080)
# The side bar's buttons, from the main window's client area's top left corner: the top bar (52)
# and its gap (8), then the column of buttons.
SIDE_BAR_X = 36
BUTTONS = {"gateways": 162, "transmitters": 212, "receivers": 262, "showConfig": 341, "groupCommands": 512,
           # From the bottom of the client area.
           "quickStart": -45}
TOOLS = [
    ("transmitters", "Connected Transmitters"),
    ("showConfig", "Show Configuration"),
    ("groupCommands", "Group Commands"),
    ("receivers", "Connected Receivers"),
]
# Ten rows of the transmitter list: the page's title band (80) and button band (30 + 2 × 10), the
# list's header (50), its bottom margin and inner margins (3 × 10), ten rows of 40 with 4 between.
TEN_ROWS_HEIGHT = 80 + 50 + 50 + 30 + 10 * 40 + 9 * 4
# The middle row of the link ID field, in the main window's client area.
LINK_ID_ROW = 89
# The border of a field without the focus (the style's brand colour).
PLAIN_BORDER = (0x00, 0x69, 0xB1)
# Four rows of the gateway list, measured alike.
FOUR_ROWS_HEIGHT = 80 + 50 + 50 + 30 + 4 * 40 + 3 * 4


# Every tool window the side bar opens.
SIDE_BAR_TOOLS = [("gateways", "Connected Gateways")] + TOOLS + [("quickStart", "Quick Start")]


def main():
    args = sys.argv[1:]
    screens = [(1280, 720)]
    if "--screens" in args:
        index = args.index("--screens")
        screens = [tuple(int(v) for v in size.split("x")) for size in args[index + 1].split(",")]
        del args[index:index + 2]
    run = check_run(args)
    if run is None:
        return SKIP
    binary, shots = str(run.binary), run.shots

    checks = Checks()
    with XDisplay(*SCREEN) as display:
        with Home() as home:
            first_openings(display, home, checks, binary, shots)
        with Home() as home:
            stored_positions(display, home, checks, binary, shots)
        if shots:
            with Home() as home:
                group_picker_shot(display, home, checks, binary, shots)
        with Home() as home:
            maximised_restart(display, home, checks, binary)
    for size in screens:
        with XDisplay(*size) as display, Home() as home:
            small_screen(display, home, checks, binary, shots if size == (1280, 720) else None)
    print("FAILED" if checks.failed else "ok")
    return 1 if checks.failed else 0


def frame_of(display, wid):
    """The window's frame once the window manager has put its decorations on."""
    wait_until(lambda: display.frame_extents(wid) is not None)
    return display.frame(wid)


def shown(display, wid, before=None, seconds=WAIT_S):
    """Waits until the window's client area on the screen shows more than one colour (its scene is
    drawn); read from the whole screen, as a person sees it. With `before`, a picture of the screen
    taken before the window opened, the area must also have changed from it at a tenth of the points
    read at least: a window left undrawn over another one shows that one's pixels."""
    def varied():
        try:
            x, y, width, height = display.geometry(wid)
            image = display.grab()
        except subprocess.CalledProcessError:
            return False
        left, top = max(0, x), max(0, y)
        right, bottom = min(image.width, x + width), min(image.height, y + height)
        points = [(px, py) for px in range(left + 5, right, 37) for py in range(top + 5, bottom, 29)]
        first = image.pixel(left + 2, top + 2)
        if not any(image.pixel(px, py) != first for px, py in points):
            return False
        if before is None:
            return True
        changed = sum(image.pixel(px, py) != before.pixel(px, py) for px, py in points)
        return changed * 10 >= len(points)
    return wait_until(varied, seconds, 0.3)


def covers(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


def title_bar(display, wid):
    """The band above the client area that the window manager draws: (x, y, width, height)."""
    x, y, width, _ = display.frame(wid)
    top = (display.frame_extents(wid) or (0, 0, 0, 0))[2]
    return (x, y, width, top)


def start(display, home, checks, binary):
    watch = MapWatch(display)
    try:
        app = App(display, home, [binary])
        main_window = display.wait_window(re.compile(r"^Untitled"))
        checks.expect(main_window is not None, "the main window opened")
        if main_window is None:
            print(app.log()[-4000:])
            return app, None
        checks.expect(shown(display, main_window), "the main window is drawn on the screen")
        # Placed and sized (or maximised) before it is shown: a window mapped elsewhere jumps there.
        checks.expect(wait_until(lambda: watch.mapped_as(main_window) == frame_of(display, main_window)),
                      f"the main window is mapped at its frame {frame_of(display, main_window)} "
                      f"(mapped at {watch.mapped_as(main_window)})")
        return app, main_window
    finally:
        watch.close()


def loops_in(image):
    """How many loops of the ring's colour cross the middle row of the link ID field (the popup at
    the main window's top right) in a picture of the main window: 1 for its border while the field
    has the focus in its window, 2 with the ring outside it; 0 for a field without the focus, or
    while the window is not drawn yet."""
    width = image.width
    runs = image.runs(LINK_ID_ROW, width - 275, width - 155, near(RING))
    return len(runs) // 2


def ring_under_message(image):
    """Whether the link ID field shows the ring in a picture of the main window; None while the
    field is not drawn. Its border has the ring's colour where the field has the focus in its
    window and the plain colour where it has not: under the message either may be drawn (the field
    has the focus in the main window only where the window manager gave that window the keys before
    the message took them), and neither is a ring."""
    width = image.width
    # Without the focus: the field's two sides and the left side of the button beside it.
    plain = image.runs(LINK_ID_ROW, width - 275, width - 155, near(PLAIN_BORDER))
    loops = loops_in(image)
    return None if loops == 0 and len(plain) < 3 else loops >= 2


def link_id_loops(display, main_window):
    return loops_in(display.grab(main_window))


def accept_link_id(display, main_window):
    """A new session asks for its link ID first (a popup at the main window's top right): Random Link
    ID, then Accept."""
    display.activate_and_wait(main_window)
    display.settled(main_window)
    x, y, width, _ = display.geometry(main_window)
    display.click(x + width - 132, y + 99)
    display.click(x + width - 61, y + 87)
    # The link ID marks the session changed, an untitled one or one opened from a file alike.
    return display.wait_window(re.compile(r"\*$"))


def open_tool(display, main_window, key, title):
    x, y, _, height = display.geometry(main_window)
    display.activate(main_window)
    offset = BUTTONS[key]
    display.click(x + SIDE_BAR_X, y + (offset if offset >= 0 else height + offset))
    return display.wait_window(title)


def open_from_side_bar(display, checks, main_window, key, title, what=""):
    """Clicks the side bar's button `key` and waits for the tool window `title`: (its id, its frame,
    the screen before it opened), or None where it did not open."""
    before = display.grab()
    wid = open_tool(display, main_window, key, title)
    if not checks.expect(wid is not None, f"{what}{title} opened from the side bar"):
        return None
    return wid, frame_of(display, wid), before


def close(display, wid, title):
    """Closes the window as a person does, with the window manager's close key once it has the focus."""
    for _ in range(3):
        if not display.activate_and_wait(wid, 10):
            continue
        display.key("alt+F4")
        if display.wait_gone(title, 15):
            return True
    return False


def stop(app, checks, what):
    """Ends the app; its output and log files, quit included, hold no fault of the QML layer."""
    code = app.stop()
    expect_no_qml_faults(checks, app.log() + app.log_files(), what)
    return code


def check_no_opengl(app, home, checks):
    """Nothing of OpenGL in an app that draws with the software renderer since OpenGL here is only a
    software rasteriser: no thread of the rasteriser, no shader cache written, no OpenGL scene graph."""
    text = app.log() + app.log_files()
    if "Qt Quick renderer: software, since OpenGL is only the software rasteriser" not in text:
        print("skipped: the software renderer was not chosen for a software rasteriser here")
        return
    task = Path(f"/proc/{app.process.pid}/task")
    names = [(thread / "comm").read_text().strip() for thread in task.iterdir() if (thread / "comm").exists()]
    rasteriser = sorted(name for name in names if name.startswith("llvmpipe"))
    checks.expect(not rasteriser, f"the software renderer runs no rasteriser thread: {rasteriser}")
    caches = sorted(str(path.relative_to(home.path)) for path in home.path.rglob("*")
                    if path.name == "mesa_shader_cache" or path.suffix == ".qsb")
    checks.expect(not caches, f"the software renderer writes no shader cache: {caches[:3]}")
    checks.expect("Using QRhi" not in text, "the software renderer starts no OpenGL scene graph")


def check_log(app, checks, what):
    loops = [line for line in app.log().splitlines() if "Binding loop detected" in line]
    checks.expect(not loops, f"no binding loop ({what}){': ' + loops[0] if loops else ''}")


def start_fresh(display, home, checks, binary, maximised_main=False):
    """The app in a home folder after its first run, with a new session given a link ID; the main
    window is None (and the app ended) when it did not come up. With `maximised_main`, the last run
    left the main window maximised."""
    settings = home.after_first_run()
    if maximised_main:
        settings["MainWindow"] = {"maximized": "true"}
    home.write_settings(settings)
    app, main_window = start(display, home, checks, binary)
    if main_window is None:
        app.stop()
        return app, None
    # The window manager maximises the window after it is mapped.
    if maximised_main:
        checks.expect(wait_until(lambda: maximised(display, main_window)), "the main window starts maximised")
    checks.expect(accept_link_id(display, main_window), "the new session took a link ID")
    return app, main_window


def first_openings(display, home, checks, binary, shots):
    """The tool windows opened in turn in a fresh home folder, each at its first opening: on the screen,
    drawn, leaving the title bars of those opened before it in sight; then closed. The main window is
    maximised, so the tool windows, which stay in front of it, leave its side bar in sight."""
    app, main_window = start_fresh(display, home, checks, binary, maximised_main=True)
    if main_window is None:
        return
    opened = []
    for key, title in TOOLS:
        tool = open_from_side_bar(display, checks, main_window, key, title)
        if tool is None:
            continue
        wid, frame, before = tool
        checks.expect(display.on_screen(frame), f"{title}: frame {frame} on the {SCREEN[0]}×{SCREEN[1]} screen")
        checks.expect(display.frame_extents(wid)[2] > 0, f"{title}: the window manager gave it a title bar")
        drawn = checks.expect(shown(display, wid, before), f"{title} is drawn on the screen")
        if key == "transmitters":
            height = display.geometry(wid)[3]
            checks.expect(height >= TEN_ROWS_HEIGHT,
                          f"{title} is {height} px high, room for ten rows ({TEN_ROWS_HEIGHT} px)")
        for previous_title, previous in opened:
            checks.expect(frame != display.frame(previous), f"{title} is not on top of {previous_title}")
            checks.expect(not covers(frame, title_bar(display, previous)),
                          f"{title} leaves the title bar of {previous_title} in sight")
        if shots and drawn:
            shots.mkdir(parents=True, exist_ok=True)
            display.screenshot(shots / f"window-{key}.png", wid, frame=True)
        opened.append((title, wid))
    check_no_opengl(app, home, checks)
    for title, wid in reversed(opened):
        checks.expect(close(display, wid, title), f"{title} closed")
    check_log(app, checks, "first openings")
    checks.expect(stop(app, checks, "first openings") == 0, "the app ended with exit code 0")


def stored_positions(display, home, checks, binary, shots):
    """Positions stored by earlier runs whose frames would leave the screen, and a last session that is gone."""
    settings = home.after_first_run()
    settings.update({
        # The old default: the client area at 0, 0 puts the title bar above the screen.
        "TransmitterList": {"x": 0, "y": 0, "width": 1400, "height": 700},
        # A corner that pushes the frame past the bottom right edge.
        "ChannelList": {"x": 1500, "y": 900, "width": 1250, "height": 600},
        # A place on a screen that is no longer there.
        "ConnectedReceiver": {"x": -3000, "y": 4000, "width": 900, "height": 400},
    })
    home.write_settings(settings)
    gone = home.path / "gone" / "show.tps"
    data = home.data / "K7V" / "Tessaphon"
    data.mkdir(parents=True, exist_ok=True)
    (data / "TPDataFile.tpd").write_text(
        '{"appStore":{"sessionFileName":{"attributeType":"config","value":"%s","valueType":4},'
        '"storeId":{"attributeType":"property","value":"appStore","valueType":4},'
        '"storeVersion":{"attributeType":"property","value":1,"valueType":1}}}' % gone)
    app, main_window = start(display, home, checks, binary)
    if main_window is None:
        app.stop()
        return
    # The message is a frameless window of the application's name, over the main window.
    message = display.wait_window("Tessaphon")
    checks.expect(message is not None, f"a message tells that the last session is gone: {display.titles()}")
    if message is not None:
        # A click lands on OK only once the message is drawn (seen missed on a heavily loaded machine).
        checks.expect(display.drawn(message), "the message is drawn")
        # The keys go to the message: the link ID field under it shows its border, not the ring (the
        # two rings of the main window under the message read as two places with the keys).
        # Judged once the field is drawn and stays as it is: on a busy machine the message may be
        # drawn while the main window under it is not yet.
        settled = display.settled(main_window, key=ring_under_message)
        loops = loops_in(settled) if settled is not None else None
        checks.expect(settled is not None and not ring_under_message(settled),
                      f"under the message the link ID field shows no ring ({loops} loops of the ring's colour "
                      f"around it{'' if settled is not None else '; the field was not drawn'})")
        if shots:
            display.screenshot(shots / "startup-session-gone.png", main_window, frame=True)
        x, y, width, height = display.geometry(message)
        display.click(x + width - 81, y + height - 31)
        checks.expect(display.wait_gone("Tessaphon"), "OK closed the message")
        checks.expect(wait_until(lambda: link_id_loops(display, main_window) == 2),
                      "the message closed, the link ID field shows the ring")
    checks.expect(accept_link_id(display, main_window), "the new session took a link ID")
    for key, title in (("transmitters", "Connected Transmitters"), ("showConfig", "Show Configuration"),
                       ("receivers", "Connected Receivers")):
        tool = open_from_side_bar(display, checks, main_window, key, title)
        if tool is None:
            continue
        wid, frame, before = tool
        checks.expect(display.on_screen(frame), f"{title}: stored position brought back, frame {frame} on the screen")
        checks.expect(shown(display, wid, before), f"{title} is drawn on the screen")
        # It stays in front of the main window: closed, it leaves the side bar to the next one.
        checks.expect(close(display, wid, title), f"{title} closed")
    check_log(app, checks, "stored positions")
    checks.expect(stop(app, checks, "stored positions") == 0, "the app ended with exit code 0")


def small_screen(display, home, checks, binary, shots):
    """The main window and every tool window the side bar opens, each wholly on a small screen with its
    title bar, transient for the main window, then closed on its own."""
    size = f"{display.width}×{display.height}"
    app, main_window = start_fresh(display, home, checks, binary)
    if main_window is None:
        return
    frame = frame_of(display, main_window)
    checks.expect(display.on_screen(frame), f"{size}: the main window's frame {frame} lies on the screen")
    # Maximised, as a show's laptop runs it.
    checks.expect(display.window_menu(main_window, "x") and wait_until(lambda: maximised(display, main_window)),
                  f"{size}: the main window maximised")
    if shots and shown(display, main_window):
        shots.mkdir(parents=True, exist_ok=True)
        display.screenshot(shots / f"app-{display.width}x{display.height}.png")
    for key, title in SIDE_BAR_TOOLS:
        tool = open_from_side_bar(display, checks, main_window, key, title, f"{size}: ")
        if tool is None:
            continue
        wid, frame, before = tool
        checks.expect(display.on_screen(frame) and display.frame_extents(wid)[2] > 0,
                      f"{size}: {title}'s frame {frame}, title bar included, lies on the screen")
        checks.expect(display.transient_for(wid) == main_window, f"{size}: {title} is transient for the main window")
        drawn = shown(display, wid, before)
        checks.expect(drawn, f"{size}: {title} is drawn")
        if key == "gateways":
            height = display.geometry(wid)[3]
            checks.expect(height >= FOUR_ROWS_HEIGHT,
                          f"{size}: {title} is {height} px high, room for four gateways ({FOUR_ROWS_HEIGHT} px)")
        # The window the person opened has the keyboard.
        checks.expect(display.wait_active(wid), f"{size}: {title} is active once opened")
        # The main window, made active, leaves the tool window in front of it.
        display.activate_and_wait(main_window)
        stacking = display.stacking()
        checks.expect(wid in stacking and main_window in stacking
                      and stacking.index(wid) > stacking.index(main_window),
                      f"{size}: {title} stays in front of the main window when that is active")
        checks.expect(close(display, wid, title), f"{size}: {title} closed on its own")
        checks.expect(display.window(main_window_title(display, main_window)) == main_window,
                      f"{size}: the main window stays open")
    check_log(app, checks, f"{size} screen")
    checks.expect(stop(app, checks, f"{size} screen") == 0, "the app ended with exit code 0")


def main_window_title(display, wid):
    return next((title for found, title in display.windows() if found == wid), None)


def maximised(display, wid):
    return display.has_states(wid, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")


def maximised_restart(display, home, checks, binary):
    """Maximised by keys (the window manager's window menu: Alt+Space, then "x" for Maximize), ended
    as the desktop ends it, and started again: maximised again, the frame on the screen."""
    app, main_window = start_fresh(display, home, checks, binary)
    if main_window is None:
        return
    checks.expect(not maximised(display, main_window), "a run after the first starts not maximised")
    checks.expect(display.window_menu(main_window, "x") and wait_until(lambda: maximised(display, main_window)),
                  "Alt+Space, x maximises the main window")
    # Ended once the app has taken the new state and drawn itself at the new size, as a person sees it
    # before they quit: the window manager says it is maximised before the app has heard of it.
    display.settled(main_window)
    checks.expect(stop(app, checks, "maximised run") == 0, "the maximised run ended with exit code 0")
    settings = home.settings_text()
    checks.expect("maximized=true" in settings, "the settings say the main window was left maximised")
    app, main_window = start(display, home, checks, binary)
    if main_window is None:
        app.stop()
        return
    checks.expect(wait_until(lambda: maximised(display, main_window)),
                  "the next start is maximised (_NET_WM_STATE)")
    frame = frame_of(display, main_window)
    checks.expect(display.on_screen(frame), f"its frame {frame} lies on the screen")
    checks.expect(stop(app, checks, "maximised start") == 0, "the app ended with exit code 0")
    # A restored geometry larger than the screen, as an earlier version left it: fitted inside it.
    home.write_settings(dict(home.after_first_run(), MainWindow={"x": 0, "y": 19, "width": display.width,
                                                                 "height": display.height - 19}))
    app, main_window = start(display, home, checks, binary)
    if main_window is not None:
        frame = frame_of(display, main_window)
        checks.expect(not maximised(display, main_window) and display.on_screen(frame),
                      f"a stored geometry as large as the screen comes back inside it: frame {frame}")
    stop(app, checks, "large stored geometry")


def group_picker_shot(display, home, checks, binary, shots):
    """The picture of the group picker of Show Configuration's entry row, the row nearest the
    window's bottom edge, opened with a click: a session of 20 channels fills the list."""
    home.write_settings(home.after_first_run())
    session_file = home.path / "show.tps"
    session_file.write_text(json.dumps(session_of_channels(20, groups=4)))
    data_file(home).write_text(naming(session_file))
    app = App(display, home, [binary])
    main_window = display.wait_window(re.compile(r"^show"))
    if checks.expect(main_window is not None, "the main window opened the session"):
        shown(display, main_window)
        accept_link_id(display, main_window)
        wid = open_tool(display, main_window, "showConfig", "Show Configuration")
        if checks.expect(wid is not None and shown(display, wid), "Show Configuration opened and drawn"):
            x, y, _, height = display.geometry(wid)
            # The entry row's group box, 90 px above the window's bottom edge.
            closed = display.grab(wid)
            display.click(x + 865, y + height - 90)
            checks.expect(display.settled(wid, closed), "the group picker opened")
            display.screenshot(shots / "group-picker-bottom.png", wid, frame=True)
    stop(app, checks, "group picker")


if __name__ == "__main__":
    sys.exit(main())
