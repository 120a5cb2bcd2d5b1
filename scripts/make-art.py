#!/usr/bin/env python3
"""Draws setup.exe's pictures: the window icon (128), the header icon (130) and
the licence page's picture (132, 120 x 260 at 100 %, 16 colours), each for the
display scales 100, 125, 150 and 200 %. Run it to redraw res/art/; its output
is committed.

Every image is drawn for its own size from the same design, so that none is a
blurred enlargement of another. Bytes count (setup.exe is downloaded): the
licence pictures are 16-colour bitmaps compressed with RLE4, which every
Windows reads; the icons' 16 and 32 pixel images are plain 32-bit images,
which Windows XP reads, and their larger ones PNG-compressed, which Windows
reads from Vista on and asks for only at display scales above 100 %."""
import math
import os
import struct
import zlib

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res', 'art')

# The scales the pictures are made for, and their file name suffixes.
SCALES = ((1.0, ''), (1.25, '_125'), (1.5, '_150'), (2.0, '_200'))
BI_RLE4 = 2


def sample(draw, size):
    """RGBA rows, top row first, of draw(u, v) over a size x size square; each
    pixel is the average of 4 x 4 samples, so edges are smooth at every size."""
    rows = []
    n = 4
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = draw((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3]:
                rgb = [round(c / acc[3]) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], round(alpha)))
        rows.append(row)
    return rows


def bmp_icon_image(rows):
    """One 32-bit icon image (BITMAPINFOHEADER, bottom-up BGRA, empty AND mask)."""
    size = len(rows)
    pixels = b''.join(bytes(c for r, g, b, a in row for c in (b, g, r, a)) for row in reversed(rows))
    mask_row = b'\0' * (((size + 31) // 32) * 4)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + pixels + mask_row * size


def palette_icon_image(draw, size):
    """One 16-colour icon image with an AND mask, drawn without smoothing: for
    flat pictures, a quarter of the bytes of a 32-bit image."""
    colours = [(0, 0, 0)]
    pixels = []
    for y in range(size - 1, -1, -1):
        row = []
        for x in range(size):
            r, g, b, a = draw((x + 0.5) / size, (y + 0.5) / size)
            if a < 128:
                row.append(None)
                continue
            if (r, g, b) not in colours:
                colours.append((r, g, b))
            row.append(colours.index((r, g, b)))
        pixels.append(row)
    assert len(colours) <= 16, 'more than 16 colours'
    stride, mask_stride = ((size * 4 + 31) // 32) * 4, ((size + 31) // 32) * 4
    xor, mask = bytearray(), bytearray()
    for row in pixels:
        line, bits = bytearray(stride), bytearray(mask_stride)
        for x, i in enumerate(row):
            if i is None:
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                line[x // 2] |= i << (4 if x % 2 == 0 else 0)
        xor += line
        mask += bits
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in colours + [(0, 0, 0)] * (16 - len(colours)))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    return header + palette + bytes(xor) + bytes(mask)


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def png_image(rows):
    """An RGBA PNG; each row with the filter that leaves the smallest sum."""
    size = len(rows)
    bpp = 4
    raw = b''
    prev = bytes(size * bpp)
    for row in rows:
        line = bytes(c for px in row for c in px)
        candidates = []
        for kind in range(5):
            out = bytearray()
            for i, c in enumerate(line):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                d = prev[i - bpp] if i >= bpp else 0
                if kind == 0:
                    p = 0
                elif kind == 1:
                    p = a
                elif kind == 2:
                    p = b
                elif kind == 3:
                    p = (a + b) // 2
                else:
                    e = a + b - d
                    pa, pb, pd = abs(e - a), abs(e - b), abs(e - d)
                    p = a if pa <= pb and pa <= pd else (b if pb <= pd else d)
                out.append((c - p) & 0xff)
            candidates.append((sum(v if v < 128 else 256 - v for v in out), kind, bytes(out)))
        _, kind, data = min(candidates)
        raw += bytes((kind,)) + data
        prev = line
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            png_chunk(b'IDAT', zlib.compress(raw, 9)) + png_chunk(b'IEND', b''))


def write_icon(name, draw, sizes):
    """sizes: (pixels, kind) for each image; kind 'bmp' (32-bit), '16' (16
    colours, no smoothing) or 'png' (32-bit, compressed)."""
    images = []
    for size, kind in sizes:
        if kind == '16':
            images.append((size, 4, palette_icon_image(draw, size)))
        else:
            rows = sample(draw, size)
            images.append((size, 32, bmp_icon_image(rows) if kind == 'bmp' else png_image(rows)))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 16 if bits == 4 else 0, 0, 1, bits, len(data),
                           offset)
        offset += len(data)
    out += b''.join(d for _, _, d in images)
    with open(os.path.join(ART, name), 'wb') as f:
        f.write(out)


def setup_icon(u, v):
    """A green disc holding a white parcel: the installer."""
    d = math.hypot(u - 0.5, v - 0.5)
    if d > 0.47:
        return (0, 0, 0, 0)
    if 0.28 < u < 0.72 and 0.3 < v < 0.7:
        if abs(u - 0.5) < 0.03 or abs(v - 0.45) < 0.03:
            return (200, 60, 40, 255)
        return (250, 250, 240, 255)
    g = int(128 + 100 * (1 - v))
    return (20, g, 80, 255)


def header_icon(u, v):
    """An opened parcel with an arrow into it: the header of the pages."""
    if 0.15 < u < 0.85 and 0.45 < v < 0.9:
        if abs(u - 0.5) < 0.04:
            return (190, 50, 40, 255)
        return (210, 160, 90, 255)
    if 0.4 < u < 0.6 and 0.1 < v < 0.45:
        return (0, 110, 60, 255)
    if 0.28 < u < 0.72 and 0.3 < v < 0.45 and abs(u - 0.5) < (0.45 - v) * 1.5:
        return (0, 110, 60, 255)
    return (0, 0, 0, 0)


PALETTE = [
    (0, 0, 0), (0, 64, 32), (0, 96, 48), (0, 128, 64), (32, 144, 96), (64, 160, 128),
    (96, 176, 144), (128, 192, 160), (160, 208, 184), (192, 224, 208), (224, 240, 232),
    (255, 255, 255), (210, 160, 90), (190, 50, 40), (250, 250, 240), (128, 128, 128),
]


def picture_index(x, y, scale):
    """Licence picture, in the units of its 120 x 260 design: a green gradient
    with light diagonal stripes, dithered in its lower half, and a parcel."""
    u, v = (x + 0.5) / scale, (y + 0.5) / scale
    if 30 <= u < 90 and 170 <= v < 220:
        if abs(u - 60) < 3 or abs(v - 190) < 3:
            return 13
        return 14 if u - 30 > 1.5 and v - 170 > 1.5 else 12
    level = 1 + int(v * 9) // 260          # darker at the top
    if int((u + v) // 6) % 7 == 0:
        level = min(10, level + 2)         # stripes
    if v > 130 and (x ^ y) & 1:            # a pixel-sized checker: lighter below
        level += 1
    return min(10, level)


def rle4_rows(rows):
    """BI_RLE4 data of rows of colour indices (bottom row first): runs of one or
    two alternating colours, other pixels in absolute runs."""
    out = bytearray()
    for row in rows:
        n = len(row)
        i = 0
        literal = []

        def flush():
            k = 0
            while k < len(literal):
                chunk = literal[k:k + 255]
                k += len(chunk)
                if len(chunk) < 3:
                    for c in chunk:
                        out.extend((1, c << 4))
                    continue
                out.extend((0, len(chunk)))
                data = bytearray()
                for j in range(0, len(chunk), 2):
                    hi = chunk[j]
                    lo = chunk[j + 1] if j + 1 < len(chunk) else 0
                    data.append(hi << 4 | lo)
                if len(data) % 2:
                    data.append(0)
                out.extend(data)
            literal.clear()

        while i < n:
            a = row[i]
            b = row[i + 1] if i + 1 < n else a
            j = i + 2
            while j < n and j - i < 255 and row[j] == (a if (j - i) % 2 == 0 else b):
                j += 1
            j = min(j, n)
            if j - i >= 4 or j == n:
                flush()
                out.extend((j - i, a << 4 | b))
                i = j
            else:
                literal.append(a)
                i += 1
        flush()
        out.extend((0, 0))
    out[-2:] = b'\0\1'
    return bytes(out)


def rle4_decode(data, w, h):
    """The pixels of BI_RLE4 data, bottom row first: a check of the encoder."""
    rows, row, i = [], [], 0
    while i < len(data):
        count, value = data[i], data[i + 1]
        i += 2
        if count:
            row.extend((value >> 4) if k % 2 == 0 else (value & 15) for k in range(count))
        elif value == 0:
            rows.append(row)
            row = []
        elif value == 1:
            rows.append(row)
            break
        else:
            nib = []
            for k in range((value + 1) // 2):
                nib.extend((data[i + k] >> 4, data[i + k] & 15))
            row.extend(nib[:value])
            i += ((value + 1) // 2 + 1) & ~1
    assert len(rows) == h and all(len(r) == w for r in rows), 'RLE4 rows'
    return rows


def write_picture(name, scale):
    w, h = round(120 * scale), round(260 * scale)
    rows = [[picture_index(x, y, scale) for x in range(w)] for y in range(h - 1, -1, -1)]
    pixels = rle4_rows(rows)
    assert rle4_decode(pixels, w, h) == rows
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, BI_RLE4, len(pixels), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(os.path.join(ART, name), 'wb') as f:
        f.write(head + info + palette + pixels)


if __name__ == '__main__':
    os.makedirs(ART, exist_ok=True)
    # The window's icon in the sizes the system asks for: small 16, 20, 24 and
    # large 32, 40, 48, 64 at 100, 125, 150 and 200 %.
    write_icon('setup.ico', setup_icon,
               ((16, 'bmp'), (20, 'png'), (24, 'png'), (32, 'bmp'), (40, 'png'), (48, 'png'), (64, 'png')))
    # The header's icon, drawn at the system's icon size: 32, 40, 48, 64. Its
    # shapes are flat, so the 32-pixel image that Windows XP reads too needs
    # no more than 16 colours.
    write_icon('header.ico', header_icon, ((32, '16'), (40, 'png'), (48, 'png'), (64, 'png')))
    for scale, suffix in SCALES:
        write_picture('license%s.bmp' % suffix, scale)
