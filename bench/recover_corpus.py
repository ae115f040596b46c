"""qvinfo --recover over real files of this machine that no one here wrote.

Files are picked by kind and size, seeded, from what the machine has, so a
rerun picks the same ones; each is coded under each method with a random
password of 1 to 20 characters, some with code page 437 letters. A
candidate is right when its password decodes the whole file to the
original, whatever password it is.
"""
import collections
import json
import os
import pathlib
import random
import shutil
import subprocess
import tempfile
import time

SIZES = [("<1K", 0, 1 << 10), ("1K-64K", 1 << 10, 64 << 10),
         ("64K-1M", 64 << 10, 1 << 20), (">1M", 1 << 20, 64 << 20)]

ROOTS = ["/usr/share", "/usr/lib", "/usr/bin", "/var/lib/dpkg", "/var/cache/apt",
         "/var/cache/debconf", "/etc"]


def head(path, n):
    try:
        with open(path, "rb") as f:
            return f.read(n)
    except OSError:
        return b""


def kind_of(path):
    p = str(path)
    name = path.name
    suffix = path.suffix.lower()
    if suffix == ".gz":
        return "man (gzip)" if "/man/" in p else "gzip"
    if suffix == ".png":
        return "PNG"
    if suffix == ".svg":
        return "SVG"
    if suffix in (".ttf", ".otf", ".pfb", ".pcf"):
        return "font"
    if suffix == ".mo":
        return "mo"
    if "/terminfo/" in p:
        return "terminfo"
    if suffix in (".jar", ".zip", ".whl"):
        return "jar/zip"
    if suffix == ".deb":
        return "deb"
    if suffix == ".pdf":
        return "PDF"
    if suffix in (".jpg", ".jpeg"):
        return "JPEG"
    if suffix == ".gif":
        return "GIF"
    if suffix == ".py":
        return "python"
    if suffix in (".pm", ".pl"):
        return "perl"
    if suffix in (".h", ".c"):
        return "C source"
    if p.startswith("/usr/share/common-licenses/") or (
            p.startswith("/usr/share/doc/") and name in ("copyright", "README", "NEWS")):
        return "text"
    if p.startswith("/var/lib/dpkg/info/") and suffix in (".list", ".md5sums"):
        return "dpkg lists"
    if suffix in (".so", ".a") or ".so." in name or p.startswith("/usr/bin/"):
        return "ELF" if head(path, 4) == b"\x7fELF" else None
    if suffix in (".db", ".sqlite", ".bin") and head(path, 16).startswith(b"SQLite format 3"):
        return "sqlite"
    if p.startswith("/var/cache/apt/") and suffix == ".bin":
        return "apt cache"
    return None


def gather():
    found = collections.defaultdict(list)
    for root in ROOTS:
        for top, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                path = pathlib.Path(top, name)
                if path.is_symlink() or not path.is_file():
                    continue
                kind = kind_of(path)
                if kind:
                    try:
                        found[kind].append((path, path.stat().st_size))
                    except OSError:
                        pass
    return found


def pick(found, per_bucket, rng):
    chosen = []
    for kind in sorted(found):
        for label, low, high in SIZES:
            fits = [p for p, size in found[kind] if low <= size < high and size > 0]
            for path in rng.sample(fits, min(per_bucket, len(fits))):
                chosen.append((kind, label, path))
    return chosen


# Text kinds that real DOS users had, made from real text: CR LF line ends,
# and all capitals.
def variants(chosen):
    out = []
    for kind, label, path in chosen:
        out.append((kind, label, path, None))
        if kind == "text":
            out.append(("CR LF text", label, path, "crlf"))
            out.append(("capitals", label, path, "upper"))
    return out


CP437_LETTERS = "éüäöåçñÉÄÖÜÆßâêîôû"
PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.!"


def password(rng, longest=20):
    n = rng.randint(1, longest)
    letters = [rng.choice(PLAIN) for _ in range(n)]
    if rng.random() < 0.3:
        for _ in range(rng.randint(1, min(3, n))):
            letters[rng.randrange(n)] = rng.choice(CP437_LETTERS)
    return "".join(letters)


def run(build, pin, per_bucket, seed, log_path):
    rng = random.Random(seed)
    chosen = variants(pick(gather(), per_bucket, rng))
    work = pathlib.Path(tempfile.mkdtemp(prefix="qvcorpus-", dir="/var/tmp"))
    log = open(log_path, "w") if log_path else None
    rows = []
    try:
        for n, (kind, size_label, path, variant) in enumerate(chosen):
            source = work / "source"
            data = path.read_bytes()
            if variant == "crlf":
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            elif variant == "upper":
                data = data.upper()
            source.write_bytes(data)
            for method in "XSF":
                pw = password(rng)
                coded = work / "coded"
                subprocess.run([build / "qvcode", method, source, coded, pw],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                start = time.perf_counter()
                out = subprocess.run(pin + [build / "qvinfo", "--recover", "--json", "--top", "3",
                                            coded], capture_output=True)
                seconds = time.perf_counter() - start
                ranks = [json.loads(line) for line in out.stdout.decode().splitlines() if line]
                right_at = None
                for r in ranks:
                    decoded = work / "decoded"
                    given = bytes.fromhex(r["password_hex"])
                    subprocess.run([build / "qvdecode", method, coded, decoded, given],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    if decoded.read_bytes() == data:
                        right_at = r["rank"]
                        break
                row = {"kind": kind, "size": size_label, "method": method, "file": str(path),
                       "variant": variant, "bytes": len(data), "password": pw,
                       "right_at": right_at, "seconds": round(seconds, 3),
                       "top": ranks[0]["description"] if ranks else None}
                rows.append(row)
                if log:
                    log.write(json.dumps(row) + "\n")
                    log.flush()
            print(f"\r{n + 1}/{len(chosen)} files", end="", flush=True)
        print()
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if log:
            log.close()
    report(rows)


def share(rows, top):
    if not rows:
        return "-"
    hits = sum(1 for r in rows if r["right_at"] is not None and r["right_at"] <= top)
    return f"{100 * hits / len(rows):.1f}%"


def report(rows):
    names = {"X": "Crypt", "S": "Cipher", "F": "Code"}
    print(f"{len(rows) // 3} files, {len(rows)} recoveries; right first (right in top 3)")
    print(f"{'':14}" + "".join(f"{names[m]:>22}" for m in "XSF"))
    for group, key in (("kind", "kind"), ("size", "size")):
        values = sorted({r[key] for r in rows}, key=lambda v: [s[0] for s in SIZES].index(v)
                        if group == "size" else v)
        for v in values:
            cells = []
            for m in "XSF":
                sel = [r for r in rows if r[key] == v and r["method"] == m]
                cells.append(f"{share(sel, 1)} ({share(sel, 3)}) n={len(sel)}")
            print(f"{v:14}" + "".join(f"{c:>22}" for c in cells))
        print()
    cells = []
    for m in "XSF":
        sel = [r for r in rows if r["method"] == m]
        cells.append(f"{share(sel, 1)} ({share(sel, 3)}) n={len(sel)}")
    print(f"{'all':14}" + "".join(f"{c:>22}" for c in cells))
    slowest = max(rows, key=lambda r: r["seconds"])
    print(f"slowest recovery {slowest['seconds']:.3f} s ({slowest['kind']}, {slowest['bytes']} "
          f"bytes, {names[slowest['method']]})")
