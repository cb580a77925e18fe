#!/usr/bin/env bash
# Makes sure a virtual X display answers (:99 unless GROVANE_DISPLAY names another) and
# exports DISPLAY. Source it.
#
# Whether a display is there is decided by asking it (xdpyinfo), never by its files: a
# machine restored from a snapshot, or a session whose processes were killed, leaves
# /tmp/.X11-unix/X99 and /tmp/.X99-lock behind with no server. Such leftovers are removed
# before the new server starts; Xvfb would otherwise take the lock's pid, now possibly
# another program's, for a live server and refuse the display.
export DISPLAY=${GROVANE_DISPLAY:-:99}
grovane_display_number=${DISPLAY#:}
grovane_display_number=${grovane_display_number%%.*}
if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
  grovane_lock=/tmp/.X${grovane_display_number}-lock
  grovane_pid=$({ tr -dc 0-9 <"$grovane_lock"; } 2>/dev/null || true)
  if [ -n "$grovane_pid" ] && [ "$(cat "/proc/$grovane_pid/comm" 2>/dev/null)" = Xvfb ]; then
    # A server of ours is still starting: give it the same time as a new one below.
    :
  else
    rm -f "$grovane_lock" "/tmp/.X11-unix/X${grovane_display_number}"
    # -noreset: by default the server resets whenever its last client leaves and refuses
    # connections meanwhile (measured: 180 of 2000 quick open/close cycles refused), which
    # fails a test that closes one connection and opens the next.
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset \
      >"/tmp/grovane-xvfb-$grovane_display_number.log" 2>&1 </dev/null &
  fi
  for _ in $(seq 100); do
    xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    echo "xvfb: the virtual display $DISPLAY does not answer; tests that need it will fail" >&2
    tail -n 5 "/tmp/grovane-xvfb-$grovane_display_number.log" 2>/dev/null | sed 's/^/xvfb: /' >&2
  fi
  unset grovane_lock grovane_pid
fi
unset grovane_display_number
