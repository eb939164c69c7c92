#!/usr/bin/python3
"""Prints the Debian packages that the app needs at run time beyond its linked libraries, as the
text of a Depends field: the package of each QML module that our QML imports, and the package of
the platform plugin that draws its windows. No tool finds these from the binary: the QML modules are
loaded by name when the engine reads our QML, the plugin when the application starts.

Usage: qml_depends.py QML_SOURCE_DIR QT_QML_DIR QT_PLUGIN_DIR

Reads every `import` of the .qml and .js files and qmldir files under QML_SOURCE_DIR. A module is
ours when a qmldir under QML_SOURCE_DIR declares it or QML_SOURCE_DIR/.imports describes it;
every other one must have its qmldir installed under QT_QML_DIR, and `dpkg -S` names the package
that ships that file. Exits 1, naming the import, when a module is neither ours nor installed.
"""
import os
import re
import subprocess
import sys

IMPORT = re.compile(r"^\s*\.?import\s+([A-Za-z_][\w.]*)", re.MULTILINE)
QMLDIR_IMPORT = re.compile(r"^\s*(?:import|depends)\s+([A-Za-z_][\w.]*)", re.MULTILINE)
QMLDIR_MODULE = re.compile(r"^\s*module\s+([A-Za-z_][\w.]*)", re.MULTILINE)
# The platform plugin that draws the app's windows on an X11 desktop.
PLATFORM_PLUGINS = ("platforms/libqxcb.so",)


def imports_and_own_modules(source_dir):
    imports, own = set(), set()
    imports_dir = os.path.join(source_dir, ".imports")
    if os.path.isdir(imports_dir):
        own.update(os.listdir(imports_dir))
    for folder, subfolders, files in os.walk(source_dir):
        subfolders[:] = [name for name in subfolders if name != ".imports"]
        for name in files:
            path = os.path.join(folder, name)
            if name == "qmldir":
                with open(path, encoding="utf-8") as stream:
                    text = stream.read()
                own.update(QMLDIR_MODULE.findall(text))
                imports.update(QMLDIR_IMPORT.findall(text))
            elif name.endswith((".qml", ".js", ".mjs")):
                with open(path, encoding="utf-8") as stream:
                    imports.update(IMPORT.findall(stream.read()))
    return imports, own


def packages_of(paths):
    """{path: package} for the paths that an installed package ships, from one `dpkg -S` call."""
    result = subprocess.run(["dpkg", "-S", *paths], capture_output=True, text=True)
    owners = {}
    # "qml6-module-qtquick:amd64: /usr/lib/…/qmldir"; a diverted file has a "diversion by" line too.
    for line in result.stdout.splitlines():
        owner, _, owned = line.rpartition(": ")
        if owned in paths and not owner.startswith("diversion"):
            owners[owned] = owner.split(",")[0].strip().split(":")[0]
    return owners


def depends(source_dir, qml_dir, plugin_dir):
    """The sorted package names, or an error text."""
    imports, own = imports_and_own_modules(source_dir)
    wanted = {}
    for module in sorted(imports - own):
        qmldir = os.path.join(qml_dir, *module.split("."), "qmldir")
        if not os.path.isfile(qmldir):
            return None, f"import {module}: not one of our modules and not installed ({qmldir})"
        wanted[f"import {module}"] = os.path.realpath(qmldir)
    for plugin in PLATFORM_PLUGINS:
        wanted[f"platform plugin {plugin}"] = os.path.realpath(os.path.join(plugin_dir, plugin))
    owners = packages_of(sorted(set(wanted.values())))
    for what, path in wanted.items():
        if path not in owners:
            return None, f"{what}: no installed package ships {path}"
    return sorted(set(owners.values())), None


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: qml_depends.py QML_SOURCE_DIR QT_QML_DIR QT_PLUGIN_DIR")
    packages, error = depends(*sys.argv[1:])
    if error:
        print(f"qml_depends: {error}", file=sys.stderr)
        return 1
    print(", ".join(packages))
    return 0


if __name__ == "__main__":
    sys.exit(main())
