#!/usr/bin/env python3
"""The game's surface textures, drawn procedurally from the table at the bottom.

Each material is a pattern (planks, bricks, tiles, weave, noise...) with its parameters and the
size in metres one copy of the texture covers on a surface. Textures are tileable, mostly grey:
the renderer tints them with the shape's colour and scales them so that their mean is that
colour, so the scene data still decides what colour a surface is. Written as 8-bit RGB PNGs to
assets/textures/<name>.png, with assets/textures/materials.json, the table the game loads.

    tools/textures/make_textures.py          rewrite every texture and the table
    tools/textures/make_textures.py --check  exit 1 when a committed file differs from the table

Noise comes from a seeded hash, so the output is the same on every machine.
"""
import argparse
import json
import math
import pathlib
import struct
import sys
import zlib

SIZE = 256
OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "textures"


# --- noise ---------------------------------------------------------------------------------

def lattice(period, seed):
    """period x period random values in 0..1 from a seeded integer hash."""
    out = []
    for j in range(period):
        row = []
        for i in range(period):
            h = (i * 374761393 + j * 668265263 + seed * 2147483647) & 0xFFFFFFFF
            h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
            row.append(((h ^ (h >> 16)) & 0xFFFF) / 65535.0)
        out.append(row)
    return out


class Noise:
    """Tileable value noise over the texture: `cells` lattice cells across, smoothly interpolated;
    `stretch` squeezes the cells along v (grain that runs along u)."""

    def __init__(self, cells, seed, stretch=1):
        self.cu, self.cv = cells, max(1, cells // stretch)
        self.grid = lattice(max(self.cu, self.cv), seed)

    def __call__(self, u, v):
        x, y = u * self.cu, v * self.cv
        i, j = int(x), int(y)
        fx, fy = x - i, y - j
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g, cu, cv = self.grid, self.cu, self.cv
        i0, i1, j0, j1 = i % cu, (i + 1) % cu, j % cv, (j + 1) % cv
        a = g[j0][i0] + (g[j0][i1] - g[j0][i0]) * fx
        b = g[j1][i0] + (g[j1][i1] - g[j1][i0]) * fx
        return a + (b - a) * fy


def fbm(cells, seed, octaves=3, stretch=1):
    layers = [Noise(cells * 2 ** k, seed + k, stretch) for k in range(octaves)]
    total = sum(0.5 ** k for k in range(octaves))

    def f(u, v):
        return sum(n(u, v) * 0.5 ** k for k, n in enumerate(layers)) / total
    return f


def cell_value(ix, iy, seed):
    return lattice(1, seed * 7919 + ix * 104729 + iy * 1299709)[0][0]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def bond(u, v, rows, per_row):
    """Where (u, v) falls in a running bond of `rows` courses of `per_row` pieces, every other
    course shifted half a piece: (course, piece, across the piece 0..1, up the course 0..1)."""
    row = int(v * rows)
    x = (u * per_row + 0.5 * (row % 2)) % per_row
    return row, int(x), x - int(x), v * rows - row


def grey(v, hue=(1.0, 1.0, 1.0)):
    return tuple(v * h for h in hue)


# --- patterns: each returns f(u, v) -> (r, g, b) in 0..1 over the unit square ----------------

def grain(seed, rings=24, contrast=0.16):
    """Wood without boards: long rings along u, wavering."""
    warp = fbm(4, seed, 2)
    fine = Noise(64, seed + 5, stretch=16)

    def f(u, v):
        w = v + 0.06 * warp(u, v)
        val = 1 - contrast + contrast * (0.5 + 0.5 * math.sin(w * rings * 2 * math.pi))
        val *= 0.9 + 0.1 * fine(u, v)
        return grey(val, (1.0, 0.97, 0.93))
    return f


def planks(boards, lengths, seed, gap=0.04):
    """Floor boards running along u: `boards` rows across v, each row of `lengths` boards, the
    joints staggered from row to row; each board cut from its own place in the wood, in its own tone."""
    wood = grain(seed, rings=12, contrast=0.2)

    def f(u, v):
        row = int(v * boards)
        fv = v * boards - row
        shift = cell_value(row, 0, seed)  # boards are staggered at random, not in a bond
        x = (u * lengths + shift) % lengths
        board = int(x)
        fu = x - board
        tone = 0.84 + 0.16 * cell_value(board, row, seed + 1)
        r, g, b = wood(u, (fv / boards + cell_value(board, row, seed + 2)) % 1.0)
        if fv < gap or fu < 1.5 * lengths / SIZE:
            tone *= 0.5
        return (r * tone, g * tone, b * tone)
    return f


def bricks(rows, per_row, seed, mortar=0.08, mortar_tone=1.35):
    """Running bond: `rows` courses, each of `per_row` bricks, every other course shifted half a
    brick; mortar lighter than the bricks, each brick its own tone and speckle."""
    speck = fbm(32, seed, 2)

    def f(u, v):
        row, b, fu, fv = bond(u, v, rows, per_row)
        if fv < mortar or fu < mortar * per_row / rows * 0.5:
            return grey(min(1.0, 0.62 * mortar_tone) * (0.9 + 0.1 * speck(u, v)))
        tone = 0.82 + 0.18 * cell_value(b, row, seed)
        return grey(tone * (0.82 + 0.18 * speck(u, v)), (1.0, 0.96, 0.94))
    return f


def tiles(across, seed, grout=0.05, glaze=0.06):
    """Square tiles with grout lines, each tile a slightly different glaze."""
    n = fbm(16, seed, 2)

    def f(u, v):
        iu, iv = int(u * across), int(v * across)
        fu, fv = u * across - iu, v * across - iv
        if min(fu, fv) < grout:
            return grey(0.62)
        tone = 1 - glaze + glaze * cell_value(iu, iv, seed)
        edge = min(fu - grout, fv - grout, 1 - fu, 1 - fv)
        bevel = 1.0 if edge > 0.06 else 0.9 + 0.1 * edge / 0.06
        return grey(tone * bevel * (0.97 + 0.03 * n(u, v)))
    return f


def weave(threads, seed, depth=0.4):
    """Cloth: warp and weft threads over and under each other, with a little slub."""
    slub = fbm(8, seed, 2)

    def f(u, v):
        a, b = u * threads, v * threads
        over = (int(a) + int(b)) % 2
        along = b if over else a
        across = a if over else b
        thread = 0.5 + 0.5 * math.cos((across % 1.0 - 0.5) * math.pi) ** 2
        shade = 1 - depth + depth * thread * (0.85 + 0.15 * math.sin(along * math.pi * 2))
        return grey(shade * (0.9 + 0.1 * slub(u, v)))
    return f


def speckle(cells, seed, contrast=0.3, fine=64, fine_share=0.5, hue=(1.0, 1.0, 1.0)):
    """Noise at two scales: carpet, asphalt, plaster, concrete."""
    coarse = fbm(cells, seed, 3)
    grit = Noise(fine, seed + 3)

    def f(u, v):
        val = (1 - fine_share) * coarse(u, v) + fine_share * grit(u, v)
        return grey(1 - contrast + contrast * val, hue)
    return f


def grass(seed):
    """Lawn seen from above: blades as short fine streaks, clumps of lighter and yellower grass."""
    clumps = fbm(6, seed, 3)
    blades = Noise(96, seed + 1, stretch=4)
    blades2 = Noise(128, seed + 2)

    def f(u, v):
        c = clumps(u, v)
        b = 0.5 * blades(u, v) + 0.5 * blades2(v, u)
        val = 0.55 + 0.3 * b + 0.2 * c
        return mix((val * 0.95, val, val * 0.9), (val * 1.08, val * 1.04, val * 0.8), max(0.0, c - 0.5) * 1.5)
    return f


def brushed(seed):
    """Brushed metal: fine streaks along u."""
    streak = Noise(128, seed, stretch=32)
    cloud = fbm(4, seed + 4, 2)

    def f(u, v):
        return grey(0.8 + 0.12 * streak(u, v) + 0.08 * cloud(u, v), (0.98, 1.0, 1.03))
    return f


def bark(seed):
    """Bark: deep ridges running up (along v), broken."""
    ridges = fbm(10, seed, 3, stretch=1)
    cracks = Noise(24, seed + 2)

    def f(u, v):
        r = ridges(u, v * 0.25)
        val = 0.5 + 0.5 * abs(math.sin((u * 9 + 0.8 * r) * math.pi))
        val *= 0.75 + 0.25 * cracks(u, v)
        return grey(val, (1.0, 0.96, 0.92))
    return f


def leaves(seed):
    """Foliage: overlapping leaf blobs, light on top of dark gaps."""
    big = fbm(12, seed, 3)
    small = Noise(48, seed + 1)

    def f(u, v):
        val = 0.45 + 0.55 * (0.6 * big(u, v) + 0.4 * small(u, v))
        return (val * 0.95, val, val * 0.9)
    return f


def flagstones(across, seed, joint=0.04):
    """Paving slabs in a half-offset grid, each stone its own tone and surface."""
    surface = fbm(12, seed, 3)

    def f(u, v):
        row, s, fu, fv = bond(u, v, across, across)
        if min(fu, fv) < joint:
            return grey(0.55)
        tone = 0.85 + 0.15 * cell_value(s, row, seed)
        return grey(tone * (0.85 + 0.15 * surface(u, v)), (1.0, 0.99, 0.96))
    return f


def roof_tiles(rows, per_row, seed):
    """Clay roof tiles in rows, each row's lower edge shaded, the tiles of a row half offset."""
    n = fbm(16, seed, 2)

    def f(u, v):
        row, t, fu, fv = bond(u, v, rows, per_row)
        tone = 0.8 + 0.2 * cell_value(t, row, seed)
        shade = 0.6 + 0.4 * fv ** 0.5
        if fu < 0.04:
            shade *= 0.6
        return grey(tone * shade * (0.9 + 0.1 * n(u, v)))
    return f


def damask(stripes, seed):
    """Wallpaper: soft vertical stripes with a small diamond motif repeated in the light bands."""
    paper = Noise(64, seed)

    def f(u, v):
        s = u * stripes
        band = 0.5 + 0.5 * math.cos(s * 2 * math.pi)
        val = 0.84 + 0.1 * band
        du, dv = abs((s % 1.0) - 0.5) * 2, abs(((v * stripes * 2) % 1.0) - 0.5) * 2
        if band < 0.3:  # the motif's edge blurred over a few texels, so it never looks stepped
            val -= 0.08 * max(0.0, min(1.0, (0.4 - du - dv) / 0.12))
        return grey(val * (0.97 + 0.03 * paper(u, v)), (1.0, 0.99, 0.97))
    return f


# --- the table -------------------------------------------------------------------------------
# name -> (pattern, metres one copy covers, what it is for)
MATERIALS = {
    "wood_floor": (lambda: planks(boards=8, lengths=2, seed=11), 1.6, "floor boards of the halls, lounge and bedrooms"),
    "wood": (lambda: grain(seed=21), 1.0, "furniture, doors, stairs, fence"),
    "wallpaper": (lambda: damask(stripes=8, seed=31), 1.0, "the inside walls"),
    "plaster": (lambda: speckle(6, seed=41, contrast=0.12, fine_share=0.3), 2.0, "ceilings, slabs"),
    "tiles": (lambda: tiles(across=4, seed=51), 1.2, "kitchen and bathroom floors"),
    "fabric": (lambda: weave(threads=48, seed=61), 0.5, "sofas, armchairs, beds"),
    "carpet": (lambda: speckle(24, seed=71, contrast=0.35, fine=128, fine_share=0.6), 0.8, "rugs, mats, some room floors"),
    "grass": (lambda: grass(seed=81), 2.0, "the lawn"),
    "brick": (lambda: bricks(rows=12, per_row=4, seed=91), 0.9, "the outside walls, chimney, gate posts"),
    "metal": (lambda: brushed(seed=101), 0.5, "kitchen machines, the gate, weights"),
    "bark": (lambda: bark(seed=111), 1.0, "tree trunks"),
    "leaves": (lambda: leaves(seed=121), 1.5, "tree crowns, hedges, plants"),
    "paving": (lambda: flagstones(across=2, seed=131), 1.2, "the paths"),
    "asphalt": (lambda: speckle(16, seed=141, contrast=0.3, fine=128, fine_share=0.7), 2.0, "the street"),
    "soil": (lambda: speckle(10, seed=161, contrast=0.45, fine=96, fine_share=0.5), 1.0, "flower beds"),
    "roof_tiles": (lambda: roof_tiles(rows=8, per_row=6, seed=151), 2.0, "the roofs"),
}


# --- output ----------------------------------------------------------------------------------

def pixels(pattern):
    """Rows of RGB bytes, top to bottom."""
    out = bytearray()
    for y in range(SIZE):
        v = (y + 0.5) / SIZE
        for x in range(SIZE):
            for c in pattern((x + 0.5) / SIZE, v):
                out.append(max(0, min(255, int(round(c * 255)))))
    return bytes(out)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(rgb):
    stride = SIZE * 3
    raw = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride] for y in range(SIZE))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(data):
    """The RGB bytes of a PNG this script wrote (8-bit RGB, unfiltered rows), else None."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if header != (SIZE, SIZE, 8, 2, 0, 0, 0):
        return None
    try:
        raw = zlib.decompress(idat)
    except zlib.error:
        return None
    stride = SIZE * 3 + 1
    if len(raw) != stride * SIZE or any(raw[y * stride] != 0 for y in range(SIZE)):
        return None
    return b"".join(raw[y * stride + 1:(y + 1) * stride] for y in range(SIZE))


def table():
    doc = {"comment": "Written by tools/textures/make_textures.py: each material's texture and the metres one copy "
                      "of it covers on a surface. Edit the script's table, not this file.",
           "materials": {name: {"texture": name + ".png", "metres": metres, "for": use}
                         for name, (_, metres, use) in MATERIALS.items()}}
    return json.dumps(doc, indent=2) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--check", action="store_true", help="exit 1 when a committed file differs from the table")
    p.add_argument("--only", help="draw just this material (for trying parameters)")
    args = p.parse_args()
    stale = []
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (make, _, _) in MATERIALS.items():
        if args.only and name != args.only:
            continue
        rgb = pixels(make())
        path = OUT / (name + ".png")
        if args.check:
            if not path.exists() or read_png(path.read_bytes()) != rgb:
                stale.append(str(path))
        else:
            path.write_bytes(png(rgb))
    path = OUT / "materials.json"
    if args.check:
        if not path.exists() or path.read_text() != table():
            stale.append(str(path))
        known = {n + ".png" for n in MATERIALS}
        stale += [f"{f} (no material draws it)" for f in sorted(map(str, OUT.glob("*.png"))) if pathlib.Path(f).name not in known]
    elif not args.only:
        path.write_text(table())
    if stale:
        print("out of date (run tools/textures/make_textures.py):\n  " + "\n  ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
