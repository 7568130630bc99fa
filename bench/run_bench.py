#!/usr/bin/env python3
# Runs every tolvmm action on the benchmark corpora beside its limit and prints one table of what each costs.
"""Times tolvmm against the least work each action needs.

    run_bench.py --bin BUILD/bin --corpus CORPUS [--runs N] [--corpora cart,full] [--actions list,menu,...]
                 [--tolvmm-jobs N] [--floor PAR_FLOOR]

For each corpus and action: one untimed warm-up run of every program, then N rounds that run tolvmm, the limit
(tolvmm_limit, one thread) and the parallel floor (tolvmm_limit --jobs, every core: workers read, inflate and
checksum, one thread writes in order) one after the other, so that all see the same load. Wall time is the median of the rounds; user and
system time are medians too; peak RSS is the largest of the rounds (the kernel's ru_maxrss of the child). Each program
is started by tolvmm_measure, which takes the times and the memory figure from wait4.

With --floor, each menu, check and make also runs the shared parallel floor (par_floor, built by scripts/bench from
the shared bench folder): per game open, fstat, one read, close, libdeflate for a zip's first member, CRC-32; for make
it writes the entries in order to a new file, syncs it (early writeback every 8 MiB) and renames it over the output.
The targets are held against it. After the timed rounds, when strace is there, each action runs once more under
strace -c -f on the loose games and on the zipped games of each corpus alone (hard links in the work folder), and
once on an empty folder; the system calls per game are the difference over the number of games. What a run with
workers pays once (starting its threads, their heaps) is spread over the games too: the larger set shows what a game
itself costs.

The split row is Make Rom with --split --cart-size 32M on the same set, held to 1.2 times the make row's time.

When the cart corpus and menu are both asked for, one more row runs that menu with the 100 MiB variables list
(corpus "cart-biglist") and is held to twice the time of the run with the 3,000-entry list.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

ACTIONS = ["list", "menu", "check", "make", "size", "split"]
CORPORA = ["cart", "full"]
LIMIT_MODE = {"list": "list", "menu": "read", "check": "read", "make": "make", "size": "size", "split": "make"}
# The split row: Make Rom of the same set into parts of a 32 MiB cartridge, held to the time of the make row.
SPLIT = ["--split", "--cart-size", "32M"]
# The switches of a user who wants a full menu: numbers, small marks, database names and variables, a splash.
SWITCHES = ["--number", "--small", "--lookup-names", "--clean", "--use-vars", "--no-pad", "--use-splash"]
MIB = 1 << 20
# The row that reads the big list: the games of the cart corpus, looked up in 100 MiB of entries.
BIG_LIST_CORPUS = "cart-biglist"


def run_once(measure, argv, stdout_path, env=None):
    """Runs argv to completion through tolvmm_measure; returns (exit status, wall s, user s, sys s, peak RSS bytes)."""
    line = subprocess.run([measure, stdout_path] + argv, check=True, capture_output=True, text=True,
                          env=env).stdout.split()
    status, wall, user, system, rss_kib = int(line[0]), float(line[1]), float(line[2]), float(line[3]), int(line[4])
    return status, wall, user, system, rss_kib * 1024


class Case:
    def __init__(self, args, corpus, action):
        c = args.corpus
        big_list = corpus == BIG_LIST_CORPUS
        self.games_corpus = "cart" if big_list else corpus
        roms = os.path.join(c, self.games_corpus, "roms")
        self.corpus, self.action = corpus, action
        self.out = os.path.join(args.work, f"{corpus}-{'split' if action == 'split' else 'menu'}.gba")
        self.limit_out = os.path.join(args.work, f"{corpus}-limit.gba")
        self.log = os.path.join(args.work, f"{corpus}-{action}.log")
        self.tool = [os.path.join(args.bin, "tolvmm"), "make" if action == "split" else action, "--ini",
                     os.path.join(c, "tolvmmw.ini"),
                     "--roms", roms, "--emulator", os.path.join(c, "tolvane.gba"), "--out", self.out,
                     "--vars", os.path.join(c, "TolvaneVarsList-100MiB.txt" if big_list else "TolvaneVarsList.txt"), "--splash", os.path.join(c, "splash.raw"),
                     "-q", "--log", self.log] + SWITCHES + (SPLIT if action == "split" else [])
        if args.tolvmm_jobs:
            self.tool += ["--jobs", str(args.tolvmm_jobs)]
        mode = LIMIT_MODE[action]
        self.limit = [os.path.join(args.bin, "tolvmm_limit"), mode, roms]
        if mode == "make":
            self.limit += [os.path.join(c, "tolvane.gba"), os.path.join(c, "splash.raw"), self.limit_out]
        # Make Rom also gets a second yardstick: the same writing, waited for until it is on disk.
        self.durable = self.limit + ["--fsync"] if mode == "make" else None
        # List Roms has nothing to share out: its parallel floor is its limit.
        jobs = ["--jobs", str(args.jobs)]
        self.parallel = self.limit + jobs if mode != "list" else None
        self.parallel_durable = self.durable + jobs if self.durable else None
        # The shared floor: the same reading for menu and check, and for make a safe replacement of the output.
        self.shared, self.shared_env = None, None
        if args.floor and action in ("menu", "check", "make"):
            self.shared = [args.floor, str(args.jobs), "ldf", roms]
            if action == "make":
                self.shared += [os.path.join(args.work, f"{corpus}-floor.gba"), "--replace-early"]
                self.shared_env = dict(os.environ, PAR_EMU=os.path.join(c, "tolvane.gba"))
        self.shared_runs = []
        self.measure = os.path.join(args.bin, "tolvmm_measure")
        self.tool_runs, self.limit_runs, self.durable_runs = [], [], []
        self.parallel_runs, self.parallel_durable_runs = [], []

    def run(self, rounds, work):
        tool_stdout = os.path.join(work, "tolvmm.out")
        limit_stdout = os.path.join(work, "limit.out")
        for i in range(rounds + 1):
            t = run_once(self.measure, self.tool, tool_stdout)
            lim = run_once(self.measure, self.limit, limit_stdout)
            dur = run_once(self.measure, self.durable, limit_stdout) if self.durable else None
            par = run_once(self.measure, self.parallel, limit_stdout) if self.parallel else lim
            par_dur = run_once(self.measure, self.parallel_durable, limit_stdout) if self.parallel_durable else None
            shared = run_once(self.measure, self.shared, limit_stdout, self.shared_env) if self.shared else None
            for name, r, path in (("tolvmm", t, tool_stdout), ("tolvmm_limit", lim, limit_stdout),
                                  ("tolvmm_limit --fsync", dur, limit_stdout),
                                  ("tolvmm_limit --jobs", par, limit_stdout),
                                  ("tolvmm_limit --fsync --jobs", par_dur, limit_stdout),
                                  ("par_floor", shared, limit_stdout)):
                if r is not None and r[0] != 0 and not (name == "tolvmm" and self.expected_failure(r[0])):
                    with open(path, errors="replace") as f:
                        sys.exit(f"run_bench: {name} {self.corpus} {self.action} exited {r[0]}:\n{f.read()}")
            if i > 0:  # the first round warms the page cache and is not counted
                self.tool_runs.append(t)
                self.limit_runs.append(lim)
                self.parallel_runs.append(par)
                if dur is not None:
                    self.durable_runs.append(dur)
                if par_dur is not None:
                    self.parallel_durable_runs.append(par_dur)
                if shared is not None:
                    self.shared_runs.append(shared)

    def expected_failure(self, status):
        """Check Bad exits 3 when it raised an alert; Make Rom of a set larger than a cartridge writes the whole
        file, then fails saying so."""
        if self.action == "check":
            return status == 3
        if self.action != "make":
            return False
        with open(self.log, "rb") as f:
            return b"is too large to flash." in f.read()

    def median(self, runs, field):
        return statistics.median(r[field] for r in runs)

    def result(self):
        wall = self.median(self.tool_runs, 1)
        limit = self.median(self.limit_runs, 1)
        return {
            "corpus": self.corpus, "action": self.action, "wall": wall,
            "user": self.median(self.tool_runs, 2), "sys": self.median(self.tool_runs, 3),
            "rss": max(r[4] for r in self.tool_runs), "limit": limit, "ratio": wall / limit if limit > 0 else 0.0,
            "limit_user": self.median(self.limit_runs, 2), "limit_sys": self.median(self.limit_runs, 3),
            "limit_rss": max(r[4] for r in self.limit_runs),
            "walls": [r[1] for r in self.tool_runs], "limit_walls": [r[1] for r in self.limit_runs],
            "durable_limit": self.median(self.durable_runs, 1) if self.durable_runs else None,
            "parallel": self.median(self.parallel_runs, 1),
            "parallel_ratio": wall / self.median(self.parallel_runs, 1) if self.median(self.parallel_runs, 1) > 0
            else 0.0,
            "parallel_walls": [r[1] for r in self.parallel_runs],
            "durable_parallel": self.median(self.parallel_durable_runs, 1) if self.parallel_durable_runs else None,
            "shared": self.median(self.shared_runs, 1) if self.shared_runs else None,
            "shared_walls": [r[1] for r in self.shared_runs],
        }


def shared_ratio(result):
    return result["wall"] / result["shared"] if result["shared"] else None


def target_of(result, results):
    """The goal this row is held to (None when it has none besides memory), and whether it is met. Menu, check and
    make are held to the shared floor when it ran, else to the parallel floor of tolvmm_limit."""
    corpus, action = result["corpus"], result["action"]
    ratio = shared_ratio(result)
    if corpus == BIG_LIST_CORPUS:
        small = next(r for r in results if r["corpus"] == "cart" and r["action"] == action)
        ratio = result["wall"] / small["wall"] if small["wall"] > 0 else 0.0
        return f"{ratio:.2f}x the 3,000-entry list, <= 1.5x", ratio <= 1.5
    if action == "split":
        make = next((r for r in results if r["corpus"] == corpus and r["action"] == "make"), None)
        if make is None or make["wall"] <= 0:
            return None, True
        split_ratio = result["wall"] / make["wall"]
        return f"{split_ratio:.2f}x make, <= 1.2x", split_ratio <= 1.2
    if corpus in ("cart", "full") and action == "make":
        if ratio is not None:
            return "<= 1.2x shared floor", ratio <= 1.2
        floor = result["durable_parallel"]
        return "<= 1.2x fsync floor", floor is not None and result["wall"] <= 1.2 * floor
    if corpus == "full" and action in ("menu", "check"):
        if ratio is not None:
            return "<= 1.2x shared floor", ratio <= 1.2
        return "<= 1.2x floor", result["parallel_ratio"] <= 1.2
    if corpus == "full" and action == "size":
        return "<= 2x limit", result["ratio"] <= 2.0
    return None, True


def fmt_time(s):
    return f"{s * 1000:.0f} ms" if s < 10 else f"{s:.1f} s"


def print_rows(header, rows):
    """A Markdown table, each column as wide as its widest cell."""
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print(line(row))


def print_table(results):
    header = ["corpus", "action", "wall (median)", "user", "sys", "peak RSS", "limit wall", "ratio",
              "parallel floor", "ratio", "shared floor", "ratio", "target"]
    rows = []
    for r in results:
        goal, met = target_of(r, results)
        rows.append([r["corpus"], r["action"], fmt_time(r["wall"]), fmt_time(r["user"]), fmt_time(r["sys"]),
                     f"{r['rss'] / MIB:.1f} MiB", fmt_time(r["limit"]), f"{r['ratio']:.2f}x",
                     fmt_time(r["parallel"]), f"{r['parallel_ratio']:.2f}x",
                     fmt_time(r["shared"]) if r["shared"] else "", f"{shared_ratio(r):.2f}x" if r["shared"] else "",
                     f"{goal}: {'met' if met else 'MISSED'}" if goal else ""])
    print_rows(header, rows)


def durable_report(results):
    print()
    for r in results:
        if r["durable_limit"]:
            print(f"make, {r['corpus']}: the limit that also waits for the disk (fsync) takes "
                  f"{fmt_time(r['durable_limit'])}; tolvmm takes {r['wall'] / r['durable_limit']:.2f}x that")
        if r["durable_parallel"]:
            print(f"make, {r['corpus']}: the parallel floor that also waits for the disk takes "
                  f"{fmt_time(r['durable_parallel'])}; tolvmm takes {r['wall'] / r['durable_parallel']:.2f}x that")


def noise_report(results):
    """The spread of the timed rounds, for the rows held to the shared floor: same-run pairs on a busy machine."""
    for r in results:
        if r["shared"]:
            print(f"noise, {r['corpus']} {r['action']}: tolvmm {fmt_time(min(r['walls']))} to "
                  f"{fmt_time(max(r['walls']))}, shared floor {fmt_time(min(r['shared_walls']))} to "
                  f"{fmt_time(max(r['shared_walls']))}")


def strace_counts(argv, out_path):
    """Runs argv under strace -c -f; returns {syscall: calls} with "total" among them."""
    subprocess.run(["strace", "-c", "-f", "-o", out_path] + argv, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    counts = {}
    with open(out_path) as f:
        for line in f:
            fields = line.split()
            # "% time seconds usecs/call calls [errors] syscall"; the header and the rules do not parse.
            if len(fields) < 5 or not fields[3].isdigit():
                continue
            counts[fields[-1]] = int(fields[3])
    return counts


def link_games(src, dst, keep):
    """dst holds hard links (copies where links cannot be made) to the games of src that keep accepts."""
    shutil.rmtree(dst, ignore_errors=True)
    os.makedirs(dst)
    n = 0
    for name in sorted(os.listdir(src)):
        if not keep(name.lower()):
            continue
        try:
            os.link(os.path.join(src, name), os.path.join(dst, name))
        except OSError:
            shutil.copy2(os.path.join(src, name), os.path.join(dst, name))
        n += 1
    return n


def syscall_report(args, corpus, actions):
    """System calls per game of each action: on the loose games alone and on the zipped alone, less those of the same
    run on an empty folder, on one thread (--jobs 1) and on tolvmm's own number of workers."""
    roms = os.path.join(args.corpus, corpus, "roms")
    sets = {"loose": lambda n: n.endswith(".nes"), "zipped": lambda n: n.endswith(".zip"), "empty": lambda n: False}
    folders, sizes = {}, {}
    for name, keep in sets.items():
        folders[name] = os.path.join(args.work, f"strace-{corpus}-{name}")
        sizes[name] = link_games(roms, folders[name], keep)
    trace = os.path.join(args.work, "strace.txt")
    print(f"\nsystem calls per game (strace -c -f; {corpus}: {sizes['loose']} loose, {sizes['zipped']} zipped; the "
          f"calls of the same run on an empty folder taken off):")
    header = ["action", "jobs", "loose", "zipped", "loose, by call (jobs 1)", "zipped, by call (jobs 1)"]
    rows = []
    # A split makes the same calls per game as make.
    for action in (a for a in actions if a != "split"):
        base = Case(args, corpus, action).tool
        base = [a for i, a in enumerate(base) if a != "--jobs" and (i == 0 or base[i - 1] != "--jobs")]
        at = base.index("--roms") + 1
        for jobs in (["--jobs", "1"], []):
            per = {}
            for name in sets:
                argv = base[:at] + [folders[name]] + base[at + 1:] + jobs
                per[name] = strace_counts(argv, trace)
            cells = [action, jobs[1] if jobs else "own"]
            detail = []
            for name in ("loose", "zipped"):
                calls = {k: (v - per["empty"].get(k, 0)) / sizes[name] for k, v in per[name].items()
                         if k != "total" and sizes[name] > 0}
                total = (per[name].get("total", 0) - per["empty"].get("total", 0)) / max(sizes[name], 1)
                cells.append(f"{max(total, 0.0):.1f}")
                detail.append(", ".join(f"{k} {v:.1f}" for k, v in sorted(calls.items(), key=lambda kv: -kv[1])
                                        if v >= 0.05))
            rows.append(cells + (detail if jobs else ["", ""]))
    print_rows(header, rows)
    for name in sets:
        shutil.rmtree(folders[name], ignore_errors=True)
    print("targets: at most 6 calls per loose game and 8 per zipped game in menu and check (jobs 1: the reading "
          "itself; with workers the pool's futex calls come on top, and the start of its threads, spread over the games)")


def memory_report(results, manifest):
    for r in results:
        if r["corpus"] == BIG_LIST_CORPUS:
            print(f"peak memory, {r['corpus']}: {r['rss'] / MIB:.1f} MiB with a list of "
                  f"{manifest['big_list_entries']} entries ({manifest['big_list_bytes'] / MIB:.1f} MiB)")
    for corpus in sorted({r["corpus"] for r in results if r["corpus"] != BIG_LIST_CORPUS}):
        bound = manifest[corpus]["largest_member"] + 32 * MIB
        peak = max(r["rss"] for r in results if r["corpus"] == corpus)
        worst = [r["action"] for r in results if r["corpus"] == corpus and r["rss"] == peak][0]
        print(f"peak memory, {corpus}: {peak / MIB:.1f} MiB ({worst}); target <= largest archive member "
              f"{manifest[corpus]['largest_member'] / MIB:.2f} MiB + 32 MiB = {bound / MIB:.1f} MiB: "
              f"{'met' if peak <= bound else 'MISSED'}")


def split_parts(out):
    """The files a split into out wrote: out itself when the set fitted, else its parts OUT-1.gba, OUT-2.gba, ..."""
    if os.path.exists(out):
        return [out]
    stem, ext = os.path.splitext(out)
    parts, k = [], 1
    while os.path.exists(f"{stem}-{k}{ext}"):
        parts.append(f"{stem}-{k}{ext}")
        k += 1
    return parts


def check_outputs(cases, manifest):
    """A run that stopped early or wrote less than the whole menu ROM would time nothing worth timing."""
    ok = True
    for case in cases:
        with open(case.log, "rb") as f:
            log = f.read()
        closing = b"Total Romsize" if case.action == "size" else b"Done!"
        if closing not in log:
            print(f"run_bench: the log of {case.corpus} {case.action} lacks its closing line", file=sys.stderr)
            ok = False
        # List Roms, List Menu and Make Rom write one line per game: none may have been passed over.
        games = manifest[case.games_corpus]["games"]
        lines = log.count(b"\r\n")
        per_game = {"list": lines - 2, "menu": lines - 2, "make": log.count(b"Adding Rom "),
                    "split": log.count(b"Adding Rom ")}.get(case.action)
        if per_game is not None and per_game != games:
            print(f"run_bench: {case.corpus} {case.action} logged {per_game} games of {games}", file=sys.stderr)
            ok = False
        if case.action == "split":
            # The parts hold every game once: together, the emulator and splash once per part more than the ROM.
            parts = split_parts(case.out)
            if not parts:
                print(f"run_bench: {case.corpus} split wrote no menu ROM", file=sys.stderr)
                ok = False
            continue
        if case.action != "make":
            continue
        want = manifest[case.games_corpus]["menu_rom_bytes"]
        for who, path in (("tolvmm", case.out), ("tolvmm_limit", case.limit_out)):
            got = os.path.getsize(path)
            if got != want:
                print(f"run_bench: {who} {case.corpus} make wrote {got} bytes, the corpus needs {want}",
                      file=sys.stderr)
                ok = False
    return ok


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--bin", required=True, help="folder holding tolvmm and tolvmm_limit")
    p.add_argument("--corpus", required=True, help="folder written by make_corpus.py")
    p.add_argument("--work", help="folder for outputs and logs (default: CORPUS/../bench-work)")
    p.add_argument("--runs", type=int, default=5)
    # The cores this process may run on (taskset narrows them), not all the machine has.
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)
    p.add_argument("--jobs", type=int, default=cores, help="workers of the parallel floor "
                   "(default: every core this process may use)")
    p.add_argument("--corpora", default=",".join(CORPORA))
    p.add_argument("--actions", default=",".join(ACTIONS))
    p.add_argument("--json", help="also write the results to this file")
    p.add_argument("--tolvmm-jobs", type=int, help="tolvmm's --jobs (default: tolvmm's own, one thread per core)")
    p.add_argument("--floor", help="the shared parallel floor, par_floor (default: none, its column left out)")
    p.add_argument("--no-strace", action="store_true", help="do not count system calls")
    args = p.parse_args()
    args.corpus = os.path.abspath(args.corpus)
    args.work = os.path.abspath(args.work or os.path.join(args.corpus, "..", "bench-work"))
    os.makedirs(args.work, exist_ok=True)
    with open(os.path.join(args.corpus, "manifest.json")) as f:
        manifest = json.load(f)

    corpora, actions = args.corpora.split(","), args.actions.split(",")
    cases = [Case(args, c, a) for c in corpora for a in actions]
    if "cart" in corpora and "menu" in actions:
        cases.insert(cases.index(next(c for c in cases if c.corpus == "cart" and c.action == "menu")) + 1,
                     Case(args, BIG_LIST_CORPUS, "menu"))
    results = []
    for case in cases:
        print(f"run_bench: {case.corpus} {case.action} ...", file=sys.stderr, flush=True)
        case.run(args.runs, args.work)
        results.append(case.result())

    for corpus in args.corpora.split(","):
        m = manifest[corpus]
        print(f"{corpus}: {m['games']} games, {m['zipped']} zipped, {m['image_bytes'] / MIB:.1f} MiB of images "
              f"({m['stored_bytes'] / MIB:.1f} MiB on disk), {m['known']} of them among the "
              f"{manifest['list_entries']} entries of the variables list")
    print(f"{args.runs} timed runs each after one warm-up; the limit runs alternate with tolvmm's; the parallel "
          f"floor uses {args.jobs} workers.")
    print("shared floor: " + (f"{args.floor}, {args.jobs} threads, libdeflate; make with --replace-early.\n"
                              if args.floor else "not built (no ../shared/bench/par_floor.cpp): its column is empty\n"))
    print_table(results)
    durable_report(results)
    noise_report(results)
    memory_report(results, manifest)
    ok = check_outputs(cases, manifest)
    if not args.no_strace:
        if not shutil.which("strace"):
            print("\nsystem calls per game: strace is not there, not counted")
        else:
            for corpus in (c for c in corpora if c != BIG_LIST_CORPUS):
                syscall_report(args, corpus, actions)
    # The menu ROMs of the full set run to hundreds of megabytes: once checked they are of no further use.
    for case in cases:
        for path in split_parts(case.out) + [case.limit_out, os.path.join(args.work, f"{case.corpus}-floor.gba")]:
            if os.path.exists(path):
                os.remove(path)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
