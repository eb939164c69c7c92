#!/usr/bin/python3
"""Clang's precompiled headers as the build makes them, the same bytes in every clone of the tree.

Clang writes into a precompiled header the path of the header it compiled and the folder it wrote
the result to. Both lie in the build folder, so every clone would make a header of its own, and the
compiler cache, which hashes the header each object was compiled with, could not share a single
object between clones. Here the header is fed to clang on its standard input from the root folder,
and the result taken from its standard output: what clang records is then "/<stdin>" and "/" in
every clone. The header holds only the system's and Qt's headers (those do not move), and no time
stamps go in (-fno-pch-timestamp). Clang records the header search paths too: every -I path is left
out, and so is an -isystem, -iquote or -idirafter path in the tree (the source folder, which holds
this script, or the build folder, where the build runs it); any other argument that names the tree
ends the compile with an error, as the header would differ in every clone.

The build runs this as the compiler launcher of the targets that make a precompiled header. Any
other compile of those targets (their one empty source file) runs unchanged.
"""
import os
import re
import subprocess
import sys


# Header search flags, followed by their folder ("-isystem", "DIR") or joined to it ("-isystemDIR").
SEARCH_FLAGS = ("-isystem", "-iquote", "-idirafter", "-I")


def value_after(args, flag):
    index = args.index(flag)
    return index, args[index + 1]


def tree_roots():
    """The source folder (this script's folder's parent) and the build folder (Ninja runs every
    compile there), each as given and with its links resolved."""
    roots = {os.path.dirname(os.path.dirname(os.path.abspath(__file__))), os.getcwd()}
    return sorted((roots | {os.path.realpath(root) for root in roots}) - {"/"})


def in_tree(path, roots):
    path = os.path.abspath(path)
    return any(candidate == root or candidate.startswith(root.rstrip("/") + "/")
               for candidate in (path, os.path.realpath(path)) for root in roots)


def drop_search_paths(args, roots):
    """The arguments without their -I paths and without the other search paths that lie in the tree."""
    kept = []
    i = 0
    while i < len(args):
        flag = next((flag for flag in SEARCH_FLAGS if args[i].startswith(flag)), None)
        if flag is None:
            kept.append(args[i])
            i += 1
            continue
        width = 2 if args[i] == flag and i + 1 < len(args) else 1
        path = args[i + 1] if width == 2 else args[i][len(flag):]
        if flag != "-I" and not in_tree(path, roots):
            kept.extend(args[i:i + width])
        i += width
    return kept


def naming_the_tree(args, roots):
    """The arguments that still name a folder of the tree, but for the dependency file's name and its
    target (-MF, -MT, -MQ), which clang does not record in the header."""
    names = [re.compile(re.escape(root.rstrip("/")) + r"(?![^/\s\"';:,])") for root in roots]
    return [arg for i, arg in enumerate(args)
            if not (i > 0 and args[i - 1] in ("-MF", "-MT", "-MQ")) and any(name.search(arg) for name in names)]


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
    # Header search paths go in too; the system's and Qt's are the same everywhere, while the tree's
    # are not, and its headers are never precompiled.
    roots = tree_roots()
    args = drop_search_paths(args, roots)
    named = naming_the_tree(args, roots)
    if named:
        sys.exit(f"clang_pch: {' '.join(named)} names the tree ({', '.join(roots)}), which would make the "
                 "precompiled header differ in every clone of it")
    depfile = None
    if "-MF" in args:
        depfile_index, depfile = value_after(args, "-MF")
        depfile = os.path.abspath(depfile)
        args[depfile_index + 1] = depfile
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
