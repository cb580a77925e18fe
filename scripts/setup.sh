#!/usr/bin/env bash
# Turns a fresh Debian 12 machine (run as root) into a Grovane build machine.
# Idempotent: a second run checks what is there and finishes in seconds.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config dpkg-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  libz-mingw-w64-dev
  wine wine64 wine32:i386 xvfb xauth fonts-liberation
  libpng-dev zlib1g-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  dpf-plugins-vst libx11-dev x11-utils python3-cairo
  libfreetype-dev libfontconfig-dev libxext-dev libxtst-dev libxres-dev
  lv2-dev liblilv-dev lilv-utils sordi jalv libsuil-dev jackd2
)

missing=()
have_i386=$(dpkg --print-foreign-architectures | grep -c '^i386$' || true)
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

# Source packages are needed to build libpng for the Windows targets. Their deb-src
# entries mirror the machine's own configured deb entries (scripts/apt-deb-src), so the
# same mirror, proxy and keys serve both and no package host is named here.
src_list=/etc/apt/sources.list.d/grovane-src.sources
want_src=$("$(dirname "$0")/apt-deb-src" /etc/apt "" "$src_list")
if [ -z "$want_src" ]; then
  echo "setup: no deb entry of this distribution in /etc/apt: cannot add its sources" >&2
  exit 1
fi
if [ ! -f "$src_list" ] || [ "$(cat "$src_list")" != "$want_src" ]; then
  printf '%s\n' "$want_src" >"$src_list"
fi
# The package lists must be newer than every source file we wrote: a run interrupted
# between writing the file and updating leaves the stamp older, and the next run updates.
stamp=/var/lib/apt/lists/.grovane-updated
need_update=0
[ -f "$stamp" ] && [ "$stamp" -nt "$src_list" ] || need_update=1
if [ "$have_i386" = 0 ]; then
  dpkg --add-architecture i386
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  touch "$stamp"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
echo "setup: system packages present"

# 32-bit Windows code: where the kernel refuses i386 programs (exit status 126, "Exec
# format error"), hand them to Debian's user-mode emulator through binfmt_misc. Whether it
# then works is for scripts/wine-run --route to say; nothing here fails the setup.
wine32=/usr/lib/wine/wine
rc=0
"$wine32" --version >/dev/null 2>&1 || rc=$?
if [ "$rc" = 126 ]; then
  echo "setup: this kernel refuses i386 programs; trying qemu-i386 through binfmt_misc"
  if ! dpkg-query -W -f='${Status}\n' qemu-user-static 2>/dev/null | grep -q 'ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      qemu-user-static binfmt-support >/dev/null || true
  fi
  [ -e /proc/sys/fs/binfmt_misc/register ] ||
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || true
  if [ -e /proc/sys/fs/binfmt_misc/register ] && [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    update-binfmts --enable qemu-i386 >/dev/null 2>&1 || update-binfmts --import qemu-i386 >/dev/null 2>&1 || true
  fi
fi
