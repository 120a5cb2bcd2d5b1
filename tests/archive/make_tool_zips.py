#!/usr/bin/env python3
"""Makes the zip fixtures that come from common tools rather than from the
tests' own writer: Python's zipfile and Info-ZIP's zip, some then damaged by
changing bytes.      make_tool_zips.py OUTDIR

  zip64-infozip.zip   zip -fz: zip64 extra fields and end records
  zip64-python.zip    zipfile with force_zip64=True
  crc-stored.zip      说明.txt (UTF-8 flag), bad.bin stored with a changed byte, after.txt
  crc-deflated.zip    first.txt, bad.txt deflated with a changed byte, after.txt
  crc-field.zip       first.txt, bad.txt deflated with its CRC field changed, after.txt
  encrypted.zip       zip -P: first.txt, secret.txt and secret.bin encrypted, after.txt
  name-not-gbk.zip    first.txt, 한국어.txt (no code page 936 form), after.txt
  utf8-names.zip      UTF-8 flagged names, see NAMES below

Each damage is checked here, so a fixture cannot silently stop showing it.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

STAMP = (2024, 5, 6, 7, 8, 10)
README = b''.join(b'Ostrevan readme line %d.\r\n' % i for i in range(120))
APP = bytes(range(256)) * 12
FIRST = b'first entry, intact\r\n'
AFTER = b'after the damaged entry\r\n'

# (name, bytes) of utf8-names.zip, in order; the tests know them by index.
NAMES = [
    ('说明.txt', b'shuo ming'),               # 0: GBK cb b5 c3 f7 2e 74 78 74
    ('plain.txt', b'plain'),                  # 1: ASCII, no flag
    ('café-é.txt', b'accent'),                # 2: e-acute has a GBK form (a8 a6)
    ('한국어.txt', b'hangul'),                 # 3: no GBK form
    ('smile-\U0001F600.txt', b'emoji'),       # 4: beyond the BMP, no GBK form
    ('Àpfel.txt', b'best fit'),               # 5: A-grave: only a best-fit stand-in
    ('中' * 128 + 'abc', b'259'),             # 6: 387 UTF-8 bytes, 259 in GBK
    ('中' * 128 + 'abcd', b'260'),            # 7: 260 in GBK: too long
    ('badéutf8.txt', b'invalid'),             # 8: the bytes of é become ff fe: not UTF-8
    ('€uro.txt', b'euro'),                    # 9: 80 in code page 936
]


def info(name, method=zipfile.ZIP_DEFLATED):
    zi = zipfile.ZipInfo(name, STAMP)
    zi.compress_type = method
    zi.external_attr = 0o644 << 16
    return zi


def local_data_offset(data, zi):
    """Offset of the entry's (compressed) data, from its local header."""
    at = zi.header_offset
    assert data[at:at + 4] == b'PK\x03\x04'
    n, m = struct.unpack_from('<HH', data, at + 26)
    return at + 30 + n + m


def must_fail_crc(path, name):
    with zipfile.ZipFile(path) as z:
        try:
            z.read(name)
        except zipfile.BadZipFile as e:
            assert 'CRC' in str(e), (path, name, e)
            return
    raise AssertionError('%s: %s reads without a CRC error' % (path, name))


def crc_stored(path):
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(info('说明.txt'), README)
        z.writestr(info('bad.bin', zipfile.ZIP_STORED), APP)
        z.writestr(info('after.txt'), AFTER)
    data = bytearray(open(path, 'rb').read())
    zi = zipfile.ZipFile(path).getinfo('bad.bin')
    data[local_data_offset(data, zi) + 100] ^= 0x01
    open(path, 'wb').write(data)
    must_fail_crc(path, 'bad.bin')


def crc_deflated(path):
    # Level 0 deflate keeps the bytes in stored blocks: a changed byte still
    # inflates, to data whose CRC no longer matches.
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(info('first.txt'), FIRST)
        z.writestr(info('bad.txt'), README, compresslevel=0)
        z.writestr(info('after.txt'), AFTER)
    data = bytearray(open(path, 'rb').read())
    zi = zipfile.ZipFile(path).getinfo('bad.txt')
    at = local_data_offset(data, zi)
    data[at + 200] ^= 0x20
    zlib.decompress(bytes(data[at:at + zi.compress_size]), -15)
    open(path, 'wb').write(data)
    must_fail_crc(path, 'bad.txt')


def crc_field(path):
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(info('first.txt'), FIRST)
        z.writestr(info('bad.txt'), README)
        z.writestr(info('after.txt'), AFTER)
    data = bytearray(open(path, 'rb').read())
    crc = struct.pack('<I', zlib.crc32(README))
    wrong = struct.pack('<I', zlib.crc32(README) ^ 0x00010000)
    assert data.count(crc) == 2  # local and central header
    open(path, 'wb').write(bytes(data).replace(crc, wrong))
    must_fail_crc(path, 'bad.txt')


def tool_zip(work, path, args, files):
    for name, content in files:
        p = os.path.join(work, name)
        with open(p, 'wb') as f:
            f.write(content)
        os.utime(p, (1714979290, 1714979290))
    subprocess.run(['zip', '-q', '-X'] + args + [os.path.abspath(path)] + [n for n, _ in files],
                   cwd=work, check=True)


def encrypted(work, path):
    tool_zip(work, path, [], [('first.txt', FIRST)])
    tool_zip(work, path, ['-P', 'secret', '-n', '.bin'], [('secret.txt', README), ('secret.bin', APP)])
    tool_zip(work, path, [], [('after.txt', AFTER)])
    with zipfile.ZipFile(path) as z:
        flags = [zi.flag_bits & 1 for zi in z.infolist()]
        methods = [zi.compress_type for zi in z.infolist()]
    assert flags == [0, 1, 1, 0], flags
    assert methods[1:3] == [8, 0], methods


def has_zip64_extra(extra):
    at = 0
    while at + 4 <= len(extra):
        kind, n = struct.unpack_from('<HH', extra, at)
        if kind == 1:
            return True
        at += 4 + n
    return False


def zip64_infozip(work, path):
    tool_zip(work, path, ['-fz', '-n', '.bin'],
             [('readme.txt', README), ('app.bin', APP), ('empty.txt', b'')])
    with zipfile.ZipFile(path) as z:
        assert all(has_zip64_extra(zi.extra) for zi in z.infolist())


def zip64_python(path):
    with zipfile.ZipFile(path, 'w') as z:
        for name, content, method in [('readme.txt', README, zipfile.ZIP_DEFLATED),
                                      ('app.bin', APP, zipfile.ZIP_STORED),
                                      ('empty.txt', b'', zipfile.ZIP_STORED)]:
            with z.open(info(name, method), 'w', force_zip64=True) as f:
                f.write(content)
    data = open(path, 'rb').read()
    with zipfile.ZipFile(path) as z:
        for zi in z.infolist():
            at = zi.header_offset
            n, m = struct.unpack_from('<HH', data, at + 26)
            assert has_zip64_extra(data[at + 30 + n:at + 30 + n + m]), zi.filename


def name_not_gbk(path):
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(info('first.txt'), FIRST)
        z.writestr(info('한국어.txt'), b'hangul')
        z.writestr(info('after.txt'), AFTER)


def utf8_names(path):
    with zipfile.ZipFile(path, 'w') as z:
        for name, content in NAMES:
            z.writestr(info(name), content)
    with zipfile.ZipFile(path) as z:
        flags = [bool(zi.flag_bits & 0x800) for zi in z.infolist()]
    assert flags == [True, False] + [True] * 8, flags
    data = open(path, 'rb').read()
    marker = NAMES[8][0].encode()
    assert data.count(marker) == 2
    open(path, 'wb').write(data.replace(marker, b'bad\xff\xfeutf8.txt'))


def main(out):
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        def at(name):
            p = os.path.join(out, name)
            if os.path.exists(p):
                os.remove(p)
            return p
        zip64_infozip(work, at('zip64-infozip.zip'))
        zip64_python(at('zip64-python.zip'))
        crc_stored(at('crc-stored.zip'))
        crc_deflated(at('crc-deflated.zip'))
        crc_field(at('crc-field.zip'))
        encrypted(work, at('encrypted.zip'))
        name_not_gbk(at('name-not-gbk.zip'))
        utf8_names(at('utf8-names.zip'))
    finally:
        shutil.rmtree(work)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
