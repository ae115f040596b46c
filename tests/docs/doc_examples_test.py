#!/usr/bin/env python3
"""Runs the transcripts in the README and the manual pages and compares.

    doc_examples_test.py BUILD_DIR DOCUMENT...

A transcript is a README block indented by four blanks, or a manual page's
.nf/.fi block, whose first line starts with "$ ". Each "$ " line is run by
bash, and the lines up to the next "$ " line are what it must print
(standard output and standard error as they interleave). The blocks of one
document run in order in one folder, which starts with the sample files the
examples name, with the programs of BUILD_DIR first on PATH.

With QV_REGENERATE_DOCS=1 the documents are rewritten with what the runs
printed instead, for when the programs' output changes on purpose:

    QV_REGENERATE_DOCS=1 ctest --test-dir build/debug -R doc_examples
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

MARK = "\x1edoc-example-command\x1e"


def make_samples(work, build):
    """The files the examples start from."""
    line = "Quarterly report: sales rose in the north and fell in the south.\n"
    report = (line * (12000 // len(line) + 1))[:12000]
    (work / "report.txt").write_text(report)
    (work / "notes.txt").write_text("Notes for the meeting on Monday.\n")
    (work / "contrib").symlink_to(pathlib.Path(__file__).resolve().parents[2] / "contrib")
    (work / "docs").mkdir()
    (work / "docs" / "plan.txt").write_text("The plan, in three steps.\n")
    for method, source, coded in (("S", "report.txt", "report.qvc"), ("X", "notes.txt", "notes.qvc")):
        status = subprocess.run([str(build / "qvcode"), method, source, coded, "my password"],
                                cwd=work, stdout=subprocess.DEVNULL).returncode
        if status not in (2, 4, 8):
            sys.exit(f"making the sample {coded} failed with status {status}")


def roff_to_text(line):
    return line.replace("\\-", "-").replace("\\(aq", "'").replace("\\e", "\\").replace("\\&", "")


def text_to_roff(line):
    line = line.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq")
    return "\\&" + line if line.startswith((".", "'")) else line


class Block:
    """One transcript: where it stands in its document and its lines as text."""

    def __init__(self, start, end, lines, indent):
        self.start, self.end, self.lines, self.indent = start, end, lines, indent

    def commands(self):
        """[(command, expected lines)] in order."""
        out = []
        for line in self.lines:
            if line.startswith("$ "):
                out.append((line[2:], []))
            else:
                out[-1][1].append(line)
        return out


def markdown_blocks(lines):
    i = 0
    while i < len(lines):
        if lines[i].startswith("    $ ") and (i == 0 or not lines[i - 1].startswith("    ")):
            j = i
            # A blank line inside a transcript (qvinfo prints some) does not end it.
            while j < len(lines) and (lines[j].startswith("    ") or (
                    lines[j] == "" and j + 1 < len(lines) and lines[j + 1].startswith("    "))):
                j += 1
            yield Block(i, j, [line[4:] for line in lines[i:j]], "md")
            i = j
        else:
            i += 1


def roff_blocks(lines):
    for i, line in enumerate(lines):
        if line == ".nf" and i + 1 < len(lines) and lines[i + 1].startswith("$ "):
            j = lines.index(".fi", i)
            yield Block(i + 1, j, [roff_to_text(line) for line in lines[i + 1:j]], "roff")


def run_block(block, work, env):
    script = "exec 2>&1\n"
    for command, _ in block.commands():
        # The mark keeps $? as the command before left it.
        script += f"qv_status=$?; printf '%s\\n' '{MARK}'; (exit $qv_status)\n{command}\n"
    result = subprocess.run(["bash", "-c", script], cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, timeout=120)
    printed = result.stdout.decode("utf-8", "backslashreplace").split(MARK + "\n")[1:]
    return [p.splitlines() for p in printed]


def check(document, build, regenerate):
    lines = document.read_text().split("\n")
    roff = document.suffix == ".1"
    blocks = list(roff_blocks(lines) if roff else markdown_blocks(lines))
    if not blocks:
        return [f"{document.name}: no transcript found"]
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        make_samples(work, build)
        env = dict(os.environ, PATH=f"{build}:{os.environ['PATH']}", PASS="my password",
                   LC_ALL="C.UTF-8", TERM="dumb", HOME=str(work))
        env.pop("NO_COLOR", None)
        # The node programs' transcripts need the page's build, made after
        # some of the builds that run this test: without it they wait for a
        # later run.
        web = pathlib.Path(__file__).resolve().parents[2] / "build" / "web"
        if (web / "qvcode.js").exists():
            (work / "build").mkdir()
            (work / "build" / "web").symlink_to(web)
        else:
            skipped = [b for b in blocks if b.commands()[0][0].startswith("node build/web/")]
            for block in skipped:
                print(f"{document.name}:{block.start + 1}: skipped: no build/web/qvcode.js yet")
            blocks = [b for b in blocks if b not in skipped]
        printed_all = [run_block(block, work, env) for block in blocks]
    # From the end, so that rewriting a block keeps the earlier ones' places.
    for block, printed in reversed(list(zip(blocks, printed_all))):
        new_text = []
        # A command that ended the shell leaves the rest unchecked: a fault.
        for command, _ in block.commands()[len(printed):]:
            faults.append(f"{document.name}:{block.start + 1}: $ {command}\n  never ran\n")
        for (command, expected), got in zip(block.commands(), printed):
            if got != expected:
                faults.append(f"{document.name}:{block.start + 1}: $ {command}\n  documented:\n"
                              + "".join(f"    {line}\n" for line in expected) + "  printed:\n"
                              + "".join(f"    {line}\n" for line in got))
            new_text += ["$ " + command] + got
        if roff:
            new_lines = [text_to_roff(line) for line in new_text]
        else:
            new_lines = [("    " + line).rstrip() for line in new_text]
        lines[block.start:block.end] = new_lines
    if regenerate and faults:
        document.write_text("\n".join(lines))
        return [f"{document.name}: rewritten with what the runs printed"]
    return faults


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    regenerate = os.environ.get("QV_REGENERATE_DOCS") == "1"
    faults = []
    for name in sys.argv[2:]:
        faults += check(pathlib.Path(name), build, regenerate)
    for fault in faults:
        print(fault)
    if regenerate:
        return 0
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
