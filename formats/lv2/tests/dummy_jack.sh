# Sourced by the jalv tests: starts a dummy JACK server under a server name of this test's
# own (JACK_DEFAULT_SERVER), so that tests running at once cannot collide, and waits until
# it answers. On exit the server is stopped and the scratch folder $tmp removed.
export JACK_DEFAULT_SERVER="grovane-lv2-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
tmp=$(mktemp -d)
jackd --no-realtime -d dummy -r 48000 -p 256 >"$tmp/jackd.log" 2>&1 &
jack=$!
stop_dummy_jack() {
  kill "$jack" 2>/dev/null
  wait "$jack" 2>/dev/null
  rm -rf "$tmp"
}
trap stop_dummy_jack EXIT
if ! timeout 10 jack_wait -w >/dev/null 2>&1; then
  echo "the dummy JACK server did not start"
  cat "$tmp/jackd.log"
  exit 1
fi

# Interrupts a host as a user's Ctrl-C does and waits up to 10 s for it to exit; answers its
# exit status, or 1 (after killing it) when it did not exit.
interrupt_host() {
  local pid=$1
  kill -INT "$pid"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "the host did not exit within 10 s of SIGINT"
    kill -KILL "$pid"
    wait "$pid"
    return 1
  fi
  wait "$pid"
}
