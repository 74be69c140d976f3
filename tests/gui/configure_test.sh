#!/bin/sh
# Configuring without Qt 6 or without ALSA stops with one line naming the
# package to install; -DMIRANO_GUI=OFF configures the console program alone.
# Usage: configure_test.sh SOURCE_DIR
set -e
src="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# $1: the package CMake must not find; $2: the Debian package the line names.
missing() {
    if cmake -G Ninja -Wno-dev -S "$src" -B "$work/$1" -DMIRANO_TESTS=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_"$1"=ON > "$work/$1.log" 2>&1; then
        fail "configured without $1"
    fi
    count=$(grep -c "install $2, or configure with -DMIRANO_GUI=OFF" "$work/$1.log" || true)
    [ "$count" -eq 1 ] || { cat "$work/$1.log"; fail "no single line naming $2"; }
}
missing Qt6 qt6-base-dev
missing ALSA libasound2-dev

cmake -G Ninja -Wno-dev -S "$src" -B "$work/off" -DMIRANO_TESTS=OFF -DMIRANO_GUI=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON > "$work/off.log" 2>&1 || { cat "$work/off.log"; fail "GUI off"; }
grep -q 'build src/cli/mirano:' "$work/off/build.ninja" || fail "no console program"
! grep -q wmirano "$work/off/build.ninja" || fail "wmirano built with MIRANO_GUI=OFF"
echo "configure: all checks passed"
