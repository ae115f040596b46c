"""qvinfo --recover over DOS-era files (dos_corpus.py) and over this
machine's own files (recover_corpus.py), with both judges: libmagic
(qvinfo) and the signatures built in (qvinfo_signatures, as the page and
the static and Windows builds have it).

Each file is coded under each method with a random password of 1 to 12
characters, some with code page 437 letters, given as the DOS user typed
them (code page 437 bytes). A candidate is right when its password decodes
the whole file to the original. Besides how often the right one ranks
first, this counts how often the first was right for each confidence word
it was shown with, which is what the words must mean.
"""
import collections
import concurrent.futures
import json
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import time

import dos_corpus
import recover_corpus

SIZES = recover_corpus.SIZES
NAMES = {"X": "Crypt", "S": "Cipher", "F": "Code"}
WORDS = ["certain", "almost certain", "likely", "maybe"]


def password(rng):
    # Up to 12 characters, as typed on DOS, in code page 437.
    return recover_corpus.password(rng, 12).encode("cp437")


def size_label(n):
    return next(label for label, low, high in SIZES if low <= n < high)


def dos_files(seed, per_kind, cache):
    """The DOS corpus, made once per seed and size and kept in `cache`."""
    where = pathlib.Path(cache) / f"qvdos-{seed}-{per_kind}"
    index = where / "index.json"
    if not index.exists():
        where.mkdir(parents=True, exist_ok=True)
        names = []
        for n, (kind, data) in enumerate(dos_corpus.generate(seed, per_kind)):
            (where / f"{n:04}").write_bytes(data)
            names.append(kind)
        index.write_text(json.dumps(names))
    return [(kind, where / f"{n:04}") for n, kind in enumerate(json.loads(index.read_text()))]


def modern_files(seed, per_bucket):
    rng = random.Random(seed)
    return [(kind, path) for kind, _, path, variant in
            recover_corpus.variants(recover_corpus.pick(recover_corpus.gather(), per_bucket, rng))
            if variant is None]


def recover_one(build, programs, pin, corpus, kind, path, method, pw):
    """Codes one file, recovers it with each judge, and says how it went."""
    work = pathlib.Path(tempfile.mkdtemp(prefix="qvdos-", dir="/var/tmp"))
    try:
        data = path.read_bytes()
        coded = work / "coded"
        # The coders exit with the method's status, not 0.
        subprocess.run([build / "qvcode", method, path, coded, pw],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rows = []
        for judge, program in programs.items():
            start = time.perf_counter()
            out = subprocess.run(pin + [build / program, "--recover", "--json", "--top", "3",
                                        coded], capture_output=True)
            seconds = time.perf_counter() - start
            ranks = [json.loads(line) for line in out.stdout.decode().splitlines() if line]
            right_at = None
            for r in ranks:
                decoded = work / "decoded"
                decoded.unlink(missing_ok=True)
                subprocess.run([build / "qvdecode", method, coded, decoded,
                                bytes.fromhex(r["password_hex"])],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if decoded.exists() and decoded.read_bytes() == data:
                    right_at = r["rank"]
                    break
            rows.append({"corpus": corpus, "judge": judge, "kind": kind,
                         "size": size_label(len(data)), "bytes": len(data), "method": method,
                         "file": str(path), "password_hex": pw.hex(), "right_at": right_at,
                         "seconds": round(seconds, 3),
                         "confidence": ranks[0]["confidence"] if ranks else None,
                         "gap": round(ranks[0]["score"] - ranks[1]["score"], 2)
                         if len(ranks) > 1 else None,
                         "top": ranks[0]["description"] if ranks else None})
        return rows
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(build, pin, args):
    programs = {"libmagic": "qvinfo", "built-in": "qvinfo_signatures"}
    programs = {j: p for j, p in programs.items() if j in args.judges.split(",")}
    corpora = []
    if args.dos in ("dos", "both"):
        corpora += [("DOS", kind, path) for kind, path in
                    dos_files(args.seed, args.per_kind, args.cache)]
    if args.dos in ("modern", "both"):
        corpora += [("modern", kind, path) for kind, path in
                    modern_files(args.seed, args.per_bucket)]
    rng = random.Random(args.seed)
    tasks = [(corpus, kind, path, m, password(rng))
             for corpus, kind, path in corpora for m in "XSF"]
    rows = []
    # Recoveries side by side measure the ranking; their times are taken
    # again below, one at a time.
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(recover_one, build, programs, [], *t) for t in tasks]
        for n, f in enumerate(concurrent.futures.as_completed(futures)):
            rows += f.result()
            if (n + 1) % 100 == 0 or n + 1 == len(tasks):
                print(f"{n + 1}/{len(tasks)} recoveries", file=sys.stderr, flush=True)
    print()
    # The slowest, again, alone and on the CPUs given.
    slow = sorted(rows, key=lambda r: -r["seconds"])[: args.retime]
    for r in slow:
        again = recover_one(build, {r["judge"]: programs[r["judge"]]}, pin, r["corpus"], r["kind"],
                            pathlib.Path(r["file"]), r["method"], bytes.fromhex(r["password_hex"]))
        r["seconds_alone"] = again[0]["seconds"]
    if args.log:
        with open(args.log, "w") as log:
            for r in rows:
                log.write(json.dumps(r) + "\n")
    report(rows, args.cpus)


def share(rows, top):
    if not rows:
        return "-"
    hits = sum(1 for r in rows if r["right_at"] is not None and r["right_at"] <= top)
    return f"{100 * hits / len(rows):.1f}%"


def table(rows, key, values):
    print(f"  {'':20}" + "".join(f"{NAMES[m]:>24}" for m in "XSF"))
    for v in values:
        cells = []
        for m in "XSF":
            sel = [r for r in rows if key(r) == v and r["method"] == m]
            cells.append(f"{share(sel, 1)} ({share(sel, 3)}) n={len(sel)}" if sel else "-")
        print(f"  {str(v)[:20]:20}" + "".join(f"{c:>24}" for c in cells))


def report(rows, cpus):
    for corpus in sorted({r["corpus"] for r in rows}):
        for judge in sorted({r["judge"] for r in rows}):
            sel = [r for r in rows if r["corpus"] == corpus and r["judge"] == judge]
            if not sel:
                continue
            print(f"\n{corpus} corpus, {judge} judge: {len(sel) // 3} files; "
                  "right first (right in the top 3)")
            table(sel, lambda r: r["kind"], sorted({r["kind"] for r in sel}))
            print()
            table(sel, lambda r: r["size"], [s[0] for s in SIZES if any(r["size"] == s[0]
                                                                         for r in sel)])
            print()
            table(sel, lambda r: "all", ["all"])
    print("\nHow often the first candidate was right, by the word it was shown with")
    print(f"  {'':16}" + "".join(f"{c:>22}" for c in ["DOS", "modern", "both"]))
    for word in WORDS:
        cells = []
        for corpus in ("DOS", "modern", None):
            sel = [r for r in rows if r["confidence"] == word and corpus in (None, r["corpus"])]
            right = sum(1 for r in sel if r["right_at"] == 1)
            cells.append(f"{100 * right / len(sel):.1f}% of {len(sel)}" if sel else "-")
        print(f"  {word:16}" + "".join(f"{c:>22}" for c in cells))
    slow = [r for r in rows if "seconds_alone" in r]
    if slow:
        worst = max(slow, key=lambda r: r["seconds_alone"])
        where = f" on CPUs {cpus}" if cpus else ""
        print(f"\nslowest recovery{where}: {worst['seconds_alone']:.3f} s ({worst['corpus']}, "
              f"{worst['kind']}, {worst['bytes']} bytes, {NAMES[worst['method']]}, "
              f"{worst['judge']})")
    misses = [r for r in rows if r["right_at"] != 1]
    if misses:
        print("\nmisses (first candidate wrong)")
        for r in sorted(misses, key=lambda r: (r["corpus"], r["kind"], r["method"])):
            print(f"  {r['corpus']:6} {r['judge']:8} {NAMES[r['method']]:6} {r['kind'][:18]:18} "
                  f"{r['bytes']:>8}  right at {r['right_at']}  shown {r['confidence']}: "
                  f"{(r['top'] or '')[:60]}")
