#!/usr/bin/env bash
# apt-deb-src derives deb-src entries from a fixture apt folder holding both formats:
# options and signed-by of one-line entries, deb822 stanzas with an inline key, only the
# distribution's own suites, disabled stanzas and comments left out, and the file it
# writes itself (grovane-src.sources) not read back.
#   AptDebSrcTest.sh SCRIPT FIXTURE_DIR
set -euo pipefail
script=$1 fixture=$2
actual=$("$script" "$fixture" bookworm "$fixture/sources.list.d/grovane-src.sources")
if ! diff -u "$fixture/expected.sources" <(printf '%s\n' "$actual"); then
  echo "apt-deb-src: derived entries differ from the expected ones" >&2
  exit 1
fi
# Another codename keeps only the stanza suites of that distribution.
other=$("$script" "$fixture" trixie "$fixture/sources.list.d/grovane-src.sources")
[ "$(printf '%s\n' "$other" | grep -c '^Suites: trixie-security$')" = 1 ] || { echo "trixie suite missing" >&2; exit 1; }
! printf '%s\n' "$other" | grep -q bookworm || { echo "bookworm suite leaked into trixie" >&2; exit 1; }
echo "apt-deb-src: 2 cases passed"
