#!/usr/bin/env python3
"""Packs setup.exe's payload archive (a zip) reproducibly, and refuses what the
installer cannot install.

    pack-payload.py OUT.zip FILE...                            the files, at the top level, in this order
    pack-payload.py OUT.zip --tree DIR [--uninstaller EXE]     every file in DIR, uninstall.exe first,
                                                               the others sorted by name
    pack-payload.py OUT.zip --zip IN.zip [--uninstaller EXE]   IN.zip unchanged, once it has passed the checks

With --uninstaller, a folder or zip that holds no uninstall.exe gets EXE as
its uninstall.exe, first in the archive: the installer registers uninstall.exe
as the product's uninstaller, and a run that stops half-way can be undone only
once it is on the disk. A zip is then written anew with it in front and its
own entries' bytes unchanged behind it.

A payload holds files at its top level only (the installer creates no folders),
with names that code page 936 can hold and Windows accepts, each stored or
deflated, not encrypted, with data that matches its CRC. Anything else is
refused with a message naming the entry, and the exit status is 1.

Names are written in code page 936 without the UTF-8 flag, with fixed times and
attributes, so the same files always give the same bytes.
"""
import os
import shutil
import struct
import sys
import zlib

DOS_DATE = (2026 - 1980) << 9 | 1 << 5 | 1  # 2026-01-01
DOS_TIME = 0
MADE_BY = 3 << 8 | 20                        # Unix, zip 2.0
NEEDED = 20
UNIX_FILE = 0o100644 << 16
NAME_MAX = 259                               # the installer's longest entry name, in bytes
CHUNK = 1 << 20
FLAG_ENCRYPTED = 0x0001
FLAG_UTF8 = 0x0800
RESERVED = {'CON', 'PRN', 'AUX', 'NUL'} | {'%s%d' % (d, i) for d in ('COM', 'LPT') for i in range(1, 10)}


UNINSTALLER = 'uninstall.exe'


class Refused(Exception):
    pass


def is_uninstaller(name):
    """Windows does not tell upper and lower case apart."""
    return name.upper() == UNINSTALLER.upper()


# --- names -----------------------------------------------------------------

def encode_936(name):
    """The name in code page 936, or None when a character has no form there."""
    out = bytearray()
    for ch in name:
        if ch == '\u20ac':  # Windows' code page 936 has the euro sign at 0x80; Python's gbk has not
            out += b'\x80'
            continue
        try:
            out += ch.encode('gbk')
        except UnicodeEncodeError:
            return None
    return bytes(out)


def decode_936(raw):
    """The text of code page 936 bytes, or None when they are not valid there."""
    out = []
    i = 0
    while i < len(raw):
        b = raw[i]
        if b < 0x80:
            out.append(chr(b))
            i += 1
        elif b == 0x80:
            out.append('\u20ac')
            i += 1
        else:
            try:
                out.append(raw[i:i + 2].decode('gbk'))
            except UnicodeDecodeError:
                return None
            i += 2
    return ''.join(out)


def name_problem(name):
    """Why the installer cannot install a file of this name (a text), or None."""
    if name.endswith('/') or name.endswith('\\'):
        return 'a folder; the installer creates no folders, a payload holds files at its top level only'
    if '/' in name or '\\' in name:
        return 'below a subfolder; the installer creates no folders, a payload holds files at its top level only'
    if name in ('', '.', '..'):
        return 'not a file name'
    bad = sorted({c for c in name if c in '<>:"|?*' or ord(c) < 32})
    if bad:
        return 'holds %s, which Windows does not allow in a file name' % ' '.join(repr(c) for c in bad)
    if name.split('.')[0].rstrip(' ').upper() in RESERVED:
        return 'a device name on Windows, not a file'
    raw = encode_936(name)
    if raw is None:
        return 'has characters that code page 936 cannot hold'
    if len(raw) > NAME_MAX:
        return 'longer than %d bytes in code page 936' % NAME_MAX
    return None


def shown(name):
    return '"%s"' % name.encode('utf-8', 'backslashreplace').decode('utf-8')


# --- reading and checking a zip ---------------------------------------------

class Entry:
    pass


def zip64_values(extra, wanted):
    """The zip64 extra field's values for the header fields that hold their marker."""
    at = 0
    while at + 4 <= len(extra):
        kind, n = struct.unpack_from('<HH', extra, at)
        if kind == 1:
            body = extra[at + 4:at + 4 + n]
            if len(body) < 8 * wanted:
                raise Refused('its zip64 extra field is too short')
            return list(struct.unpack_from('<%dQ' % wanted, body))
        at += 4 + n
    raise Refused('its sizes need a zip64 extra field that is not there')


def central_directory(f, size):
    """The entries of the zip file f (size bytes long), in central directory order."""
    return read_directory(f, size)[0]


def read_directory(f, size):
    """The entries of the zip file f (size bytes long), in central directory
    order, each with its raw central record; where the central directory
    starts; the archive's comment."""
    tail_len = min(size, 22 + 0xFFFF)
    f.seek(size - tail_len)
    tail = f.read(tail_len)
    at = tail.rfind(b'PK\x05\x06')
    while at >= 0 and at + 22 + struct.unpack_from('<H', tail, at + 20)[0] != len(tail):
        at = tail.rfind(b'PK\x05\x06', 0, at)
    if at < 0:
        raise Refused('not a zip archive: no end of central directory record')
    count, cd_size, cd_offset = struct.unpack_from('<10xHII', tail, at)
    comment = tail[at + 22:]
    eocd = size - tail_len + at
    if count == 0xFFFF or cd_size == 0xFFFFFFFF or cd_offset == 0xFFFFFFFF:
        f.seek(eocd - 20)
        loc = f.read(20)
        if len(loc) != 20 or loc[:4] != b'PK\x06\x07':
            raise Refused('not a zip archive: zip64 end record missing')
        f.seek(struct.unpack_from('<Q', loc, 8)[0])
        rec = f.read(56)
        if len(rec) != 56 or rec[:4] != b'PK\x06\x06':
            raise Refused('not a zip archive: zip64 end record damaged')
        count, cd_size, cd_offset = struct.unpack_from('<QQQ', rec, 32)
    f.seek(cd_offset)
    cd = f.read(cd_size)
    if len(cd) != cd_size:
        raise Refused('not a zip archive: central directory cut short')
    entries = []
    at = 0
    for index in range(count):
        if cd[at:at + 4] != b'PK\x01\x02' or at + 46 > len(cd):
            raise Refused('central directory damaged at entry %d' % index)
        (flags, method, crc, csize, usize, n, m, k,
         local) = struct.unpack_from('<8xHH4xIIIHHH8xI', cd, at)
        e = Entry()
        e.index = index
        e.raw_name = cd[at + 46:at + 46 + n]
        e.flags, e.method, e.crc = flags, method, crc
        extra = cd[at + 46 + n:at + 46 + n + m]
        fields = [usize, csize, local]
        wanted = sum(1 for v in fields if v == 0xFFFFFFFF)
        if wanted:
            values = iter(zip64_values(extra, wanted))
            fields = [next(values) if v == 0xFFFFFFFF else v for v in fields]
        e.usize, e.csize, e.local = fields
        e.record = bytearray(cd[at:at + 46 + n + m + k])
        # Where the record keeps the local header's offset: in its own field,
        # or in the zip64 extra field after the sizes that are there too.
        e.offset_at = 42
        if local == 0xFFFFFFFF:
            before = sum(1 for v in (usize, csize) if v == 0xFFFFFFFF)
            x = 0
            while x + 4 <= len(extra) and struct.unpack_from('<H', extra, x)[0] != 1:
                x += 4 + struct.unpack_from('<H', extra, x + 2)[0]
            e.offset_at = 46 + n + x + 4 + 8 * before
        entries.append(e)
        at += 46 + n + m + k
    return entries, cd_offset, comment


def entry_name(e):
    """The entry's name as the installer will see it, or raises Refused."""
    if e.flags & FLAG_UTF8:
        try:
            return e.raw_name.decode('utf-8')
        except UnicodeDecodeError:
            raise Refused('its name is flagged UTF-8 but is not')
    name = decode_936(e.raw_name)
    if name is None:
        raise Refused('its name is not valid in code page 936')
    return name


def check_data(f, e):
    """Reads the entry's data whole; raises Refused when it does not match its CRC and size."""
    f.seek(e.local)
    head = f.read(30)
    if len(head) != 30 or head[:4] != b'PK\x03\x04':
        raise Refused('its local header is damaged')
    n, m = struct.unpack_from('<HH', head, 26)
    f.seek(e.local + 30 + n + m)
    inflate = zlib.decompressobj(-15) if e.method == 8 else None
    crc = 0
    got = 0
    left = e.csize
    while left:
        block = f.read(min(left, CHUNK))
        if not block:
            raise Refused('its data is cut short')
        left -= len(block)
        try:
            out = inflate.decompress(block) if inflate else block
        except zlib.error:
            raise Refused('its deflated data is damaged')
        crc = zlib.crc32(out, crc)
        got += len(out)
    if inflate and not inflate.eof:
        raise Refused('its deflated data is cut short')
    if got != e.usize:
        raise Refused('it holds %d bytes, not the %d its size field says' % (got, e.usize))
    if crc != e.crc:
        raise Refused('its data does not match its CRC (%08x, not %08x)' % (crc, e.crc))


def check_zip(path):
    """Every problem of the zip at path, as lines of text; none when it can be installed."""
    problems = []
    size = os.path.getsize(path)
    with open(path, 'rb') as f:
        try:
            entries = central_directory(f, size)
        except (Refused, struct.error) as why:
            return ['%s: %s' % (path, why)]
        for e in entries:
            label = 'entry %d %s' % (e.index, shown(e.raw_name.decode('utf-8', 'backslashreplace')))
            try:
                name = entry_name(e)
                label = 'entry %d %s' % (e.index, shown(name))
                why = name_problem(name)
                if why:
                    raise Refused(why)
                if e.flags & FLAG_ENCRYPTED:
                    raise Refused('encrypted; the installer cannot decrypt it')
                if e.method not in (0, 8):
                    raise Refused('compression method %d; the installer reads only stored (0) and deflate (8)'
                                  % e.method)
                check_data(f, e)
            except Refused as why:
                problems.append('%s: %s: %s' % (path, label, why))
    return problems


# --- writing ----------------------------------------------------------------

def write_entries(z, items):
    """Writes items, (name in code page 936, file path), into the open file z
    from where it stands; returns their central records."""
    central = bytearray()
    for raw, path in items:
        offset = z.tell()
        header = struct.pack('<IHHHHHIIIHH', 0x04034b50, NEEDED, 0, 8, DOS_TIME, DOS_DATE, 0, 0, 0, len(raw), 0)
        z.write(header + raw)
        deflate = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, -15)
        crc = usize = csize = 0
        with open(path, 'rb') as f:
            while True:
                block = f.read(CHUNK)
                if not block:
                    break
                crc = zlib.crc32(block, crc)
                usize += len(block)
                packed = deflate.compress(block)
                csize += len(packed)
                z.write(packed)
        packed = deflate.flush()
        csize += len(packed)
        z.write(packed)
        end = z.tell()
        if max(usize, csize, end) >= 0xFFFFFFFF:
            raise Refused('%s: the payload would be larger than 4 GB' % path)
        z.seek(offset + 14)
        z.write(struct.pack('<III', crc, csize, usize))
        z.seek(end)
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, MADE_BY, NEEDED, 0, 8, DOS_TIME, DOS_DATE,
                               crc, csize, usize, len(raw), 0, 0, 0, 0, UNIX_FILE, offset) + raw
    return central


def write_end(z, count, central, comment=b''):
    cd_offset = z.tell()
    z.write(central)
    z.write(struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, len(central), cd_offset, len(comment)) + comment)


def write_zip(out, items):
    """items: (name in code page 936, file path), in order."""
    with open(out, 'wb') as z:
        write_end(z, len(items), write_entries(z, items))


def zip_with_uninstaller(src, out, uninstaller):
    """src with uninstaller in front as uninstall.exe; each of src's entries
    keeps its bytes (local header, data and what follows them) and its
    central record, the offset of its local header moved."""
    size = os.path.getsize(src)
    with open(src, 'rb') as f:
        entries, cd_offset, comment = read_directory(f, size)
        if len(entries) + 1 >= 0xFFFF:
            raise Refused('%s: holds no %s, and too many entries to add one to: add %s to it'
                          % (src, UNINSTALLER, UNINSTALLER))
        by_place = sorted(entries, key=lambda e: e.local)
        ends = [e.local for e in by_place[1:]] + [cd_offset]
        with open(out, 'wb') as z:
            central = write_entries(z, [(UNINSTALLER.encode('ascii'), uninstaller)])
            for e, end in zip(by_place, ends):
                moved = z.tell()
                f.seek(e.local)
                left = end - e.local
                while left:
                    block = f.read(min(left, CHUNK))
                    if not block:
                        raise Refused('%s: cut short' % src)
                    z.write(block)
                    left -= len(block)
                wide = e.offset_at != 42
                if moved >= (1 << 64 if wide else 0xFFFFFFFF):
                    raise Refused('%s: the payload would be larger than 4 GB' % src)
                struct.pack_into('<Q' if wide else '<I', e.record, e.offset_at, moved)
            if z.tell() >= 0xFFFFFFFF:
                raise Refused('%s: the payload would be larger than 4 GB' % src)
            for e in entries:
                central += e.record
            write_end(z, len(entries) + 1, central, comment)


def named_files(pairs, problems=None):
    """(name, path) pairs to (name in code page 936, path); raises Refused with every problem."""
    problems = problems or []
    items = []
    seen = set()
    for name, path in pairs:
        why = name_problem(name)
        if not why and name.upper() in seen:
            why = 'given twice (Windows does not tell upper and lower case apart)'
        seen.add(name.upper())
        if why:
            problems.append('%s: %s' % (shown(path), why))
        else:
            items.append((encode_936(name), path))
    if problems:
        raise Refused('\n'.join(problems))
    return items


def folder_files(root, uninstaller=None):
    """The folder's files, uninstall.exe first (uninstaller, when it has none
    and one is given), the others sorted by name."""
    if not os.path.isdir(root):
        raise Refused('%s: not a folder' % shown(root))
    problems = []
    pairs = []
    names = sorted(os.listdir(root), key=lambda n: (not is_uninstaller(n), n))
    if uninstaller and not any(is_uninstaller(n) for n in names):
        pairs.append((UNINSTALLER, uninstaller))
    for name in names:
        path = os.path.join(root, name)
        if os.path.isdir(path):
            problems.append('%s: a subfolder; the installer creates no folders, a payload holds files '
                            'at its top level only' % shown(path))
        elif not os.path.isfile(path):
            problems.append('%s: not a regular file' % shown(path))
        else:
            pairs.append((name, path))
    return named_files(pairs, problems)


def zip_names(path):
    with open(path, 'rb') as f:
        return [entry_name(e) for e in central_directory(f, os.path.getsize(path))]


def main(argv):
    argv = list(argv)
    uninstaller = None
    if len(argv) == 6 and argv[2] in ('--tree', '--zip') and argv[4] == '--uninstaller':
        uninstaller = argv.pop()
        argv.pop()
    if len(argv) < 3 or (argv[2] in ('--tree', '--zip') and len(argv) != 4):
        sys.exit(__doc__)
    out = argv[1]
    tmp = out + '.tmp'
    try:
        if argv[2] == '--zip':
            problems = check_zip(argv[3])
            if problems:
                raise Refused('\n'.join(problems))
            if uninstaller and not any(is_uninstaller(n) for n in zip_names(argv[3])):
                zip_with_uninstaller(argv[3], tmp, uninstaller)
                problems = check_zip(tmp)
                if problems:
                    raise Refused('\n'.join(problems))
            else:
                shutil.copyfile(argv[3], tmp)
        else:
            if argv[2] == '--tree':
                items = folder_files(argv[3], uninstaller)
            else:
                items = named_files([(os.path.basename(p), p) for p in argv[2:]])
            write_zip(tmp, items)
            problems = check_zip(tmp)
            if problems:
                raise Refused('\n'.join(problems))
    except Refused as why:
        if os.path.exists(tmp):
            os.remove(tmp)
        for line in str(why).splitlines():
            print('pack-payload: %s' % line, file=sys.stderr)
        print('pack-payload: no payload made: setup.exe could not install this', file=sys.stderr)
        return 1
    os.replace(tmp, out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
