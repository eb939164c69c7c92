"""Checks that clang's precompiled header is the same in every clone of the tree, and that the build
makes it again when the script that makes it changes.

The build's own command for one precompiled header (from Ninja) is run in two clones made here, in
folders of different names, each with its own copy of cmake/clang_pch.py and of the header the build
generated, and with header search paths into the clone added (-isystem, -iquote and -idirafter, as
separate and joined arguments): the two headers must be equal byte for byte.
A definition that names the clone must end the compile with an error. Every precompiled header of
the build must depend on cmake/clang_pch.py.
The first clone's header is made with a launcher's cache of the check's own (empty: compiled, then
kept), the second one's without a cache (CCACHE_DISABLE). With that cache the second clone then
takes the first one's header from it: the same bytes, and a dependency file that names the system's
headers and nothing of the first clone.

usage: check_pch_clones.py SOURCE_ROOT BUILD_ROOT NINJA PCH
PCH is the precompiled header's path in the build folder, as Ninja names it.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

SOURCE, BUILD, NINJA, PCH = (os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3],
                             sys.argv[4])
LAUNCHER = os.path.join(SOURCE, "cmake", "clang_pch.py")
failures = []


def expect(condition, message):
    print(("PASS: " if condition else "FAIL: ") + message)
    if not condition:
        failures.append(message)


def ninja(*args):
    return subprocess.run([NINJA, "-C", BUILD, *args], check=True, capture_output=True, text=True).stdout


def check_dependencies():
    headers = [line.split(":")[0] for line in ninja("-t", "targets", "all").splitlines()
               if line.split(":")[0].endswith("cmake_pch.hxx.pch")]
    expect(PCH in headers, f"the build makes {PCH}")
    for header in headers:
        query = ninja("-t", "query", header)
        inputs = query.split("  outputs:")[0].split()
        expect(LAUNCHER in inputs, f"{header} depends on {LAUNCHER}")


class Clone:
    """A folder standing for a clone of the tree, with the build's command rewritten to it."""

    def __init__(self, base, name):
        self.source = os.path.join(base, name)
        relative = os.path.relpath(BUILD, SOURCE)
        self.build = os.path.join(self.source, relative) if not relative.startswith("..") \
            else self.source + "-build"
        os.makedirs(os.path.join(self.source, "cmake"))
        os.makedirs(self.build, exist_ok=True)
        shutil.copy2(LAUNCHER, os.path.join(self.source, "cmake"))

    def path(self, original):
        """A path of the tree or its build folder, moved into this clone."""
        for old, new in sorted(((BUILD, self.build), (SOURCE, self.source)), key=lambda pair: -len(pair[0])):
            if original == old or original.startswith(old + "/"):
                return new + original[len(old):]
        return original

    def command(self, original, extra):
        """The build's command in this clone: its files copied over, `extra` after the compiler."""
        args = []
        for arg in original:
            moved = self.path(arg)
            if moved != arg and os.path.isfile(arg):
                os.makedirs(os.path.dirname(moved), exist_ok=True)
                shutil.copy2(arg, moved)
            args.append(moved)
        for flag in ("-o", "-MF"):
            os.makedirs(os.path.join(self.build, os.path.dirname(args[args.index(flag) + 1])), exist_ok=True)
        return args[:2] + extra + args[2:]

    def search_paths(self):
        """Header search paths into the clone, which must not reach the header."""
        folders = [os.path.join(self.source, "cmake"), os.path.join(self.build, "generated")]
        os.makedirs(folders[1], exist_ok=True)
        return ["-isystem", folders[0], "-iquote", folders[0], "-idirafter", folders[1],
                "-isystem" + folders[1], "-iquote" + folders[1], "-I", folders[0]]

    def make(self, original, extra, cache=None):
        """Runs the command as Ninja does, from the build folder, with the launcher's cache in `cache`
        (none by default); returns the run and the header."""
        output = os.path.join(self.build, PCH)
        if os.path.exists(output):
            os.unlink(output)
        env = dict(os.environ)
        env.pop("CCACHE_RECACHE", None)
        if cache is None:
            env["CCACHE_DISABLE"] = "1"
        else:
            env.pop("CCACHE_DISABLE", None)
            env["XDG_CACHE_HOME"] = cache
        run = subprocess.run(self.command(original, extra), cwd=self.build, capture_output=True, text=True,
                             env=env)
        made = None
        if os.path.exists(output):
            with open(output, "rb") as file:
                made = file.read()
        return run, made


def first_difference(a, b):
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def check_clones():
    original = shlex.split(ninja("-t", "commands", "-s", PCH).strip())
    expect(original[0] == LAUNCHER, f"the build makes {PCH} through {LAUNCHER}")
    with tempfile.TemporaryDirectory() as base:
        # Clang records strings in bit fields that need not start on a byte: the header is judged by
        # comparing the clones' bytes, not by looking for their paths in it.
        clones = [Clone(base, "tessaphon"), Clone(base, "another-clone/of-the-tree")]
        # The first clone's header is made with the launcher's cache (empty, so compiled and kept), the
        # second one's without it.
        cache = os.path.join(base, "cache")
        headers = []
        for clone, clone_cache in zip(clones, (cache, None)):
            run, made = clone.make(original, clone.search_paths(), clone_cache)
            expect(run.returncode == 0 and made, f"the header was made in {clone.source}: {run.stderr[-2000:]}")
            headers.append(made or b"")
        same = headers[0] == headers[1]
        expect(same, f"the headers of the two clones are the same bytes ({len(headers[0])} and {len(headers[1])}"
                     + ("" if same else f", first difference at {first_difference(*headers)}") + ")")

        definition = f'-DTESS_TREE="{clones[0].source}/generated"'
        run, made = clones[0].make(original, [definition])
        expect(run.returncode != 0 and made is None and "names the tree" in run.stderr,
               f"a definition naming the tree ends the compile with an error: {run.returncode} {run.stderr.strip()}")

        run, made = clones[1].make(original, clones[1].search_paths(), cache)
        expect(run.returncode == 0 and made == headers[0],
               f"with the cache, {clones[1].source} makes the first clone's header: {run.stderr[-2000:]}")
        entries = os.listdir(os.path.join(cache, "tessaphon-pch"))
        expect(entries and all(not name.startswith(".") for name in entries) and len(entries) == 1,
               f"the second clone's header came from the cache, which holds one ({entries})")
        depfile = shlex.split(ninja("-t", "commands", "-s", PCH).strip())
        depfile = clones[1].path(os.path.join(BUILD, depfile[depfile.index("-MF") + 1]))
        with open(depfile, encoding="utf-8") as file:
            named = file.read()
        expect(clones[0].source not in named and "<" not in named and "/usr/include/" in named,
               f"the dependency file of the cached header names the system's headers, nothing of the first "
               f"clone: {named[:300]}")


def main():
    check_dependencies()
    check_clones()
    if failures:
        sys.exit(f"{len(failures)} failed")


if __name__ == "__main__":
    main()
