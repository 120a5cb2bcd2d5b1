#!/usr/bin/env python3
"""Reads what the release checks need from a 32-bit Windows program (PE file).

    pe.py imports FILE           the imported functions, one "dll function" a line, sorted
    pe.py headers FILE           time stamps, versions and subsystem of the headers
    pe.py resource FILE TYPE ID  a resource's bytes to standard output (TYPE and ID
                                 are numbers or names, e.g. FILE 139 or 24 1)
    pe.py page-align-resources FILE
                                 moves the resource section to a page boundary in
                                 the file (the build does this to setup.exe)

Also a module for the checks under tests/build/.
"""
import os
import struct
import sys


class PeError(Exception):
    pass


class Pe:
    def __init__(self, path):
        with open(path, 'rb') as f:
            self.data = f.read()
        self.path = path
        d = self.data
        if d[:2] != b'MZ':
            raise PeError('%s: not a Windows program' % path)
        pe = struct.unpack_from('<I', d, 0x3c)[0]
        if d[pe:pe + 4] != b'PE\0\0':
            raise PeError('%s: no PE header' % path)
        self.header = pe + 4
        (self.machine, nsections, self.timestamp, _, _, opt_size,
         self.characteristics) = struct.unpack_from('<HHIIIHH', d, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from('<H', d, opt)[0]
        if self.magic not in (0x10b, 0x20b):
            raise PeError('%s: unknown optional header' % path)
        (self.os_version, self.image_version, self.subsystem_version) = [
            struct.unpack_from('<HH', d, opt + off) for off in (40, 44, 48)]
        self.checksum_offset = opt + 64
        self.subsystem, self.dll_characteristics = struct.unpack_from('<HH', d, opt + 68)
        dirs = opt + (96 if self.magic == 0x10b else 112)
        count = struct.unpack_from('<I', d, dirs - 4)[0]
        self.dirs = [struct.unpack_from('<II', d, dirs + 8 * i) for i in range(count)]
        self.section_table = opt + opt_size
        self.sections = []  # (name, address, size in memory, file offset, size in the file)
        self.contents = []  # (name, bytes of content, bytes in the file)
        for i in range(nsections):
            name, vsize, va, raw_size, raw_ptr = struct.unpack_from('<8sIIII', d, opt + opt_size + 40 * i)
            name = name.rstrip(b'\0').decode('latin-1')
            self.sections.append((name, va, max(vsize, raw_size), raw_ptr, raw_size))
            self.contents.append((name, min(vsize, raw_size) if raw_size else 0, raw_size))

    def offset(self, rva):
        for _, va, size, raw_ptr, raw_size in self.sections:
            if va <= rva < va + size:
                if rva - va >= raw_size:
                    raise PeError('%s: address %#x holds no file data' % (self.path, rva))
                return raw_ptr + rva - va
        raise PeError('%s: address %#x is in no section' % (self.path, rva))

    def u32(self, rva, index=0):
        return struct.unpack_from('<I', self.data, self.offset(rva) + 4 * index)[0]

    def cstr(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b'\0', o)].decode('latin-1')

    def directory(self, index):
        return self.dirs[index] if index < len(self.dirs) else (0, 0)

    def _thunks(self, rva):
        """Names (or #ordinals) of a 32-bit import lookup table."""
        wide = self.magic == 0x20b
        step, flag = (8, 1 << 63) if wide else (4, 1 << 31)
        names = []
        while True:
            o = self.offset(rva)
            value = struct.unpack_from('<Q' if wide else '<I', self.data, o)[0]
            if value == 0:
                return names
            names.append('#%d' % (value & 0xffff) if value & flag else self.cstr((value & 0x7fffffff) + 2))
            rva += step

    def imports(self):
        """Sorted (dll, function) pairs, the DLL name in lower case; delay-loaded ones too."""
        result = set()
        rva, size = self.directory(1)
        while rva and size:
            lookup, _, _, name, first = struct.unpack_from('<IIIII', self.data, self.offset(rva))
            if name == 0:
                break
            dll = self.cstr(name).lower()
            for fn in self._thunks(lookup or first):
                result.add((dll, fn))
            rva += 20
        rva, size = self.directory(13)
        while rva and size:
            attrs, name, _, _, lookup = struct.unpack_from('<IIIII', self.data, self.offset(rva))
            if name == 0:
                break
            dll = self.cstr(name).lower()
            for fn in self._thunks(lookup):
                result.add((dll, fn))
            rva += 32
        return sorted(result)

    def time_stamps(self):
        """Every time stamp the headers carry, by where it is."""
        stamps = {'file header': self.timestamp}
        rva, size = self.directory(0)
        if rva and size:
            stamps['export directory'] = self.u32(rva, 1)
        rva, size = self.directory(2)
        if rva and size:
            stamps['resource directory'] = self.u32(rva, 1)
        rva, size = self.directory(6)
        for i in range(size // 28 if rva else 0):
            stamps['debug directory %d' % i] = self.u32(rva + 28 * i, 1)
        return stamps

    def _resource_entries(self, base, table):
        """(name or id, target) of each entry of a resource directory table."""
        o = self.offset(base + table)
        named, ids = struct.unpack_from('<HH', self.data, o + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from('<II', self.data, o + 16 + 8 * i)
            if name & 0x80000000:
                so = self.offset(base + (name & 0x7fffffff))
                n = struct.unpack_from('<H', self.data, so)[0]
                name = self.data[so + 2:so + 2 + 2 * n].decode('utf-16-le')
            yield name, target

    def resource_sizes(self):
        """Bytes of resource data by type (a number or a name), all names and languages together."""
        base, size = self.directory(2)
        sizes = {}
        if not base:
            return sizes

        def total(target):
            if target & 0x80000000:
                return sum(total(t) for _, t in self._resource_entries(base, target & 0x7fffffff))
            return struct.unpack_from('<I', self.data, self.offset(base + target) + 4)[0]

        for rtype, target in self._resource_entries(base, 0):
            sizes[rtype] = total(target)
        return sizes

    def resource(self, rtype, rid):
        """The bytes of the first language of resource rtype/rid (numbers or names)."""
        base, size = self.directory(2)
        if not base:
            raise PeError('%s: no resources' % self.path)

        def find(table, key):
            for entry, target in self._resource_entries(base, table):
                if key is None or entry == key or (isinstance(entry, str) and isinstance(key, str)
                                                   and entry.upper() == key.upper()):
                    return target
            return None

        table = 0
        for key in (rtype, rid, None):
            target = find(table, key)
            if target is None:
                raise PeError('%s: no resource %s %s' % (self.path, rtype, rid))
            table = target & 0x7fffffff
        data_rva, data_size = struct.unpack_from('<II', self.data, self.offset(base + table))
        o = self.offset(data_rva)
        return self.data[o:o + data_size]


PAGE = 0x1000


def page_align_resources(path):
    """Moves the resource section of a linked program to a page boundary in the
    file, and the sections after it with it, by inserting zero bytes before it.
    Nothing else moves: addresses in memory stay as they are. Returns the number
    of bytes inserted."""
    pe = Pe(path)
    rva, _ = pe.directory(2)
    if not rva:
        return 0
    if pe.directory(4)[0]:
        raise PeError('%s: signed; align before signing' % path)
    start = next(raw_ptr for _, va, _, raw_ptr, _ in pe.sections if va == rva)
    pad = -start % PAGE
    if pad == 0:
        return 0
    data = bytearray(pe.data)

    def move(at):
        """Moves the file offset stored at `at` if it points behind the gap."""
        value = struct.unpack_from('<I', data, at)[0]
        if value >= start:
            struct.pack_into('<I', data, at, value + pad)

    for i, (_, _, _, _, raw_size) in enumerate(pe.sections):
        if raw_size:
            move(pe.section_table + 40 * i + 20)
    move(pe.header + 8)  # the symbol table of an unstripped build
    debug, size = pe.directory(6)
    for i in range(size // 28 if debug else 0):
        move(pe.offset(debug) + 28 * i + 24)
    data[start:start] = bytes(pad)
    tmp = path + '.aligning'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.chmod(tmp, os.stat(path).st_mode)
    os.replace(tmp, path)
    return pad


def resource_key(text):
    return int(text) if text.isdigit() else text


def main(argv):
    if len(argv) < 3 or argv[1] not in ('imports', 'headers', 'resource', 'page-align-resources'):
        sys.exit(__doc__)
    try:
        if argv[1] == 'page-align-resources':
            page_align_resources(argv[2])
            return
        pe = Pe(argv[2])
        if argv[1] == 'imports':
            for dll, fn in pe.imports():
                print(dll, fn)
        elif argv[1] == 'headers':
            for where, stamp in pe.time_stamps().items():
                print('time stamp, %s: %d' % (where, stamp))
            print('operating system version: %d.%d' % pe.os_version)
            print('subsystem version: %d.%d' % pe.subsystem_version)
            print('subsystem: %d' % pe.subsystem)
        else:
            if len(argv) != 5:
                sys.exit(__doc__)
            sys.stdout.buffer.write(pe.resource(resource_key(argv[3]), resource_key(argv[4])))
    except PeError as e:
        sys.exit('pe.py: %s' % e)


if __name__ == '__main__':
    main(sys.argv)
