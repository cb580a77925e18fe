#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS each, or until it has run N inputs:
#   fuzz.sh SECONDS [TARGET...]
#   fuzz.sh --runs N [TARGET...]
# Builds the linux-fuzz preset first when needed. Each target starts from its working
# corpus build/linux-fuzz/corpus/NAME (made from the committed seeds fuzz/corpus/NAME on
# the first run); the new inputs it finds are kept there, and after the run the corpus is
# merged down to the inputs that still add coverage. Prints per target the executions, the
# seconds taken, the executions per second, the corpus size and any finding with the path of its
# reproducer (under build/linux-fuzz/findings/NAME/); exits 1 when anything was found.
# To keep a reproducer as a test case, copy it into fuzz/corpus/NAME: every other preset
# replays that folder as a test.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
usage="usage: fuzz.sh SECONDS [TARGET...] | fuzz.sh --runs N [TARGET...]"
if [ "${1:-}" = --runs ]; then
  runs=${2:?$usage}
  limit=(-runs="$runs")
  shift 2
else
  seconds=${1:?$usage}
  limit=(-max_total_time="$seconds")
  shift
fi
scripts/setup.sh >/dev/null || exit 1
scripts/build.sh linux-fuzz >/dev/null || { echo "fuzz: the linux-fuzz preset does not build" >&2; exit 1; }

bin=build/linux-fuzz/fuzz
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  for d in fuzz/corpus/*/; do
    name=$(basename "$d")
    [ -x "$bin/$name" ] && targets+=("$name")
  done
fi

found=0
printf '%-24s %12s %8s %10s %8s %10s  %s\n' target executions seconds exec/s inputs bytes finding
for name in "${targets[@]}"; do
  [ -x "$bin/$name" ] || { echo "fuzz: no target $name in $bin" >&2; found=1; continue; }
  work=build/linux-fuzz/corpus/$name findings=build/linux-fuzz/findings/$name
  log=build/linux-fuzz/logs/$name.log
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  [ -n "$(ls -A "$work")" ] || cp fuzz/corpus/"$name"/* "$work"/ 2>/dev/null
  # The first folder receives the new inputs; the seeds are read too.
  start=$SECONDS
  "$bin/$name" "${limit[@]}" -print_final_stats=1 -rss_limit_mb=2560 \
    -artifact_prefix="$findings/" "$work" "fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  took=$((SECONDS - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  finding=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
  if [ "$rc" != 0 ]; then
    found=1
    [ -n "$finding" ] || finding="exit status $rc, no reproducer written (see $log)"
  fi
  # Merge: keep only the inputs that still add coverage.
  merged=$(mktemp -d)
  if "$bin/$name" -merge=1 -rss_limit_mb=2560 "$merged" "$work" >"$log.merge" 2>&1; then
    rm -rf "$work" && mv "$merged" "$work"
  else
    rm -rf "$merged"
  fi
  inputs=$(find "$work" -type f | wc -l)
  bytes=$(du -sb "$work" | cut -f1)
  printf '%-24s %12s %8s %10s %8s %10s  %s\n' "$name" "${execs:-?}" "$took" "${rate:-?}" "$inputs" "$bytes" \
    "${finding:-none}"
done
exit $found
