#!/usr/bin/env python3
"""Writes the golden coded files in this folder.

An implementation of the coded-file rules kept apart from the C++ code under
test, in the plainest form: signed 16-bit steps spelt out, Cipher groups
visited in key order. Run it only to add a vector; the files it wrote are
frozen as data and the tests read them, never this script.
"""
import pathlib

HERE = pathlib.Path(__file__).parent
BANNER = b"This file has been coded by TORVEX V 1.2 which was made by Obrenvaldiske"
BLOCK = 25000
M32 = 0xFFFFFFFF


def s16(x):
    """Low 16 bits as a signed number."""
    x &= 0xFFFF
    return x - 0x10000 if x >= 0x8000 else x


def s8(x):
    return x - 0x100 if x >= 0x80 else x


def c_rem(a, b):
    """Remainder truncated toward zero, as C computes it."""
    r = abs(a) % b
    return -r if a < 0 else r


def checksum(password):
    acc = 0
    for i, ch in enumerate(password):
        acc = (acc + s16(s8(ch) * i)) & M32
    return acc


def passnum(password):
    return (checksum(password) + len(password)) & M32


def header(letter, password):
    h = bytearray(86)
    h[0:72] = BANNER
    h[72] = 0x1A
    h[75] = 0x54
    h[76:78] = (1).to_bytes(2, "little")
    h[78:80] = (2).to_bytes(2, "little")
    h[80] = ord(letter)
    h[82:86] = checksum(password).to_bytes(4, "little")
    return bytes(h)


def blocks(data):
    for start in range(0, len(data), BLOCK):
        yield data[start:start + BLOCK]


def crypt(data, pn):
    k = pn % 255
    return bytes(b ^ k for b in data)


def key_schedule(pn):
    running = pn

    def draw(d):
        nonlocal running
        r = c_rem(s16(running // d), 5)
        if r < 0:
            r += 5
        value = r + 1
        running = (running - value) & M32
        return value

    picks = []
    for d in range(1, 6):
        v = draw(d)
        while v in picks:
            v = draw(d)
        picks.append(v)
    r = c_rem(s16(running // 6), 6)
    if r < 0:
        r += 6
    return picks, r + 1


def encipher_byte(c, s):
    if c == 255:
        return 0
    if c + s > 255:
        return c + s - 255
    return c + s


def cipher_block(block, order, sub):
    out = bytearray(len(block))
    n = len(block)
    g = 0
    if n >= 5:
        while g <= int((n - 5) / 5):
            for k in range(5):
                p = 5 * g + order[k] - 1
                out[p] = sub(block[p])
            g += 1
    for p in range(5 * (n // 5), n):
        out[p] = sub(block[p])
    return bytes(out)


def cipher(data, pn):
    picks, shift = key_schedule(pn)
    return b"".join(cipher_block(b, picks, lambda c: encipher_byte(c, shift)) for b in blocks(data))


def code_block(block, pn):
    zn = pn
    state = pn
    out = bytearray()
    for c in block:
        if state < 4:
            state = ((zn + 1) * 26) & M32
        r = c_rem(s16(state // 4), 10)
        if r < 0:
            r += 10
        nf = r + 1
        state = (state - nf) & M32
        out.append((c + nf) % 256)
    return bytes(out)


def code(data, pn):
    return b"".join(code_block(b, pn) for b in blocks(data))


METHODS = {"X": crypt, "S": cipher, "F": code}

VECTORS = [
    ("crypt_empty", "X", b"", b""),
    ("crypt_bytes", "X", b"secret", bytes(range(256))),
    ("crypt_wrapping_checksum", "X", b"a\xff\xff\xff", bytes(range(256))),
    ("cipher_bytes", "S", b"Obrenvaldiske", bytes(range(256)) + b"tail123"),
    ("cipher_high_characters", "S", b"p\xe4ss\xfc\xf6rd", bytes(range(255, -1, -1))),
    ("code_bytes", "F", b"key", bytes(range(256))),
    ("code_two_blocks", "F", b"zz", bytes((7 * i) % 256 for i in range(BLOCK + 3))),
]


def main():
    for name, letter, password, data in VECTORS:
        coded = header(letter, password) + METHODS[letter](data, passnum(password))
        (HERE / f"{name}.src").write_bytes(data)
        (HERE / f"{name}.qvc").write_bytes(coded)
        (HERE / f"{name}.txt").write_text(
            f"method: {letter}\npassword_hex: {password.hex()}\n"
            f"checksum: {checksum(password)}\npassnum: {passnum(password)}\n")


if __name__ == "__main__":
    main()
