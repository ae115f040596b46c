#!/usr/bin/env python3
"""Puts the module, inlined as base64, into the page and the two node programs,
so each is one file that needs nothing beside it."""
import base64
import gzip
import hashlib
import pathlib
import sys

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


# The policy allows this style and this script alone, and no connection.
page = page.replace("STYLE_HASH", digest(style)).replace("SCRIPT_HASH", digest(script))
page = page.replace("/*STYLE*/", style).replace("/*SCRIPT*/", script)
(out / "qvcode.html").write_text(page)

program = (source / "program.js").read_text()
for name, decoder in (("qvcode", "0"), ("qvdecode", "1")):
    text = "#!/usr/bin/env node\n'use strict';\n" + loader
    text += program.replace("/*DECODER*/0", decoder)
    target = out / f"{name}.js"
    target.write_text(text)
    target.chmod(0o755)
