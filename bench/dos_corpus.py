"""Files of the kinds a DOS user kept, made from a fixed seed.

Text in code page 437 with CR LF line ends and, mostly, a final Ctrl-Z;
batch files, CONFIG.SYS, INI, BASIC (plain and tokenised), Pascal and C
sources; dBase III tables, Lotus 1-2-3 sheets, WordPerfect 5.1 and
WordStar documents; PCX, BMP and GIF pictures; COM and MZ programs; ZIP,
ARJ and ARC archives made by this machine's own zip, arj and arc, LHA and
ZOO archives built by their documented header layout (lhasa only reads);
RTF, CSV, HTML 2.0 and mail. Each kind comes at sizes drawn log-uniformly
from what such files had, so many are under 1 KiB and some a few MB.
"""
import math
import os
import pathlib
import random
import shutil
import struct
import subprocess
import tempfile
import zlib

WORDS = """the of and to in is it that was for on are with as his they be at one have this
from or had by hot word but what some we can out other were all there when up use your how
said an each she which do their time if will way about many then them write would like so
these her long make thing see him two has look more day could go come did number sound no
most people my over know water than call first who may down side been now find any new work
part take get place made live where after back little only round man year came show every
good me give our under name very through just form sentence great think say help low line
differ turn cause much mean before move right boy old too same tell does set three want air
well also play small end put home read hand port large spell add even land here must big
high such follow act why ask men change went light kind off need house picture try us again
animal point mother world near build self earth father head stand own page should country
found answer school grow study still learn plant cover food sun four between state keep eye
never last let thought city tree cross farm hard start might story saw far sea draw left
late run while press close night real life few north open seem together next white children
begin got walk example ease paper group always music those both mark often letter until mile
river car feet care second book carry took science eat room friend began idea fish mountain
stop once base hear horse cut sure watch color face wood main enough plain girl usual young
ready above ever red list though feel talk bird soon body dog family direct pose leave song
measure door product black short numeral class wind question happen complete ship area half
rock order fire south problem piece told knew pass since top whole king space heard best hour
better true during hundred five remember step early hold west ground interest reach fast
verb sing listen six table travel less morning ten simple several vowel toward war lay
against pattern slow center love person money serve appear road map rain rule govern pull
cold notice voice unit power town fine certain fly fall lead cry dark machine note wait plan
figure star box noun field rest correct able pound done beauty drive stood contain front
teach week final gave green oh quick develop ocean warm free minute strong special mind
behind clear tail produce fact street inch multiply nothing course stay wheel full force
blue object decide surface deep moon island foot system busy test record boat common gold
possible plane stead dry wonder laugh thousand ago ran check game shape equate miss brought
heat snow tire bring yes distant fill east paint language among""".split()

# Words with the letters code page 437 has, as DOS users in Europe wrote.
ACCENTED = ("für über schön Straße Mädchen Grüße Bücher müssen größer Käse Löwe "
            "école été déjà français garçon très élève père mère où "
            "niño año señor mañana España corazón café Züge Ärger Öl Übung "
            "Håkon Ålesund fjærland søster blåbær").split()

NAMES = ("SMITH JONES MILLER BROWN WILSON MOORE TAYLOR ANDERSON THOMAS JACKSON WHITE HARRIS "
         "MARTIN THOMPSON GARCIA MARTINEZ ROBINSON CLARK LEWIS LEE WALKER HALL ALLEN YOUNG "
         "KING WRIGHT SCOTT GREEN BAKER ADAMS NELSON HILL CAMPBELL MITCHELL ROBERTS").split()
FIRST = ("JOHN MARY JAMES PATRICIA ROBERT LINDA MICHAEL BARBARA WILLIAM ELIZABETH DAVID "
         "JENNIFER RICHARD MARIA CHARLES SUSAN JOSEPH MARGARET THOMAS DOROTHY").split()
CITIES = ("SPRINGFIELD RIVERSIDE FRANKLIN GREENVILLE BRISTOL CLINTON FAIRVIEW SALEM "
          "MADISON GEORGETOWN ARLINGTON ASHLAND BURLINGTON MANCHESTER OXFORD").split()

CTRL_Z = b"\x1a"
CRLF = b"\r\n"


def cp437(text):
    return text.encode("cp437", errors="replace")


def sentence(rng, accented=0.0):
    n = rng.randint(4, 18)
    words = [rng.choice(ACCENTED) if rng.random() < accented else rng.choice(WORDS)
             for _ in range(n)]
    words[0] = words[0].capitalize()
    s = " ".join(words)
    if rng.random() < 0.15:
        cut = rng.randint(1, n - 1)
        s = " ".join(words[:cut]) + ", " + " ".join(words[cut:])
    return s + rng.choice(".....?!")


def wrap(text, width):
    lines, line = [], ""
    for w in text.split(" "):
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = w
        else:
            line = f"{line} {w}" if line else w
    if line:
        lines.append(line)
    return lines


def prose_lines(rng, size, accented, width=72):
    out, total = [], 0
    while total < size:
        para = " ".join(sentence(rng, accented) for _ in range(rng.randint(2, 7)))
        for line in wrap(para, width):
            out.append(line)
            total += len(line) + 2
        out.append("")
        total += 2
    return out


def dos_text(lines, ctrl_z=True, upper=False):
    text = "\r\n".join(lines) + "\r\n"
    if upper:
        text = text.upper()
    return cp437(text) + (CTRL_Z if ctrl_z else b"")


def fit(data, size):
    """Text cut at a line end near `size`, keeping its Ctrl-Z."""
    if len(data) <= size:
        return data
    z = data.endswith(CTRL_Z)
    cut = data.rfind(CRLF, 0, max(size - 1, 2))
    body = data[: cut + 2] if cut > 0 else data[:size]
    return body + (CTRL_Z if z else b"")


# ---- text kinds --------------------------------------------------------------

def text_file(rng, size):
    accented = rng.choice([0, 0, 0.02, 0.08])
    lines = prose_lines(rng, size, accented, rng.choice([65, 72, 76, 79]))
    if rng.random() < 0.3:
        title = rng.choice(WORDS).upper() + " " + rng.choice(WORDS).upper()
        box = "\u2554" + "\u2550" * (len(title) + 2) + "\u2557"
        lines = [box, "\u2551 " + title + " \u2551",
                 "\u255a" + "\u2550" * (len(title) + 2) + "\u255d", ""] + lines
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.8, upper=rng.random() < 0.15), size)


def batch_file(rng, size):
    lines = ["@ECHO OFF"]
    cmds = [lambda: f"ECHO {sentence(rng).upper()[:60]}",
            lambda: f"IF EXIST {rng.choice(WORDS).upper()[:8]}.BAK DEL "
                    f"{rng.choice(WORDS).upper()[:8]}.BAK",
            lambda: f"CD \\{rng.choice(WORDS).upper()[:8]}",
            lambda: f"COPY A:\\*.{rng.choice(['DOC', 'TXT', 'DBF', 'WKS'])} C:\\"
                    f"{rng.choice(WORDS).upper()[:8]}",
            lambda: f"SET PATH=C:\\DOS;C:\\{rng.choice(WORDS).upper()[:8]};C:\\UTIL",
            lambda: f"IF ERRORLEVEL {rng.randint(1, 5)} GOTO {rng.choice(WORDS).upper()}",
            lambda: f":{rng.choice(WORDS).upper()}",
            lambda: f"{rng.choice(['WP', 'DBASE', 'LOTUS', 'PKZIP', 'ARJ'])} %1 %2",
            lambda: "PAUSE", lambda: "CLS", lambda: "REM " + sentence(rng)[:60]]
    while sum(len(x) + 2 for x in lines) < size:
        lines.append(rng.choice(cmds)())
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.6), size)


def config_sys(rng, size):
    lines = ["FILES=" + str(rng.choice([20, 30, 40])), "BUFFERS=" + str(rng.choice([15, 20, 30])),
             "DEVICE=C:\\DOS\\HIMEM.SYS", "DEVICE=C:\\DOS\\EMM386.EXE NOEMS", "DOS=HIGH,UMB",
             "DEVICEHIGH=C:\\DOS\\ANSI.SYS", "SHELL=C:\\DOS\\COMMAND.COM C:\\DOS\\ /E:512 /P",
             "COUNTRY=049,437,C:\\DOS\\COUNTRY.SYS", "STACKS=9,256", "LASTDRIVE=E",
             "DEVICEHIGH=C:\\MOUSE\\MOUSE.SYS", "DEVICE=C:\\DOS\\SETVER.EXE",
             "DEVICEHIGH /L:1 =C:\\CDROM\\MSCDEX.SYS /D:MSCD001", "BREAK=ON", "FCBS=4,0"]
    rng.shuffle(lines)
    while sum(len(x) + 2 for x in lines) < size:
        lines.append("REM " + sentence(rng)[:50].upper())
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.5), size)


def ini_file(rng, size):
    lines = []
    while sum(len(x) + 2 for x in lines) < size:
        lines.append(f"[{rng.choice(WORDS).capitalize()}]")
        for _ in range(rng.randint(2, 8)):
            key = rng.choice(WORDS).capitalize() + rng.choice(WORDS).capitalize()
            value = rng.choice([str(rng.randint(0, 1024)), "Yes", "No",
                                f"C:\\WINDOWS\\{rng.choice(WORDS).upper()[:8]}.DLL",
                                rng.choice(WORDS)])
            lines.append(f"{key}={value}")
        lines.append("")
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.3), size)


def basic_source(rng, size):
    lines, n = [], 10
    stmts = [lambda: f'PRINT "{sentence(rng)[:40].upper()}"',
             lambda: f"INPUT \"{rng.choice(WORDS).upper()}\"; {rng.choice('ABCXYZ')}$",
             lambda: f"IF {rng.choice('ABCXY')} > {rng.randint(0, 99)} THEN {n + 10 * rng.randint(1, 9)}",
             lambda: f"GOSUB {rng.randint(1, 90) * 100}", lambda: "RETURN",
             lambda: f"FOR I = 1 TO {rng.randint(2, 100)}", lambda: "NEXT I",
             lambda: f"{rng.choice('ABCXY')} = {rng.choice('ABCXY')} + {rng.randint(1, 9)}",
             lambda: f"LOCATE {rng.randint(1, 25)}, {rng.randint(1, 80)}",
             lambda: f"COLOR {rng.randint(0, 15)}, {rng.randint(0, 7)}",
             lambda: "REM " + sentence(rng)[:50].upper(), lambda: "CLS",
             lambda: f"DATA {', '.join(str(rng.randint(0, 255)) for _ in range(8))}"]
    while sum(len(x) + 2 for x in lines) < size:
        lines.append(f"{n} {rng.choice(stmts)()}")
        n += 10
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.7), size)


# Tokens of GW-BASIC's saved programs.
BASIC_TOKENS = {"END": 0x81, "FOR": 0x82, "NEXT": 0x83, "DATA": 0x84, "INPUT": 0x85,
                "GOTO": 0x89, "IF": 0x8B, "GOSUB": 0x8D, "RETURN": 0x8E, "REM": 0x8F,
                "PRINT": 0x91, "CLS": 0xC0, "THEN": 0xCD, "TO": 0xCE, "=": 0xE7, "+": 0xE9,
                ">": 0xE6, "COLOR": 0xBC, "LOCATE": 0xD9}


def basic_tokenised(rng, size):
    out = bytearray(b"\xff")
    address = 0x126E  # where GW-BASIC keeps a program's first line
    n = 10
    while len(out) < size - 3:
        words = rng.choice([["PRINT", f'"{sentence(rng)[:30].upper()}"'],
                            ["FOR", "I", "=", str(rng.randint(1, 9)), "TO", str(rng.randint(10, 200))],
                            ["NEXT", "I"], ["GOSUB", str(rng.randint(1, 90) * 100)], ["RETURN"],
                            ["IF", "A", ">", str(rng.randint(0, 9)), "THEN", str(n + 20)],
                            ["REM", sentence(rng)[:40].upper()], ["CLS"],
                            ["COLOR", str(rng.randint(0, 15))]])
        body = bytearray()
        for w in words:
            if w in BASIC_TOKENS:
                body.append(BASIC_TOKENS[w])
            elif w.isdigit():
                v = int(w)
                body += bytes([0x11 + v]) if v < 10 else (bytes([0x0F, v]) if v < 256
                                                          else b"\x1c" + struct.pack("<H", v))
            else:
                body += w.encode()
        line = struct.pack("<H", n) + bytes(body) + b"\0"
        address += len(line) + 2
        out += struct.pack("<H", address) + line
        n += 10
    out += b"\0\0" + CTRL_Z
    return bytes(out)


def pascal_source(rng, size):
    lines = [f"PROGRAM {rng.choice(WORDS).capitalize()};", "", "USES Crt, Dos;", "", "VAR"]
    for _ in range(rng.randint(2, 6)):
        lines.append(f"  {rng.choice(WORDS)}{rng.randint(1, 9)} : "
                     f"{rng.choice(['Integer', 'String[80]', 'Real', 'Boolean', 'Char'])};")
    while sum(len(x) + 2 for x in lines) < size:
        name = rng.choice(WORDS).capitalize() + rng.choice(WORDS).capitalize()
        lines += ["", f"PROCEDURE {name}(VAR x : Integer);", "{ " + sentence(rng) + " }", "BEGIN"]
        for _ in range(rng.randint(2, 9)):
            lines.append("  " + rng.choice([
                f"WriteLn('{sentence(rng)[:40]}');", f"x := x + {rng.randint(1, 99)};",
                f"IF x > {rng.randint(1, 99)} THEN Exit;", f"FOR i := 1 TO {rng.randint(2, 80)} DO",
                f"  GotoXY({rng.randint(1, 80)}, {rng.randint(1, 25)});",
                f"TextColor({rng.choice(['Yellow', 'White', 'LightGray', 'Cyan'])});"]))
        lines.append("END;")
    lines += ["", "BEGIN", "  ClrScr;", "END."]
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.7), size)


def c_source(rng, size):
    lines = ["#include <stdio.h>", "#include <dos.h>", "#include <conio.h>", ""]
    while sum(len(x) + 2 for x in lines) < size:
        name = rng.choice(WORDS) + "_" + rng.choice(WORDS)
        lines += [f"/* {sentence(rng)} */", f"int {name}(int far *p, int n)", "{",
                  "    int i;"]
        for _ in range(rng.randint(2, 9)):
            lines.append("    " + rng.choice([
                f'printf("{sentence(rng)[:40]}\\n");', f"for (i = 0; i < {rng.randint(2, 99)}; i++)",
                f"        p[i] += {rng.randint(1, 9)};", f"if (n > {rng.randint(1, 99)}) return -1;",
                f"outportb(0x{rng.randint(0x200, 0x3FF):X}, {rng.randint(0, 255)});",
                "gotoxy(1, 1);"]))
        lines += ["    return 0;", "}", ""]
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.4), size)


def rtf_file(rng, size):
    parts = [r"{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Helv;}{\f1\froman Tms Rmn;}}",
             r"{\colortbl;\red0\green0\blue0;}", r"\paperw12240\paperh15840\margl1800\margr1800",
             r"\pard\plain\f1\fs24 "]
    total = sum(len(p) + 2 for p in parts)
    while total < size:
        para = " ".join(sentence(rng) for _ in range(rng.randint(2, 5)))
        if rng.random() < 0.3:
            para = r"{\b " + para + "}"
        for line in wrap(para + r"\par", 70):
            parts.append(line)
            total += len(line) + 2
    parts.append("}")
    return fit(dos_text(parts, ctrl_z=False), size)


def csv_file(rng, size):
    lines = ['"NAME","FIRST","CITY","ZIP","AMOUNT","DATE"']
    while sum(len(x) + 2 for x in lines) < size:
        lines.append(f'"{rng.choice(NAMES)}","{rng.choice(FIRST)}","{rng.choice(CITIES)}",'
                     f'{rng.randint(10000, 99999)},{rng.randint(1, 99999) / 100:.2f},'
                     f'{rng.randint(1, 12):02}/{rng.randint(1, 28):02}/{rng.randint(85, 99)}')
    return fit(dos_text(lines, ctrl_z=rng.random() < 0.3), size)


def html_file(rng, size):
    title = " ".join(rng.choice(WORDS) for _ in range(3)).title()
    lines = ['<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML 2.0//EN">', "<HTML>", "<HEAD>",
             f"<TITLE>{title}</TITLE>", "</HEAD>", "<BODY>", f"<H1>{title}</H1>"]
    while sum(len(x) + 2 for x in lines) < size:
        kind = rng.random()
        if kind < 0.6:
            lines.append("<P>")
            lines += wrap(" ".join(sentence(rng) for _ in range(rng.randint(1, 4))), 72)
        elif kind < 0.8:
            lines.append("<UL>")
            for _ in range(rng.randint(2, 5)):
                lines.append(f'<LI><A HREF="{rng.choice(WORDS)}.htm">{sentence(rng)[:40]}</A>')
            lines.append("</UL>")
        else:
            lines.append(f"<H2>{rng.choice(WORDS).capitalize()}</H2>")
    lines += ["<HR>", "<ADDRESS>webmaster@" + rng.choice(WORDS) + ".com</ADDRESS>", "</BODY>",
              "</HTML>"]
    return fit(dos_text(lines, ctrl_z=False), size)


def mail_file(rng, size):
    out = []
    while sum(len(x) + 2 for x in out) < size:
        who = rng.choice(FIRST).capitalize() + " " + rng.choice(NAMES).capitalize()
        user = who.split()[0].lower()
        host = rng.choice(WORDS) + ".com"
        out += [f"From {user}@{host}  Mon Mar {rng.randint(1, 28)} 10:{rng.randint(10, 59)}:00 1996",
                f"Received: from {host} by mail.{rng.choice(WORDS)}.net (8.6.12/8.6.9)",
                f"From: {who} <{user}@{host}>", f"To: {rng.choice(WORDS)}@{rng.choice(WORDS)}.org",
                f"Subject: {sentence(rng)[:50]}", f"Date: Mon, {rng.randint(1, 28)} Mar 1996 10:00:00 -0500",
                "Message-Id: <" + str(rng.randint(10 ** 8, 10 ** 9)) + "@" + host + ">", ""]
        out += prose_lines(rng, rng.randint(200, 1500), 0.0)
        out += ["-- ", who, ""]
    return fit(dos_text(out, ctrl_z=False), size)


def wordstar(rng, size):
    """WordStar document: dot commands, soft blanks and soft returns with the
    high bit set, and the high bit on each word's last letter."""
    out = bytearray()
    for cmd in (".PL 66", ".MT 3", ".MB 8", ".PO 8", ".HE " + sentence(rng)[:30]):
        out += cmd.encode() + CRLF
    while len(out) < size:
        para = " ".join(sentence(rng) for _ in range(rng.randint(2, 6)))
        lines = wrap(para, 65)
        for k, line in enumerate(lines):
            words = line.split(" ")
            b = bytearray()
            for i, w in enumerate(words):
                raw = bytearray(w.encode())
                if i + 1 < len(words):
                    raw[-1] |= 0x80
                    raw += b"\xa0" if rng.random() < 0.1 else b" "
                b += raw
            out += b + (b"\x8d\n" if k + 1 < len(lines) else CRLF)
        out += CRLF
    out = out[:size]
    out += CTRL_Z * (128 - len(out) % 128)  # whole records of 128 bytes
    return bytes(out)


# ---- records and documents ---------------------------------------------------

def dbase(rng, size):
    fields = [("NAME", "C", 20, 0), ("FIRST", "C", 12, 0), ("CITY", "C", 16, 0),
              ("ZIP", "C", 5, 0), ("AMOUNT", "N", 10, 2), ("JOINED", "D", 8, 0),
              ("MEMBER", "L", 1, 0), ("NOTES", "C", 40, 0)]
    fields = fields[: rng.randint(3, len(fields))]
    rec_len = 1 + sum(f[2] for f in fields)
    header_len = 32 + 32 * len(fields) + 1
    count = max(1, (size - header_len - 1) // rec_len)
    head = struct.pack("<BBBBIHH20x", 3, rng.randint(85, 99), rng.randint(1, 12),
                       rng.randint(1, 28), count, header_len, rec_len)
    for name, t, length, dec in fields:
        head += name.encode().ljust(11, b"\0") + t.encode() + b"\0" * 4 + bytes([length, dec]) + \
            b"\0" * 14
    head += b"\r"
    recs = bytearray()
    for _ in range(count):
        recs += b"*" if rng.random() < 0.03 else b" "
        for name, t, length, dec in fields:
            if t == "C":
                v = {"NAME": rng.choice(NAMES), "FIRST": rng.choice(FIRST),
                     "CITY": rng.choice(CITIES), "ZIP": str(rng.randint(10000, 99999)),
                     "NOTES": sentence(rng)[: rng.randint(0, 40)]}[name]
                recs += cp437(v)[:length].ljust(length)
            elif t == "N":
                recs += f"{rng.randint(0, 999999) / 100:.{dec}f}".rjust(length).encode()
            elif t == "D":
                recs += f"19{rng.randint(80, 99)}{rng.randint(1, 12):02}{rng.randint(1, 28):02}".encode()
            else:
                recs += rng.choice(b"TFYN?").to_bytes(1, "little")
    return bytes(head) + bytes(recs) + CTRL_Z


def lotus(rng, size):
    def rec(kind, body):
        return struct.pack("<HH", kind, len(body)) + body
    cols = rng.randint(3, 12)
    out = bytearray(rec(0, b"\x04\x04"))
    out += rec(6, struct.pack("<HHHH", 0, 0, cols - 1, 0))  # range, fixed below
    out += rec(0x0B, b"\0" * 0)  # NAME table empty
    row = 0
    while len(out) < size - 8:
        for col in range(cols):
            r = rng.random()
            if row == 0 or r < 0.3:
                text = (rng.choice(NAMES) if row else rng.choice(WORDS).upper())[:15]
                out += rec(0x0F, bytes([0xFF]) + struct.pack("<HH", col, row) + b"'" +
                           text.encode() + b"\0")
            elif r < 0.6:
                out += rec(0x0D, bytes([0xFF]) + struct.pack("<HHh", col, row,
                                                             rng.randint(-999, 9999)))
            else:
                out += rec(0x0E, bytes([0x82]) + struct.pack("<HHd", col, row,
                                                             rng.randint(0, 10 ** 6) / 100))
        row += 1
    out[10:18] = struct.pack("<HHHH", 0, 0, cols - 1, row - 1)
    out += rec(1, b"")
    return bytes(out)


def wordperfect(rng, size):
    """WordPerfect 5.1: the 16-byte prefix, a packet index of the document's
    settings, then text with its function codes."""
    index = bytearray(b"\xfb\xff\x05\x00\x32\x00" + b"\0" * 8)  # index header
    packets = bytearray()
    for kind in (0x01, 0x02, 0x03):
        packets += struct.pack("<HII", kind, 0, 0)
    prefix_area = bytes(index + packets)
    prefix_area += b"\0" * (0x100 - 16 - len(prefix_area))
    start = 16 + len(prefix_area)
    head = b"\xffWPC" + struct.pack("<I", start) + bytes([1, 0x0A, 0, 1]) + b"\0\0\0\0"
    body = bytearray()
    # Initial codes: a margin setting and a font, variable-length groups.
    for sub in (0x01, 0x02):
        inner = bytes([0, 0]) + struct.pack("<HH", 1200, 1200) + b"\0" * 6
        body += bytes([0xD0, sub]) + struct.pack("<H", len(inner) + 4) + inner + \
            struct.pack("<H", len(inner) + 4) + bytes([sub, 0xD0])
    while len(body) < size - start:
        for k, line in enumerate(wrap(" ".join(sentence(rng, 0.03) for _ in
                                               range(rng.randint(2, 6))), 65)):
            text = bytearray()
            for ch in line:
                if ch.isascii():
                    text.append(ord(ch))
                else:
                    text += bytes([0xC0, 0x01, 0x17, 0xC0])  # extended character
            body += text + b"\x0d"
        body[-1] = 0x0A  # hard return ends the paragraph
        if rng.random() < 0.2:
            body += b"\x8c" if rng.random() < 0.5 else b"\xc3\x0c\xc3"  # bold on/off pairs
    return head + prefix_area + bytes(body)


# ---- pictures ----------------------------------------------------------------

def picture(rng, width, height):
    """An 8-bit picture of filled shapes, as paint programs made."""
    pixels = [[rng.randint(0, 3)] * width for _ in range(height)]
    for _ in range(rng.randint(2, 12)):
        x0, y0 = rng.randrange(width), rng.randrange(height)
        x1, y1 = min(width, x0 + rng.randint(4, width)), min(height, y0 + rng.randint(4, height))
        colour = rng.randint(0, 255)
        for y in range(y0, y1):
            row = pixels[y] = list(pixels[y])
            row[x0:x1] = [colour] * (x1 - x0)
    if rng.random() < 0.4:  # a dithered or noisy region
        for y in range(height // 3):
            row = pixels[y] = list(pixels[y])
            for x in range(0, width, 2):
                row[x] = rng.randint(0, 255)
    return [bytes(r) for r in pixels]


def dims_for(rng, size, per_pixel=1.0):
    side = max(8, int(math.sqrt(size / per_pixel)))
    w = max(8, int(side * rng.uniform(0.7, 1.4)))
    return min(w, 4000), max(8, min(4000, int(size / per_pixel / w)))


def pcx(rng, size):
    w, h = dims_for(rng, size * 2)
    pix = picture(rng, w, h)
    bpl = w + (w & 1)
    head = struct.pack("<BBBBHHHHHH", 0x0A, 5, 1, 8, 0, 0, w - 1, h - 1, 300, 300)
    head += bytes(48) + b"\0" + bytes([1]) + struct.pack("<HHHH", bpl, 1, 0, 0)
    head += bytes(128 - len(head))
    data = bytearray()
    for row in pix:
        row = row + b"\0" * (bpl - w)
        i = 0
        while i < len(row):
            j = i
            while j < len(row) and j - i < 63 and row[j] == row[i]:
                j += 1
            if j - i > 1 or row[i] >= 0xC0:
                data += bytes([0xC0 | (j - i), row[i]])
            else:
                data.append(row[i])
            i = j
    palette = b"\x0c" + bytes(rng.randint(0, 255) for _ in range(768))
    return head + bytes(data) + palette


def bmp(rng, size):
    bits = rng.choice([4, 8, 24])
    w, h = dims_for(rng, size, bits / 8)
    pix = picture(rng, w, h)
    stride = ((w * bits + 31) // 32) * 4
    colours = 0 if bits == 24 else 1 << bits
    rows = bytearray()
    for row in reversed(pix):
        if bits == 24:
            line = b"".join(bytes([p, p // 2, 255 - p]) for p in row)
        elif bits == 8:
            line = row
        else:
            line = bytes(((row[x] & 15) << 4) | (row[x + 1] & 15 if x + 1 < w else 0)
                         for x in range(0, w, 2))
        rows += line + b"\0" * (stride - len(line))
    offset = 14 + 40 + 4 * colours
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(rows), 2835, 2835, colours, 0)
    palette = b"".join(bytes([i * 255 // max(colours - 1, 1)] * 3 + [0]) for i in range(colours))
    head = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    return head + info + palette + bytes(rows)


def gif(rng, size):
    w, h = dims_for(rng, size * 1.1)
    pix = picture(rng, w, h)
    version = rng.choice([b"87a", b"89a"])
    head = b"GIF" + version + struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    head += bytes(rng.randint(0, 255) for _ in range(768))
    if version == b"89a" and rng.random() < 0.5:
        head += b"\x21\xfe" + bytes([20]) + b"Made with PAINT 2.0 " + b"\0"
    head += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    # LZW of 8-bit codes, cleared before the codes outgrow 9 bits.
    codes, bits, out, acc, nacc = [], 9, bytearray(), 0, 0
    flat = b"".join(pix)
    codes.append(256)
    prefix = None
    table, nxt = {}, 258
    for p in flat:
        key = (prefix, p)
        if prefix is not None and key in table:
            prefix = table[key]
            continue
        if prefix is not None:
            codes.append(prefix)
            table[key] = nxt
            nxt += 1
            if nxt == 511:
                codes.append(256)
                table, nxt = {}, 258
        prefix = p
    codes.append(prefix)
    codes.append(257)
    for c in codes:
        acc |= c << nacc
        nacc += bits
        while nacc >= 8:
            out.append(acc & 255)
            acc >>= 8
            nacc -= 8
    if nacc:
        out.append(acc & 255)
    blocks = bytearray([8])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return head + bytes(blocks) + b"\0;"


# ---- programs ----------------------------------------------------------------

def x86_code(rng, n):
    ops = [b"\xb4\x09\xba" + struct.pack("<H", rng.randint(0x100, 0x2000)) + b"\xcd\x21",
           b"\xb8\x00\x4c\xcd\x21", b"\x8b\xec", b"\x55", b"\x5d\xc3", b"\x50\x53\x51\x52",
           b"\x5a\x59\x5b\x58", b"\xe8" + struct.pack("<h", rng.randint(-2000, 2000)),
           b"\x74" + bytes([rng.randint(0, 0x7F)]), b"\x75" + bytes([rng.randint(0, 0x7F)]),
           b"\x3c" + bytes([rng.randint(0, 255)]), b"\x8a\x04", b"\x88\x05", b"\x46", b"\x47",
           b"\xe2" + bytes([rng.randint(0x80, 0xFF)]), b"\xb9" + struct.pack("<H", rng.randint(1, 999)),
           b"\x33\xc0", b"\x8e\xd8", b"\xcd\x10", b"\xcd\x16", b"\xa1" + struct.pack("<H", rng.randint(0, 0xFFFF)),
           b"\x89\x46" + bytes([rng.randint(0, 255)])]
    out = bytearray()
    while len(out) < n:
        out += rng.choice(ops)
        if rng.random() < 0.04:
            out += cp437(sentence(rng)[:50]) + b"\r\n$"
    return bytes(out[:n])


def com_program(rng, size):
    start = rng.choice([b"\xe9" + struct.pack("<H", rng.randint(0x10, 0x400)),
                        b"\xeb" + bytes([rng.randint(0x10, 0x7F)]) + b"\x90", b"\xfa\xfc",
                        b"\xb4\x09"])
    return start + x86_code(rng, max(size - len(start), 16))


def mz_program(rng, size):
    relocs = rng.randint(0, 40)
    header_para = max(2, (28 + 4 * relocs + 15) // 16)
    if rng.random() < 0.3:
        header_para = 32  # linkers that round the header to 512 bytes
    body = x86_code(rng, max(size - header_para * 16, 64))
    total = header_para * 16 + len(body)
    head = struct.pack("<2sHHHHHHHHHHHHH", b"MZ", total % 512, (total + 511) // 512, relocs,
                       header_para, rng.randint(0, 0x400), 0xFFFF, rng.randint(0, 0x100), 0x800,
                       0, 0, 0, 0x1C, 0)
    head += b"".join(struct.pack("<HH", rng.randint(0, 0xFFFF), rng.randint(0, 0x100))
                     for _ in range(relocs))
    head += bytes(header_para * 16 - len(head))
    return head + body


# ---- archives ----------------------------------------------------------------

def members(rng, size):
    """Files to archive, of kinds the archives of the time held."""
    makers = [text_file, batch_file, dbase, c_source, pcx, basic_source, com_program,
              wordperfect]
    out, total, k = [], 0, 0
    while total < size * 1.6 or not out:
        part = min(int(size * rng.uniform(0.2, 0.9)) + 40, 4 << 20)
        maker = rng.choice(makers)
        name = f"{rng.choice(WORDS).upper()[:8]}{k}.{maker.__name__[:3].upper()}"
        data = maker(rng, part)
        out.append((name[:12], data))
        total += len(data)
        k += 1
    return out


def tool_archive(rng, size, tool):
    work = pathlib.Path(tempfile.mkdtemp(prefix="dosarc-"))
    try:
        names = []
        for name, data in members(rng, size):
            (work / name).write_bytes(data)
            stamp = 631152000 + rng.randint(0, 10 ** 8)  # 1990 to 1993
            os.utime(work / name, (stamp, stamp))
            names.append(name)
        archive = {"zip": "OUT.ZIP", "arj": "OUT.ARJ", "arc": "OUT.ARC"}[tool]
        cmd = {"zip": ["zip", "-q", "-X", "-9", archive],
               "arj": ["arj", "a", "-y", "-i", archive],
               "arc": ["arc", "a", archive]}[tool]
        subprocess.run(cmd + names, cwd=work, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, env={**os.environ, "TZ": "UTC"})
        data = bytearray((work / archive).read_bytes())
        if tool == "arj":
            dosify_arj(data)
        elif tool == "arc":
            clear_arc_names(data)
        return bytes(data)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def dosify_arj(data):
    """Marks every ARJ header as made on MS-DOS, as the archives of the time
    were, and mends each header's CRC-32; and sets what arj takes from the
    clock, so that a seed always gives the same bytes."""
    at = 0
    while at + 4 <= len(data) and data[at:at + 2] == b"\x60\xea":
        n = struct.unpack_from("<H", data, at + 2)[0]
        if n == 0:
            break
        basic = at + 4
        data[basic + 3] = 0  # host OS: MS-DOS
        # What arj takes from the moment it runs: the archive's own times,
        # a byte of the clock in the reserved field, and each file's access
        # and creation times, given the fixed time or the file's own.
        if data[basic + 6] == 2:
            struct.pack_into("<II", data, basic + 8, 0x1AC16000, 0x1AC16000)
        data[basic + 7] = 0
        first = data[basic]
        if first >= 42:
            stamp = data[basic + 8:basic + 12]
            data[basic + 34:basic + 42] = stamp + stamp
        struct.pack_into("<I", data, basic + n, zlib.crc32(bytes(data[basic:basic + n])))
        main = data[basic + 6] == 2
        packed = struct.unpack_from("<I", data, basic + 12)[0]
        at = basic + n + 4
        while struct.unpack_from("<H", data, at)[0] != 0:  # extended headers
            at += 2 + struct.unpack_from("<H", data, at)[0] + 4
        at += 2
        if not main:
            at += packed


def clear_arc_names(data):
    """Zeros what arc leaves after each name's end in its 13-byte field,
    bytes of its memory that differ from run to run."""
    at = 0
    while at + 29 <= len(data) and data[at] == 0x1A and 1 <= data[at + 1] <= 11:
        end = data.index(0, at + 2, at + 15)
        data[end:at + 15] = bytes(at + 15 - end)
        at += 29 + struct.unpack_from("<I", data, at + 15)[0]


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def dos_time(rng):
    year, month, day = rng.randint(1988, 1996), rng.randint(1, 12), rng.randint(1, 28)
    date = (year - 1980) << 9 | month << 5 | day
    time = rng.randint(0, 23) << 11 | rng.randint(0, 59) << 5 | rng.randint(0, 29)
    return date, time


def lha(rng, size):
    """LHA level-0 headers over stored (-lh0-) members, with the header
    checksum and each member's CRC-16."""
    out = bytearray()
    for name, data in members(rng, size):
        date, time = dos_time(rng)
        raw = name.encode()
        body = b"-lh0-" + struct.pack("<IIHHBB", len(data), len(data), time, date, 0x20, 0)
        body += bytes([len(raw)]) + raw + struct.pack("<H", crc16(data))
        out += bytes([len(body), sum(body) & 0xFF]) + body + data
    return bytes(out + b"\0")


def zoo(rng, size):
    """A ZOO 2.10 archive of stored members: the text header, the 32-bit
    magic, and directory entries chained by their offsets."""
    tag = 0xFDC4A7DC
    entries = members(rng, size)
    out = bytearray(b"ZOO 2.10 Archive.\x1a\0\0")
    out += struct.pack("<IIIBB", tag, 34, (-34) & 0xFFFFFFFF, 2, 0)
    out += bytes(34 - len(out))
    entry_size = 51
    at = len(out)
    for name, data in entries:
        date, time = dos_time(rng)
        nxt = at + entry_size + len(data)
        out += struct.pack("<IBBIIHHHIIBBBBIH13s", tag, 1, 0, nxt, at + entry_size, date, time,
                           crc16(data), len(data), len(data), 1, 0, 0, 0, 0, 0,
                           name.lower().encode()[:12])
        out += data
        at = nxt
    out += struct.pack("<IBBIIHHHIIBBBBIH13s", tag, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                       b"")
    return bytes(out)


# kind: (maker, smallest, largest size)
KINDS = {
    "text": (text_file, 80, 3 << 20),
    "batch": (batch_file, 40, 4 << 10),
    "CONFIG.SYS": (config_sys, 80, 1200),
    "INI": (ini_file, 100, 12 << 10),
    "BASIC": (basic_source, 150, 48 << 10),
    "GW-BASIC tokenised": (basic_tokenised, 150, 40 << 10),
    "Pascal": (pascal_source, 300, 120 << 10),
    "C": (c_source, 300, 200 << 10),
    "RTF": (rtf_file, 600, 300 << 10),
    "CSV": (csv_file, 100, 600 << 10),
    "HTML 2.0": (html_file, 400, 120 << 10),
    "mail": (mail_file, 400, 400 << 10),
    "WordStar": (wordstar, 300, 300 << 10),
    "WordPerfect 5.1": (wordperfect, 700, 600 << 10),
    "dBase III": (dbase, 300, 3 << 20),
    "Lotus WKS": (lotus, 200, 400 << 10),
    "PCX": (pcx, 600, 1 << 20),
    "BMP": (bmp, 300, 3 << 20),
    "GIF": (gif, 900, 600 << 10),
    "COM": (com_program, 60, 60 << 10),
    "MZ": (mz_program, 600, 600 << 10),
    "ZIP": (lambda rng, size: tool_archive(rng, size, "zip"), 400, 3 << 20),
    "ARJ": (lambda rng, size: tool_archive(rng, size, "arj"), 400, 3 << 20),
    "ARC": (lambda rng, size: tool_archive(rng, size, "arc"), 400, 3 << 20),
    "LHA": (lha, 400, 3 << 20),
    "ZOO": (zoo, 400, 3 << 20),
}


def generate(seed, per_kind):
    """(kind, bytes) for `per_kind` files of every kind, the same for a seed."""
    rng = random.Random(seed)
    out = []
    for kind, (maker, low, high) in KINDS.items():
        for _ in range(per_kind):
            size = int(math.exp(rng.uniform(math.log(low), math.log(high))))
            out.append((kind, maker(rng, size)))
    return out
