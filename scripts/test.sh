#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: installs what is missing, builds every
# preset and runs every test (native, sanitizers, 64-bit Wine, 32-bit Wine), then prints
# the skipped and failed tests by name and, last, one line over every preset:
#   tests: N passed, M failed, K skipped
# A preset that does not build counts as one failed entry ("build PRESET") and its tests
# are not run. Exits non-zero when anything failed. The thread-sanitizer preset builds
# and runs only the concurrency tests.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh || exit 1
source scripts/xvfb.sh
presets=(linux linux-asan linux-tsan win64 win32)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

for arch in win64 win32; do
  echo "== $arch Windows code runs here: $(scripts/wine-run --route "$arch")"
done

build_failed=()
for p in "${presets[@]}"; do
  if ! scripts/build.sh "$p"; then
    build_failed+=("build $p")
    continue
  fi
  echo "== test $p"
  run=()
  # The thread sanitizer needs the address layout it was built for: on kernels with more
  # address-space randomisation it aborts at start ("unexpected memory mapping").
  [ "$p" != linux-tsan ] || run=(setarch "$(uname -m)" -R)
  "${run[@]}" ctest --preset "$p" -j "$(nproc)" 2>&1 | tee "$logs/$p.log"
done

# ctest prints one result line per test: "1/27 Test  #2: NAME ....   Passed    0.10 sec",
# with "***Skipped", "***Failed", "***Timeout", "***Exception: ..." or "***Not Run" for
# the others.
passed=0 failed=${#build_failed[@]} skipped=0
skipped_names=() failed_names=("${build_failed[@]}")
for p in "${presets[@]}"; do
  [ -f "$logs/$p.log" ] || continue
  while IFS=$'\t' read -r name result; do
    case $result in
      Passed) passed=$((passed + 1)) ;;
      Skipped) skipped=$((skipped + 1)) skipped_names+=("$p: $name") ;;
      *) failed=$((failed + 1)) failed_names+=("$p: $name ($result)") ;;
    esac
  done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.*(\*\*\*)? *([A-Za-z][A-Za-z ]*[A-Za-z]).*/\1\t\3/p' \
    "$logs/$p.log")
  # A run that ended without its closing line (ctest itself failed) counts as a failure.
  if ! grep -qE '^(100% tests passed|[0-9]+% tests passed, [0-9]+ tests? failed)' "$logs/$p.log"; then
    failed=$((failed + 1)) failed_names+=("$p: ctest did not complete")
  fi
done

for n in "${skipped_names[@]}"; do echo "skipped: $n"; done
for n in "${failed_names[@]}"; do echo "failed: $n"; done
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" = 0 ]
