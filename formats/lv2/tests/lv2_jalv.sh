#!/usr/bin/env bash
# jalv hosts the stereo plug-in on a private dummy JACK server for a few seconds: its audio
# ports must appear on the server, and jalv must exit cleanly when interrupted.
#   lv2_jalv.sh LV2_DIR
set -uo pipefail
dir=$1
export LV2_PATH="$dir:/usr/lib/lv2"
source "$(dirname "$0")/dummy_jack.sh"
# jalv's console reads commands from stdin: keep it open and idle through a FIFO.
mkfifo "$tmp/stdin"
# shellcheck disable=SC2086 # GROVANE_FOREIGN_HOST_ENV: VAR=VALUE words for env
env ${GROVANE_FOREIGN_HOST_ENV:-} jalv -n grovane -x -c gain=-6 urn:tessaly:grovane <"$tmp/stdin" >"$tmp/jalv.log" 2>&1 &
pid=$!
exec 3>"$tmp/stdin"
sleep 3
ports=$(jack_lsp 2>&1)
echo "$ports"
fail=0
for p in grovane:in_l grovane:in_r grovane:out_l grovane:out_r; do
  grep -qx "$p" <<<"$ports" || { echo "MISSING JACK port $p"; fail=1; }
done
interrupt_host "$pid"
rc=$?
exec 3>&-
cat "$tmp/jalv.log"
[ $rc -eq 0 ] || { echo "jalv exited with status $rc"; fail=1; }
grep -q "Exiting" "$tmp/jalv.log" || { echo "jalv did not exit by itself"; fail=1; }
grep -qiE "error|failed|crash" "$tmp/jalv.log" && { echo "jalv reported a fault"; fail=1; }
exit $fail
