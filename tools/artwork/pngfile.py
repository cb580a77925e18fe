"""Writing and reading 8-bit RGBA PNG files for the artwork generator.

cairo keeps premultiplied ARGB32 pixels; the editor's PNG loader expects straight
alpha, so the writer un-premultiplies every pixel and encodes it itself. The output holds
only IHDR, IDAT and IEND (no time stamps or text), so the same pixels always give the
same bytes. Each image is compressed with every fixed row filter and with a per-row
adaptive choice, and the smallest stream is kept.
"""

import struct
import zlib

import cairo

_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _unpremultiply_tables():
    # tables[a][c] is the straight channel value of premultiplied c under alpha a.
    tables = [bytes(256)]
    for a in range(1, 256):
        tables.append(bytes(min(255, (c * 255 + a // 2) // a) for c in range(256)))
    return tables


_TABLES = _unpremultiply_tables()


def surface_rgba_rows(surface):
    """The surface's pixels as a list of straight-alpha RGBA rows (bytes)."""
    surface.flush()
    width, height, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = bytes(surface.get_data())
    rows = []
    for y in range(height):
        src = data[y * stride : y * stride + width * 4]
        # Little-endian ARGB32 is stored as B, G, R, A.
        b, g, r, a = src[0::4], src[1::4], src[2::4], src[3::4]
        out = bytearray(width * 4)
        if a.count(255) == width:
            out[0::4], out[1::4], out[2::4], out[3::4] = r, g, b, a
        else:
            rr, gg, bb = bytearray(width), bytearray(width), bytearray(width)
            for x in range(width):
                t = _TABLES[a[x]]
                rr[x], gg[x], bb[x] = t[r[x]], t[g[x]], t[b[x]]
            out[0::4], out[1::4], out[2::4], out[3::4] = rr, gg, bb, a
        rows.append(bytes(out))
    return rows


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(kind, row, prev):
    n = len(row)
    if kind == 0:
        return row
    out = bytearray(n)
    if kind == 1:
        for i in range(n):
            out[i] = (row[i] - (row[i - 4] if i >= 4 else 0)) & 0xFF
    elif kind == 2:
        for i in range(n):
            out[i] = (row[i] - prev[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = row[i - 4] if i >= 4 else 0
            out[i] = (row[i] - ((left + prev[i]) >> 1)) & 0xFF
    else:
        for i in range(n):
            left = row[i - 4] if i >= 4 else 0
            upleft = prev[i - 4] if i >= 4 else 0
            out[i] = (row[i] - _paeth(left, prev[i], upleft)) & 0xFF
    return bytes(out)


def _cost(filtered):
    # Sum of the bytes read as signed values: the usual heuristic for deflate.
    return sum(v if v < 128 else 256 - v for v in filtered)


def encode_png(width, height, rows):
    """PNG bytes of 8-bit RGBA rows, with the smallest of the filter strategies."""
    zero = bytes(width * 4)
    filtered = []  # filtered[y][kind]
    prev = zero
    for row in rows:
        filtered.append([_filter_row(k, row, prev) for k in range(5)])
        prev = row
    candidates = []
    for kind in range(5):
        candidates.append(b"".join(bytes([kind]) + f[kind] for f in filtered))
    adaptive = []
    for f in filtered:
        kind = min(range(5), key=lambda k: (_cost(f[k]), k))
        adaptive.append(bytes([kind]) + f[kind])
    candidates.append(b"".join(adaptive))
    best = min((zlib.compress(c, 9) for c in candidates), key=len)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return _PNG_SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", best) + _chunk(b"IEND", b"")


def write_surface(surface, path):
    rows = surface_rgba_rows(surface)
    data = encode_png(surface.get_width(), surface.get_height(), rows)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def load_surface(path):
    """A committed PNG as a cairo surface (cairo premultiplies on reading)."""
    return cairo.ImageSurface.create_from_png(path)
