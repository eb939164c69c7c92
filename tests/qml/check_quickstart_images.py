#!/usr/bin/python3
"""Checks that the quick start illustrations in the tree are exactly what their script draws, and
that each is an RGBA PNG 1920 pixels wide at its panel's height.

Usage: check_quickstart_images.py MAKE_SCRIPT IMAGE_FOLDER
"""
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

EXPECTED = {"QsgLinkId.png": 314, "QsgGatewayConnection.png": 541, "QsgChannelCreation.png": 1695,
            "QsgNotificationAlerts.png": 536}


def main():
    script, folder = sys.argv[1], Path(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([sys.executable, script, scratch], check=True)
        drawn = sorted(path.name for path in Path(scratch).iterdir())
        if drawn != sorted(EXPECTED):
            failures.append(f"the script drew {drawn}")
        for name, height in EXPECTED.items():
            committed = folder / name
            with Image.open(committed) as image:
                if (image.format, image.mode, image.size) != ("PNG", "RGBA", (1920, height)):
                    failures.append(f"{name}: {image.format} {image.mode} {image.size}")
            if committed.read_bytes() != (Path(scratch) / name).read_bytes():
                failures.append(f"{name} differs from what the script draws")
            print(f"{name}: {committed.stat().st_size} bytes")
    if failures:
        sys.exit("FAIL: " + "; ".join(failures))
    print("PASS: the illustrations are the script's")


if __name__ == "__main__":
    main()
