#!/usr/bin/env bash
# jalv hosts the stereo plug-in on a private dummy JACK server for a few seconds: its audio
# ports must appear on the server, and jalv must exit cleanly when interrupted.
#   lv2_jalv.sh LV2_DIR [JALV_PROGRAM [ARGS...]]
set -uo pipefail
dir=$1
shift
jalv=(jalv)
[ $# -gt 0 ] && jalv=("$@")
export LV2_PATH="$dir:/usr/lib/lv2"
# A server name of this test's own, so that tests running at once cannot collide.
export JACK_DEFAULT_SERVER="grovane-lv2-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
tmp=$(mktemp -d)
jackd --no-realtime -d dummy -r 48000 -p 256 >"$tmp/jackd.log" 2>&1 &
jack=$!
cleanup() {
  kill "$jack" 2>/dev/null
  wait "$jack" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
if ! timeout 10 jack_wait -w >/dev/null 2>&1; then
  echo "the dummy JACK server did not start"; cat "$tmp/jackd.log"; exit 1
fi
# jalv's console reads commands from stdin: keep it open and idle through a FIFO.
mkfifo "$tmp/stdin"
"${jalv[@]}" -n grovane -x -c gain=-6 urn:tessaly:grovane <"$tmp/stdin" >"$tmp/jalv.log" 2>&1 &
pid=$!
exec 3>"$tmp/stdin"
sleep 3
ports=$(jack_lsp 2>&1)
echo "$ports"
fail=0
for p in grovane:in_l grovane:in_r grovane:out_l grovane:out_r; do
  grep -qx "$p" <<<"$ports" || { echo "MISSING JACK port $p"; fail=1; }
done
kill -INT "$pid"
wait "$pid"
rc=$?
exec 3>&-
cat "$tmp/jalv.log"
[ $rc -eq 0 ] || { echo "jalv exited with status $rc"; fail=1; }
grep -q "Exiting" "$tmp/jalv.log" || { echo "jalv did not exit by itself"; fail=1; }
grep -qiE "error|failed|crash" "$tmp/jalv.log" && { echo "jalv reported a fault"; fail=1; }
exit $fail
