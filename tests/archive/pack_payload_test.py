#!/usr/bin/env python3
"""scripts/pack-payload.py: what it packs, byte for byte, and what it refuses."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACK = os.path.join(TOP, 'scripts', 'pack-payload.py')
SHUO_MING = '说明.txt'
SHUO_MING_936 = b'\xcb\xb5\xc3\xf7.txt'


def run_pack(*args):
    return subprocess.run([sys.executable, PACK] + list(args), capture_output=True, text=True)


class PackTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def put(self, relpath, data, mtime=1700000000):
        p = self.path(relpath)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, 'wb') as f:
            f.write(data)
        os.utime(p, (mtime, mtime))
        return p

    def pack(self, *args):
        out = self.path('out.zip')
        r = run_pack(out, *args)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, '')
        with open(out, 'rb') as f:
            return f.read()

    def refused(self, *args):
        out = self.path('refused.zip')
        r = run_pack(out, *args)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertFalse(os.path.exists(out))
        self.assertFalse(os.path.exists(out + '.tmp'))
        self.assertTrue(r.stderr.endswith('pack-payload: no payload made: setup.exe could not install this\n'),
                        r.stderr)
        return r.stderr

    # --- what it packs ---------------------------------------------------

    def test_files_keep_their_order_and_bytes_do_not_depend_on_times(self):
        files = [('b.exe', b'MZ' + bytes(range(256)) * 40), ('a.chm', b''), ('c.ini', b'[x]\r\ny=1\r\n')]
        paths = [self.put('one/' + n, d, mtime=1600000000) for n, d in files]
        first = self.pack(*paths)
        paths = [self.put('two/' + n, d, mtime=1700000123) for n, d in files]
        self.assertEqual(self.pack(*paths), first)
        with zipfile.ZipFile(self.path('out.zip')) as z:
            self.assertEqual([i.filename for i in z.infolist()], [n for n, _ in files])
            for (name, data), info in zip(files, z.infolist()):
                self.assertEqual(z.read(info), data)
                self.assertEqual(info.date_time, (2026, 1, 1, 0, 0, 0))
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                self.assertEqual(info.external_attr, 0o100644 << 16)

    def test_folder_sorted_names_in_code_page_936_without_the_utf8_flag(self):
        for name, data in [('zeta.txt', b'z'), (SHUO_MING, 'ming'.encode()), ('Alpha.dll', b'A' * 5000),
                           ('€uro.txt', b'euro')]:
            self.put('tree/' + name, data)
        first = self.pack('--tree', self.path('tree'))
        # The same folder again, written in another order at other times: the same bytes.
        shutil.rmtree(self.path('tree'))
        for name, data in [('€uro.txt', b'euro'), ('Alpha.dll', b'A' * 5000), (SHUO_MING, b'ming'),
                           ('zeta.txt', b'z')]:
            self.put('tree/' + name, data, mtime=1234567890)
        self.assertEqual(self.pack('--tree', self.path('tree')), first)
        with zipfile.ZipFile(self.path('out.zip')) as z:
            infos = z.infolist()
            self.assertEqual([i.flag_bits & 0x800 for i in infos], [0, 0, 0, 0])
            raw = [i.filename.encode('cp437') for i in infos]  # zipfile reads unflagged names as cp437
            self.assertEqual(raw, [b'Alpha.dll', b'zeta.txt', b'\x80uro.txt', SHUO_MING_936])
            self.assertEqual(z.read(infos[3]), b'ming')

    def test_a_good_zip_is_taken_unchanged(self):
        src = self.path('given.zip')
        with zipfile.ZipFile(src, 'w') as z:
            z.writestr('readme.txt', b'text ' * 100, zipfile.ZIP_DEFLATED)
            z.writestr(SHUO_MING, b'utf-8 flagged, has a code page 936 form')
            z.writestr('empty.dat', b'')
        with zipfile.ZipFile(self.path('z64.zip'), 'w') as z:
            with z.open('big.bin', 'w', force_zip64=True) as f:
                f.write(b'x' * 70000)
        with open(src, 'rb') as f:
            self.assertEqual(self.pack('--zip', src), f.read())
        with open(self.path('z64.zip'), 'rb') as f:
            self.assertEqual(self.pack('--zip', self.path('z64.zip')), f.read())

    # --- the uninstaller -------------------------------------------------

    def entries(self, out='out.zip'):
        """(name, data) of each entry, in order."""
        with zipfile.ZipFile(self.path(out)) as z:
            self.assertIsNone(z.testzip())
            return [(i.filename, z.read(i)) for i in z.infolist()]

    def test_a_folder_gets_the_uninstaller_first_its_own_or_the_one_given(self):
        own = self.put('project/uninstall.exe', b'MZ the project\'s uninstaller')
        others = [('Alpha.dll', b'A' * 3000), ('zeta.txt', b'z'), ('Help.chm', b'')]
        for name, data in others:
            self.put('bare/' + name, data)
        sorted_others = sorted(others)
        self.pack('--tree', self.path('bare'), '--uninstaller', own)
        self.assertEqual(self.entries(), [('uninstall.exe', b'MZ the project\'s uninstaller')] + sorted_others)
        # Without one to add, the folder is packed as it is.
        self.pack('--tree', self.path('bare'))
        self.assertEqual(self.entries(), sorted_others)
        # The folder's own, in whatever case, goes first under its own name; none is added.
        for name in ('uninstall.exe', 'UnInstall.EXE'):
            shutil.rmtree(self.path('tree'), ignore_errors=True)
            for other, data in others:
                self.put('tree/' + other, data)
            self.put('tree/' + name, b'MZ the folder\'s own')
            for extra in ([], ['--uninstaller', own]):
                self.pack('--tree', self.path('tree'), *extra)
                self.assertEqual(self.entries(), [(name, b'MZ the folder\'s own')] + sorted_others)

    def zip64_offsets(self, src, out):
        """src rewritten so that each central record keeps its local header's
        offset in a zip64 extra field, as some tools write it."""
        with open(src, 'rb') as f:
            data = f.read()
        eocd = data.rfind(b'PK\x05\x06')
        count, cd_size, cd_offset = struct.unpack_from('<10xHII', data, eocd)
        at = cd_offset
        central = bytearray()
        for _ in range(count):
            n, m, k = struct.unpack_from('<HHH', data, at + 28)
            local = struct.unpack_from('<I', data, at + 42)[0]
            record = bytearray(data[at:at + 46 + n + m + k])
            extra = struct.pack('<HHQ', 1, 8, local)
            struct.pack_into('<I', record, 42, 0xFFFFFFFF)
            struct.pack_into('<H', record, 30, m + len(extra))
            central += record[:46 + n + m] + extra + record[46 + n + m:]
            at += 46 + n + m + k
        end = bytearray(data[eocd:])
        struct.pack_into('<II', end, 12, len(central), cd_offset)
        with open(out, 'wb') as f:
            f.write(data[:cd_offset] + central + end)

    def test_a_zip_without_the_uninstaller_gets_it_in_front_with_its_own_entries_unchanged(self):
        own = self.put('project/uninstall.exe', b'MZ' + bytes(range(256)) * 20)
        given = [('readme.txt', b'text ' * 100, zipfile.ZIP_DEFLATED), (SHUO_MING, b'utf-8 flagged', zipfile.ZIP_STORED),
                 ('empty.dat', b'', zipfile.ZIP_STORED)]
        src = self.path('given.zip')
        with zipfile.ZipFile(src, 'w') as z:
            for name, data, method in given:
                z.writestr(name, data, method)
            z.comment = b'a comment'
        self.zip64_offsets(src, self.path('given64.zip'))
        for name in ('given.zip', 'given64.zip'):
            with open(self.path(name), 'rb') as f:
                original = f.read()
            packed = self.pack('--zip', self.path(name), '--uninstaller', own)
            self.assertEqual(self.entries(), [('uninstall.exe', b'MZ' + bytes(range(256)) * 20)] +
                             [(n, d) for n, d, _ in given], name)
            with zipfile.ZipFile(self.path('out.zip')) as z:
                infos = z.infolist()
                self.assertEqual(z.comment, b'a comment')
                self.assertEqual(infos[2].flag_bits & 0x800, 0x800)
            # The given entries' bytes, from the first local header to the central
            # directory, follow the added one unchanged.
            start = struct.unpack_from('<I', original, original.rfind(b'PK\x05\x06') + 16)[0]
            moved = packed.find(b'PK\x03\x04', 4)
            self.assertEqual(packed[moved:moved + start], original[:start], name)
            # The same given zip, the same payload.
            self.assertEqual(self.pack('--zip', self.path(name), '--uninstaller', own), packed)

    def test_a_zip_with_its_own_uninstaller_is_taken_unchanged(self):
        own = self.put('project/uninstall.exe', b'MZ project')
        src = self.path('given.zip')
        with zipfile.ZipFile(src, 'w') as z:
            z.writestr('a.txt', b'a')
            z.writestr('Uninstall.exe', b'MZ its own')
            z.writestr('b.txt', b'b')
        with open(src, 'rb') as f:
            self.assertEqual(self.pack('--zip', src, '--uninstaller', own), f.read())

    # --- what it refuses -------------------------------------------------

    def zip_with(self, name, entries, damage=None):
        """entries: (name, data, method) written by zipfile; damage(bytearray) may change bytes."""
        p = self.path(name)
        with zipfile.ZipFile(p, 'w') as z:
            for entry_name, data, method in entries:
                z.writestr(entry_name, data, method)
        if damage:
            with open(p, 'rb') as f:
                data = bytearray(f.read())
            damage(data)
            with open(p, 'wb') as f:
                f.write(data)
        return p

    def test_refused_folders(self):
        self.put('tree/top.txt', b'top')
        self.put('tree/sub/inner.txt', b'inner')
        os.makedirs(self.path('tree', 'empty'))
        err = self.refused('--tree', self.path('tree'))
        self.assertIn('empty": a subfolder; the installer creates no folders', err)
        self.assertIn('sub": a subfolder; the installer creates no folders', err)
        self.assertNotIn('top.txt', err)

    def test_refused_names_in_a_folder(self):
        for name in ['한국어.txt', 'Àpfel.txt', 'NUL.txt', 'a?b.txt', 'ok.txt']:
            self.put('tree/' + name, b'x')
        err = self.refused('--tree', self.path('tree'))
        self.assertIn('한국어.txt": has characters that code page 936 cannot hold', err)
        self.assertIn('Àpfel.txt": has characters that code page 936 cannot hold', err)
        self.assertIn('NUL.txt": a device name on Windows', err)
        self.assertIn("a?b.txt\": holds '?', which Windows does not allow", err)
        self.assertNotIn('ok.txt', err)

    def test_refused_zip_entries(self):
        def flip_stored_byte(data):
            at = data.find(b'stored data')
            data[at] ^= 1

        def change_crc(data):
            crc = struct.pack('<I', zlib.crc32(b'deflated data ' * 50))
            assert data.count(crc) == 2
            data[:] = data.replace(crc, b'\0\0\0\0')

        def grow_size_field(data):
            # Central header's uncompressed size of the only entry: 6 bytes more than there are.
            at = data.find(b'PK\x01\x02')
            struct.pack_into('<I', data, at + 24, struct.unpack_from('<I', data, at + 24)[0] + 6)
            at = data.find(b'PK\x03\x04')
            struct.pack_into('<I', data, at + 22, struct.unpack_from('<I', data, at + 22)[0] + 6)

        d, s = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
        cases = [
            ('sub.zip', [('ok.txt', b'ok', d), ('docs/a.txt', b'a', d)],
             None, 'entry 1 "docs/a.txt": below a subfolder; the installer creates no folders'),
            ('folder.zip', [('docs/', b'', s)], None, 'entry 0 "docs/": a folder; the installer creates no folders'),
            ('backslash.zip', [('docs\\a.txt', b'a', d)], None, 'entry 0 "docs\\a.txt": below a subfolder'),
            ('bzip2.zip', [('packed.txt', b'bzip2 data', zipfile.ZIP_BZIP2)],
             None, 'entry 0 "packed.txt": compression method 12; the installer reads only stored (0) and deflate (8)'),
            ('hangul.zip', [('한국어.txt', b'x', d)],
             None, 'entry 0 "한국어.txt": has characters that code page 936 cannot hold'),
            ('long.zip', [('x' * 256 + '.txt', b'x', d)], None,
             'entry 0 "%s.txt": longer than 259 bytes in code page 936' % ('x' * 256)),
            ('crc-stored.zip', [('a.bin', b'stored data', s)],
             flip_stored_byte, 'entry 0 "a.bin": its data does not match its CRC'),
            ('crc-field.zip', [('ok.txt', b'ok', d), ('b.txt', b'deflated data ' * 50, d)],
             change_crc, 'entry 1 "b.txt": its data does not match its CRC'),
            ('short.zip', [('short.txt', b'short entry', s)],
             grow_size_field, 'entry 0 "short.txt": it holds 11 bytes, not the 17 its size field says'),
        ]
        for name, entries, damage, message in cases:
            with self.subTest(name):
                err = self.refused('--zip', self.zip_with(name, entries, damage))
                self.assertIn('pack-payload: %s: %s' % (self.path(name), message), err)
                self.assertNotIn('ok.txt', err)

    def test_refused_encrypted_entries(self):
        self.put('plain.txt', b'plain')
        self.put('secret.txt', b'secret ' * 20)
        subprocess.run(['zip', '-q', 'enc.zip', 'plain.txt'], cwd=self.dir, check=True)
        subprocess.run(['zip', '-q', '-P', 'pw', 'enc.zip', 'secret.txt'], cwd=self.dir, check=True)
        err = self.refused('--zip', self.path('enc.zip'))
        self.assertIn('entry 1 "secret.txt": encrypted; the installer cannot decrypt it', err)
        self.assertNotIn('plain.txt', err)

    def test_refused_what_is_no_zip(self):
        self.put('not.zip', b'just some text, no zip at all')
        err = self.refused('--zip', self.path('not.zip'))
        self.assertIn('not a zip archive', err)


if __name__ == '__main__':
    unittest.main()
