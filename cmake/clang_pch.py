#!/usr/bin/python3
"""Clang's precompiled headers as the build makes them, the same bytes in every clone of the tree.

Clang writes into a precompiled header the path of the header it compiled and the folder it wrote
the result to. Both lie in the build folder, so every clone would make a header of its own, and the
compiler cache, which hashes the header each object was compiled with, could not share a single
object between clones. Here the header is fed to clang on its standard input from the root folder,
and the result taken from its standard output: what clang records is then "/<stdin>" and "/" in
every clone. The header holds only the system's and Qt's headers (those do not move), the tree's
own header search paths are left out, and no time stamps go in (-fno-pch-timestamp).

The build runs this as the compiler launcher of the targets that make a precompiled header. Any
other compile of those targets (their one empty source file) runs unchanged.
"""
import os
import subprocess
import sys


def value_after(args, flag):
    index = args.index(flag)
    return index, args[index + 1]


def main():
    args = sys.argv[1:]
    if "-emit-pch" not in args:
        os.execvp(args[0], args)

    # -Xclang -include -Xclang <header>: the header to compile, read from standard input instead.
    header = None
    for i in range(len(args) - 3):
        if args[i:i + 3:2] == ["-Xclang", "-Xclang"] and args[i + 1] == "-include":
            header = os.path.abspath(args[i + 3])
            del args[i:i + 4]
            break
    if header is None:
        sys.exit("clang_pch: no -Xclang -include -Xclang <header> in the command")
    source_index, _ = value_after(args, "-c")
    args[source_index + 1] = "-"
    output_index, output = value_after(args, "-o")
    args[output_index + 1] = "-"
    depfile = None
    if "-MF" in args:
        depfile_index, depfile = value_after(args, "-MF")
        depfile = os.path.abspath(depfile)
        args[depfile_index + 1] = depfile
    # Header search paths go in too; the system's and Qt's are the same everywhere (-isystem), while
    # the tree's (-I) are not, and its headers are never precompiled.
    args = [arg for i, arg in enumerate(args)
            if not arg.startswith("-I") and not (i > 0 and args[i - 1] == "-I")]
    if "-fno-pch-timestamp" not in args:
        args[1:1] = ["-Xclang", "-fno-pch-timestamp"]
    # The build's header asks for its headers to be taken as the system's, which they are already
    # (-isystem); as the main file it cannot ask that, and clang would say so.
    args[1:1] = ["-Wno-pragma-system-header-outside-header"]

    partial = f"{output}.{os.getpid()}.tmp"
    with open(header, "rb") as source, open(partial, "wb") as result:
        status = subprocess.call(args, stdin=source, stdout=result, cwd="/")
    if status != 0:
        os.unlink(partial)
        sys.exit(status)
    os.replace(partial, output)
    # The dependency file names standard input; the build needs the header in its place, or it would
    # find the input missing and make the header again on every build.
    if depfile:
        with open(depfile, encoding="utf-8") as file:
            text = file.read()
        text = text.replace("/<stdin>", header).replace("<stdin>", header)
        with open(depfile, "w", encoding="utf-8") as file:
            file.write(text)


if __name__ == "__main__":
    main()
