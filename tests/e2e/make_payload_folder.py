#!/usr/bin/env python3
"""Makes a payload folder for setup.exe variants of the end-to-end tests.

    make_payload_folder.py OUT_DIR COUNT FILE...

OUT_DIR gets a copy of each FILE, and COUNT small files (small0000.txt ...)
of up to 2 KB whose bytes come from a fixed seed, so that every build makes
the same folder. Whatever else OUT_DIR held is removed first.
"""
import os
import random
import shutil
import sys


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, count, files = argv[1], int(argv[2]), argv[3:]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for path in files:
        shutil.copyfile(path, os.path.join(out, os.path.basename(path)))
    rng = random.Random(20261213)
    for i in range(count):
        data = bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 2049)))
        with open(os.path.join(out, 'small%04d.txt' % i), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
