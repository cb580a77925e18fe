#!/usr/bin/python3
"""Checks that the committed artwork is exactly what the generator draws today.

Usage: check_artwork.py [COMMITTED_DIR]   (default: effect/resources/img)

Draws every image into a temporary folder and compares the bytes with the committed
files. Exits 0 when all match, 1 naming the files that differ (the committed artwork
was not regenerated after a change, or the generator is not deterministic), and 77 when
python3-cairo is missing, so that a test runner reports the check as skipped.
"""

import os
import sys
import tempfile

try:
    import cairo  # noqa: F401
except ImportError:
    print("check_artwork: python3-cairo is not installed; skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_artwork  # noqa: E402


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    committed = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "effect", "resources", "img")
    differ = []
    with tempfile.TemporaryDirectory() as fresh:
        make_artwork.main(["make_artwork", fresh])
        for _, name, _ in make_artwork.IMAGES:
            with open(os.path.join(fresh, name), "rb") as f:
                drawn = f.read()
            try:
                with open(os.path.join(committed, name), "rb") as f:
                    kept = f.read()
            except OSError:
                kept = None
            if drawn != kept:
                differ.append(name)
    for name in differ:
        print("check_artwork: %s differs from what the generator draws" % name)
    if not differ:
        print("check_artwork: all %d images match" % len(make_artwork.IMAGES))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
