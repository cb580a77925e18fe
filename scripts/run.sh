#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: installs what is missing, builds the
# deliverables and the host tool, then loads the 64-bit VST2 plug-in under Wine and
# renders the demo signal through it and plots its response; where 32-bit Windows code
# runs, the same signal through the 32-bit AAX and RTAS libraries. Results land in out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
source scripts/xvfb.sh
scripts/build.sh linux win64 win32
mkdir -p out
host=build/win64/tools/grovane-host.exe
plugin=build/win64/formats/vst2/Grovane-VST2.dll
run() { scripts/wine-run "$root/build/win64/wineprefix" win64 "$@"; }
run "$host" info "$plugin"
run "$host" render "$plugin" --out out/grovane-demo.wav
run "$host" response "$plugin" --out out/grovane-response.png
run "$host" response "$plugin" --param-text Amplitude=6 --out out/grovane-response-q6.png
# The editor in the host tool's window, one second after opening with the demo signal
# playing (meters show its levels); then with the About overlay opened by a click on ABOUT.
run "$host" screenshot "$plugin" --audio --frames 25 --out out/grovane-editor.png
run "$host" screenshot "$plugin" --audio --frames 25 --input "click 180,415" --out out/grovane-editor-about.png
# The same demo signal through the LV2 bundle, rendered by lilv's lv2apply.
build/linux/tools/grovane-demo-wav out/grovane-demo-input.wav
LV2_PATH="$root/build/linux/lv2:/usr/lib/lv2" \
  lv2apply -i out/grovane-demo-input.wav -o out/grovane-demo-lv2.wav urn:tessaly:grovane
build/linux/tools/grovane-host compare out/grovane-demo.wav out/grovane-demo-lv2.wav
# The same demo signal through the 32-bit AAX and RTAS libraries, in the 32-bit host tool,
# compared sample for sample with the VST2 render.
if route=$(scripts/wine-run --route win32); then
  host32=build/win32/tools/grovane-host.exe
  run32() { scripts/wine-run "$root/build/win32/wineprefix" win32 "$@"; }
  run32 "$host32" render build/win32/formats/aax/Grovane-AAX.dll --out out/grovane-demo-aax.wav
  run32 "$host32" render build/win32/formats/rtas/bin/Grovane-RTAS.dll --out out/grovane-demo-rtas.wav
  run32 "$host32" compare out/grovane-demo.wav out/grovane-demo-aax.wav
  run32 "$host32" compare out/grovane-demo.wav out/grovane-demo-rtas.wav
  echo "run: out/grovane-demo-aax.wav and out/grovane-demo-rtas.wav, the same signal through"
  echo "     the 32-bit AAX and RTAS libraries (32-bit Windows code runs here: $route)"
else
  echo "run: no AAX or RTAS renders: this machine cannot run 32-bit Windows code ($route)"
fi
echo "run: out/grovane-demo.wav (the demo bass line through Grovane's defaults),"
echo "     out/grovane-response.png and out/grovane-response-q6.png (magnitude response at"
echo "     the defaults and with Amplitude (Q) 6), out/grovane-editor.png and"
echo "     out/grovane-editor-about.png (the editor, and its About overlay), all from the"
echo "     64-bit Windows DLL under Wine; out/grovane-demo-lv2.wav: the same demo signal"
echo "     (out/grovane-demo-input.wav) through the LV2 bundle with lv2apply"
