#!/bin/sh
# Installs the library's two packages' files into a staged root (DESTDIR)
# and builds the C test from there alone: mirano.h and -lmirano as
# pkg-config gives them, nothing of the source tree.
# Usage: c_api_build.sh BUILD_DIR STAGE CC "CFLAGS" TEST_SOURCE OUTPUT
set -eu
build=$1 stage=$2 cc=$3 cflags=$4 source=$5 output=$6
rm -rf "$stage"
for component in libmirano0 libmirano-dev; do
    DESTDIR="$stage" cmake --install "$build" --component "$component" >/dev/null
done
pc=$(find "$stage" -name mirano.pc)
[ -n "$pc" ] || { echo "c_api_build: no mirano.pc installed" >&2; exit 1; }
export PKG_CONFIG_PATH="$(dirname "$pc")"
# shellcheck disable=SC2046,SC2086
"$cc" -std=gnu11 -Wall -Wextra -Werror $cflags -o "$output" "$source" \
    $(pkg-config --cflags mirano) $(pkg-config --libs mirano) -lm -lpthread
# The program finds the staged library, not another one.
LD_LIBRARY_PATH="$(dirname "$(dirname "$pc")")" ldd "$output" | grep -q "$stage.*libmirano.so.0" ||
    { echo "c_api_build: the test does not link the staged libmirano.so.0" >&2; exit 1; }
