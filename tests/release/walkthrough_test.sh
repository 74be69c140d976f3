#!/bin/sh
# The README as a new user follows it, on a clean clone of the committed tree:
# the set-up command that plots (make demo; make test is the command this
# test runs under), then every command block the README marks with
# <!-- walkthrough --> (run from the clone's top, as written) or
# <!-- walkthrough in examples --> (run in a copy of examples/ with mirano on
# PATH), then every example of the manual page. Each file they write is
# checked by its consumer: Ghostscript for EPS, pngcheck for PNG, qpdf for
# PDF, emf2svg-conv for EMF, rsvg-convert for SVG, and the band levels' CSV
# by its columns; flac tests the demo's FLAC file.
# It builds the console program again rather than take the one make test has
# built: make demo from nothing is what a new user runs, and it shows that
# the committed files build, that the program's target names everything it
# needs, and that the build without warnings as errors plots.
#
# Usage: walkthrough_test.sh SOURCE_DIR [JOBS]
set -eu
source_dir=$(cd "$1" && pwd)
jobs=${2:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "walkthrough: $*" >&2; exit 1; }
unset MIRANO

git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || fail "$source_dir is not a git checkout"
git clone -q --no-hardlinks "$source_dir" "$work/mirano"
clone="$work/mirano"
cd "$clone"
echo "walkthrough: make demo (in a clean clone of $(git rev-parse --short HEAD))"
make demo JOBS="$jobs" >"$work/demo.log" 2>&1 || { tail -30 "$work/demo.log" >&2; fail "make demo failed"; }

# The README's marked blocks: the indented lines that follow each marker.
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '
    /^<!-- walkthrough( in examples)? -->$/ { n++; where = ($0 ~ /in examples/) ? "examples" : "top"; open = 1; seen = 0; next }
    open && /^    / { print substr($0, 5) > (dir "/" sprintf("%02d", n) "-" where ".sh"); seen = 1; next }
    open && seen && !/^$/ { open = 0 }
' README.md
[ -n "$(ls "$work/blocks")" ] || fail "the README marks no command block"

mkdir -p "$work/examples"
cp examples/*.mrp examples/*.wav examples/*.tsd "$work/examples/"
PATH_WITH_MIRANO="$clone/build/src/cli:$PATH"
for block in "$work"/blocks/*.sh; do
    case "$block" in
        *-examples.sh) dir="$work/examples" ;;
        *) dir="$clone" ;;
    esac
    echo "walkthrough: README block $(basename "$block" .sh):"
    sed 's/^/    /' "$block"
    (cd "$dir" && PATH="$PATH_WITH_MIRANO" sh -e "$block") >"$work/block.out" 2>"$work/block.err" ||
        { cat "$work/block.err" >&2; fail "a README block failed: $(basename "$block")"; }
done

# The manual page's examples: the lines between .nf and .fi after EXAMPLES.
sed -n '/^\.SH EXAMPLES/,/^\.SH /p' docs/mirano.1 |
    awk '/^\.nf/ { on = 1; next } /^\.fi/ { on = 0 } on && !/^\./ { print }' |
    sed 's/\\-/-/g; s/\\e/\\/g; s/^\\&//' >"$work/man-examples.sh"
[ -s "$work/man-examples.sh" ] || fail "the manual page has no examples"
echo "walkthrough: the manual page's examples:"
sed 's/^/    /' "$work/man-examples.sh"
(cd "$work/examples" && PATH="$PATH_WITH_MIRANO" sh -e "$work/man-examples.sh") 2>"$work/man.err" ||
    { cat "$work/man.err" >&2; fail "an example of the manual page failed"; }

# Every file written, checked by its consumer.
check() {
    case "$1" in
        *.eps) gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$1" ;;
        *.png) pngcheck -q "$1" >/dev/null ;;
        *.pdf) qpdf --check "$1" >/dev/null ;;
        *.emf) emf2svg-conv -i "$1" -o "$work/check.svg" ;;
        *.svg) rsvg-convert -f png -o "$work/check.png" "$1" ;;
        *.flac) flac -s -t "$1" ;;
        *.csv) awk -F, 'NR == 1 { n = NF; ok = ($1 == "time_s") } NF != n { ok = 0 } END { exit !(ok && NR > 1) }' "$1" ;;
        *.log | *.mrp | *.wav | *.tsd | *.TextGrid) return 0 ;;
        *) echo "walkthrough: $1: no consumer checks this kind of file" >&2; return 1 ;;
    esac
}
checked=0
{
    git -C "$clone" status --porcelain --untracked-files=all | sed -n 's/^?? //p' | grep -v '^build' | sed "s|^|$clone/|"
    find "$clone/build/demo" -type f
    find "$work/examples" -type f ! -name '*.mrp' ! -name '*.wav'
} | sort -u >"$work/outputs"
while read -r file; do
    check "$file" || fail "$file does not pass its consumer"
    checked=$((checked + 1))
done <"$work/outputs"
[ "$checked" -gt 10 ] || fail "only $checked outputs were written"
echo "walkthrough: $checked outputs checked"
