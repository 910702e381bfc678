#!/usr/bin/env python3
"""Prints the goals of the audio path beside the figures of one orbo_bench run.

Reads the JSON that orbo_bench writes with --benchmark_out and prints one row per measured case:
what | reference | ratio median | ratio min | goal | met? The median and minimum are taken over
the run's repetitions; "reps" says how many there were. A goal whose benchmark (or counter) is
missing from the run prints "not measured".
"""

import json
import re
import statistics
import sys
from dataclasses import dataclass


@dataclass
class Goal:
    what: str
    reference: str
    pattern: str  # regular expression matched against the start of the benchmark's run name
    counter: str  # the figure in the benchmark's counters
    op: str  # "<=" or ">="
    target: float


# Add a row here when a benchmark for a goal exists; each matching case prints its own row.
GOALS = [
    Goal("FFT wrapper forward + inverse, stereo", "two measured FFTW r2c/c2r transforms",
         r"wrapperRoundTripVsMeasuredFFTW/(10|14|18)\b", "ratio", "<=", 1.10),
    Goal("chain of N gain elements, 64 frames", "the same N gains in a plain loop",
         r"ChainOfGains/\d+/64\b", "ratio", "<=", 1.5),
    Goal("chain of N gain elements, 512 frames", "the same N gains in a plain loop",
         r"ChainOfGains/\d+/512\b", "ratio", "<=", 1.15),
    Goal("EQ band, element path, 512 frames", "a plain direct-form biquad loop",
         r"eqBandElementVsBiquad/512\b", "ratio", "<=", 1.05),
    Goal("EQ band, element path, 64 frames", "a plain direct-form biquad loop",
         r"eqBandElementVsBiquad/64\b", "ratio", "<=", 1.15),
    Goal("SVF, 1 and 4 stages", "1 and 4 plain biquad passes",
         r"svfVersusBiquad/[14]\b", "ratio", "<=", 1.3),
    Goal("FIR oversampler round trip x2..x16 (speed over JUCE's)", "juce::dsp::Oversampling FIR, max quality",
         r"roundTrip/stages:[1-4]/fir:1\b", "speedup", ">=", 1.3),
    Goal("plain modulation connection", "one fused loop over the same buffers",
         r"plainConnectionsVsFusedLoop/kind:[45]/block:(64|512)\b", "ratio", "<=", 1.3),
    Goal("WAV loading into a part", "reading the file's bytes",
         r"BM_LoadWavIntoPartVersusReadingBytes\b", "ratio", "<=", 1.8),
    Goal("MD5 of the file", "reading the file's bytes",
         r"BM_Md5OfWholeWavVersusReadingBytes\b", "ratio", "<=", 6.0),
]

# Parts of a run name that say how it was run rather than which case it is.
RUN_OPTIONS = re.compile(r"/(min_time|repeats|iterations|manual_time|real_time)(:[^/]*)?")


def case_name(run_name: str) -> str:
    return RUN_OPTIONS.sub("", run_name)


def figures_by_case(benchmarks: list, counter: str) -> dict:
    """The counter's values per case: every repetition, or the aggregates when only those were kept."""
    repetitions, aggregates = {}, {}
    for b in benchmarks:
        if counter not in b:
            continue
        name = case_name(b.get("run_name", b["name"]))
        if b.get("run_type") == "aggregate":
            aggregates.setdefault(name, {})[b.get("aggregate_name")] = b[counter]
        else:
            repetitions.setdefault(name, []).append(b[counter])

    result = {name: (statistics.median(v), min(v), len(v)) for name, v in repetitions.items()}
    for name, a in aggregates.items():
        if name not in result and "median" in a:
            result[name] = (a["median"], a.get("min", float("nan")), 0)
    return result


def natural_order(name: str) -> list:
    """Sorts "Chain/8/64" before "Chain/32/64"."""
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", name)]


def met(goal: Goal, value: float) -> str:
    return "yes" if (value <= goal.target if goal.op == "<=" else value >= goal.target) else "NO"


def rows(goals: list, benchmarks: list) -> list:
    table = []
    for goal in goals:
        found = {name: f for name, f in figures_by_case(benchmarks, goal.counter).items()
                 if re.match(goal.pattern, name)}
        target = f"{goal.op} {goal.target:.2f}"
        if not found:
            table.append([goal.what, goal.reference, "not measured", "", target, "", ""])
            continue
        for name, (median, minimum, reps) in sorted(found.items(), key=lambda item: natural_order(item[0])):
            table.append([f"{goal.what} [{name}]", goal.reference, f"{median:.3f}", f"{minimum:.3f}",
                          target, met(goal, median), str(reps) if reps else "aggregates"])
    return table


def main() -> int:
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} orbo_bench.json", file=sys.stderr)
        return 2

    with open(sys.argv[1]) as f:
        benchmarks = json.load(f).get("benchmarks", [])

    header = ["what", "reference", "ratio median", "ratio min", "goal", "met?", "reps"]
    table = rows(GOALS, benchmarks)
    widths = [max(len(r[i]) for r in [header] + table) for i in range(len(header))]
    for r in [header, ["-" * w for w in widths]] + table:
        print(" | ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
