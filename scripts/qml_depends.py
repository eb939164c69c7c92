#!/usr/bin/python3
"""Prints the Debian packages that the app needs at run time beyond its linked libraries, as the
text of a Depends field: the package of every QML module that our QML needs, and the package of
the platform plugin that draws its windows. No tool finds these from the binary: the QML modules are
loaded by name when the engine reads our QML, the plugin when the application starts.

Usage: qml_depends.py QML_SOURCE_DIR QT_QML_DIR QT_PLUGIN_DIR

The modules needed are a closure. It starts from every `import` of the .qml and .js files and every
`import`/`depends` of the qmldir files under QML_SOURCE_DIR (QML_SOURCE_DIR/.imports included: the
descriptions of our C++ modules), and from the style the app falls back to. A module is ours when a
qmldir under QML_SOURCE_DIR declares it or QML_SOURCE_DIR/.imports describes it; every other one
must have its qmldir installed under QT_QML_DIR, and that qmldir's `import`, `depends`,
`default import` and `optional import` lines name more modules, followed until nothing new comes.
The engine loads an optional import only where it is installed (a style of another system is not),
so a missing optional import is left out; any other missing module is an error. `dpkg -S` names the
package that ships each module's qmldir: Debian's module packages do not depend on the modules their
own qmldir imports, so each one is named here.

tests/packaging/check_package.py checks the package's Depends against the same closure
(module_closure, required_files).
"""
import os
import re
import subprocess
import sys

IMPORT = re.compile(r"^\s*\.?import\s+([A-Za-z_][\w.]*)", re.MULTILINE)
# The platform plugin that draws the app's windows on an X11 desktop.
PLATFORM_PLUGINS = ("platforms/libqxcb.so",)
# Modules the app loads without an import naming them: the Quick Controls style it falls back to
# (AppMain's selectControlsStyle).
RUNTIME_MODULES = ("QtQuick.Controls.Universal",)


def qmldir_entries(text):
    """(module, imports) of a qmldir text: the name its `module` line declares (or None), and
    [(name, optional)] for every module its `import`, `depends`, `default import` and
    `optional import` lines name."""
    module, imports = None, []
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) >= 2 and words[0] == "module":
            module = words[1]
        elif len(words) >= 2 and words[0] in ("import", "depends"):
            imports.append((words[1], False))
        elif len(words) >= 3 and words[0] in ("default", "optional") and words[1] == "import":
            imports.append((words[2], words[0] == "optional"))
    return module, imports


def imports_and_own_modules(source_dir):
    """The module names our QML files and qmldir files import, and the modules that are ours."""
    imports, own = set(), set()
    imports_dir = os.path.join(source_dir, ".imports")
    if os.path.isdir(imports_dir):
        own.update(os.listdir(imports_dir))
    for folder, _, files in os.walk(source_dir):
        for name in files:
            path = os.path.join(folder, name)
            if name == "qmldir":
                with open(path, encoding="utf-8") as stream:
                    module, named = qmldir_entries(stream.read())
                if module:
                    own.add(module)
                imports.update(each for each, _ in named)
            elif name.endswith((".qml", ".js", ".mjs")):
                with open(path, encoding="utf-8") as stream:
                    imports.update(IMPORT.findall(stream.read()))
    return imports, own


def installed_qmldir(qml_dir, module):
    return os.path.join(qml_dir, *module.split("."), "qmldir")


def module_closure(source_dir, qml_dir):
    """({module: path of its installed qmldir}, None) for every module outside ours that our QML
    needs, directly or through the qmldir of another; or (None, error text) naming a needed module
    that is not installed and the module that needs it."""
    imports, own = imports_and_own_modules(source_dir)
    # [(module, optional, who needs it)], followed breadth first.
    pending = [(module, False, "our QML") for module in sorted(imports - own)]
    pending += [(module, False, "the app's fallback style") for module in RUNTIME_MODULES]
    found, missing_optional = {}, set()
    while pending:
        module, optional, needed_by = pending.pop(0)
        if module in found or module in own or module in missing_optional:
            continue
        qmldir = installed_qmldir(qml_dir, module)
        if not os.path.isfile(qmldir):
            if optional:
                missing_optional.add(module)
                continue
            return None, f"module {module} (needed by {needed_by}) is not ours and not installed ({qmldir})"
        found[module] = qmldir
        with open(qmldir, encoding="utf-8") as stream:
            _, named = qmldir_entries(stream.read())
        pending += [(each, each_optional, f"{module}'s qmldir") for each, each_optional in named]
    return found, None


def required_files(source_dir, qml_dir, plugin_dir):
    """({what: installed file}, None) for every file whose package Depends must name: each module's
    qmldir ("module QtQuick.Window") and the platform plugins; or (None, error text)."""
    modules, error = module_closure(source_dir, qml_dir)
    if error:
        return None, error
    wanted = {f"module {module}": os.path.realpath(qmldir) for module, qmldir in sorted(modules.items())}
    for plugin in PLATFORM_PLUGINS:
        wanted[f"platform plugin {plugin}"] = os.path.realpath(os.path.join(plugin_dir, plugin))
    return wanted, None


def packages_of(paths):
    """{path: package} for the paths that an installed package ships, from one `dpkg -S` call."""
    paths = set(paths)
    result = subprocess.run(["dpkg", "-S", *sorted(paths)], capture_output=True, text=True)
    owners = {}
    # "qml6-module-qtquick:amd64: /usr/lib/…/qmldir"; a diverted file has a "diversion by" line too.
    for line in result.stdout.splitlines():
        owner, _, owned = line.rpartition(": ")
        if owned in paths and not owner.startswith("diversion"):
            owners[owned] = owner.split(",")[0].strip().split(":")[0]
    return owners


def depends(source_dir, qml_dir, plugin_dir):
    """The sorted package names, or an error text."""
    wanted, error = required_files(source_dir, qml_dir, plugin_dir)
    if error:
        return None, error
    owners = packages_of(wanted.values())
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
