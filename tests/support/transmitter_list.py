"""The Connected Transmitters window as the list checks open it: its place and size, and where its
list's rows, Last Seen header and scroll bar lie in a picture of it (client coordinates)."""
from xharness import window_setting

TITLE = "Connected Transmitters"
WINDOW = (0, 0, 1400, 700)
ROW_COLOUR = (0x26, 0x26, 0x26)
# The list at that window size: the Last Seen header, the top of the list's rows, the band below
# them, a column inside every row, the scroll bar's column.
HEADER_Y = 105
LAST_SEEN_X = 1150
LIST_TOP = 138
LIST_BOTTOM_MARGIN = 72
ROW_COLUMN_X = 200
SCROLL_BAR_X = 1374


def open_at_startup(home):
    """The settings of a first run with the window open at start-up at WINDOW, the main window beside it."""
    groups = home.after_first_run()
    groups["windowStartupStates"]["connectedTransmitters"] = "true"
    groups["TransmitterList"] = window_setting(WINDOW)
    groups["MainWindow"] = {"x": 1420, "y": 0, "width": 480, "height": 600}
    return groups


def handle_rows(image, top, bottom):
    """The rows between top and bottom where the scroll bar's column is drawn blue: the handle's place."""
    return [y for y in range(top, bottom)
            if image.pixel(SCROLL_BAR_X, y)[2] > 120
            and image.pixel(SCROLL_BAR_X, y)[2] > image.pixel(SCROLL_BAR_X, y)[0] + 60]
