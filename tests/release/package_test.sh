#!/bin/sh
# The Debian packages as a user gets them: built by CPack from a build tree,
# each checked by lintian, unpacked into a root of our own (dpkg -x), and the
# console program run from there on the examples it ships; each page must be
# sound PostScript, the demo's pages with a spectrogram's ink on them. Each
# package's Depends must be what its programs link, and the console package's
# dependencies, followed to their end, must hold no Qt and no ALSA. The same
# files must come from cmake --install and make install, which build nothing
# but what they install, and the desktop files must pass their validators.
#
# Usage: package_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
# The package names of a Depends value, one a line, alternatives included.
names() { tr ',|' '\n\n' | sed 's/^ *//; s/[ :(].*//' | grep -v '^$' | sort -u; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
mirano_deb=$(ls "$work"/pkg/mirano_*.deb)
debs=$(ls "$work"/pkg/*.deb)
version=$(dpkg-deb -f "$mirano_deb" Version)

# lintian accepts every package: no error and no warning.
lintian --fail-on error,warning $debs >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian rejects a package"; }
changelog=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -S Version)
[ "$changelog" = "$version" ] ||
    fail "the changelog's last entry is $changelog, the packages are $version"

# Every package unpacked into one root, as installing all of them would.
# The files of package NAME are listed in $work/NAME.files.
for deb in $debs; do
    dpkg -x "$deb" "$work/root"
    package=$(dpkg-deb -f "$deb" Package)
    dpkg-deb -c "$deb" | awk '$1 !~ /^l/ {print $NF}' | sed 's|^\./||' | grep -v '/$' | sort >"$work/$package.files"
    # Symbolic links as NAME -> TARGET, one a line.
    dpkg-deb -c "$deb" | awk '$1 ~ /^l/ {print $(NF-2), $NF}' | sed 's|^\./||' | sort >"$work/$package.links"
done
sort "$work"/*.files >"$work/deb-files"

# Each package's Depends, but for its siblings of this version and the
# libraries the console program opens when a run needs them (checked below),
# is what dpkg-shlibdeps finds its programs need, and names the package of
# every library its programs link themselves (NEEDED).
opened='^(libcairo2|libfontconfig1|libsndfile1) '
mkdir -p "$work/shlibs/debian"
printf 'Source: check\n\nPackage: check\nArchitecture: any\n' >"$work/shlibs/debian/control"
for deb in $debs; do
    package=$(dpkg-deb -f "$deb" Package)
    depends=$(dpkg-deb -f "$deb" Depends)
    own=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//' | grep -v " (= $version)$" | grep -Ev "$opened" |
        paste -sd, | sed 's/,/, /g')
    programs=$(sed -n 's|^usr/bin/||p' "$work/$package.files")
    [ -n "$programs" ] || continue
    found=$(cd "$work/shlibs" && for p in $programs; do printf '%s ' "$work/root/usr/bin/$p"; done |
        xargs dpkg-shlibdeps -O 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
    [ "$own" = "$found" ] || fail "$package Depends $own; its programs need $found"
    # Each library as ldd finds it and as its link resolves: dpkg knows one of
    # the two where /lib is a link to /usr/lib.
    for p in $programs; do
        needed=$(objdump -p "$work/root/usr/bin/$p" | awk '$1 == "NEEDED" { print $2 }')
        ldd "$work/root/usr/bin/$p" | awk '/=> \// { print $1, $3 }' | while read -r soname library; do
            if echo "$needed" | grep -qx "$soname"; then echo "$library $(readlink -f "$library")"; fi
        done
    done >"$work/libraries"
    # shellcheck disable=SC2046 # one path a word
    dpkg -S $(cat "$work/libraries") 2>/dev/null | grep -v '^diversion by' >"$work/owned" || true
    while read -r library real; do
        awk -v a="$library" -v b="$real" '$NF == a || $NF == b { found = 1 } END { exit !found }' "$work/owned" ||
            fail "$package: $library belongs to no package"
    done <"$work/libraries"
    cut -d: -f1 "$work/owned" | sort -u >"$work/owners"
    echo "$depends" | names | comm -13 - "$work/owners" >"$work/undeclared"
    [ ! -s "$work/undeclared" ] || fail "$package's Depends lacks $(cat "$work/undeclared"): $depends"
done
# The console program links the compression library as a shared object and
# opens the drawing, font and codec libraries by their sonames when a run
# needs them (it holds none of them itself), so their packages' updates
# reach it; its Depends name the packages of those it opens.
needed=$(objdump -p "$work/root/usr/bin/mirano" | awk '$1 == "NEEDED" { print $2 }')
echo "$needed" | grep -qx libz.so.1 || fail "mirano does not link libz.so.1 as a shared library"
for soname in libcairo.so.2 libfontconfig.so.1 libsndfile.so.1; do
    strings "$work/root/usr/bin/mirano" | grep -qF "$soname" || fail "mirano does not open $soname"
done
for package in libcairo2 libfontconfig1 libsndfile1; do
    dpkg-deb -f "$mirano_deb" Depends | names | grep -qx "$package" || fail "mirano's Depends lacks $package"
    dpkg-deb -f "$(ls "$work"/pkg/libmirano0_*.deb)" Depends | names | grep -qx "$package" ||
        fail "libmirano0's Depends lacks $package, which the library opens as the program does"
done
# The console package installs alone without Qt or ALSA: its Depends and
# Pre-Depends, followed through the installed packages to their end (every
# alternative), name none.
dpkg-query -W -f='${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n' >"$work/status"
closure=$(dpkg-deb -f "$mirano_deb" Depends | names | python3 -c '
import re, sys
deps, provided = {}, {}
for line in open(sys.argv[1], encoding="utf-8"):
    name, depends, provides = line.rstrip("\n").split("\t")
    split = lambda v: [re.sub(r"[ :(].*", "", w.strip()) for w in re.split("[,|]", v) if w.strip()]
    deps[name] = split(depends)
    for p in split(provides):
        provided.setdefault(p, []).append(name)
seen, queue = set(), sys.stdin.read().split()
while queue:
    name = queue.pop()
    if name in seen:
        continue
    seen.add(name)
    queue += deps.get(name, []) + provided.get(name, [])
print("\n".join(sorted(seen)))' "$work/status")
echo "$closure" | grep -qx libcairo2 || fail "the closure of mirano's Depends lacks libcairo2: $closure"
qt=$(echo "$closure" | grep -E '^(libqt|qt[0-9]|libasound|alsa)' || true)
[ -z "$qt" ] || fail "installing mirano installs $(echo $qt)"

for f in usr/bin/mirano usr/share/man/man1/mirano.1.gz usr/share/doc/mirano/copyright \
         usr/share/doc/mirano/changelog.gz usr/share/doc/mirano/examples/demo.mrp \
         usr/share/doc/mirano/examples/speech.wav; do
    grep -qx "$f" "$work/mirano.files" || fail "the mirano package lacks $f"
done
if [ -x "$build/src/gui/wmirano" ]; then
    wmirano_deb=$(ls "$work"/pkg/wmirano_*.deb) || fail "no wmirano package"
    for f in usr/bin/wmirano usr/share/man/man1/wmirano.1.gz usr/share/applications/wmirano.desktop \
             usr/share/icons/hicolor/scalable/apps/wmirano.svg usr/share/mime/packages/mirano.xml \
             usr/share/doc/wmirano/copyright; do
        grep -qx "$f" "$work/wmirano.files" || fail "the wmirano package lacks $f"
    done
    dpkg-deb -f "$wmirano_deb" Depends | grep -q "^mirano (= $version)," ||
        fail "wmirano does not depend on mirano $version"
fi

# make install and make package build the installed targets only: no test
# program, benchmark or fuzz target is among the commands of target dist.
tests=$(ninja -C "$build" -t commands dist | grep -E '(tests|bench|fuzz)/|gtest|benchmark' | head -3)
[ -z "$tests" ] || fail "target dist builds more than it installs: $tests"
# GCC's note on passing eight-lane vectors (the AVX2 paths) is not printed.
python3 -c '
import json, re, sys
for entry in json.load(open(sys.argv[1])):
    if "target(\"avx" in open(entry["file"], encoding="utf-8").read():
        print(re.sub(r" -o \S+", " -o /dev/null", entry["command"]))
' "$build/compile_commands.json" >"$work/vector-sources"
[ -s "$work/vector-sources" ] || fail "no source with an AVX2 path in $build/compile_commands.json"
while read -r command; do
    (cd "$build" && sh -c "$command") >"$work/compile.log" 2>&1
    [ ! -s "$work/compile.log" ] || { cat "$work/compile.log" >&2; fail "a compile prints: $command"; }
done <"$work/vector-sources"

# The library's packages: libmirano0 the library under its SONAME, and
# libmirano-dev the header, the link to build with and mirano.pc, through
# which a C program builds and runs from the unpacked root alone.
library=$(sed -n 's|^\(usr/lib/.*libmirano\.so\.0\.[0-9]*\)$|\1|p' "$work/libmirano0.files")
[ -n "$library" ] || fail "the libmirano0 package lacks libmirano.so.0.N"
grep -qx "${library%.*} $(basename "$library")" "$work/libmirano0.links" ||
    fail "libmirano0 lacks the link libmirano.so.0 to $(basename "$library")"
for f in usr/include/mirano.h "$(dirname "$library")/pkgconfig/mirano.pc" usr/share/doc/libmirano-dev/copyright; do
    grep -qx "$f" "$work/libmirano-dev.files" || fail "the libmirano-dev package lacks $f"
done
grep -qx "${library%.*.*} libmirano.so.0" "$work/libmirano-dev.links" || fail "libmirano-dev lacks the link libmirano.so"
dpkg-deb -f "$work"/pkg/libmirano-dev_*.deb Depends | grep -q "libmirano0 (= $version)" ||
    fail "libmirano-dev does not depend on libmirano0 $version"
objdump -p "$work/root/$library" | awk '$1 == "SONAME" { print $2 }' | grep -qx libmirano.so.0 ||
    fail "the library's SONAME is not libmirano.so.0"
printf '#include <mirano.h>\n#include <stdio.h>\nint main(void) { puts(mirano_version()); return 0; }\n' >"$work/version.c"
pc_dir="$work/root/$(dirname "$library")/pkgconfig"
# shellcheck disable=SC2046 # the flags are separate words
cc -o "$work/version" "$work/version.c" $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs mirano) ||
    fail "a C program does not build with the packaged mirano.pc"
[ "$(LD_LIBRARY_PATH="$work/root/$(dirname "$library")" "$work/version")" = "$version" ] ||
    fail "the packaged library does not give version $version"

# cmake --install gives the packages' files.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./|usr/|' | sort) >"$work/install-files"
diff "$work/deb-files" "$work/install-files" >&2 || fail "cmake --install and the packages install different files"
# And so does make install PREFIX=..., with DESTDIR for staging; its log
# shows that it builds target dist alone and prints no warning.
if [ "$build" = "$source/build-release" ]; then
    make -C "$source" install PREFIX=/opt/mirano DESTDIR="$work/stage" >"$work/make.log" 2>&1 ||
        { cat "$work/make.log" >&2; fail "make install failed"; }
    grep -q -- "--target dist$" "$work/make.log" || fail "make install builds more than target dist"
    ! grep -Ei 'warning|note:|QStandardPaths' "$work/make.log" >&2 || fail "make install prints a warning"
    (cd "$work/stage/opt/mirano" && find . -type f | sed 's|^\./|usr/|' | sort) >"$work/make-files"
    diff "$work/deb-files" "$work/make-files" >&2 || fail "make install and the packages install different files"
fi

# Unpacked into a fresh root, the packaged program plots every example of the
# gallery, in a copy of the examples it ships.
cp -r "$work/root/usr/share/doc/mirano/examples" "$work/run"
cd "$work/run"
grep -v '^#' "$source/examples/gallery.list" | while read -r name words; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086 # the words are separate arguments
    env -u MIRANO "$work/root/usr/bin/mirano" -q -Pps -o "$name.eps" "$name.mrp" $words 2>"$name.log" ||
        { cat "$name.log" >&2; fail "the packaged mirano failed on $name.mrp"; }
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$name.eps" || fail "Ghostscript rejects $name.eps"
done
# Ink coverage of each page of the demo (the black channel): a spectrogram
# page is well inked; an empty frame with labels is not.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=inkcov -o - demo.eps >"$work/ink"
pages=$(wc -l <"$work/ink")
[ "$pages" -eq 2 ] || fail "expected the demo's 2 pages, got $pages"
awk '{ if ($4 < 0.05) { print "page " NR " has ink " $4; bad = 1 } } END { exit bad }' "$work/ink" >&2 ||
    fail "a page lacks its spectrogram"

# The manual pages format, the file types load into a MIME database, and the
# desktop entry is valid.
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    zcat "$page" | groff -man -ww -z || fail "$(basename "$page") does not format"
done
mkdir -p "$work/mime/packages"
cp "$source/packaging/mirano-mime.xml" "$work/mime/packages/mirano.xml"
update-mime-database "$work/mime" 2>/dev/null || fail "update-mime-database rejects mirano.xml"
grep -q 'text/x-mirano-parameters:\*\.mrp' "$work/mime/globs2" || fail "*.mrp is not a parameter file"
desktop-file-validate "$source/packaging/wmirano.desktop" || fail "invalid desktop entry"
# The Python package: unpacked with the library, Debian's interpreter
# imports the module from it and plots the example recording with the bytes
# of the packaged program.
if python_deb=$(ls "$work"/pkg/python3-mirano_*.deb 2>/dev/null); then
    python_depends=$(dpkg-deb -f "$python_deb" Depends)
    for needed in "libmirano0 (= $version)" python3-numpy "python3 (<< "; do
        echo "$python_depends" | grep -qF "$needed" || fail "python3-mirano's Depends lacks $needed: $python_depends"
    done
    grep -q '^usr/lib/python3/dist-packages/mirano/_mirano\.cpython-.*\.so$' "$work/python3-mirano.files" ||
        fail "the python3-mirano package lacks the compiled module"
    for f in __init__.py __init__.pyi py.typed; do
        grep -qx "usr/lib/python3/dist-packages/mirano/$f" "$work/python3-mirano.files" ||
            fail "the python3-mirano package lacks mirano/$f"
    done
    env -u MIRANO "$work/root/usr/bin/mirano" --quiet -o cli.png speech.wav
    env -u MIRANO PYTHONPATH="$work/root/usr/lib/python3/dist-packages" \
        LD_LIBRARY_PATH="$work/root/$(dirname "$library")" /usr/bin/python3 -c '
import mirano
open("python.png", "wb").write(mirano.plot("speech.wav").data)' || fail "the packaged module does not plot"
    cmp -s cli.png python.png || fail "the packaged module's page differs from the packaged program's"
fi
for deb in $debs; do
    package=$(dpkg-deb -f "$deb" Package)
    echo "package_test: $(basename "$deb"): $(wc -l <"$work/$package.files") files; Depends: $(dpkg-deb -f "$deb" Depends)"
done
