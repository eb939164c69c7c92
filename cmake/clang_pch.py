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

A header made before, by this clone or another, is used again, as the compiler cache does with
objects: the same compiler and arguments (the tree's folders aside), the same header, and every
file it read then unchanged (their size and time: they are the system's and Qt's). A warm build of a
fresh clone would otherwise make its five headers anew, about 25 s of a build whose objects all come
from the compiler cache. CCACHE_DISABLE keeps a build from reading or writing these, CCACHE_RECACHE
from reading them.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Headers kept, the least recently used going first.
KEEP_ENTRIES = 24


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


def cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tessaphon-pch")


def tree_tokens():
    """(folder, token) of the source and build folders, as given and resolved, the longest first."""
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.getcwd()
    pairs = {(source, "<source>"), (build, "<build>"), (os.path.realpath(source), "<source>"),
             (os.path.realpath(build), "<build>")}
    return sorted(pairs, key=lambda pair: -len(pair[0]))


def tokenised(text):
    for folder, token in tree_tokens():
        text = text.replace(folder, token)
    return text


def untokenised(text):
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return text.replace("<build>", os.getcwd()).replace("<source>", source)


def cache_key(args, header):
    compiler = os.stat(shutil.which(args[0]) or args[0])
    digest = hashlib.sha256(json.dumps([tokenised(json.dumps(args)), compiler.st_size,
                                        compiler.st_mtime_ns]).encode())
    with open(header, "rb") as file:
        digest.update(file.read())
    return digest.hexdigest()


def stamp(path):
    info = os.stat(path)
    return [path, info.st_size, info.st_mtime_ns]


def read_files(depfile_text):
    """The files a make-style dependency file names after its target, standard input left out."""
    names = depfile_text.replace("\\\n", " ").split(":", 1)[1].split()
    return [name for name in names if name not in ("/<stdin>", "<stdin>")]


def cached(key):
    """(header, dependency file) of the entry, when every file it read is as it was then."""
    entry = os.path.join(cache_dir(), key)
    try:
        with open(os.path.join(entry, "inputs.json"), encoding="utf-8") as file:
            inputs = json.load(file)
        if any(stamp(path) != [path, size, time] for path, size, time in inputs):
            return None
        with open(os.path.join(entry, "depfile"), encoding="utf-8") as file:
            depfile_text = untokenised(file.read())
        os.utime(entry)
        return os.path.join(entry, "header.pch"), depfile_text
    except (OSError, ValueError, TypeError):
        return None


def store(key, made, depfile_text):
    """Keeps the header just made with the files it read; the least recently used entries go."""
    root = cache_dir()
    try:
        inputs = [stamp(path) for path in read_files(depfile_text)]
        if any(tokenised(path) != path for path, _, _ in inputs):
            return
        os.makedirs(root, exist_ok=True)
        partial = tempfile.mkdtemp(dir=root, prefix=".new-")
        shutil.copyfile(made, os.path.join(partial, "header.pch"))
        with open(os.path.join(partial, "depfile"), "w", encoding="utf-8") as file:
            file.write(tokenised(depfile_text))
        with open(os.path.join(partial, "inputs.json"), "w", encoding="utf-8") as file:
            json.dump(inputs, file)
        try:
            os.rename(partial, os.path.join(root, key))
        except OSError:
            shutil.rmtree(partial, ignore_errors=True)
        entries = sorted((os.path.getmtime(os.path.join(root, name)), name) for name in os.listdir(root)
                         if not name.startswith("."))
        for _, name in entries[:-KEEP_ENTRIES]:
            shutil.rmtree(os.path.join(root, name), ignore_errors=True)
    except OSError:
        pass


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
    use_cache = depfile is not None and not os.environ.get("CCACHE_DISABLE")
    key = cache_key(args, header) if use_cache else None
    hit = cached(key) if use_cache and not os.environ.get("CCACHE_RECACHE") else None
    if hit is not None:
        shutil.copyfile(hit[0], partial)
        text = hit[1]
    else:
        with open(header, "rb") as source, open(partial, "wb") as result:
            status = subprocess.call(args, stdin=source, stdout=result, cwd="/")
        if status != 0:
            os.unlink(partial)
            sys.exit(status)
        if depfile:
            with open(depfile, encoding="utf-8") as file:
                text = file.read()
            if use_cache:
                store(key, partial, text)
    os.replace(partial, output)
    # The dependency file names standard input; the build needs the header in its place, or it would
    # find the input missing and make the header again on every build.
    if depfile:
        text = text.replace("/<stdin>", header).replace("<stdin>", header)
        with open(depfile, "w", encoding="utf-8") as file:
            file.write(text)


if __name__ == "__main__":
    main()
