#!/usr/bin/python3
"""Fits the constants of the Morse listener's character confidence (morse/char_confidence.cpp)
to the characters it heard, and shows how well they are calibrated.

The rows come from `morse_field_table --characters FILE` (our generator, every variant) and
from `MORSE_COMPARE_CHARACTERS=FILE bench/morse/morse_compare.sh` (ebook2cw and cw recordings).
Fit on one seed of the field table and judge on another, and on the independent generators:

    build/bench/morse/morse_field_table --jobs 4 --seed 1000 --characters train.csv
    build/bench/morse/morse_field_table --jobs 4 --characters hold.csv
    bench/morse/fit_confidence.py [--beacons 48] [--threshold 0.95] train.csv hold.csv [indep.csv]

The model is the one in char_confidence.cpp: a character's confidence is its posterior against
its closest rivals, the log-likelihood by which it leads each divided by a temperature whose
logarithm is a weighted sum of the line's fit terms, times one minus a ceiling, the share of
characters read wrong whatever their lead (a logistic of the line's doubt, the fast fade and the
faintness of the character's weakest mark), times one minus the probability that the line is
two words of other keying joined across a word gap where its reading put a mark. It is fitted
by the log-loss of the payload characters of lines heard on beacons (lines whose confidences a
rule of the listener caps are left out), each variant group weighted alike, with penalties on
each variant's wrong characters at 0.99 or more, on its wrong lines printed at the threshold and
on the characters an ideal receiver loses that come out wrong at the threshold; then the
ceiling's weight of the fast fade is raised until no such character is left in any file given. Every weight is kept at 0 or more:
a misfit may only lower a confidence. Needs Debian's python3-numpy and python3-scipy.
"""

import csv
import sys

import numpy as np
from scipy.optimize import minimize

# The constants as they are in char_confidence.cpp: the fit starts from them, and they
# reproduce the dumped confidences (a check that the model here is the one there).
CURRENT = {
    "steady": -0.7751,
    "fade": 1.2249,
    "noise": 1.3506,
    "missing": 0.5,
    "ceiling": -1.8416,
    "ceiling_doubt": 0.6947,
    "ceiling_fast_fade": 1.9639,
    "ceiling_faint": 2.3518,
}
# Added to a line's doubt before its logarithm is taken, so that a line without any is finite.
DOUBT_FLOOR = 1e-4
# Log prior odds of a word gap inside a line where its reading put a mark (char_confidence.cpp:
# GapLogPrior); not fitted, the field table holds too few such lines.
GAP_LOG_PRIOR = -8.0
# Penalties of the fit: on the share of each variant's wrong characters at SURE or above, and
# on the wrong lines each variant prints per 100 beacons at the threshold. The second is off:
# it held characters at 0.90-0.95 below the threshold though 98 in 100 of them were right,
# while the calibrated fit prints 0.1 wrong lines per 100 beacons, no variant 1 or more.
SURE_PENALTY = 0.02
PRINTED_PENALTY = 0.0
# Penalty on the characters an ideal receiver loses, that we get wrong, at the threshold or
# above, each weighed as a share of those of its variant.
LOST_PENALTY = 0.05
# Steepness of the penalties, per unit of log-odds.
STEEPNESS = 3.0
# Least weight of a missing mark in the log-temperature: such a line's characters are read
# where the level model lost the signal (a null it did not follow, or other keying's word gap),
# which the field table holds too few of to weigh alone.
MISSING_AT_LEAST = 0.5
# Step by which the ceiling's weight of the fast fade is raised after the fit.
FAST_FADE_STEP = 0.25
# Confidence at which the sure-wrong penalty starts to bite, below SURE for a margin.
SURE_EDGE = 0.985
NAMES = list(CURRENT)
# Where the fit starts: the current constants.
START = dict(CURRENT, missing=max(CURRENT["missing"], MISSING_AT_LEAST))
EDGES = [0.5, 0.8, 0.9, 0.95, 0.99]
GROUPS = ["tone", "keying", "fading", "traffic", "independent"]
SURE = 0.99
# Confidences to which rules of the listener cap the characters of a line: one that may be
# another station's (line_keying.cpp: EvenChance), one read with a likely fist's lengths
# (beacon_scanner.cpp: GuessedFistSurest).
CAPS = (0.5, 0.98)


def load(path):
    with open(path) as f:
        rows = [r for r in csv.DictReader(f) if r["source"] != "source"]
    n = len(rows)
    leads = np.array([[float(r["lead%d" % j]) for j in range(8)] for r in rows]).reshape(n, 8)
    d = {
        "leads": leads,
        "own": np.array([float(r["own_shortfall"]) for r in rows]),
        "line_short": np.array([float(r["line_shortfall"]) for r in rows]),
        "fast": np.array([float(r["fast_fade"]) for r in rows]),
        "level": np.array([float(r["level"]) for r in rows]),
        "missing": np.array([float(r["mark_missing"]) for r in rows]),
        "right": np.array([int(r["right"]) for r in rows]),
        "exact": np.array([int(r["exact"]) for r in rows]),
        "reported": np.array([float(r["confidence"]) for r in rows]),
        "position": np.array([int(r["position"]) for r in rows]),
        "variant": np.array([r["variant"] for r in rows]),
        "kind": np.array([r["kind"] for r in rows]),
        "source": np.array([r["source"] for r in rows]),
        "cell": np.array(["%s|%s|%s|%s|%s" % (r["source"], r["variant"], r["wpm"], r["snr"],
                                              r["seed"]) for r in rows]),
        "line": np.array([int(r["line"]) for r in rows]),
        "weakest": np.array([float(r["weakest_spreads"]) for r in rows]),
        "lost": np.array([int(r["lost"]) for r in rows]),
        "gap": np.array([float(r.get("gap_silence", "-inf")) for r in rows]),
    }
    d["line_key"] = np.array(["%s#%d" % (c, l) for c, l in zip(d["cell"], d["line"])])
    add_doubt(d)
    return d


def add_doubt(d):
    """The doubt of each character's line: the mean of 1 - its characters' raw posteriors."""
    with np.errstate(over="ignore"):
        raw = 1.0 / (1.0 + np.exp(-d["leads"]).sum(axis=1))
    _, line = np.unique(d["line_key"], return_inverse=True)
    d["doubt"] = (np.bincount(line, weights=1.0 - raw) / np.bincount(line))[line]


def log_temperature(d, p):
    x = (p["steady"] + p["fade"] * np.maximum(d["own"], d["line_short"]) +
         p["noise"] / np.sqrt(np.maximum(d["level"], 1e-9)) +
         p["missing"] * d["missing"])
    return np.where(d["level"] > 0, x, 0.0)


def ceiling_share(d, p):
    """Share of the lines like this one that are read wrong whatever their characters' leads."""
    z = (p["ceiling"] + p["ceiling_doubt"] * np.log(d["doubt"] + DOUBT_FLOOR) +
         p["ceiling_fast_fade"] * d["fast"] + p["ceiling_faint"] / (1.0 + d["weakest"]))
    return np.where(d["level"] > 0, 1.0 / (1.0 + np.exp(-z)), 0.0)


def joined_share(d):
    """Probability that the line is two words of other keying joined across a word gap."""
    with np.errstate(over="ignore"):
        return 1.0 / (1.0 + np.exp(-(d["gap"] + GAP_LOG_PRIOR)))


def confidence(d, p):
    t = np.exp(log_temperature(d, p))[:, None]
    with np.errstate(over="ignore", invalid="ignore"):
        rivals = np.exp(-d["leads"] / t)
    rivals = np.where(np.isnan(rivals), 0.0, rivals)
    return (1.0 - ceiling_share(d, p)) * (1.0 - joined_share(d)) / (1.0 + rivals.sum(axis=1))


def caps_of(d):
    """Per character, the cap a rule put on its line (1 where none): the line's highest
    confidence is one of CAPS."""
    order = np.argsort(d["line_key"], kind="stable")
    keys = d["line_key"][order]
    new_line = np.r_[True, keys[1:] != keys[:-1]]
    starts = np.nonzero(new_line)[0]
    highest = np.maximum.reduceat(d["reported"][order], starts)
    line = np.empty(len(order), dtype=int)
    line[order] = np.cumsum(new_line) - 1
    cap = np.ones(len(highest))
    for value in CAPS:
        cap[np.abs(highest - value) < 1e-6] = value
    return cap[line]


def capped_lines(d):
    """Lines whose confidences a rule capped."""
    return caps_of(d) < 1.0


def reported(d, p, caps):
    return np.minimum(confidence(d, p), caps)


def beacons_sent(variant, kind):
    """Beacons the field table sends of a variant: three speeds for keying and the base."""
    return 1152 if kind == "keying" or variant == "base" else 384


def fit(d, capped, start, threshold):
    """Minimises the log-loss of the payload characters, each variant group weighted alike,
    plus the penalties on sure wrong characters and on wrong lines printed at `threshold`."""
    use = (d["position"] >= 2) & ~capped & (d["source"] == "field") & (d["kind"] != "none")
    weight = np.zeros(len(use))
    for g in GROUPS:
        sel = use & (d["kind"] == g)
        if sel.any():
            weight[sel] = 1.0 / sel.sum()
    weight /= weight.sum()
    y = d["right"]
    wrong = use & (y == 0)
    sure_weight = np.zeros(len(use))
    for v in set(d["variant"][wrong]):
        sel = wrong & (d["variant"] == v)
        sure_weight[sel] = 1.0 / max(sel.sum(), 30)
    order = np.argsort(d["line_key"], kind="stable")
    keys = d["line_key"][order]
    starts = np.r_[0, np.nonzero(keys[1:] != keys[:-1])[0] + 1]
    first = order[starts]
    wrong_line = (d["exact"][first] == 0) & (d["kind"][first] != "none") & ~capped[first]
    line_weight = np.array([100.0 / beacons_sent(v, k)
                            for v, k in zip(d["variant"][first], d["kind"][first])])
    lost_wrong = wrong & (d["lost"] == 1)
    lost_weight = np.zeros(len(use))
    for v in set(d["variant"][lost_wrong]):
        sel = lost_wrong & (d["variant"] == v)
        lost_weight[sel] = 1.0 / max(sel.sum(), 30)
    sure_edge = np.log(SURE_EDGE / (1 - SURE_EDGE))
    printed_edge = np.log(threshold / (1 - threshold))

    def penalised(v):
        p = dict(zip(NAMES, v))
        c = np.clip(confidence(d, p), 1e-12, 1 - 1e-12)
        loss = -np.sum(weight * (y * np.log(c) + (1 - y) * np.log(1 - c)))
        z = np.log(c[wrong] / (1 - c[wrong]))
        loss += SURE_PENALTY * np.sum(sure_weight[wrong] /
                                      (1 + np.exp(-STEEPNESS * (z - sure_edge))))
        z = np.log(c[lost_wrong] / (1 - c[lost_wrong]))
        loss += LOST_PENALTY * np.sum(lost_weight[lost_wrong] /
                                      (1 + np.exp(-STEEPNESS * (z - printed_edge))))
        lowest = np.minimum.reduceat(c[order], starts)[wrong_line]
        z = np.log(lowest / (1 - lowest))
        loss += PRINTED_PENALTY * np.sum(line_weight[wrong_line] /
                                         (1 + np.exp(-STEEPNESS * (z - printed_edge))))
        return loss

    v0 = np.array([start[n] for n in NAMES])
    # Every misfit may only lower the confidence: weights at least 0, the two bases free; a
    # missing mark at least as much as MISSING_AT_LEAST.
    bounds = [(None, None) if n in ("steady", "ceiling") else
              (MISSING_AT_LEAST if n == "missing" else 0.0, None) for n in NAMES]
    res = minimize(penalised, v0, method="L-BFGS-B", bounds=bounds)
    return dict(zip(NAMES, res.x)), res.fun, penalised(v0)


def calibration(c, right):
    bins = np.digitize(c, EDGES)
    out = []
    for b in range(len(EDGES) + 1):
        sel = bins == b
        if sel.any():
            out.append((b, int(sel.sum()), float(c[sel].mean()), float(right[sel].mean())))
    gap = sum(abs(c[bins == b].sum() - right[bins == b].sum()) for b in range(len(EDGES) + 1))
    return out, gap / max(1, len(c))


def print_calibration(title, c, right):
    table, error = calibration(c, right)
    print("\n%s (calibration error %.3f)" % (title, error))
    print("| confidence | characters | mean confidence | share right |")
    lows = [0.0] + EDGES
    for b, n, mean, share in table:
        high = EDGES[b] if b < len(EDGES) else 1.0
        print("| [%.2f, %.2f%s | %d | %.3f | %.3f |" % (lows[b], high, "]" if b == len(EDGES)
                                                         else ")", n, mean, share))


def lines(d, c):
    """Per heard line: its lowest confidence, whether it was exact, its variant and cell."""
    order = {}
    for i, k in enumerate(d["line_key"]):
        order.setdefault(k, []).append(i)
    out = []
    for k, idx in order.items():
        idx = np.array(idx)
        out.append((c[idx].min(), bool(d["exact"][idx[0]]), d["variant"][idx[0]],
                    d["kind"][idx[0]], d["cell"][idx[0]]))
    return out


def beacons_of(d, per_cell):
    """Beacons sent per variant: the field table's count, 24 a recording of the others."""
    counts = {}
    for cell in set(d["cell"]):
        source, variant = cell.split("|")[:2]
        kind = d["kind"][np.argmax(d["cell"] == cell)]
        if source == "field":
            counts[variant] = beacons_sent(variant, kind) * per_cell // 48
        else:
            counts[variant] = counts.get(variant, 0) + 24
    return counts


def report(title, d, c, per_cell, thresholds):
    beacon = d["kind"] != "none"
    pay = (d["position"] >= 2) & beacon
    print("\n## %s" % title)
    print_calibration("All payload characters", c[pay], d["right"][pay])
    for g in GROUPS:
        sel = pay & (d["kind"] == g)
        if sel.any():
            print_calibration("Payload characters, %s variants" % g, c[sel], d["right"][sel])
    wrong = pay & (d["right"] == 0)
    print("\nwrong payload characters at >= %.2f: %d of %d" %
          (SURE, int((c[wrong] >= SURE).sum()), int(wrong.sum())))
    per_variant = {}
    for v in sorted(set(d["variant"][wrong])):
        sel = wrong & (d["variant"] == v)
        sure = int((c[sel] >= SURE).sum())
        if sure:
            per_variant[v] = "%d/%d" % (sure, int(sel.sum()))
    print("  variants with sure wrong ones:", per_variant or "none")
    lost_wrong = beacon & (d["right"] == 0) & (d["lost"] == 1)
    print("characters an ideal receiver loses, wrong: %d; at %s: %s" %
          (int(lost_wrong.sum()), ", ".join("%.2f" % t for t in thresholds),
           ", ".join(str(int((c[lost_wrong] >= t).sum())) for t in thresholds)))
    ls = lines(d, c)
    sent = beacons_of(d, per_cell)
    total = sum(n for v, n in sent.items() if v not in ("traffic", "noise"))
    for th in thresholds:
        printed = [l for l in ls if l[0] >= th and l[3] != "none"]
        wrong_printed = [l for l in printed if not l[1]]
        exact_printed = [l for l in printed if l[1]]
        worst = {}
        for l in wrong_printed:
            worst[l[2]] = worst.get(l[2], 0) + 1
        over = {v: "%d/%d" % (n, sent[v]) for v, n in worst.items() if 100.0 * n / sent[v] >= 1.0}
        false_printed = len([l for l in ls if l[0] >= th and l[3] == "none"])
        print("threshold %.3f: exact printed %.1f%% of %d beacons; wrong printed %d (%.2f / 100 "
              "beacons, %.2f%% of printed), variants at 1 / 100 or more: %s; lines printed on "
              "audio without beacons %d" %
              (th, 100.0 * len(exact_printed) / max(1, total), total, len(wrong_printed),
               100.0 * len(wrong_printed) / max(1, total),
               100.0 * len(wrong_printed) / max(1, len(printed)), over or "none", false_printed))


def lost_and_sure(d, p, threshold):
    """Characters an ideal receiver loses that are wrong and at `threshold` or above."""
    c = reported(d, p, caps_of(d))
    return int(((d["kind"] != "none") & (d["right"] == 0) & (d["lost"] == 1) &
                (c >= threshold)).sum())


def raise_fast_fade_ceiling(p, files, threshold):
    """Raises the ceiling's weight of the fast fade in steps of FAST_FADE_STEP until no
    character an ideal receiver loses in a fade comes out wrong and sure in any of `files`: a
    calibrated 0.95 is wrong once in 20, and the terms tell too little of which ones."""
    while any(lost_and_sure(d, p, threshold) for d in files):
        p["ceiling_fast_fade"] += FAST_FADE_STEP
    print("ceiling_fast_fade raised to %.2f for no lost character sure" % p["ceiling_fast_fade"])


def main():
    args = sys.argv[1:]
    per_cell = 48
    threshold = 0.95
    while args[:1] in (["--beacons"], ["--threshold"]):
        if args[0] == "--beacons":
            per_cell = int(args[1])
        else:
            threshold = float(args[1])
        args = args[2:]
    train = load(args[0])
    checks = [(path, load(path)) for path in args[1:]]
    capped = capped_lines(train)
    model = confidence(train, CURRENT)
    plain = ~capped
    print("check: dumped confidences reproduced to %.2g (uncapped lines), %d of %d lines capped" %
          (np.abs(model[plain] - train["reported"][plain]).max(), len(set(train["line_key"][capped])),
           len(set(train["line_key"]))))
    fitted, after, before = fit(train, capped, START, threshold)
    print("penalised log-loss %.5f -> %.5f" % (before, after))
    raise_fast_fade_ceiling(fitted, [train] + [d for _, d in checks], threshold)
    for n in NAMES:
        print("  %-18s %8.4f  (was %.4f)" % (n, fitted[n], CURRENT[n]))
    thresholds = sorted({0.8, 0.9, 0.95, 0.98, 0.99, threshold})
    for title, d in [("train " + args[0], train)] + checks:
        cap = caps_of(d)
        report(title + ", constants as they are", d, reported(d, CURRENT, cap), per_cell,
               thresholds)
        report(title + ", fitted", d, reported(d, fitted, cap), per_cell, thresholds)


if __name__ == "__main__":
    main()
