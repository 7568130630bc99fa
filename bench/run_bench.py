#!/usr/bin/env python3
# Runs every tolvmm action on the benchmark corpora beside its limit and prints one table of what each costs.
"""Times tolvmm against the least work each action needs.

    run_bench.py --bin BUILD/bin --corpus CORPUS [--runs N] [--corpora cart,full] [--actions list,menu,...]
                 [--tolvmm-jobs N]

For each corpus and action: one untimed warm-up run of every program, then N rounds that run tolvmm, the limit
(tolvmm_limit, one thread) and the parallel floor (tolvmm_limit --jobs, every core: workers read, inflate and
checksum, one thread writes in order) one after the other, so that all see the same load. Wall time is the median of the rounds; user and
system time are medians too; peak RSS is the largest of the rounds (the kernel's ru_maxrss of the child). Each program
is started by tolvmm_measure, which takes the times and the memory figure from wait4.

The split row is Make Rom with --split --cart-size 32M on the same set, held to 1.2 times the make row's time.
When the cart corpus and menu are both asked for, one more row runs that menu with the 100 MiB variables list
(corpus "cart-biglist") and is held to twice the time of the run with the 3,000-entry list.
"""
import argparse
import json
import os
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


def run_once(measure, argv, stdout_path):
    """Runs argv to completion through tolvmm_measure; returns (exit status, wall s, user s, sys s, peak RSS bytes)."""
    line = subprocess.run([measure, stdout_path] + argv, check=True, capture_output=True, text=True).stdout.split()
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
            for name, r, path in (("tolvmm", t, tool_stdout), ("tolvmm_limit", lim, limit_stdout),
                                  ("tolvmm_limit --fsync", dur, limit_stdout),
                                  ("tolvmm_limit --jobs", par, limit_stdout),
                                  ("tolvmm_limit --fsync --jobs", par_dur, limit_stdout)):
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
        }


def target_of(result, results):
    """The goal this row is held to (None when it has none besides memory), and whether it is met."""
    corpus, action = result["corpus"], result["action"]
    if corpus == BIG_LIST_CORPUS:
        small = next(r for r in results if r["corpus"] == "cart" and r["action"] == action)
        ratio = result["wall"] / small["wall"] if small["wall"] > 0 else 0.0
        return f"{ratio:.2f}x the 3,000-entry list, <= 2x", ratio <= 2.0
    if action == "split":
        make = next((r for r in results if r["corpus"] == corpus and r["action"] == "make"), None)
        if make is None or make["wall"] <= 0:
            return None, True
        ratio = result["wall"] / make["wall"]
        return f"{ratio:.2f}x make, <= 1.2x", ratio <= 1.2
    if corpus in ("cart", "full") and action == "make":
        floor = result["durable_parallel"]
        return "<= 1.3x fsync floor", floor is not None and result["wall"] <= 1.3 * floor
    if corpus == "full" and action in ("menu", "check"):
        return "<= 1.3x floor", result["parallel_ratio"] <= 1.3
    if corpus == "full" and action == "size":
        return "<= 2x limit", result["ratio"] <= 2.0
    return None, True


def fmt_time(s):
    return f"{s * 1000:.0f} ms" if s < 10 else f"{s:.1f} s"


def print_table(results):
    header = ["corpus", "action", "wall (median)", "user", "sys", "peak RSS", "limit wall", "ratio",
              "parallel floor", "ratio", "target"]
    rows = []
    for r in results:
        goal, met = target_of(r, results)
        rows.append([r["corpus"], r["action"], fmt_time(r["wall"]), fmt_time(r["user"]), fmt_time(r["sys"]),
                     f"{r['rss'] / MIB:.1f} MiB", fmt_time(r["limit"]), f"{r['ratio']:.2f}x",
                     fmt_time(r["parallel"]), f"{r['parallel_ratio']:.2f}x",
                     f"{goal}: {'met' if met else 'MISSED'}" if goal else ""])
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print(line(row))


def durable_report(results):
    print()
    for r in results:
        if r["durable_limit"]:
            print(f"make, {r['corpus']}: the limit that also waits for the disk (fsync) takes "
                  f"{fmt_time(r['durable_limit'])}; tolvmm takes {r['wall'] / r['durable_limit']:.2f}x that")
        if r["durable_parallel"]:
            print(f"make, {r['corpus']}: the parallel floor that also waits for the disk takes "
                  f"{fmt_time(r['durable_parallel'])}; tolvmm takes {r['wall'] / r['durable_parallel']:.2f}x that")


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
          f"floor uses {args.jobs} workers.\n")
    print_table(results)
    durable_report(results)
    memory_report(results, manifest)
    ok = check_outputs(cases, manifest)
    # The menu ROMs of the full set run to hundreds of megabytes: once checked they are of no further use.
    for case in cases:
        for path in split_parts(case.out) + [case.limit_out]:
            if os.path.exists(path):
                os.remove(path)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
