#!/bin/sh
# The Debian package as a user gets it: built by CPack from a build tree,
# unpacked into a root of our own (dpkg -x), and its mirano run on the example
# it ships; each page must be sound PostScript with a spectrogram's ink on it.
# The same files must come from cmake --install, and the desktop files must
# pass their validators.
#
# Usage: package_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/pkg/mirano_*.deb)

# Declared dependencies: every shared library a packaged program needs comes
# from a package that Depends names.
depends=$(dpkg-deb -f "$deb" Depends)
dpkg -x "$deb" "$work/root"
# The console program links the drawing, codec and compression libraries as
# shared objects, so their packages' updates reach it, and dpkg-shlibdeps
# declares them (a newer release may name them with a t64 suffix).
needed=$(objdump -p "$work/root/usr/bin/mirano" | awk '$1 == "NEEDED" { print $2 }')
for soname in libcairo.so.2 libsndfile.so.1 libz.so.1; do
    echo "$needed" | grep -qx "$soname" || fail "mirano does not link $soname as a shared library"
done
for package in libcairo2 libsndfile1 zlib1g; do
    echo "$depends" | tr ',|' '\n\n' | sed 's/^ *//' | grep -Eq "^${package}(t64)?( |$)" ||
        fail "Depends lacks $package: $depends"
done
# Only the libraries a program names itself (NEEDED); theirs are declared by
# their own packages.
for program in "$work"/root/usr/bin/*; do
    needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
    ldd "$program" 2>/dev/null | awk '/=> \// { print $1, $3 }' | while read -r soname library; do
        echo "$needed" | grep -qx "$soname" || continue
        owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | head -1 | cut -d: -f1) ||
            owner=$(dpkg -S "$library" 2>/dev/null | head -1 | cut -d: -f1)
        [ -n "$owner" ] || continue
        case ", $depends" in
            *", $owner "* | *", $owner,"* | *", $owner") ;;
            *) fail "$(basename "$program") needs $(basename "$library") of $owner, which Depends lacks: $depends" ;;
        esac
    done
done
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' | grep -v '/$' | sort >"$work/deb-files"
if grep -qx 'usr/bin/wmirano' "$work/deb-files"; then
    gui_files="usr/share/man/man1/wmirano.1 usr/share/applications/wmirano.desktop
usr/share/icons/hicolor/scalable/apps/wmirano.svg"
else
    gui_files=""
fi
for f in usr/bin/mirano usr/share/man/man1/mirano.1 usr/share/mime/packages/mirano.xml \
         usr/share/doc/mirano/examples/demo.mrp usr/share/doc/mirano/examples/speech.wav $gui_files; do
    grep -qx "$f" "$work/deb-files" || fail "the package lacks $f"
done

# cmake --install gives the same files.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./|usr/|' | sort) >"$work/install-files"
diff "$work/deb-files" "$work/install-files" >&2 || fail "cmake --install and the package install different files"
# And so does make install PREFIX=..., with DESTDIR for staging.
if [ "$build" = "$source/build-release" ]; then
    make -s -C "$source" install PREFIX=/opt/mirano DESTDIR="$work/stage" >/dev/null
    (cd "$work/stage/opt/mirano" && find . -type f | sed 's|^\./|usr/|' | sort) >"$work/make-files"
    diff "$work/deb-files" "$work/make-files" >&2 || fail "make install and the package install different files"
fi

# Unpacked into a fresh root, the packaged program plots the packaged example.
examples="$work/root/usr/share/doc/mirano/examples"
cd "$work"
env -u MIRANO "$work/root/usr/bin/mirano" -q -Pps -o page.eps "$examples/demo.mrp" "$examples/speech.wav" \
    2>"$work/run.log" || { cat "$work/run.log" >&2; fail "the packaged mirano failed"; }
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage page.eps || fail "Ghostscript rejects the page"
# Ink coverage of each page (the black channel): a spectrogram page is well
# inked; an empty frame with labels is not.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=inkcov -o - page.eps >"$work/ink"
pages=$(wc -l <"$work/ink")
[ "$pages" -eq 2 ] || fail "expected the example's 2 pages, got $pages"
awk '{ if ($4 < 0.05) { print "page " NR " has ink " $4; bad = 1 } } END { exit bad }' "$work/ink" >&2 ||
    fail "a page lacks its spectrogram"

# The manual page formats, the file types load into a MIME database, and the
# desktop entry is valid.
groff -man -ww -z "$work/root/usr/share/man/man1/mirano.1" || fail "the manual page does not format"
mkdir -p "$work/mime/packages"
cp "$work/root/usr/share/mime/packages/mirano.xml" "$work/mime/packages/"
update-mime-database "$work/mime" 2>/dev/null || fail "update-mime-database rejects mirano.xml"
grep -q 'text/x-mirano-parameters:\*\.mrp' "$work/mime/globs2" || fail "*.mrp is not a parameter file"
desktop="$source/packaging/wmirano.desktop"
[ -z "$gui_files" ] || desktop="$work/root/usr/share/applications/wmirano.desktop"
desktop-file-validate "$desktop" || fail "invalid desktop entry"
echo "package_test: $(basename "$deb"): $(wc -l <"$work/deb-files") files; Depends: $depends"
