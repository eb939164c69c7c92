"""The X harness for checks that drive the application's windows as a person does.

A virtual screen (Xvfb) with a window manager (openbox), so windows get frames, title bars and
placement as on a desktop; a fresh home folder with the settings a check wants; the release binary
started there; real key presses and clicks (xdotool); and what a check judges by: window titles,
frames (`_NET_FRAME_EXTENTS`), transient-for links, screenshots and files, read through libX11 on one
connection (`_XConnection`; a picture is one XGetImage, `read_image`). `missing_tools` names what a
check needs and is not installed.

The application and the simulator scan the network, so a check runs inside the network sandbox:
its script calls `scripts/netns-run` first. Nothing here opens a socket of its own.

    with XDisplay(1920, 1080) as x, Home() as home:
        home.write_settings(home.after_first_run())
        app = App(x, home, [binary])
        main = x.wait_window("Untitled - Tessaphon")
        x.key("ctrl+shift+s")
        ...
        assert app.stop() == 0
"""
import ctypes
import ctypes.util
import functools
import hashlib
import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# Hang limits only: a step that takes longer than this has failed, whatever the machine's load. A
# suite on two cores runs a dozen programs at once; steps of a second or two alone have taken over a
# minute there.
WAIT_S = 300


def app_version():
    """The version the quick start window remembers as seen (a run with it set shows no quick start)."""
    source = (ROOT / "stores" / "AppStore.cpp").read_text()
    match = re.search(r's_szVersionStringFull = QStringLiteral\("([^"]+)"\)', source)
    return match.group(1) if match else ""


def asleep(pid):
    """True when the main thread of process `pid` sleeps at this moment (waits for an event or a
    timer), as the kernel tells; False while it runs or waits for a processor, or once it has ended.
    A picture that stands still while its program waits for a processor on a busy machine may be one
    the program is in the middle of changing."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] == "S"


def wait_until(condition, seconds=WAIT_S, interval=0.1):
    """Calls `condition` until it returns something true, for at most `seconds`; returns its last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


# Lines of an application's output or log file that no run may hold: a warning from a QML file (its
# "qrc:/File.qml:LINE" location), a binding loop, objects still being created when the engine went,
# or a fault of the focus guard (the keys left on nothing, on an item not seen, or after a key on a
# control whose ring cannot be seen), which every app started here runs (FOCUS_GUARD).
_QML_FAULT = re.compile(r"qrc:/\S*\.qml:\d+|Binding loop detected|still being created"
                        r"|items in the process of being created|Focus guard - ")
# The environment that makes the application judge where the keys rest before each key and click.
FOCUS_GUARD = {"TESS_FOCUS_GUARD": "1"}


def _known_focus_findings():
    """The focus guard's findings known and left to mend: (name, area, pattern) from
    tests/support/focus_guard_known.txt, which the Qt Quick tests read too."""
    known = []
    for line in (ROOT / "tests" / "support" / "focus_guard_known.txt").read_text().splitlines():
        fields = line.split("\t")
        if not line.startswith("#") and len(fields) == 3:
            known.append((fields[0], fields[1], re.compile(fields[2])))
    return known


def qml_faults(text):
    """The lines of `text` (an application's output or log file) that report a fault of its QML layer
    or of where it leaves the keys, each once, but for known findings of the focus guard (printed)."""
    faults = []
    findings = _known_focus_findings()
    for line in dict.fromkeys(line for line in text.splitlines() if _QML_FAULT.search(line)):
        known = [f"{name} ({area})" for name, area, pattern in findings
                 if "Focus guard - " in line and pattern.search(line)]
        if known:
            print(f"known finding {known[0]} of the focus guard: {line}", flush=True)
        else:
            faults.append(line)
    return faults


def expect_no_qml_faults(checks, text, what):
    """Fails `checks` when `text` reports a fault of the QML layer or of the keys (see `qml_faults`),
    naming each."""
    faults = qml_faults(text)
    return checks.expect(not faults, f"no QML warning, binding loop, unfinished creation or focus fault ({what})"
                                     f"{': ' + chr(10).join(faults) if faults else ''}")


# The programs the harness runs; openbox only with a window manager. Windows, their properties and
# pictures are read through libX11.
TOOLS = ("Xvfb", "xdotool")
WM_TOOLS = ("openbox",)


def expect_clean_end(checks, code, log):
    """The application's end on SIGTERM: exit code 0 and no QML fault in its log; the log's tail is
    printed where any check of the run failed."""
    checks.expect(code == 0, f"the application ends on SIGTERM with exit code {code}")
    expect_no_qml_faults(checks, log, "the whole run")
    if checks.failed:
        print(log[-6000:])


def missing_tools(wm=True):
    """The programs the harness needs (with `wm` the window manager too) that are not installed."""
    return [tool for tool in TOOLS + (WM_TOOLS if wm else ()) if not shutil.which(tool)]


# The exit code of a check that could not run here (CTest's SKIP_RETURN_CODE).
SKIP = 77


def skip_reason(wm=True):
    """Why an application check cannot run here (a program missing, or outside scripts/netns-run,
    whose namespace holds only lo and the veth pair); None when it can."""
    missing = missing_tools(wm)
    if missing:
        return f"{', '.join(missing)} missing (scripts/bootstrap installs them)"
    names = {name for _, name in socket.if_nameindex()}
    if not names <= {"lo", "veth0", "veth1"} or "veth0" not in names:
        return f"needs scripts/netns-run (interfaces: {sorted(names)})"
    return None


class CheckRun:
    """What a release check runs on, from its arguments `APP [SCREENSHOTS] [--sim SIMULATOR]`."""

    def __init__(self, binary, shots, sim):
        self.binary = binary
        self.shots = shots
        self.sim = sim


def check_run(args, sim_needed=False):
    """The application, the screenshot folder and the simulator a release check is given in args
    (the list is left without them); None, with the reason printed, when the check cannot run here."""
    sim = take_path_option(args, "--sim")
    reason = skip_reason() or (None if sim or not sim_needed else "the simulator missing")
    if reason:
        print(f"skipped: {reason}")
        return None
    return CheckRun(Path(args[0]).resolve(), Path(args[1]) if len(args) > 1 else None, sim)


def window_setting(rect):
    """The settings group that places a window at rect: (x, y, width, height)."""
    return dict(zip(("x", "y", "width", "height"), rect))


def take_path_option(args, option):
    """Removes `option PATH` from the argument list args and returns PATH resolved; None without it."""
    if option not in args:
        return None
    index = args.index(option)
    path = Path(args[index + 1]).resolve()
    del args[index:index + 2]
    return path


def take_part(args, parts, usage):
    """Removes `--part NAME` from the argument list args: (True, NAME), (True, None) without it, or
    (False, None) with the usage printed when NAME is none of parts."""
    if "--part" not in args:
        return True, None
    index = args.index("--part")
    part = args[index + 1] if index + 1 < len(args) else None
    del args[index:index + 2]
    if part not in parts:
        print(f"usage: {usage.format(parts='|'.join(parts))}", file=sys.stderr)
        return False, None
    return True, part


def run_parts(name, parts, usage, run_part, sim_needed=True):
    """The main of a release check made of parts: takes `--part NAME` (all parts without it) and the
    check's arguments, and runs each part chosen as run_part(part, x, home, run, checks) on a 1920x1080
    display and in a fresh home of its own. Returns the exit code: 2 for a wrong part, SKIP where the
    check cannot run here or the one part chosen skipped, else the checks' result."""
    args = sys.argv[1:]
    known, chosen = take_part(args, parts, usage)
    if not known:
        return 2
    run = check_run(args, sim_needed=sim_needed)
    if run is None:
        return SKIP
    checks = Checks()
    for part in parts:
        if chosen not in (None, part):
            continue
        print(f"--- {part}", flush=True)
        with XDisplay(1920, 1080) as x, Home() as home:
            if run_part(part, x, home, run, checks) == SKIP and chosen is not None:
                return SKIP
    return checks.result(name)


def _run(args, env, check=True):
    return subprocess.run(args, env=env, capture_output=True, text=True, check=check).stdout


@functools.lru_cache(maxsize=None)
def _in_range(low, high):
    """A byte translation table: 1 for the values from low to high, 0 for the others."""
    return bytes(1 if low <= value <= high else 0 for value in range(256))


_FLIP = bytes([1, 0]) + bytes(254)


def near(colour, tolerance=0):
    """The (low, high) of each of red, green and blue within `tolerance` of `colour`, for
    `XImage.mask` and `XImage.runs`."""
    return tuple((max(0, value - tolerance), min(0xFF, value + tolerance)) for value in colour)


class XImage:
    """A ZPixmap image of 24 or 32 bits per pixel, as one XGetImage request of libX11 reads it
    (`read_image`); pixels are read where they are needed.

    The screen is read as the X server holds it. `xwd -root` puts its picture together window by window:
    a window lying wholly over another one of the same program read black there, though one XGetImage of
    the root (and ImageMagick's `import`) showed it drawn, with the software renderer and OpenGL alike."""

    def __init__(self, width, height, bytes_per_line, bits_per_pixel, byte_order, masks, data, offset=0):
        if bits_per_pixel not in (24, 32):
            raise ValueError(f"unsupported image of {bits_per_pixel} bits per pixel")
        self.width, self.height, self.bytes_per_line = width, height, bytes_per_line
        self.data = data
        self.offset = offset
        self.step = bits_per_pixel // 8
        self.order = "little" if byte_order == 0 else "big"
        self.shifts = [(mask & -mask).bit_length() - 1 for mask in masks]

    def pixel(self, x, y):
        start = self.offset + y * self.bytes_per_line + x * self.step
        value = int.from_bytes(self.data[start: start + self.step], self.order)
        return tuple((value >> shift) & 0xFF for shift in self.shifts)

    def colours(self, left, top, right, bottom, step=1):
        """How many pixels of each colour (r, g, b) the rectangle holds (right and bottom excluded),
        every `step`th row and column. Counted a row at a time, not pixel by pixel: a check that
        sorts a panel's colours ten times a second keeps up with it."""
        counts = Counter()
        right, bottom = min(right, self.width), min(bottom, self.height)
        if right <= left or bottom <= top:
            return counts
        native = self.step == 4 and self.order == sys.byteorder
        values = Counter()
        for y in range(top, bottom, step):
            start = self.offset + y * self.bytes_per_line + left * self.step
            row = self.data[start: start + (right - left) * self.step]
            if native:
                values.update(memoryview(row).cast("I")[::step])
            else:
                counts.update(self.pixel(x, y) for x in range(left, right, step))
        for value, count in values.items():
            counts[tuple((value >> shift) & 0xFF for shift in self.shifts)] += count
        return counts

    def mask(self, y, left, right, ranges):
        """One byte per pixel of row y from left to right (right excluded): 1 where red, green and
        blue each lie in their (low, high) of `ranges` (see `near`), 0 elsewhere. Read whole rows
        at once: a check that looks at a window ten times a second keeps up with it."""
        count = right - left
        if count <= 0:
            return b""
        start = self.offset + y * self.bytes_per_line + left * self.step
        row = self.data[start: start + count * self.step]
        inside = -1
        for shift, (low, high) in zip(self.shifts, ranges):
            at = shift // 8 if self.order == "little" else self.step - 1 - shift // 8
            inside &= int.from_bytes(row[at::self.step].translate(_in_range(low, high)), "big")
        return inside.to_bytes(count, "big")

    def runs(self, y, left, right, ranges, inside=True):
        """The runs of pixels along row y from left to right (right excluded) whose colour lies in
        `ranges`, or with inside=False outside them, as (first, last)."""
        mask = self.mask(y, left, right, ranges)
        if not inside:
            mask = mask.translate(_FLIP)
        return [(left + found.start(), left + found.end() - 1) for found in re.finditer(rb"\x01+", mask)]

    def crop(self, left, top, width, height):
        """The rows and columns of that rectangle as raw RGB rows (for comparisons and PNG files)."""
        if self.step == 4 and self.order == "little" and self.shifts == [16, 8, 0]:
            rows = []
            for y in range(top, top + height):
                start = self.offset + y * self.bytes_per_line + left * 4
                pixels = self.data[start: start + width * 4]
                row = bytearray(width * 3)
                row[0::3], row[1::3], row[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
                rows.append(bytes(row))
            return rows
        return [bytes(v for x in range(left, left + width) for v in self.pixel(x, y)) for y in range(top, top + height)]

    def write_png(self, path, box=None):
        left, top, width, height = box or (0, 0, self.width, self.height)
        write_png(path, width, height, self.crop(left, top, width, height))


class XwdImage(XImage):
    """A ZPixmap picture in an XWD file (as `xwd` writes one), with the pixel access of `XImage`."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format, depth, width, height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks, ncolors = fields[14:17], fields[19]
        if pixmap_format != 2:
            raise ValueError(f"unsupported XWD format {pixmap_format}, {bits_per_pixel} bits ({depth} deep)")
        super().__init__(width, height, bytes_per_line, bits_per_pixel, byte_order, masks, data,
                         header_size + ncolors * 12)


class GrabError(subprocess.CalledProcessError):
    """A picture that could not be read (the window is gone or unmapped, the display closed)."""

    def __init__(self, what):
        super().__init__(1, ["XGetImage", what])


class _XImageStruct(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    # Xlib's XWindowAttributes.
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_xlib = None
_x_errors = []


def _libx11():
    """libX11 through ctypes, with an error handler that records X errors instead of ending the process."""
    global _xlib
    if _xlib is None:
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        lib = ctypes.CDLL(name)
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        lib.XGetImage.restype = ctypes.POINTER(_XImageStruct)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong)]
        lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImageStruct)]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        lib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        lib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        lib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                           ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        lib._error_handler = handler_type(lambda display, event: _x_errors.append(event) or 0)
        lib.XSetErrorHandler.argtypes = [handler_type]
        lib.XSetErrorHandler(lib._error_handler)
        _xlib = lib
    return _xlib


def read_image(connection, wid=None, rows=None):
    """The whole of window `wid` (a hex id string), or of the screen, as an `XImage`, read on
    `connection` (an `_XConnection`); with `rows` (first, end), counted as a slice's, only those rows,
    the first of them the image's first."""
    lib = connection.lib
    display = connection.display
    del _x_errors[:]
    drawable = int(wid, 16) if wid else connection.root
    root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not lib.XGetGeometry(display, drawable, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth)):
        raise GrabError(wid or "root")
    left, top, right, bottom = 0, 0, width.value, height.value
    if wid:
        # The server reads only what lies on the screen: the part of the window off it is left out,
        # as xwd does.
        screen = connection.root
        screen_width, screen_height = ctypes.c_uint(), ctypes.c_uint()
        lib.XGetGeometry(display, screen, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                         ctypes.byref(screen_width), ctypes.byref(screen_height), ctypes.byref(border),
                         ctypes.byref(depth))
        child = ctypes.c_ulong()
        lib.XTranslateCoordinates(display, drawable, screen, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                  ctypes.byref(child))
        left, top = max(0, -x.value), max(0, -y.value)
        right = min(right, screen_width.value - x.value)
        bottom = min(bottom, screen_height.value - y.value)
    if rows is not None:
        first, end, _ = slice(*rows).indices(height.value)
        top, bottom = max(top, first), min(bottom, end)
    if right <= left or bottom <= top:
        raise GrabError(wid or "root")
    pointer = lib.XGetImage(display, drawable, left, top, right - left, bottom - top, ~0 & 0xFFFFFFFFFFFFFFFF, 2)
    lib.XSync(display, 0)
    if not pointer or _x_errors:
        raise GrabError(wid or "root")
    try:
        image = pointer.contents
        data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
        return XImage(image.width, image.height, image.bytes_per_line, image.bits_per_pixel, image.byte_order,
                      (image.red_mask, image.green_mask, image.blue_mask), data)
    finally:
        lib.XDestroyImage(pointer)


class WindowGone(subprocess.CalledProcessError):
    """A window that is not there (any more) where it was asked about."""

    def __init__(self, wid):
        super().__init__(1, ["X", wid])


class _XConnection:
    """One client connection to the display, kept for the queries of a check: the window tree, window
    attributes and properties, each one request to the server (no program started for it). A window
    that goes away meanwhile is answered as one without the property, unmapped, or `WindowGone`."""

    IS_VIEWABLE = 2

    def __init__(self, display_name):
        self.lib = _libx11()
        self.display = self.lib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {display_name}")
        self.root = self.lib.XDefaultRootWindow(self.display)
        self.atoms = {}

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.lib.XInternAtom(self.display, name.encode(), 0)
        return self.atoms[name]

    def children(self, wid):
        """The window's children from the bottom of the stack to the top; none when it is gone."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        del _x_errors[:]
        if not self.lib.XQueryTree(self.display, wid, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)) or _x_errors:
            return []
        try:
            return [children[i] for i in range(count.value)]
        finally:
            if children:
                self.lib.XFree(children)

    def property(self, wid, name):
        """(type atom, values) of the window's property `name`: bytes for 8-bit data, else a list of
        numbers; None when the window has no such property (or is gone)."""
        kind, unit, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        del _x_errors[:]
        status = self.lib.XGetWindowProperty(self.display, wid, self.atom(name), 0, 1 << 20, 0, 0,
                                             ctypes.byref(kind), ctypes.byref(unit), ctypes.byref(count),
                                             ctypes.byref(after), ctypes.byref(data))
        if status != 0 or _x_errors or not kind.value:
            if data.value:
                self.lib.XFree(data)
            return None
        try:
            if unit.value == 8:
                return kind.value, ctypes.string_at(data, count.value)
            # Xlib hands 32-bit items as longs, 16-bit ones as shorts.
            item = ctypes.c_ulong if unit.value == 32 else ctypes.c_ushort
            return kind.value, list(ctypes.cast(data, ctypes.POINTER(item))[:count.value])
        finally:
            if data.value:
                self.lib.XFree(data)

    def numbers(self, wid, name):
        found = self.property(wid, name)
        return found[1] if found and isinstance(found[1], list) else []

    def name(self, wid):
        """The window's title as the window manager shows it: _NET_WM_NAME, else WM_NAME."""
        for key in ("_NET_WM_NAME", "WM_NAME"):
            found = self.property(wid, key)
            if found and isinstance(found[1], bytes) and found[1]:
                utf8 = found[0] == self.atom("UTF8_STRING")
                return found[1].decode("utf-8" if utf8 else "latin-1", errors="replace")
        return ""

    def attributes(self, wid):
        attributes = _XWindowAttributes()
        del _x_errors[:]
        if not self.lib.XGetWindowAttributes(self.display, wid, ctypes.byref(attributes)) or _x_errors:
            return None
        return attributes

    def keysyms(self):
        """The keyboard's map: {keycode: [keysym, ...]} for every keycode the server has."""
        low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        self.lib.XDisplayKeycodes(self.display, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        table = self.lib.XGetKeyboardMapping(self.display, low.value, count, ctypes.byref(per))
        try:
            return {low.value + i: [table[i * per.value + j] for j in range(per.value)] for i in range(count)}
        finally:
            self.lib.XFree(table)

    def give_key(self, keycode, keysym):
        """Puts `keysym` on the key `keycode`, shifted or not, for good."""
        symbols = (ctypes.c_ulong * 2)(keysym, keysym)
        self.lib.XChangeKeyboardMapping(self.display, keycode, 2, symbols, 1)
        self.lib.XSync(self.display, 0)

    def on_root(self, wid, x, y):
        """Where the point (x, y) of the window lies on the screen; None when the window is gone."""
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        del _x_errors[:]
        if not self.lib.XTranslateCoordinates(self.display, wid, self.root, x, y, ctypes.byref(rx), ctypes.byref(ry),
                                              ctypes.byref(child)) or _x_errors:
            return None
        return rx.value, ry.value


def _hex(wid):
    return f"0x{wid:x}"


def write_png(path, width, height, rows):
    """Writes raw RGB rows as a PNG file."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
                           + chunk(b"IEND", b""))


def colour_runs(image, x, top, bottom, colour, min_length=20, last_min_length=None):
    """The runs of `colour` down the column x from `top` to `bottom`, as (first, last) pairs: the rows
    of a list drawn in one row colour. A run that reaches `bottom` counts from `last_min_length` rows
    (a row cut by the list's edge); without it, not at all."""
    runs = []
    start = None
    for y in range(top, bottom):
        inside = image.pixel(x, y) == colour
        if inside and start is None:
            start = y
        elif not inside and start is not None:
            if y - start >= min_length:
                runs.append((start, y - 1))
            start = None
    if start is not None and last_min_length is not None and bottom - start >= last_min_length:
        runs.append((start, bottom - 1))
    return runs


class MapWatch:
    """The frames the window manager maps on the screen, each with the place and size it had when it
    was mapped, read from the server's events on a connection of its own (SubstructureNotify on the
    root window: a frame's creation, every change of its place or size, its mapping) from the moment
    the watch is made. `read()` takes the events that came since."""

    CREATE_NOTIFY, MAP_NOTIFY, CONFIGURE_NOTIFY = 16, 19, 22
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        self.connection = _XConnection(display.display)
        lib = self.connection.lib
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XPending.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.XSelectInput(self.connection.display, self.connection.root, self.SUBSTRUCTURE_NOTIFY_MASK)
        lib.XSync(self.connection.display, 0)
        self.now = {}
        # Frame window to its (x, y, width, height) when it was first mapped.
        self.mapped = {}

    def read(self):
        lib, display = self.connection.lib, self.connection.display
        event = (ctypes.c_long * 24)()
        lib.XSync(display, 0)
        while lib.XPending(display):
            lib.XNextEvent(display, event)
            raw = bytes(event)
            kind = int.from_bytes(raw[0:4], "little")
            window = int.from_bytes(raw[40:48], "little")
            if kind in (self.CREATE_NOTIFY, self.CONFIGURE_NOTIFY):
                self.now[window] = tuple(int.from_bytes(raw[at:at + 4], "little", signed=True)
                                         for at in (48, 52, 56, 60))
            elif kind == self.MAP_NOTIFY and window not in self.mapped:
                self.mapped[window] = self.now.get(window)

    def mapped_as(self, wid):
        """(x, y, width, height) of the frame that holds the client window `wid` when it was first
        mapped, or None when the watch did not see it mapped."""
        self.read()
        window = int(wid, 16)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        lib = self.connection.lib
        while window and window != self.connection.root and window not in self.mapped:
            if not lib.XQueryTree(self.connection.display, window, ctypes.byref(root), ctypes.byref(parent),
                                  ctypes.byref(children), ctypes.byref(count)):
                return None
            if children:
                lib.XFree(children)
            window = parent.value
        return self.mapped.get(window)

    def close(self):
        self.connection.close()


class XDisplay:
    """A virtual screen of width × height with openbox on it (`wm=False` leaves the window manager out).

    The server listens only on the abstract socket of the network namespace it runs in: the file
    socket in /tmp/.X11-unix is shared by every namespace of the machine, so through it a second run
    or any X client outside the sandbox could send a check's screen keys. `file_socket=True` adds it
    for clients in another network namespace (a server started outside scripts/netns-run).
    `env` is the environment for programs that should draw on it. Leaves nothing running when closed."""

    def __init__(self, width=1920, height=1080, wm=True, file_socket=False):
        self.width, self.height, self.wm, self.file_socket = width, height, wm, file_socket
        self.processes = []
        self.env = None
        self._connection = None
        self._screen_before = None

    def _x(self):
        if self._connection is None:
            self._connection = _XConnection(self.display)
        return self._connection

    def __enter__(self):
        missing = missing_tools(self.wm)
        if missing:
            raise RuntimeError(f"{', '.join(missing)} missing (scripts/bootstrap --packages-only installs them)")
        # Servers started at the same moment race for a display number's lock file, and the one that
        # loses gives up: it is started again.
        for attempt in range(5):
            read_end, write_end = os.pipe()
            listen = ["-nolisten", "tcp"] + ([] if self.file_socket else ["-nolisten", "unix"])
            server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                       f"{self.width}x{self.height}x24", *listen, "-noreset"],
                                      pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as pipe:
                number = pipe.readline().strip()
            if number:
                self.processes.append(server)
                break
            server.wait()
            time.sleep(0.2 + random.random() * (attempt + 1))
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        # The server repeats a key held past its delay (660 ms). xdotool presses and releases each key
        # at once, but when it or the server waits that long for a processor on a busy machine, the
        # repeats type into whatever has the keys: an "s" repeated without Ctrl and Shift put "ss" in
        # front of the name typed into the Save dialog that Ctrl+Shift+S had opened. No check holds a
        # key on purpose.
        x = self._x()
        x.lib.XAutoRepeatOff(x.display)
        x.lib.XSync(x.display, 0)
        if self.wm:
            config = Path(tempfile.mkdtemp(prefix="tess-openbox-"))
            self._openbox_config = config
            self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=dict(self.env, HOME=str(config)),
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            x = self._x()
            if not wait_until(lambda: x.property(x.root, "_NET_SUPPORTING_WM_CHECK") is not None):
                self.__exit__(None, None, None)
                raise RuntimeError("openbox did not take the screen")
            # openbox names itself on the root before it finishes starting: a window mapped in that
            # moment stays unmapped. It lists the clients it manages once it is ready.
            if not wait_until(lambda: x.property(x.root, "_NET_CLIENT_LIST_STACKING") is not None):
                self.__exit__(None, None, None)
                raise RuntimeError("openbox did not finish starting")
        return self

    def __exit__(self, *exc):
        if self._connection is not None:
            self._connection.close()
            self._connection = None
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []
        if getattr(self, "_openbox_config", None):
            shutil.rmtree(self._openbox_config, ignore_errors=True)
        return False

    # Windows -------------------------------------------------------------------------------------

    def windows(self):
        """The named client windows as (id, title) pairs, top-level and reparented alike: each window
        followed by the windows inside it, the top of the stack first."""
        x = self._x()
        found = []

        def visit(parent):
            for child in reversed(x.children(parent)):
                title = x.name(child)
                if title and not title.lower().startswith("openbox"):
                    found.append((_hex(child), title))
                visit(child)
        visit(x.root)
        return found

    def titles(self):
        return [title for _, title in self.windows()]

    def window(self, title):
        """The id of a window whose title is `title` (a string) or matches it (a compiled pattern), or None."""
        for wid, name in self.windows():
            if (title.search(name) if isinstance(title, re.Pattern) else name == title):
                if self.mapped(wid):
                    return wid
        return None

    def wait_window(self, title, seconds=WAIT_S):
        return wait_until(lambda: self.window(title), seconds)

    def open_from(self, owner, keys_or_spot, title, seconds=WAIT_S):
        """Activates the window owner, presses keys in it (a string) or clicks a spot of its client area
        (x, y), and waits for the window `title`: its id, or None. Keys wait until the owner is active."""
        self.activate_and_wait(owner)
        self.note_screen()
        if isinstance(keys_or_spot, tuple):
            left, top, _, _ = self.geometry(owner)
            self.click(left + keys_or_spot[0], top + keys_or_spot[1])
        else:
            self.key(keys_or_spot)
        return self.wait_window(title, seconds)

    def app_messages(self):
        """The application's message and question windows on screen: frameless dialogs named after the
        application. A window of that name that is no dialog is not one: on a loaded machine a normal
        window of 433 × 32 was mapped for a moment before a question, and was taken for it. A window
        that goes away while it is looked at is not counted."""
        x = self._x()
        dialog = x.atom("_NET_WM_WINDOW_TYPE_DIALOG")
        found = []
        for wid, title in self.windows():
            try:
                if title == "Tessaphon" and self.mapped(wid) and self.geometry(wid)[2] > 50 \
                        and dialog in x.numbers(int(wid, 16), "_NET_WM_WINDOW_TYPE"):
                    found.append(wid)
            except subprocess.CalledProcessError:
                continue
        return found

    def wait_gone(self, title, seconds=WAIT_S):
        return wait_until(lambda: self.window(title) is None, seconds)

    def mapped(self, wid):
        attributes = self._x().attributes(int(wid, 16))
        return attributes is not None and attributes.map_state == _XConnection.IS_VIEWABLE

    def mapped_top_levels(self):
        """The ids of the windows mapped on the root: the clients' frames and the window manager's own
        windows, such as its menus."""
        x = self._x()
        return {_hex(wid) for wid in x.children(x.root) if self.mapped(_hex(wid))}

    def wait_active(self, wid, seconds=WAIT_S):
        """Waits until the window manager names window `wid` the active one (_NET_ACTIVE_WINDOW)."""
        return wait_until(lambda: self.active() == wid, seconds)

    def activate_and_wait(self, wid, seconds=WAIT_S):
        """Activates window `wid` and waits until the window manager has made it the active one, so that
        the next key goes to it."""
        self.activate(wid)
        return self.wait_active(wid, seconds)

    def window_menu(self, wid, item_key):
        """Opens the window manager's menu of window `wid` as a person does (Alt+Space) and, once the menu
        is on the screen, picks the item of `item_key` ("x": Maximize). A key pressed before the window
        manager has mapped its menu goes to the window instead. False when the window did not become
        active or no menu came up.

        On a busy machine openbox now and then takes no notice of an Alt+Space (seen at 2 to 7 in 100
        starts with every core busy: no menu within 300 s, no client holding the keyboard, and the
        next Alt+Space opened it), so a menu that has not come within 10 s is asked for again (on a
        quiet machine it comes within a tenth of a second)."""
        for _ in range(3):
            if not self.activate_and_wait(wid):
                return False
            before = self.mapped_top_levels()
            self.key("alt+space")
            if wait_until(lambda: self.mapped_top_levels() - before, 10):
                self.key(item_key)
                return True
        return False

    def geometry(self, wid):
        """(x, y, width, height) of the window's client area on the screen; `WindowGone` when it is not there."""
        x = self._x()
        attributes = x.attributes(int(wid, 16))
        corner = attributes and x.on_root(int(wid, 16), -attributes.border_width, -attributes.border_width)
        if not corner:
            raise WindowGone(wid)
        return (corner[0], corner[1], attributes.width, attributes.height)

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the decorations the window manager added, or None."""
        extents = self._x().numbers(int(wid, 16), "_NET_FRAME_EXTENTS")
        return tuple(extents) if len(extents) == 4 else None

    def frame(self, wid):
        """The whole frame, title bar included, from the client area and the frame extents."""
        x, y, width, height = self.geometry(wid)
        left, right, top, bottom = self.frame_extents(wid) or (0, 0, 0, 0)
        return (x - left, y - top, width + left + right, height + top + bottom)

    def on_screen(self, box):
        x, y, width, height = box
        return x >= 0 and y >= 0 and x + width <= self.width and y + height <= self.height

    def transient_for(self, wid):
        owner = self._x().numbers(int(wid, 16), "WM_TRANSIENT_FOR")
        return _hex(owner[0]) if owner and owner[0] else None

    def active(self):
        x = self._x()
        active = x.numbers(x.root, "_NET_ACTIVE_WINDOW")
        return _hex(active[0]) if active and active[0] else None

    def pid(self, wid):
        pid = self._x().numbers(int(wid, 16), "_NET_WM_PID")
        return pid[0] if pid else None

    def stacking(self):
        """Client windows from bottom to top, as the window manager stacks them."""
        x = self._x()
        return [_hex(wid) for wid in x.numbers(x.root, "_NET_CLIENT_LIST_STACKING")]

    def has_states(self, wid, *names):
        """Whether the window manager holds every one of the _NET_WM_STATE `names` for the window."""
        x = self._x()
        held = set(x.numbers(int(wid, 16), "_NET_WM_STATE"))
        return all(x.atom(name) in held for name in names)

    # Input ---------------------------------------------------------------------------------------

    def xdotool(self, *args):
        _run(["xdotool", *[str(a) for a in args]], self.env)

    def key(self, *keys):
        """Presses keys as a person does, to the window that has the keyboard ("Return", "ctrl+shift+s")."""
        self.xdotool("key", "--delay", 60, *keys)

    def type(self, text):
        self.keep_keys(text)
        self.xdotool("type", "--delay", 40, text)

    def keep_keys(self, text):
        """Gives every character of `text` that no key types a spare key of its own, for good. For
        such a character xdotool puts it on a spare key for one press and takes it off again at once:
        an application that reads the keyboard's map only after that (a busy one) finds nothing there,
        and the character is lost or typed as another."""
        x = self._x()
        keys = x.keysyms()
        held = {symbol for symbols in keys.values() for symbol in symbols}
        spare = [code for code, symbols in sorted(keys.items()) if not any(symbols)]
        for character in dict.fromkeys(text):
            point = ord(character)
            if point < 0x20 or point == 0x7f:
                continue
            # Latin-1 characters are their own keysyms, the rest Unicode's (0x1000000 + code point).
            keysym = point if point <= 0xff else 0x1000000 | point
            if keysym in held:
                continue
            # xdotool itself borrows the first spare key for the characters it cannot find.
            if len(spare) < 2:
                raise RuntimeError(f"no spare key for {character!r}")
            x.give_key(spare.pop(), keysym)
            held.add(keysym)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", x, y, "click", button)

    def activate(self, wid):
        self.xdotool("windowactivate", "--sync", wid)

    # Pictures ------------------------------------------------------------------------------------

    def grab(self, wid=None, rows=None):
        """The window's picture (the client area, as far as it lies on the screen), or the whole screen;
        `GrabError` when it cannot be read. `rows` (first, end), counted as a slice's, reads only those
        (a strip is read several times faster than the whole)."""
        return read_image(self._x(), wid, rows)

    def settled(self, wid, before=None, seconds=WAIT_S, interval=0.3, key=None):
        """The window's picture once its place, size and picture stay the same in two readings in a
        row (the window manager has done with it and the app has drawn it there, so a click lands
        where the picture shows its target) and the picture differs from `before` (one taken before a
        step, when given: the app may take seconds to take a key on a busy machine, and until it does
        the old picture stands still too), with the window's program asleep between the readings
        (`asleep`). With `key`, only what `key(picture)` gives must stay the same (a part of a window
        whose other parts change by themselves; None: not readable yet). None when that does not come
        within `seconds`. A window that is not drawn yet (`drawn`) is not settled: mapped on a busy
        machine, it may show what lay under it, unchanged, for longer than two readings."""
        if not self.drawn(wid, seconds):
            return None
        last = [None]
        pid = self.pid(wid)

        def still():
            geometry, image = self.geometry(wid), self.grab(wid)
            seen = (geometry, image.data if key is None else key(image))
            done = last[0] is not None and seen == last[0] and (before is None or image.data != before.data)
            readable = seen[1] is not None and (pid is None or asleep(pid))
            last[0] = seen if readable else None
            return image if done else None
        return wait_until(still, seconds, interval)

    def screenshot(self, path, wid=None, frame=False):
        """A PNG file of the screen, a window's client area, or with `frame` the window as a person sees it:
        the screen's pixels inside its frame."""
        if not (wid and frame):
            self.grab(wid).write_png(path)
            return
        fx, fy, fw, fh = self.frame(wid)
        left, top = max(0, fx), max(0, fy)
        box = (left, top, min(self.width, fx + fw) - left, min(self.height, fy + fh) - top)
        self.grab().write_png(path, box)

    def note_screen(self):
        """Keeps the picture of the screen and the windows on it, before an action that opens windows
        (a start of a program, a key or click that opens one): a window that is mapped but not drawn
        yet shows the pixels of what lies under it, which `drawn` then tells from its own."""
        self._screen_before = (self.grab(), {wid for wid, _ in self.windows()})

    def drawn(self, wid, seconds=WAIT_S):
        """Waits until the window shows more than one colour (its scene is loaded and drawn). A window
        that was not on the screen at the last `note_screen` must also show something else than what
        lay there then, at a tenth of the points read at least."""
        before = None
        if self._screen_before is not None and wid not in self._screen_before[1]:
            before = self._screen_before[0]

        def varied():
            image = self.grab(wid)
            first = image.pixel(2, 2)
            points = [(x, y) for x in range(5, image.width, 37) for y in range(5, image.height, 29)]
            if not any(image.pixel(x, y) != first for x, y in points):
                return False
            if before is None:
                return True
            left, top, _, _ = self.geometry(wid)
            inside = [(x, y) for x, y in points if 0 <= left + x < before.width and 0 <= top + y < before.height]
            changed = sum(image.pixel(x, y) != before.pixel(left + x, top + y) for x, y in inside)
            return changed * 10 >= len(inside)
        return wait_until(varied, seconds, 0.3)


class Home:
    """A fresh home folder: settings (`XDG_CONFIG_HOME`), application data (`XDG_DATA_HOME`), files a check
    writes. Removed when closed."""

    def __enter__(self):
        self.path = Path(tempfile.mkdtemp(prefix="tess-home-"))
        self.config = self.path / "config"
        self.data = self.path / "data"
        self.config.mkdir()
        self.data.mkdir()
        self.env = {"HOME": str(self.path), "XDG_CONFIG_HOME": str(self.config), "XDG_DATA_HOME": str(self.data),
                    "XDG_RUNTIME_DIR": str(self.path)}
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)
        return False

    @staticmethod
    def after_first_run():
        """Settings of a run after the first one of this version: no first-instance question, no quick start."""
        return {"windowStartupStates": {"firstInstance": "false", "quickStart": app_version()}}

    def write_settings(self, groups):
        """Writes the app's settings file from {group: {key: value}}."""
        lines = []
        for group, values in groups.items():
            lines.append(f"[{group}]")
            lines += [f"{key}={value}" for key, value in values.items()]
            lines.append("")
        path = self.config / "K7V" / "Tessaphon.conf"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("\n".join(lines))

    def settings_text(self):
        path = self.config / "K7V" / "Tessaphon.conf"
        return path.read_text() if path.exists() else ""


class App:
    """A program started on the display with the home folder's environment; its output goes to `log_path`.
    With `commands` its standard input is a pipe that `tell` writes lines to (the simulator's
    --commands)."""

    def __init__(self, display, home, args, extra_env=None, commands=False):
        if isinstance(display, XDisplay):
            display.note_screen()
        self.log_path = home.path / f"run-{Path(args[0]).name}-{time.monotonic_ns()}.log"
        self.home_data = home.data
        self._log = open(self.log_path, "w")
        env = dict(display.env, **home.env, **FOCUS_GUARD, **(extra_env or {}))
        self.process = subprocess.Popen([str(a) for a in args], env=env, stdout=self._log,
                                        stderr=subprocess.STDOUT, start_new_session=True,
                                        stdin=subprocess.PIPE if commands else None, text=commands or None)

    def tell(self, line):
        """Writes one line to the program's standard input (started with `commands`)."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def log(self):
        return self.log_path.read_text(errors="replace")

    def log_files(self):
        """The text of every log file the application wrote in its home folder's data folder."""
        folder = self.home_data / "K7V" / "Tessaphon" / "Logs"
        return "".join(path.read_text(errors="replace") for path in sorted(folder.glob("*.log"))) \
            if folder.is_dir() else ""

    def running(self):
        return self.process.poll() is None

    def stop(self, seconds=WAIT_S):
        """Ends the program with SIGTERM, as the desktop does at log-out; returns its exit code."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=seconds)
            except subprocess.TimeoutExpired:
                print(f"the application did not end within {seconds} s of SIGTERM; its threads:", flush=True)
                print_backtraces(self.process.pid)
                self.process.kill()
                self.process.wait()
        if self.process.stdin:
            self.process.stdin.close()
        self._log.close()
        return self.process.returncode


def file_digest(path):
    """A digest of the file's bytes, or what is at `path` instead: a check compares them before and after.
    SHA-1, a few times faster than MD5 on the checks' large sessions; no secret rests on it."""
    path = Path(path)
    return hashlib.sha1(path.read_bytes()).hexdigest() if path.is_file() else f"not a file (exists: {path.exists()})"


def print_backtraces(pid):
    """Prints every thread's stack of the running process `pid` (with gdb, where it is installed)."""
    if shutil.which("gdb") is None:
        print("(gdb is not installed: no stacks)", flush=True)
        return
    try:
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                       stdin=subprocess.DEVNULL, timeout=WAIT_S, check=False)
    except subprocess.TimeoutExpired:
        print("(gdb did not finish)", flush=True)


class Checks:
    """Prints each check as PASS or FAIL; `failed` tells whether any failed."""

    def __init__(self):
        self.failed = 0

    def expect(self, condition, message):
        print(("PASS: " if condition else "FAIL: ") + message, flush=True)
        if not condition:
            self.failed += 1
        return bool(condition)

    def result(self, name):
        """Prints the closing line of the check `name` and returns its exit code: 0 when every check passed."""
        print(f"{name}: " + ("all checks passed" if not self.failed else f"{self.failed} FAILED"), flush=True)
        return 1 if self.failed else 0
