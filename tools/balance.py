#!/usr/bin/python3
"""Runs the bot on N seeds in parallel and prints when each run ended the
tutorial and reached each stage, and its longest stuck stretch, then the
median and the worst over the seeds.

    tools/balance.py [--seeds 20] [--seconds 7200] [--jobs N] [--farm build/dev/farm] [--markdown]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def run(farm, seed, seconds, keep, extra=()):
    d = tempfile.mkdtemp(prefix="balance-%d-" % seed)
    report = os.path.join(d, "report.json")
    cmd = [farm, "--headless", "--autoplay", "--seconds", str(seconds), "--seed", str(seed),
           "--data-dir", d, "--report", report] + list(extra)
    try:
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if p.returncode != 0 or not os.path.exists(report):
            return seed, None, p.stderr.strip()[-300:]
        with open(report, encoding="utf-8") as f:
            r = json.load(f)
    finally:
        # A seed's farm is only wanted for its report: twenty long runs would
        # otherwise leave twenty farms in the temporary folder.
        shutil.rmtree(d, ignore_errors=True)
    if keep:
        os.makedirs(keep, exist_ok=True)
        with open(os.path.join(keep, "seed-%d.json" % seed), "w", encoding="utf-8") as f:
            json.dump(r, f)
    return seed, r, ""


def minutes(sec):
    return None if sec is None else sec / 60.0


def fmt(v):
    return "-" if v is None else "%.1f" % v


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seeds", type=int, default=20)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--seconds", type=int, default=7200)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--farm", default="build/dev/farm")
    ap.add_argument("--keep", default=None, help="folder to keep each seed's report in")
    ap.add_argument("--markdown", action="store_true")
    ap.add_argument("--farm-arg", action="append", default=[],
                    help="one more argument for every run (repeat it), e.g. --farm-arg=--assets --farm-arg=DIR")
    args = ap.parse_args()
    if not os.access(args.farm, os.X_OK):
        sys.exit("balance: no game at %s (build it first: ./scripts/build.sh dev)" % args.farm)
    seeds = range(args.first_seed, args.first_seed + args.seeds)
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda s: run(args.farm, s, args.seconds, args.keep, args.farm_arg), seeds))

    cols = ["seed", "tutorial (min)", "stage 2 (min)", "stage 3 (min)", "longest stuck (min)", "level", "unlocked"]
    rows, failed = [], []
    for seed, r, err in results:
        if r is None:
            failed.append((seed, err))
            continue
        stages = r.get("stageReachedAt") or {}
        rows.append([seed, minutes(r.get("tutorialDoneAt")), minutes(stages.get("2")), minutes(stages.get("3")),
                     minutes(r.get("longestStuck")), r.get("level"), len(r.get("unlocked") or [])])

    def line(cells):
        if args.markdown:
            return "| " + " | ".join(cells) + " |"
        return "  ".join(c.rjust(10) for c in cells)

    print(line(cols))
    if args.markdown:
        print("|" + "---|" * len(cols))
    for row in rows:
        print(line([str(row[0])] + [fmt(v) for v in row[1:5]] + [str(row[5]), str(row[6])]))
    for label, pick in (("median", statistics.median), ("worst", max)):
        cells = [label]
        for i in range(1, 7):
            vals = [row[i] for row in rows if row[i] is not None]
            if i in (5, 6):  # fewer is worse for level and unlocks
                v = (statistics.median(vals) if label == "median" else min(vals)) if vals else None
                cells.append("-" if v is None else "%g" % v)
            else:
                missing = len(vals) < len(rows)
                v = pick(vals) if vals else None
                # A seed that never got there is the worst case.
                cells.append("never" if (label == "worst" and missing) else fmt(v))
        print(line(cells))
    for seed, err in failed:
        print("seed %d failed: %s" % (seed, err), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
