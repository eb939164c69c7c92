#!/usr/bin/python3
"""Checks that no static initialiser of ours reads an object that another file of ours initialises
dynamically.

The release build links the product libraries statically, and the order in which files initialise
their objects with static storage is then the order of the link; a `static const QStringList` built
from another file's `QString` constants may be built from empty strings. The check reads the
relocations of every object file given: from each file's static initialisers (the functions its
.init_array names) it follows every call and jump into code of ours, in the same file or in another
one, and collects the data they address. Data that another file defines and that this other file's
own initialisers write (it is initialised at run time, not at compile time) is a fault. The names in
the code do not matter, only what the machine code addresses: a function-local static (guarded, built
on first use) is the one safe way to reach another file's object.

Given program binaries as well, it also reads each binary's .init_array: every initialiser a
binary runs must come from a file the check has read, and each fault is reported with the positions
at which the two files initialise in each binary.

Usage: static_init_check.py OBJECT_LIST [BINARY...]
  OBJECT_LIST: a file naming one object file per line (those of our libraries and programs).
Exit code 0 when there is no such dependency, 1 otherwise, with one line per dependency."""
import os
import re
import struct
import subprocess
import sys

# The functions the compiler makes to run a file's initialisers.
COMPILER_MADE = re.compile(r'^(_GLOBAL__sub_I_|_Z41__static_initialization_and_destruction_0|__cxx_global_var_init|'
                           r'_sub_I_|asan\.module_ctor)')

# Initialisers a binary runs that are not ours: the C runtime's.
OTHERS_INITIALISERS = frozenset(['frame_dummy', '__do_global_ctors_aux'])

SHT_SYMTAB, SHT_RELA, SHT_NOBITS, SHT_DYNSYM = 2, 4, 8, 11
SHF_WRITE, SHF_EXECINSTR = 0x1, 0x4
STT_OBJECT, STT_FUNC, STT_SECTION, STT_FILE, STT_TLS = 1, 2, 3, 4, 6
STB_LOCAL = 0
SHN_UNDEF, SHN_LORESERVE = 0, 0xff00
R_X86_64_64, R_X86_64_PC32, R_X86_64_PLT32, R_X86_64_RELATIVE = 1, 2, 4, 8
R_X86_64_GOTPCREL, R_X86_64_GOTPCRELX, R_X86_64_REX_GOTPCRELX = 9, 41, 42


class Section:
    __slots__ = ('index', 'name', 'type', 'flags', 'addr', 'offset', 'size', 'link', 'info', 'entsize')


class Symbol:
    __slots__ = ('name', 'value', 'size', 'type', 'bind', 'shndx')


class Elf:
    """The sections, symbols and relocations of one ELF64 little-endian file (x86-64)."""

    def __init__(self, path):
        self.path = path
        with open(path, 'rb') as f:
            self.data = f.read()
        d = self.data
        if d[:4] != b'\x7fELF' or d[4] != 2 or d[5] != 1:
            raise ValueError('%s: not a 64-bit little-endian ELF file' % path)
        self.type, self.machine = struct.unpack_from('<HH', d, 16)
        shoff, = struct.unpack_from('<Q', d, 40)
        shentsize, shnum, shstrndx = struct.unpack_from('<HHH', d, 58)
        self.sections = []
        for i in range(shnum):
            s = Section()
            (name, s.type, s.flags, s.addr, s.offset, s.size, s.link, s.info, _align,
             s.entsize) = struct.unpack_from('<IIQQQQIIQQ', d, shoff + i * shentsize)
            s.index, s.name = i, name
            self.sections.append(s)
        strtab = self.sections[shstrndx]
        for s in self.sections:
            s.name = self.string(strtab, s.name)
        self.symbols = []
        symtab = next((s for s in self.sections if s.type == SHT_SYMTAB), None)
        if symtab is not None:
            names = self.sections[symtab.link]
            for i in range(symtab.size // 24):
                name, info, _other, shndx, value, size = struct.unpack_from('<IBBHQQ', d, symtab.offset + i * 24)
                sym = Symbol()
                sym.name, sym.type, sym.bind = self.string(names, name), info & 0xf, info >> 4
                sym.shndx, sym.value, sym.size = shndx, value, size
                self.symbols.append(sym)
        self.rela_sections = {}
        for s in self.sections:
            if s.type == SHT_RELA:
                self.rela_sections.setdefault(s.info, []).append(s)
        self.parsed = {}

    def relocations(self, index):
        """The relocations that apply to a section: (offset, symbol index, type, addend), read on demand."""
        if index not in self.parsed:
            entries = []
            for s in self.rela_sections.get(index, []):
                for offset, info, addend in struct.iter_unpack('<QQq', self.data[s.offset:s.offset + s.size]):
                    entries.append((offset, info >> 32, info & 0xffffffff, addend))
            self.parsed[index] = entries
        return self.parsed[index]

    def string(self, section, offset):
        start = section.offset + offset
        return self.data[start:self.data.index(b'\0', start)].decode('utf-8', 'replace')

    def byte(self, section, offset):
        """The byte at an offset of a section, or None where there is none."""
        if offset < 0 or offset >= section.size or section.type == SHT_NOBITS:
            return None
        return self.data[section.offset + offset]


class ObjectFile:
    """One relocatable object: its functions and data by section, and its static initialisers."""

    def __init__(self, path):
        self.path = path
        self.elf = Elf(path)
        self.functions = {}  # section index -> [(start, end, name)]
        self.data = {}  # section index -> [(start, end, name)]
        self.defined = {}  # global name -> (section index, start, end, is function)
        for sym in self.elf.symbols:
            if sym.shndx == SHN_UNDEF or sym.shndx >= SHN_LORESERVE or sym.type not in (STT_OBJECT, STT_FUNC, STT_TLS):
                continue
            entry = (sym.value, sym.value + max(sym.size, 1), sym.name)
            (self.functions if sym.type == STT_FUNC else self.data).setdefault(sym.shndx, []).append(entry)
            if sym.bind != STB_LOCAL:
                self.defined[sym.name] = (sym.shndx, sym.value, sym.value + max(sym.size, 1), sym.type == STT_FUNC)
        self.roots = []  # (section index, offset): the functions .init_array names
        for section in self.elf.sections:
            if section.name == '.init_array' or section.name.startswith('.init_array.') or section.name == '.ctors':
                for _offset, symindex, _rtype, addend in self.elf.relocations(section.index):
                    sym = self.elf.symbols[symindex]
                    if sym.shndx not in (SHN_UNDEF,) and sym.shndx < SHN_LORESERVE:
                        self.roots.append((sym.shndx, sym.value + addend if sym.type == STT_SECTION else sym.value))

    def name(self):
        return os.path.relpath(self.path, Program.root) if Program.root else os.path.basename(self.path)

    def is_executable(self, shndx):
        return bool(self.elf.sections[shndx].flags & SHF_EXECINSTR)

    def function_at(self, shndx, offset):
        """The [start, end) range and name of the function that holds offset, or the whole section."""
        for start, end, name in self.functions.get(shndx, []):
            if start <= offset < end:
                return start, end, name
        return 0, self.elf.sections[shndx].size, self.elf.sections[shndx].name

    def data_at(self, shndx, offset):
        """The name and start of the data object that holds offset, or None."""
        for start, end, name in self.data.get(shndx, []):
            if start <= offset < end:
                return name, start
        return None


class Program:
    """Every object file given, and which of them defines each global name."""

    root = ''

    def __init__(self, paths):
        Program.root = os.path.commonpath(paths) if len(paths) > 1 else ''
        self.objects = [ObjectFile(path) for path in paths]
        self.reached = {}
        self.definers = {}
        for obj in self.objects:
            for name, definition in obj.defined.items():
                self.definers.setdefault(name, []).append((obj, definition))

    def resolve(self, obj, symindex, addend, rtype, opcode_is_branch):
        """Where a relocation leads: ('code', object, section, offset) for a branch into code of ours,
        ('data', object, section, offsets, name) for data of ours, or None (code or data elsewhere,
        or the address of code taken, not called)."""
        sym = obj.elf.symbols[symindex]
        if sym.shndx != SHN_UNDEF and sym.shndx < SHN_LORESERVE:
            target, shndx = obj, sym.shndx
            if sym.type == STT_SECTION:
                # A file's own local symbols are addressed as section + offset; the addend holds the
                # distance from the end of the field to the end of the instruction (4 to 8 bytes).
                pc_relative = rtype not in (R_X86_64_64,)
                base = addend + (4 if pc_relative else 0)
                offsets = range(base, base + (5 if pc_relative else 1))
            else:
                offsets = range(sym.value, sym.value + 1)
        else:
            definers = self.definers.get(sym.name)
            if not definers:
                return None
            # A COMDAT definition (inline function, template) is the same in every file; the file
            # that refers to it holds its own copy when it defines it, so the first definer serves.
            target, (shndx, start, _end, _is_function) = definers[0]
            offsets = range(start, start + 1)
        if target.is_executable(shndx):
            if not opcode_is_branch:
                return None
            return ('code', target, shndx, offsets[0])
        return ('data', target, shndx, offsets)

    def reachable(self, obj):
        """The data of ours that code reached from a file's initialisers addresses:
        {(object path, section, start): (object, name, function called on the way or None)}."""
        if obj.path in self.reached:
            return self.reached[obj.path]
        seen_code = set()
        found = {}
        pending = [(obj, shndx, offset, None) for shndx, offset in obj.roots]
        while pending:
            cur, shndx, offset, via = pending.pop()
            start, end, function = cur.function_at(shndx, offset)
            key = (cur.path, shndx, start)
            if key in seen_code:
                continue
            seen_code.add(key)
            if via is None and not COMPILER_MADE.match(function):
                via = function
            section = cur.elf.sections[shndx]
            relocations = [r for r in cur.elf.relocations(shndx) if start <= r[0] < end]
            # A call within one section needs no relocation: a call or jump whose displacement lands
            # on the first byte of a function of that section.
            fields = {r[0] for r in relocations}
            starts = {entry[0] for entry in cur.functions.get(shndx, [])}
            if section.type != SHT_NOBITS:
                code = cur.elf.data[section.offset + start:section.offset + min(end, section.size)]
                for i in range(len(code) - 4):
                    if code[i] in (0xe8, 0xe9) and start + i + 1 not in fields:
                        target = start + i + 5 + struct.unpack_from('<i', code, i + 1)[0]
                        if target in starts and target != start:
                            pending.append((cur, shndx, target, via))
            for r_offset, symindex, rtype, addend in relocations:
                b1, b2 = cur.elf.byte(section, r_offset - 1), cur.elf.byte(section, r_offset - 2)
                # call/jmp rel32, jcc rel32, and call/jmp through the GOT.
                branch = (b1 in (0xe8, 0xe9) or (b2 == 0x0f and b1 is not None and 0x80 <= b1 <= 0x8f)
                          or (b2 == 0xff and b1 in (0x15, 0x25)))
                where = self.resolve(cur, symindex, addend, rtype, branch)
                if where is None:
                    continue
                if where[0] == 'code':
                    pending.append((where[1], where[2], where[3], via))
                    continue
                _kind, target, tshndx, offsets = where
                for candidate in offsets:
                    hit = target.data_at(tshndx, candidate)
                    if hit is not None:
                        found.setdefault((target.path, tshndx, hit[1]), (target, hit[0], via))
        self.reached[obj.path] = found
        return found


def demangle(names):
    if not names:
        return {}
    try:
        out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True, check=True).stdout
        return dict(zip(names, out.split('\n')))
    except (OSError, subprocess.CalledProcessError):
        return {name: name for name in names}


def guarded(name):
    """A function-local static and its guard: built on first use, never by a file's initialiser."""
    return name.startswith('_ZZ') or name.startswith('_ZGV')


def binary_initialisers(path):
    """The names of the functions the binary's .init_array calls, in order."""
    elf = Elf(path)
    section = next((s for s in elf.sections if s.name == '.init_array'), None)
    if section is None:
        return []
    slots = {}
    for i in range(section.size // 8):
        slots[section.addr + i * 8], = struct.unpack_from('<Q', elf.data, section.offset + i * 8)
    # In a position-independent executable the loader writes the slots from relative relocations.
    for rela in (s for s in elf.sections if s.type == SHT_RELA):
        for i in range(rela.size // 24):
            offset, info, addend = struct.unpack_from('<QQq', elf.data, rela.offset + i * 24)
            if offset in slots and info & 0xffffffff == R_X86_64_RELATIVE:
                slots[offset] = addend
    functions = {}
    for sym in elf.symbols:
        if sym.type == STT_FUNC and sym.shndx != SHN_UNDEF:
            functions.setdefault(sym.value, sym.name)
    return [functions.get(slots[address], hex(slots[address])) for address in sorted(slots)]


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding='utf-8') as f:
        paths = sorted({line.strip() for line in f if line.strip().endswith('.o')})
    missing = [path for path in paths if not os.path.isfile(path)]
    if missing:
        print('object files missing: %s' % ', '.join(missing))
        return 1
    program = Program(paths)
    # What each file's own initialisers write.
    initialised = set()
    for obj in program.objects:
        initialised.update(key for key in program.reachable(obj) if key[0] == obj.path)
    faults = []
    for obj in program.objects:
        for key, (target, name, via) in sorted(program.reachable(obj).items(), key=lambda item: item[1][1]):
            if target is not obj and key in initialised and not guarded(name):
                faults.append((obj, target, name, via))
    problems = []
    # Position of each file's initialisers in each binary.
    orders = []
    ours = {}
    for obj in program.objects:
        for shndx, offset in obj.roots:
            ours.setdefault(obj.function_at(shndx, offset)[2], []).append(obj)
    for binary in argv[2:]:
        order = {}
        for position, name in enumerate(binary_initialisers(binary), 1):
            if name in ours:
                for obj in ours[name]:
                    order.setdefault(obj.path, position)
            elif name not in OTHERS_INITIALISERS:
                problems.append('%s runs initialiser %s (entry %d of .init_array), from a file the check was not given'
                                % (os.path.basename(binary), name, position))
        orders.append((os.path.basename(binary), order))
    readable = demangle(sorted({name for fault in faults for name in (fault[2], fault[3]) if name}))
    for obj, target, name, via in faults:
        line = '%s: a static initialiser reads %s' % (obj.name(), readable.get(name, name))
        if via:
            line += ' (through %s)' % readable.get(via, via)
        line += ', which %s initialises at run time' % target.name()
        for binary, order in orders:
            if obj.path in order and target.path in order:
                line += '; in %s entries %d and %d of .init_array' % (binary, order[obj.path], order[target.path])
        problems.append(line)
    for problem in problems:
        print(problem)
    print('%d object files, %d with static initialisers%s: %s' % (
        len(program.objects), sum(1 for obj in program.objects if obj.roots),
        ''.join(', %d initialisers in %s' % (len(order), binary) for binary, order in orders),
        'ok' if not problems else '%d problems' % len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
