#!/usr/bin/python3
"""Runs the test functions of a Qt Test program that its other parts do not: the part of a long test
that CTest runs beside its named parts (tess_add_tests, tess_parts_<name> in cmake/Tessaphon.cmake).

Usage: qtest_rest.py TEST FUNCTION...
Lists TEST's functions (-functions) and runs every one but the FUNCTIONs in one process, with its exit
code; a FUNCTION the program does not have is an error, so that a renamed function is not lost.
"""
import os
import subprocess
import sys
import tempfile


def main():
    test, taken = sys.argv[1], sys.argv[2:]
    # The listing ends the program before its test object goes: what that made in the temporary
    # folder (its own temporary folders) goes with a folder of the listing's own.
    with tempfile.TemporaryDirectory() as scratch:
        listing = subprocess.run([test, "-functions"], capture_output=True, text=True, env=dict(os.environ, TMPDIR=scratch))
    if listing.returncode != 0:
        sys.exit(f"qtest_rest: {test} -functions failed ({listing.returncode}): {listing.stderr}")
    functions = [line.strip().removesuffix("()") for line in listing.stdout.splitlines() if line.strip().endswith("()")]
    unknown = sorted(set(taken) - set(functions))
    if unknown:
        sys.exit(f"qtest_rest: {test} has no function {', '.join(unknown)}")
    rest = [function for function in functions if function not in taken]
    if not rest:
        sys.exit(f"qtest_rest: the parts of {test} leave no function to run")
    sys.stdout.flush()
    os.execv(test, [test, *rest])


if __name__ == "__main__":
    main()
