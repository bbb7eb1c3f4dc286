"""Writing RGBA pictures as PNG files with the standard library, and a small canvas to draw on."""
import struct
import zlib


def write_png(path, width, height, rgba):
    """rgba: bytes or bytearray of width * height * 4, rows from the top."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw.extend(rgba[y * stride:(y + 1) * stride])

    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(colour) * (w * h))

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            if len(c) == 4 and c[3] < 255:
                a = c[3] / 255.0
                for k in range(3):
                    self.px[i + k] = int(self.px[i + k] * (1 - a) + c[k] * a)
                self.px[i + 3] = 255
            else:
                self.px[i:i + 3] = bytes(c[:3])
                self.px[i + 3] = 255

    def get(self, x, y):
        i = (y * self.w + x) * 4
        return tuple(self.px[i:i + 4])

    def line(self, x0, y0, x1, y1, c, width=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        r = width // 2
        for i in range(n + 1):
            t = i / n
            x = int(round(x0 + (x1 - x0) * t))
            y = int(round(y0 + (y1 - y0) * t))
            for dx in range(-r, r + 1):
                for dy in range(-r, r + 1):
                    self.set(x + dx, y + dy, c)

    def disc(self, x, y, r, c):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= r * r:
                    self.set(int(x) + dx, int(y) + dy, c)

    def polygon(self, pts, c):
        """Fills a polygon (scanline, even-odd)."""
        if len(pts) < 3:
            return
        y0 = max(0, int(min(p[1] for p in pts)))
        y1 = min(self.h - 1, int(max(p[1] for p in pts)) + 1)
        n = len(pts)
        for y in range(y0, y1 + 1):
            yc = y + 0.5
            xs = []
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                if (ay > yc) != (by > yc):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(max(0, int(a + 0.5)), min(self.w - 1, int(b + 0.5)) + 1):
                    self.set(x, y, c)

    def save(self, path):
        write_png(path, self.w, self.h, self.px)
