#!/usr/bin/env python3
"""Generates the benchmark payloads, deterministically, as folders and zips.

    make-bench-payloads.py OUTDIR

    P1  one 200 MB file of text-like data
    P2  2,000 files of 8 KB
    P3  20 files of 5 MB
    empty  a zip without entries (setup.exe's size without a payload)

Each payload is OUTDIR/<name>/ (the files) and OUTDIR/<name>.zip (the same
files at the zip's top level, deflated at zlib's default level). Text-like
means lines of words drawn from a fixed vocabulary by a seeded generator, so
that it compresses about as ordinary documents and program text do.
"""
import os
import random
import sys
import zipfile

VERSION = '1'
STAMP = (2026, 1, 1, 0, 0, 0)
MB = 1024 * 1024
PAYLOADS = {
    'P1': [('big.txt', 200 * MB)],
    'P2': [('f%04d.txt' % i, 8 * 1024) for i in range(2000)],
    'P3': [('part%02d.txt' % i, 5 * MB) for i in range(20)],
    'empty': [],
}


def vocabulary(rng):
    letters = 'etaoinshrdlucmfwypvbgkjqxz'
    weights = [26 - i for i in range(len(letters))]
    words = set()
    while len(words) < 4000:
        n = rng.choice((2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 11))
        words.add(''.join(rng.choices(letters, weights, k=n)))
    return sorted(words)


def text(rng, words, size):
    """size bytes of lines of words, cut to length; word frequencies follow
    Zipf's law, as in natural text."""
    cum = []
    total = 0.0
    for rank in range(1, len(words) + 1):
        total += 1.0 / rank
        cum.append(total)
    out = []
    have = 0
    while have < size:
        n = rng.randint(6, 14)
        line = ' '.join(rng.choices(words, cum_weights=cum, k=n)) + '.\r\n'
        out.append(line)
        have += len(line)
    return ''.join(out).encode('ascii')[:size]


def make(outdir, name, files, words):
    folder = os.path.join(outdir, name)
    zpath = folder + '.zip'
    stamp = os.path.join(outdir, name + '.done')
    if os.path.exists(stamp) and open(stamp).read() == VERSION:
        return
    os.makedirs(folder, exist_ok=True)
    rng = random.Random('bench-' + name)
    tmp = zpath + '.tmp'
    with zipfile.ZipFile(tmp, 'w') as z:
        for fname, size in files:
            data = text(rng, words, size)
            with open(os.path.join(folder, fname), 'wb') as f:
                f.write(data)
            info = zipfile.ZipInfo(fname, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    os.replace(tmp, zpath)
    with open(stamp, 'w') as f:
        f.write(VERSION)


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    words = vocabulary(random.Random('bench-words'))
    for name, files in PAYLOADS.items():
        make(outdir, name, files, words)


if __name__ == '__main__':
    main(sys.argv)
