#!/usr/bin/env bash
# jalv.gtk3 shows the plug-in's editor on the display named by DISPLAY, on a private dummy
# JACK server: the editor's window (224 x 434) must appear; the screen is written to
# SHOT.png for looking at; jalv must exit cleanly.
#   lv2_jalv_editor.sh LV2_DIR X11_SHOT SHOT.png
set -uo pipefail
dir=$1 shot=$2 out=$3
[ -n "${DISPLAY:-}" ] || { echo "no X display (DISPLAY is not set)"; exit 77; }
# With the address sanitizer's runtime preloaded, GTK's start-up deadlocks on glibc's
# gettext lock before any plug-in is loaded: nothing of ours could be checked.
if [[ "${GROVANE_FOREIGN_HOST_ENV:-}" == *LD_PRELOAD=* ]]; then
  echo "skipped: jalv.gtk3 does not start with the sanitizer runtime preloaded"
  exit 77
fi
export LV2_PATH="$dir:/usr/lib/lv2"
export NO_AT_BRIDGE=1 # no accessibility bus on the virtual display
source "$(dirname "$0")/dummy_jack.sh"
jalv.gtk3 -n grovane-ui -x urn:tessaly:grovane >"$tmp/jalv.log" 2>&1 &
pid=$!
fail=0
found=
for _ in $(seq 1 50); do
  sleep 0.2
  # The editor's own window (GraphicsX11 names it "Plugin"), below jalv's.
  found=$(xwininfo -root -tree 2>/dev/null | grep -F '"Plugin": ()  224x434+' || true)
  [ -n "$found" ] && break
done
if [ -z "$found" ]; then
  echo "no editor window of 224x434 appeared"; xwininfo -root -tree; fail=1
else
  echo "editor window: $found"
  sleep 1
  "$shot" "$out" || fail=1
fi
interrupt_host "$pid"
rc=$?
cat "$tmp/jalv.log"
[ $rc -eq 0 ] || { echo "jalv.gtk3 exited with status $rc"; fail=1; }
exit $fail
