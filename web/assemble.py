#!/usr/bin/env python3
"""Puts the module, inlined as base64, into the page and the two node programs,
so each is one file that needs nothing beside it; and beside them a folder for
a web server (site/), the same page that a phone can install and open with no
network: a manifest, its icons and a service worker that keeps them."""
import base64
import gzip
import hashlib
import json
import pathlib
import struct
import sys
import zlib

wasm, source, out = (pathlib.Path(a) for a in sys.argv[1:4])
module = base64.b64encode(gzip.compress(wasm.read_bytes(), 9, mtime=0)).decode("ascii")
inline = f'const QV_MODULE = "{module}";\n'
loader = inline + (source / "module.js").read_text()



def compact_script(text):
    """Without indentation, blank lines and whole-line comments: the page has a
    size bound, and none of its template strings spans lines."""
    lines = (line.strip() for line in text.splitlines())
    return "\n".join(line for line in lines if line and not line.startswith("//")) + "\n"


def compact_style(text):
    while "/*" in text:
        start = text.index("/*")
        text = text[:start] + text[text.index("*/", start) + 2:]
    lines = (line.strip() for line in text.splitlines())
    return "\n".join(line for line in lines if line) + "\n"


page = (source / "qvcode.html.in").read_text()
style = compact_style((source / "page.css").read_text())
script = inline + compact_script((source / "module.js").read_text() + (source / "page.js").read_text())


def digest(text):
    return "sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def fill(template, script):
    # The policy allows this style and this script alone, and no connection.
    text = template.replace("STYLE_HASH", digest(style)).replace("SCRIPT_HASH", digest(script))
    return text.replace("/*STYLE*/", style).replace("/*SCRIPT*/", script)


(out / "qvcode.html").write_text(fill(page, script))

program = (source / "program.js").read_text()
for name, decoder in (("qvcode", "0"), ("qvdecode", "1")):
    text = "#!/usr/bin/env node\n'use strict';\n" + loader
    text += program.replace("/*DECODER*/0", decoder)
    target = out / f"{name}.js"
    target.write_text(text)
    target.chmod(0o755)


def png(size):
    """The icon: the programs' screen, a double frame around a bar part
    filled, within the middle 80% that a round mask keeps."""
    blue, frame = b"\x00\x00\xaa", b"\x55\xff\xff"
    black, yellow = b"\x00\x00\x00", b"\xff\xff\x55"
    rows = [bytearray(blue * size) for _ in range(size)]

    def paint(colour, left, top, right, bottom):
        a, b = round(left * size), round(right * size)
        for y in range(round(top * size), round(bottom * size)):
            rows[y][a * 3:b * 3] = colour * (b - a)

    t = 1 / 40
    for inset, colour in ((0, frame), (t, blue), (2 * t, frame), (3 * t, blue)):
        paint(colour, 0.22 + inset, 0.22 + inset, 0.78 - inset, 0.78 - inset)
    paint(black, 0.32, 0.45, 0.68, 0.55)
    paint(yellow, 0.32, 0.45, 0.56, 0.55)
    raw = b"".join(b"\0" + bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data))

    head = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# The site's page differs from the single page only in what installing needs:
# the manifest, its icons and the worker's registration, each from its own
# origin (the browser reads the manifest's icons under the page's policy).
site_source = source / "site"
site = out / "site"
site.mkdir(exist_ok=True)
for old in site.iterdir():  # what an older build left, which no worker keeps
    old.unlink()
site_page = page
for before, after in (
        ("img-src blob: data:;", "img-src blob: data: 'self';"),
        ("connect-src 'none';", "connect-src 'none'; manifest-src 'self'; worker-src 'self';"),
        ("</head>", '<link rel="manifest" href="manifest.webmanifest">\n'
         '<link rel="icon" href="icon-192.png" type="image/png">\n</head>')):
    assert site_page.count(before) == 1, before
    site_page = site_page.replace(before, after)
kept = {
    "index.html": fill(site_page, script + compact_script(
        (site_source / "register.js").read_text())).encode(),
    "manifest.webmanifest": (site_source / "manifest.webmanifest").read_bytes(),
}
for icon in json.loads(kept["manifest.webmanifest"])["icons"]:
    kept[icon["src"]] = png(int(icon["sizes"].split("x")[0]))
for name, data in kept.items():
    (site / name).write_bytes(data)
# Named by every kept file's name and bytes: any change makes a new cache.
content = hashlib.sha256()
for name in sorted(kept):
    content.update(name.encode() + b"\0" + hashlib.sha256(kept[name]).digest())
worker = (site_source / "worker.js").read_text()
worker = worker.replace("/*CACHE*/", content.hexdigest()[:16])
(site / "sw.js").write_text(worker.replace("/*FILES*/", json.dumps(["./"] + sorted(kept))))
