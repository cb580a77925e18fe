#!/usr/bin/env bash
# sord_validate over the bundle's Turtle with the LV2 schema files of Debian's lv2-dev:
# passes only when it reports neither errors nor warnings.
set -uo pipefail
bundle=$1
mapfile -t schema < <(dpkg -L lv2-dev | grep '\.ttl$')
[ ${#schema[@]} -gt 0 ] || { echo "no LV2 schema files (lv2-dev)"; exit 1; }
out=$(sord_validate "${schema[@]}" "$bundle"/*.ttl 2>&1)
rc=$?
echo "$out"
[ $rc -eq 0 ] || exit 1
if grep -qiE 'error|warn' <<<"$(grep -v '^Found 0 errors' <<<"$out")"; then
  exit 1
fi
grep -q '^Found 0 errors' <<<"$out"
