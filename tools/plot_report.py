#!/usr/bin/python3
"""Draws a run report's progression: level, gold and unlocks over game time,
with the pacing targets marked.

    tools/plot_report.py report.json plot.png [--title TEXT]
"""
import argparse
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# Where a new player should be (game minutes): the tutorial done by 4,
# stage 2 at about 40, stage 3 about 90 after that.
TARGETS = [(4, "tutorial done"), (40, "stage 2"), (130, "stage 3")]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("report")
    ap.add_argument("out")
    ap.add_argument("--title", default=None)
    args = ap.parse_args()
    with open(args.report, encoding="utf-8") as f:
        r = json.load(f)
    tl = r.get("timeline") or []
    if not tl:
        sys.exit("plot_report: the report has no timeline (was it written by a run with --report?)")
    t = [s["t"] / 60.0 for s in tl]
    fig, (ax1, ax2) = plt.subplots(2, 1, figsize=(9, 6.5), sharex=True)
    ax1.plot(t, [s["level"] for s in tl], color="tab:blue", label="level")
    ax1.plot(t, [s["unlockedCount"] for s in tl], color="tab:green", label="unlocked objects")
    ax1.plot(t, [s["animals"] for s in tl], color="tab:brown", label="animals", alpha=0.7)
    ax1.plot(t, [s["workers"] for s in tl], color="tab:purple", label="workers", alpha=0.7)
    ax1.set_ylabel("count")
    ax1.legend(loc="upper left", fontsize=8)
    ax2.plot(t, [s["gold"] for s in tl], color="goldenrod", label="gold on hand")
    ax2.set_ylabel("gold")
    ax2.set_xlabel("game minutes")
    stages = r.get("stageReachedAt") or {}
    for ax in (ax1, ax2):
        for minute, name in TARGETS:
            ax.axvline(minute, color="grey", linestyle=":", linewidth=1)
        for stage, sec in stages.items():
            if stage != "1":
                ax.axvline(sec / 60.0, color="tab:red", linewidth=1)
    for minute, name in TARGETS:
        ax1.annotate("target: " + name, (minute, 1), rotation=90, fontsize=7, color="grey",
                     xytext=(2, 0), textcoords="offset points", va="bottom")
    for stage, sec in stages.items():
        if stage != "1":
            ax1.annotate("stage " + stage, (sec / 60.0, 1), rotation=90, fontsize=7, color="tab:red",
                         xytext=(2, 0), textcoords="offset points", va="bottom")
    done = r.get("tutorialDoneAt")
    if isinstance(done, (int, float)):
        ax1.axvline(done / 60.0, color="tab:orange", linewidth=1)
    title = args.title or "level %s, stage %s, longest stuck %.0f s" % (
        r.get("level"), r.get("stageNo"), r.get("longestStuck", 0))
    fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(args.out, dpi=110)


if __name__ == "__main__":
    main()
