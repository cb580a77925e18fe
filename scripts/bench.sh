#!/usr/bin/env bash
# Builds the benchmarks of the linux preset, runs them and prints one table of the ratios
# that show a regression: effect / floor, silence / signal, adapters / effect, blits /
# memcpy, the editor's redraw and tick. Compare two commits on one machine by running it
# on each; the machine should be otherwise idle (the ratios are measured within one run,
# so load moves them less than the absolute figures).
#   scripts/bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ -f build/linux/build.ninja ] || cmake --preset linux >/dev/null
cmake --build build/linux --target effect_bench adapter_bench raster_bench editor_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
b=build/linux/bench
for name in effect raster editor; do
  "$b/${name}_bench" --benchmark_out="$out/$name.json" --benchmark_out_format=json >/dev/null 2>&1
done
"$b/adapter_bench" >"$out/adapter.txt"
python3 - "$out" <<'PY'
import json, re, sys
out = sys.argv[1]

def runs(name):
    return {r["name"]: r for r in json.load(open(f"{out}/{name}.json"))["benchmarks"]}

rows = []
def row(what, value, goal=""):
    rows.append((what, value, goal))

e = runs("effect")
r = e["RenderDouble/manual_time"]
row("effect / floor, fastest blocks", r["render_min_ns_per_frame"] / r["floor_min_ns_per_frame"], "<= 1.20")
row("effect / floor, median blocks", r["render_median_ns_per_frame"] / r["floor_median_ns_per_frame"], "<= 1.20")
s = e["SignalThenSilence/manual_time"]
signal = s["signal_ns_per_frame"]
row("silence / signal", s["silence_ns_per_frame"] / signal, "<= 1.10")
row("filters' ring-down / signal", s["filter_decay_ns_per_frame"] / signal, "<= 1.10")
row("slowest silent stretch / signal", s["worst_silent_stretch_ns_per_frame"] / signal, "<= 1.10")
row("state clean after silence (1 = yes)", s["state_cleared"], "= 1")

line = re.compile(r"^(\d+)\s+(.+?)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)$")
for text in open(f"{out}/adapter.txt"):
    m = line.match(text.strip())
    if not m or m.group(2).startswith("effect"):
        continue
    block, path = int(m.group(1)), m.group(2)
    if block == 16:
        row(f"{path} @ 16, overhead ns per block", float(m.group(7)))
    else:
        row(f"{path} @ {block} / effect, fastest", float(m.group(6)), "<= 1.05")

rb = runs("raster")
for name, run in rb.items():
    if "x_memcpy" in run:
        label = run.get("label", "")
        row(f"{name} {label} / memcpy".replace("  ", " "), run["x_memcpy"])

ed = runs("editor")
redraw, tick = ed["BM_FullRedraw"], ed["BM_TwoMeterTick"]
row("editor full redraw, ms", redraw["real_time"] / 1e6 if redraw["time_unit"] == "ns" else redraw["real_time"])
row("editor two-meter tick, ms", tick["real_time"] / 1e6 if tick["time_unit"] == "ns" else tick["real_time"])
row("editor tick / full redraw", tick["real_time"] / redraw["real_time"])

width = max(len(w) for w, _, _ in rows)
print(f"{'figure':<{width}}  {'value':>9}  goal")
for what, value, goal in rows:
    print(f"{what:<{width}}  {value:9.3f}  {goal}")
PY
