#!/usr/bin/python3
"""Recomputes the pattern textures independently and compares them with the program's.

The reference is built with mpmath at 64-bit precision, rounding every operation to
nearest-even as the extended format does, from its own tables, its own rounding into the
6-byte real and the formulas transcribed anew. Usage:

    patterns_check.py DUMP_TOOL [--step N] [--patterns a-b] [--jobs J]

DUMP_TOOL is tests/support/dump_textures; --step N checks every N-th pixel (1 = all).
Only the patterns with an exact sine, cosine or square root (4, 29, 39, 42, 54, 55) may
differ, and only where a one-unit change of that function's last bit explains the pixel.
"""
import argparse
import multiprocessing
import os
import struct
import subprocess
import sys
import tempfile

from mpmath import mp, mpf

mp.prec = 64
W, H, SIZE = 320, 200, 6284
EXACT_PATTERNS = {4, 29, 39, 42, 54, 55}

SIN_TABLE = []
COS_TABLE = []
NUDGE = [0]  # ulps added to every exact function result, for the tolerance test


def to_float(v):
    with mp.workprec(24):
        return +v


def build_tables():
    for i in range(SIZE):
        with mp.workprec(24):
            a = mpf(i) / 1000
        with mp.workprec(200):
            s, c = mp.sin(a), mp.cos(a)
        s, c = +s, +c  # to extended
        SIN_TABLE.append(to_float(s))
        COS_TABLE.append(to_float(c))


def real48(v):
    """(K, E) with |v| ~ K * 2^(E-39), 2^39 <= K < 2^40; None for zero."""
    sign, man, exp, bc = v._mpf_
    if man == 0:
        return None
    m = man << (64 - bc)  # 64-bit significand
    e = exp + bc - 1
    if e <= -129:
        return None
    k = (m >> 24) + ((m >> 23) & 1)
    if k == 1 << 40:
        k, e = 1 << 39, e + 1
    assert e < 127
    return sign, k, e


def R(v):
    r = real48(v)
    if r is None:
        return mpf(0)
    sign, k, e = r
    val = mp.ldexp(mpf(k), e - 39)
    return -val if sign else val


def index(v):
    r = real48(v)
    if r is None:
        return 0
    _, k, e = r
    p = k * 1000
    n = p >> (39 - e) if e < 39 else p << (e - 39)
    assert n < 2 ** 31
    return n % 6283


def S(v):
    return SIN_TABLE[index(v)]


def C(v):
    return COS_TABLE[index(v)]


def nudged(v):
    if NUDGE[0] == 0 or v == 0:
        return v
    sign, man, exp, bc = v._mpf_
    return v + mp.ldexp(mpf(NUDGE[0]), exp + bc - 64)


def sin(v):
    return nudged(mp.sin(v))


def cos(v):
    return nudged(mp.cos(v))


def sqrt(v):
    return nudged(mp.sqrt(v))


def sq(v):
    return v * v


def I(n):
    """An integer term: computed exactly, reduced once into -32768..32767."""
    return mpf(((n + 32768) & 0xFFFF) - 32768)


def T(v):
    assert -2 ** 31 <= v < 2 ** 31
    return int(v)  # toward zero


def div(a, n):
    q = abs(a) // n
    return -q if a < 0 else q


def formulas(x, y, X, Y):
    Q = lambda: S(x / 100) * S(y / 65)
    B1 = lambda: S(I(X + 200) / (S(I(50 * Y)) - 30) + C(I(2 * X + 100 + Y) / 20))
    B2 = lambda: S(I(X + 200) / ((S(I(50 * Y)) - 30) * 2) + C(I(2 * X + 100 + Y) / 40))
    B3 = lambda: S((x / 4 + 150) / (S(y / 4 * 50) - 30) + C((x / 4 + 200 + y / 8) / 10))
    Wv = lambda: S(x / I(Y + 50) + C(I(X + Y) / 10))
    L = lambda: S(I(X + 70) / I(Y + 70) + C(x / 50) - S(y / 30))
    V = lambda: S(x / 51) / S(I(Y + 1) / 32)
    Hv = lambda: (S(I(Y - 100) / 100 / S(I(X + 12) / 110)) * 40
                  + S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 40)
    D1 = lambda: I(319 - X) / 40 * I(199 - Y) / 40
    D2 = lambda: x / 40 * y / 40
    Z = lambda: sq((x / 12 + 200) * sqrt(y / 400))
    G = lambda: x / 5 * S(y / 2) + y / 5 * S(x / 2)
    return [
        lambda: T(I((X + 500) * (Y + 2000)) / 2 / (I(Y + 200) / I(X + 200))),
        lambda: T(B1() * 255),
        lambda: T(B2() * 255),
        lambda: T(S((x / 4 + 150) / (S(y / 4 * 50) - 30) + C((x / 4 + 200 + y / 8) / 10)) * 255),
        lambda: T(C(S(x / 100)) * 1000 + sin(C(y / 10)) * 15 - y),
        lambda: T(S(x / 51) / S(I(Y + 1) / 32) * 255),
        lambda: T(S(x / 100) * S(y / 64) / C(x / 100) * 250),
        lambda: T(S(x / I(Y + 50) + C(I(X + Y) / 10)) * 255),
        lambda: T(S(x / 101) / S(I(Y + 1) / 63) * 255),
        lambda: T(S(I(X + 100) / 30 / S(I(Y + 1) / 10)) * 40 + C(I(X + Y) / 60) * 255),
        lambda: T(S(I(X + 70) / I(Y + 70) + C(x / 50) - S(y / 30)) * 255),
        lambda: T((S(I(X * X) / 2000) + C(I(Y * Y) / 1000)) * 255),
        lambda: T(S(I(X + 40) / (S(I(Y + 1) / 2 * 25) - 30) + C((x + y / 2 + 50) / 40)) * 255),
        lambda: T(S(I(6 * Y) / I(X + 51)) * C(I(X + 50) / 200) * 255),
        lambda: T(C(I(30 * Y) + x / 20) / (x / 1000 + 1) * 255),
        lambda: T((y / 100 + 1) / S(I(X + Y + 1) / 50) * 255),
        lambda: T((y / 10 + 1) * S(I(X + Y + 1) / 60) * 255),
        lambda: T(I(X + 500) * S(y / 25 + x / 400) * 10),
        lambda: T(S(I(149 * Y - 150) / 2000) / (x / 70 + 1) * 255 + I(2 * X)),
        lambda: 4 * T(S(x / 15) * C(y / 15) * 63 + y + I(2 * X)),
        lambda: T(S(x / 10) * C(y / 10) * 700 + I(3 * (X * X + Y * Y)) / 4),
        lambda: T(S(I(X + 16) / 16) * S(I(Y + 70) / 16) * 700
                  + I(3 * ((X + 16) * (X + 16) + (Y + 70) * (Y + 70))) / 4),
        lambda: T(S(I(X + 16) / 53) * S(I(Y + 70) / 43) * C(I(X * Y) / 600) * 255),
        lambda: T((S(x / 101) * S(y / 64) * C(x / 2 * y / 2000) + I(2 * X) + y) * 255),
        lambda: T((S(x / 101) * S(y / 64) * C(x / 5 * y * 2 / 500) + I(10 * X) + I(2 * Y)) * 255),
        lambda: T(Q() * x * 255),
        lambda: T(Q() * 1000 + B2() * 255),
        lambda: T(Q() * 20000),
        lambda: T(Q() * 255 + S(I(8 * X) / I(Y + 100)) * 200),
        lambda: T(y / 10 + x * sin(x / 5000) * 20 + S(y / I(X + Y + 1)) * 600 + B1() * 30),
        lambda: 3 * T(C(x / 80) / C(x / 80 * y / 50 + 1) * 67 + y),
        lambda: div(T(C(x / 30) * C(x / 30 * y / 30 + 1) * 255 + I(3 * X) + Q() * 1000), 5),
        lambda: T(S(x / 15) * C(y / 15) * 64 + Q() * 750),
        lambda: T(C(I(30 * Y) + x / 20) / (x / 500 + 1) * 255 + Q() * 500),
        lambda: T(S(x / S(I(Y + 1))) * 30 + C(I(X + Y) / 10) * 255),
        # 35..68
        lambda: div(T(S(y / 15) * 100 + C(x / 15) * 100 + I(2 * Y) + I(2 * X) + Q() * 700), 2),
        lambda: T(S(I(X + 100) / 20) * S(I(Y + 100) / 35) * 150 + Q() * 500),
        lambda: T((C(x / 40) + S(y / 40) + (C(x / 20) + S(y / 50))
                   + S(I(X + 200) / (S(I(25 * Y)) + 30) + C(I(2 * X + 200 + Y) / 20))) * 100),
        lambda: T(S(I(Y + 200) / (S(I(25 * X)) - 30) + C((x * mpf(1.5) + 100 + y) / 40)) * 255),
        lambda: T(S(cos(y / (x / 40 + 1) + 1)) * S(x / 105) * 255),
        lambda: T(S(I(Y + 100) / 40 / S(I(X + 1) / 51)) * 40 + S(I(X + 100) / 30 / S(I(Y + 1) / 31)) * 40),
        lambda: T(S(I(Y + 100) / 40 / C(I(X + 1) / 51)) * 40 + C(I(Y + 100) / 40 / S(I(X + 1) / 51)) * 40),
        lambda: div(T(C((y / 10 + 50) / (x / 100 + 40) / sin((y / 5 + 5) / I(X + 40))) * 200
                      + (y / 100 + 1) / S(I(X + Y + 1) / 50) * 200), 2),
        lambda: div(T(S(x / 15) * C(y / 15) * 85 + y + I(3 * X) + S(x / 20) * S(y / 50) * 200), 5),
        lambda: T(C(I(30 * Y) + x / 20) / (x / 500 + 1) * 255 + Q() * 9000),
        lambda: div(T(D1() * 300 + D2() * 300 + B1() * 255), 9),
        lambda: div(T(D1() * 60 + D2() * 60 + S(x / I(Y + 50) + C(I(X + Y) / 30)) * 400), 4),
        lambda: div(T(D1() * 50 + D2() * 50 + L() * 600), 5),
        lambda: T(B1() * 255 + V() * 255),
        lambda: T(B2() * 255 + R(S(x / 100) * S(y / 64) / C(x / 100) * 300)),
        lambda: T(B3() * 500 + R(Wv() * 100)),
        lambda: T(L() * 400 + Wv() * 100),
        lambda: T(S(I(6 * Y) / I(X + 51)) * C(I(X + 50) / 200) * 200 + Wv() * 250),
        lambda: T(Wv() * 255 + S(x / 15) * C(y / 15) * 200 + y + I(2 * X)),
        lambda: T(S(Z()) * 10 + C(x / 50) * S(y / 50) * 400),
        lambda: T(S(Z()) * 5 + Q() * 300),
        lambda: T(S(y / 100 / C(x / 100)) * 40 + S(x / 100 / C(I(Y + 50) / 100)) * 40),
        lambda: T(S(y / 10 / C(I(X + 170) / 110)) * 40 + S(x / 100 / C(I(Y + 155) / 100)) * 40),
        lambda: T(S(I(Y - 100) / 100 / C(I(X + 12) / 110)) * 1000 + S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 1000),
        lambda: T(S(I(Y - 100) / 100 / C(I(X + 12) / 110)) * 40 + S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 40),
        lambda: T(Hv()),
        lambda: T(R(Hv()) + S(x / 101) / S(I(Y + 1) / 63) * 255),
        lambda: T(R(Hv()) + B3() * 255),
        lambda: T(R(S(I(Y - 100) / 100 / S(I(X + 12) / 110)) * 40 + S(I(X - 160) / 100 / S(I(Y + 56) / 100)) * 100)
                  + S(I(Y - 100) / 100 / S(I(X + 12) / 110)) * 40 + S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 40),
        lambda: T(G()),
        lambda: T(x / 5 * S(y / 10) + y / 5 * S(x / 10) * C(I(X + Y)) + C(I(X + Y) / 40) * 50),
        lambda: T(G() + Q() * 1000 + V() * 255),
        lambda: T(Q() * 1000 + V() * 200),
        lambda: T(S(I(X - 160) / I(Y + 1) + I(Y - 100) / I(X + 1)) * 200 - I(2 * X) - I(2 * Y)),
    ]


def color(pattern, px, py, nudge=0):
    NUDGE[0] = nudge
    try:
        return formulas(mpf(px), mpf(py), px, py)[pattern]() & 0xFF
    finally:
        NUDGE[0] = 0


def check_pattern(args):
    pattern, step, texture = args
    mismatches, tolerated = [], []
    for offset in range(pattern % step, W * H, step):
        py, px = divmod(offset, W)
        want = color(pattern, px, py)
        got = texture[offset]
        if got == want:
            continue
        if pattern in EXACT_PATTERNS and any(color(pattern, px, py, n) == got for n in (-2, -1, 1, 2)):
            tolerated.append((px, py, got, want))
        else:
            mismatches.append((px, py, got, want))
    return pattern, mismatches, tolerated


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dump_tool")
    parser.add_argument("--step", type=int, default=1)
    parser.add_argument("--patterns", default="0-68")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    first, last = (int(v) for v in args.patterns.split("-"))

    build_tables()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "textures.bin")
        subprocess.run([args.dump_tool, path], check=True)
        data = open(path, "rb").read()
    tables = struct.unpack("<%df" % (2 * SIZE), data[: 8 * SIZE])
    textures = data[8 * SIZE:]
    assert len(textures) == 69 * W * H

    failures = 0
    for i in range(SIZE):
        for name, got, want in (("SineTable", tables[i], SIN_TABLE[i]), ("CosineTable", tables[SIZE + i], COS_TABLE[i])):
            if mpf(got) != want:
                print("%s[%d]: program %r, reference %s" % (name, i, got, want))
                failures += 1

    work = [(p, args.step, textures[p * W * H:(p + 1) * W * H]) for p in range(first, last + 1)]
    checked = sum(len(range(p % args.step, W * H, args.step)) for p in range(first, last + 1))
    total_tolerated = 0
    with multiprocessing.Pool(args.jobs, initializer=build_tables if SIN_TABLE == [] else None) as pool:
        for pattern, mismatches, tolerated in pool.imap_unordered(check_pattern, work):
            total_tolerated += len(tolerated)
            for px, py, got, want in tolerated:
                print("pattern %d (%d, %d): program %d, reference %d - within one bit of the exact function" % (pattern, px, py, got, want))
            for px, py, got, want in mismatches[:20]:
                print("pattern %d (%d, %d): program %d, reference %d" % (pattern, px, py, got, want))
            failures += len(mismatches)
    print("checked %d pixels of patterns %d-%d and %d table entries: %d mismatches, %d near a boundary of an exact function"
          % (checked, first, last, 2 * SIZE, failures, total_tolerated))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
