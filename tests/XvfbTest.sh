#!/usr/bin/env bash
# scripts/xvfb.sh brings up a display that answers even when an earlier server left its
# lock file and socket behind (a machine restored from a snapshot), including a lock whose
# pid now belongs to another live program, and starts no second server over a live one.
#   XvfbTest.sh XVFB_SH
# Uses a display number of its own so that it never touches the tests' shared display.
set -euo pipefail
script=$1
n=187
lock=/tmp/.X$n-lock socket=/tmp/.X11-unix/X$n
server_pid() { tr -dc 0-9 <"$lock"; }
cleanup() {
  local pid
  pid=$({ server_pid; } 2>/dev/null || true)
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then
    kill "$pid"
    # Gone before the next run of this test looks for a free display.
    for _ in $(seq 50); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
  fi
}
trap cleanup EXIT
if xdpyinfo -display ":$n" >/dev/null 2>&1; then
  echo "display :$n is already in use here; cannot test" >&2
  exit 1
fi

# Leftovers: a lock naming this (live, non-X) shell and a socket file with no listener.
mkdir -p /tmp/.X11-unix
printf '%10d\n' $$ >"$lock"
rm -f "$socket" && : >"$socket"
GROVANE_DISPLAY=:$n bash -c "source '$script'; [ \"\$DISPLAY\" = :$n ]"
xdpyinfo -display ":$n" >/dev/null || { echo "no display after stale lock and socket" >&2; exit 1; }
first=$(server_pid)
[ "$(cat "/proc/$first/comm")" = Xvfb ] || { echo "lock does not name the new Xvfb" >&2; exit 1; }

# A second call finds the live server and leaves it alone.
GROVANE_DISPLAY=:$n bash -c "source '$script'"
[ "$(server_pid)" = "$first" ] || { echo "a second server replaced the live one" >&2; exit 1; }
echo "xvfb.sh: 2 cases passed"
