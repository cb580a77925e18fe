#!/usr/bin/env bash
# lv2info on the built bundle: both plug-ins, every port with its range, the UI; and the
# units as the Turtle gives them to hosts (this lv2info prints none).
set -uo pipefail
dir=$1
export LV2_PATH="$dir:/usr/lib/lv2"
fail=0
expect() { grep -qF -- "$1" <<<"$2" || { echo "MISSING: $1"; fail=1; }; }
stereo=$(lv2info urn:tessaly:grovane 2>&1)
echo "$stereo"
for want in "Name:              Grovane" "Class:             Highpass" "urn:tessaly:grovane:ui" \
    "http://lv2plug.in/ns/extensions/ui#X11UI" "http://lv2plug.in/ns/ext/state#interface" \
    'Symbol:      in_l' 'Symbol:      in_r' 'Symbol:      out_l' 'Symbol:      out_r' \
    'Symbol:      gain' 'Symbol:      frequency' 'Symbol:      amplitude' 'Symbol:      mix' \
    'Minimum:     -36.000000' 'Maximum:     2000.000000' 'Default:     1.500000' \
    'Optional Features: http://lv2plug.in/ns/ext/urid#map'; do
  expect "$want" "$stereo"
done
[ "$(grep -c '^	Port ' <<<"$stereo")" = 8 ] || { echo "stereo: not 8 ports"; fail=1; }
mono=$(lv2info urn:tessaly:grovane:mono 2>&1)
[ "$(grep -c '^	Port ' <<<"$mono")" = 6 ] || { echo "mono: not 6 ports"; echo "$mono"; fail=1; }
units=$(sordi "$dir/Grovane.lv2/grovane.ttl" 2>&1)
for want in '<http://lv2plug.in/ns/extensions/units#unit> <http://lv2plug.in/ns/extensions/units#db>' \
    '<http://lv2plug.in/ns/extensions/units#unit> <http://lv2plug.in/ns/extensions/units#hz>' \
    '<http://lv2plug.in/ns/extensions/units#symbol> "Q"'; do
  expect "$want" "$units"
done
exit $fail
