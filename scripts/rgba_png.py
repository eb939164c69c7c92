"""Pictures as rows of (r, g, b, a) pixels (colour 0 to 255, alpha 0 to 1) for the drawing scripts:
a colour laid over a pixel, and the picture written as an RGBA PNG with zlib alone, so that the same
picture is the same bytes on every run."""
import struct
import zlib


def over(pixel, colour, alpha):
    """The pixel with colour laid over it at coverage alpha (0 to 1), straight alpha."""
    r, g, b, a = pixel
    out_a = alpha + a * (1 - alpha)
    return (*((c * alpha + d * a * (1 - alpha)) / out_a for c, d in zip(colour, (r, g, b))), out_a)


def write_png(path, image):
    raw = bytearray()
    for row in image:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(round(v) for v in (r, g, b, a * 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(image[0]), len(image), 8, 6, 0, 0, 0)
    with open(path, "wb") as stream:
        stream.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                     + chunk(b"IEND", b""))
