#!/usr/bin/env python3
# Writes the benchmark corpora: iNES images of our own making, a third of them zipped, and variables lists of 3,000
# entries and of 100 MiB.
"""Deterministic benchmark corpora for tolvmm.

    make_corpus.py OUTDIR

OUTDIR/full/roms   4,096 games, sizes spread like the NES library (16 KiB to 1 MiB, most 40 to 256 KiB)
OUTDIR/cart/roms   250 of them (hard links) that fill a 256 Mbit cartridge with the emulator and the splash
OUTDIR/TolvaneVarsList.txt, tolvane.gba, splash.raw, tolvmmw.ini, manifest.json
OUTDIR/TolvaneVarsList-100MiB.txt   the same 3,000 entries spread among entries of games outside the corpus, 100 MiB

The same bytes come out on every run (the game bytes are SHAKE-256 output shaped by fixed tables, the zip members carry
a fixed date). Nothing is rewritten when OUTDIR/.stamp matches this script: the corpus depends on nothing else.
"""
import concurrent.futures
import hashlib
import json
import os
import random
import shutil
import sys
import zipfile
import zlib

FULL_GAMES = 4096
CART_GAMES = 250
LIST_ENTRIES = 3000
BIG_LIST_BYTES = 100 * 1024 * 1024
EMULATOR_BYTES = 192 * 1024
SPLASH_BYTES = 240 * 160 * 2
CARTRIDGE_BYTES = 32 * 1024 * 1024
ENTRY_HEADER_BYTES = 48
KIB = 1024

# (PRG KiB, CHR KiB) of an image and how often each shape occurs: most games hold 40 to 256 KiB, a few 1 MiB.
LIBRARY_SHAPES = [
    ((16, 0), 2), ((16, 8), 8), ((32, 8), 20), ((64, 0), 5), ((32, 32), 3), ((128, 0), 12), ((64, 64), 8),
    ((128, 32), 6), ((128, 64), 5), ((256, 0), 10), ((128, 128), 8), ((256, 128), 5), ((512, 0), 3),
    ((256, 256), 4), ((512, 512), 1),
]
# A cartridge of 250 games averages about 130 KiB a game, so its games lean to the smaller shapes.
CART_SHAPES = [
    ((16, 8), 8), ((32, 8), 25), ((64, 0), 6), ((32, 32), 6), ((128, 0), 16), ((64, 64), 10), ((128, 32), 7),
    ((128, 64), 6), ((256, 0), 9), ((128, 128), 9), ((256, 128), 3),
]
SHAPE_ORDER = sorted({s for s, _ in LIBRARY_SHAPES}, key=lambda s: (s[0] + s[1], s))

# Mostly mappers the emulator supports; about one game in twelve uses one it may not.
MAPPERS = [(0, 14), (1, 28), (2, 11), (3, 8), (4, 22), (7, 3), (9, 1), (11, 2), (66, 2), (71, 1), (16, 1), (25, 1),
           (5, 3), (19, 1), (23, 1), (69, 1), (24, 1), (85, 1)]

REGIONS = [("(U)", 50), ("(J)", 25), ("(E)", 15), ("(W)", 5), ("(PD)", 5)]
TAGS = [("", 42), (" [!]", 40), (" [a1]", 5), (" [h1]", 3), (" [b1]", 4), (" [o1]", 2), (" [T+Eng]", 2), (" [p1]", 2)]
ADJECTIVES = """Super Mega Hyper Little Final Silent Crystal Golden Iron Shadow Star Dragon Royal Lost Hidden Magic
Secret Wild Crazy Cosmic Ninja Turbo Atomic Lunar Solar Dark Bright Ancient Flying Frozen Burning Electric Mighty
Tiny Brave Fallen Rapid Sacred Twin Phantom Rocket Ultra Neon Arcane Savage Noble Mystic Outer Deep Blue Red
Green Black White Silver Thunder Storm Double Power Master""".split()
NOUNS = """Quest Warrior Island Castle Fighter Legend Racer Adventure Kingdom Tower Dungeon Hunter Knight Squadron
Galaxy Planet Commando Rescue Panic Puzzle Soccer Baseball Tennis Golf Wrestling Boxing Hockey Pinball Tetris
Blaster Raider Force Patrol Mission Empire Odyssey Saga Chronicles Runner Jumper Climber Diver Pilot Ranger Wizard
Sorcerer Samurai Pirate Robot Monster Zombie Ghost Cave Forest Desert Ocean River Mountain Valley City Road Bridge
Train Tank Jet Heli Ship Submarine Rally Derby Circuit Arena Maze Labyrinth Temple Fortress Palace Garden""".split()
SUFFIXES = [("", 70), (" II", 10), (" III", 5), (" 2", 6), (" 3", 3), (" Jr.", 2), (" Deluxe", 2), (" Zero", 2)]

# How a run of random bytes is shaped: zero bytes and 0xFF fill much of a real image, the rest draws on a few dozen
# values, so a member deflates to about half its size but not to nothing.
SKEW = bytes([0x00] * 64 + [0xFF] * 16 + [(i * 37 + 11) & 0xFF for i in range(48)] * 3 +
             [(i * 91 + 5) & 0xFF for i in range(32)])
assert len(SKEW) == 256
BLOCK = 256
REPEAT_PER_256 = 52  # about a fifth of the blocks repeat an earlier one, as tiles and code do
WINDOW_BLOCKS = 64


def weighted(rng, table):
    total = sum(w for _, w in table)
    r = rng.randrange(total)
    for value, w in table:
        if r < w:
            return value
        r -= w
    raise AssertionError


def image_body(key, length):
    """length deterministic bytes of PRG and CHR data for the game keyed key."""
    raw = hashlib.shake_256(b"tolvmm-bench/body/" + key).digest(length)
    shaped = raw.translate(SKEW)
    blocks = (length + BLOCK - 1) // BLOCK
    choice = hashlib.shake_256(b"tolvmm-bench/repeat/" + key).digest(2 * blocks)
    out = bytearray(shaped)
    for b in range(1, blocks):
        if choice[2 * b] < REPEAT_PER_256:
            back = 1 + choice[2 * b + 1] % min(b, WINDOW_BLOCKS)
            src = (b - back) * BLOCK
            dst = b * BLOCK
            n = min(BLOCK, length - dst)
            out[dst:dst + n] = out[src:src + n]
    return bytes(out)


def ines_image(game):
    prg_kib, chr_kib = game["shape"]
    mapper = game["mapper"]
    header = b"NES\x1a" + bytes([prg_kib // 16, chr_kib // 8, ((mapper & 0x0F) << 4) | game["flags6"],
                                 mapper & 0xF0]) + bytes(8)
    return header + image_body(game["key"].encode(), (prg_kib + chr_kib) * KIB)


def write_game(args):
    """Writes one game, loose or zipped; returns its CRC-32 after the 16-byte header and its image length."""
    game, folder = args
    image = ines_image(game)
    crc = zlib.crc32(image[16:]) & 0xFFFFFFFF
    path = os.path.join(folder, game["file"])
    if game["zipped"]:
        info = zipfile.ZipInfo(game["stem"] + ".nes", date_time=(1999, 12, 31, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        info.create_system = 0
        with zipfile.ZipFile(path, "w") as z:
            z.writestr(info, image, compress_type=zipfile.ZIP_DEFLATED, compresslevel=6)
    else:
        with open(path, "wb") as f:
            f.write(image)
    return crc, len(image), os.path.getsize(path)


def make_names(rng, count):
    seen = set()
    names = []
    while len(names) < count:
        title = f"{rng.choice(ADJECTIVES)} {rng.choice(NOUNS)}{weighted(rng, SUFFIXES)}"
        stem = f"{title} {weighted(rng, REGIONS)}{weighted(rng, TAGS)}"
        if stem.lower() in seen:
            continue
        seen.add(stem.lower())
        names.append(stem)
    return names


def fit_cart(rng, shapes):
    """Nudges the cart's shapes up or down one step until the menu ROM just fits the cartridge."""
    budget = CARTRIDGE_BYTES - EMULATOR_BYTES - ((SPLASH_BYTES + 3) & ~3) - CART_GAMES * ENTRY_HEADER_BYTES

    def size(s):
        return 16 + (s[0] + s[1]) * KIB

    total = sum(size(s) for s in shapes)
    while total > budget or total < budget - 64 * KIB:
        i = rng.randrange(len(shapes))
        at = SHAPE_ORDER.index(shapes[i])
        step = -1 if total > budget else 1
        if not 0 <= at + step < len(SHAPE_ORDER) - 3:  # never nudge a cart game to 512 KiB or beyond
            continue
        new = SHAPE_ORDER[at + step]
        total += size(new) - size(shapes[i])
        shapes[i] = new
    return shapes


def plan():
    rng = random.Random(20240611)
    names = make_names(rng, FULL_GAMES)
    cart_shapes = fit_cart(rng, [weighted(rng, CART_SHAPES) for _ in range(CART_GAMES)])
    games = []
    for i, stem in enumerate(names):
        shape = cart_shapes[i] if i < CART_GAMES else weighted(rng, LIBRARY_SHAPES)
        mapper = weighted(rng, MAPPERS)
        zipped = i % 3 == 2
        # Files are named as a GoodNES set names them; the odd one has an upper-case extension.
        ext = ".zip" if zipped else ".nes"
        if rng.randrange(40) == 0:
            ext = ext.upper()
        games.append({
            "index": i, "stem": stem, "file": stem + ext, "zipped": zipped, "shape": shape, "mapper": mapper,
            "flags6": rng.choice([0, 0, 1, 1, 2, 3]), "key": f"{i}:{stem}", "cart": i < CART_GAMES,
        })
    # The list knows nearly every cart game and most of the rest, 3,000 in all.
    known = {g["index"] for g in games if g["cart"] and g["index"] % 12 != 11}
    rest = [g["index"] for g in games if not g["cart"]]
    known.update(rng.sample(rest, LIST_ENTRIES - len(known)))
    for g in games:
        g["known"] = g["index"] in known
        g["vars"] = rng.choice(["full"] * 17 + ["none", "none", "empty1"])
        g["var1"] = rng.randrange(10)
        g["var2"] = rng.choice([0, 0, 1, 4, 8, 16, 32, 48])
    return games


def vars_line(game, crc):
    name = game["stem"]
    if game["vars"] == "none":
        return f"{crc:08x}|{name}\r\n"
    if game["vars"] == "empty1":
        return f"{crc:08x}|{name}||{game['var2']}\r\n"
    return f"{crc:08x}|{name}|{game['var1']}|{game['var2']}\r\n"


def write_big_list(path, header, lines, games):
    """The list's header, then entries of made-up games up to BIG_LIST_BYTES, with the given lines spread evenly among
    them in their order. No made-up CRC is that of a corpus game, so every game is looked up as in the small list."""
    rng = random.Random(20251222)
    taken = {g["crc"] for g in games}
    body = sum(len(line) for line in lines)
    filler = []
    size = len(header) + body
    while size < BIG_LIST_BYTES:
        crc = rng.getrandbits(32)
        if crc in taken:
            continue
        game = {"stem": f"{rng.choice(ADJECTIVES)} {rng.choice(NOUNS)}{weighted(rng, SUFFIXES)} "
                        f"{weighted(rng, REGIONS)}{weighted(rng, TAGS)}",
                "vars": rng.choice(["full"] * 17 + ["none", "none", "empty1"]),
                "var1": rng.randrange(10), "var2": rng.choice([0, 0, 1, 4, 8, 16, 32, 48])}
        filler.append(vars_line(game, crc).encode("ascii"))
        size += len(filler[-1])
    step = len(filler) // len(lines) + 1
    with open(path, "wb") as f:
        f.write(header)
        for i, line in enumerate(lines):
            f.writelines(filler[i * step:(i + 1) * step])
            f.write(line)
        f.writelines(filler[len(lines) * step:])
    return len(lines) + len(filler), size


def pseudo_random_bytes(tag, size):
    return hashlib.shake_256(b"tolvmm-bench/" + tag).digest(size).translate(SKEW)


def build(out):
    games = plan()
    tmp = out.rstrip("/") + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    full = os.path.join(tmp, "full", "roms")
    cart = os.path.join(tmp, "cart", "roms")
    os.makedirs(full)
    os.makedirs(cart)

    workers = max(1, min(os.cpu_count() or 1, 8))
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        results = list(pool.map(write_game, [(g, full) for g in games], chunksize=16))
    for g, (crc, length, stored) in zip(games, results):
        g["crc"], g["length"], g["stored"] = crc, length, stored
        if g["cart"]:
            src, dst = os.path.join(full, g["file"]), os.path.join(cart, g["file"])
            try:
                os.link(src, dst)
            except OSError:
                shutil.copyfile(src, dst)

    lines = [g for g in games if g["known"]]
    lines.sort(key=lambda g: (g["stem"].lower(), g["index"]))
    header = (b"Tolvane variables list (benchmark corpus, generated)\r\n"
              b"crc|name|var1|var2, crc of the image after its 16-byte header\r\n\r\n"
              b"- Sprite following Variables\r\n")
    entry_lines = [vars_line(g, g["crc"]).encode("ascii") for g in lines]
    with open(os.path.join(tmp, "TolvaneVarsList.txt"), "wb") as f:
        f.write(header)
        f.writelines(entry_lines)
    big_entries, big_bytes = write_big_list(os.path.join(tmp, "TolvaneVarsList-100MiB.txt"), header, entry_lines, games)
    with open(os.path.join(tmp, "tolvane.gba"), "wb") as f:
        f.write(pseudo_random_bytes(b"emulator", EMULATOR_BYTES))
    with open(os.path.join(tmp, "splash.raw"), "wb") as f:
        f.write(pseudo_random_bytes(b"splash", SPLASH_BYTES))
    with open(os.path.join(tmp, "tolvmmw.ini"), "w") as f:
        f.write("number=1\nshowsmall=1\nlookupname=1\ncleanlist=1\nusevars=1\npadsize=0\nusesplash=1\n")

    manifest = {}
    for corpus, members in (("cart", [g for g in games if g["cart"]]), ("full", games)):
        zipped = [g for g in members if g["zipped"]]
        manifest[corpus] = {
            "games": len(members),
            "zipped": len(zipped),
            "known": sum(g["known"] for g in members),
            "image_bytes": sum(g["length"] for g in members),
            "stored_bytes": sum(g["stored"] for g in members),
            "zipped_image_bytes": sum(g["length"] for g in zipped),
            "zipped_stored_bytes": sum(g["stored"] for g in zipped),
            "largest_image": max(g["length"] for g in members),
            "largest_member": max((g["length"] for g in zipped), default=0),
            "menu_rom_bytes": ((EMULATOR_BYTES + 3) & ~3) + ((SPLASH_BYTES + 3) & ~3) +
                              sum(ENTRY_HEADER_BYTES + ((g["length"] + 3) & ~3) for g in members),
        }
    manifest["list_entries"] = len(lines)
    manifest["big_list_entries"] = big_entries
    manifest["big_list_bytes"] = big_bytes
    with open(os.path.join(tmp, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
    with open(os.path.join(tmp, ".stamp"), "w") as f:
        f.write(stamp())
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)


def stamp():
    with open(os.path.abspath(__file__), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest() + "\n"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = os.path.abspath(sys.argv[1])
    try:
        with open(os.path.join(out, ".stamp")) as f:
            if f.read() == stamp():
                print(f"make_corpus: {out} is up to date")
                return 0
    except OSError:
        pass
    print(f"make_corpus: writing {out} ...", flush=True)
    build(out)
    with open(os.path.join(out, "manifest.json")) as f:
        m = json.load(f)
    for corpus in ("cart", "full"):
        c = m[corpus]
        print(f"make_corpus: {corpus}: {c['games']} games ({c['zipped']} zipped, {c['known']} in the list), "
              f"{c['image_bytes'] / 2**20:.1f} MiB of images, {c['stored_bytes'] / 2**20:.1f} MiB on disk")
    print(f"make_corpus: big variables list: {m['big_list_entries']} entries, {m['big_list_bytes'] / 2**20:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
