#!/bin/sh
# The README's GNU parallel recipe on a corpus of 200 short recordings with a
# corrupt one among them: every other page is written and sound, the run's
# status counts the one failure, and the job log names the corrupt recording
# with its exit status 2. Then the xargs recipe, which reports it too.
#
# Usage: corpus_test.sh MIRANO SOURCE_DIR
set -eu
mirano_dir=$(cd "$(dirname "$1")" && pwd)
source_dir=$(cd "$2" && pwd)
command -v parallel >/dev/null || { echo "corpus_test: GNU parallel is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "corpus_test: $*" >&2; exit 1; }

"$source_dir/scripts/make-corpus" "$work/corpus" 200 0.2 8000
# rec0100.wav: a WAVE header whose format chunk is cut short.
printf 'RIFF\020\000\000\000WAVEfmt \020\000\000\000\001\000' >"$work/corpus/rec0100.wav"

cd "$work"
export PATH="$mirano_dir:$PATH" HOME="$work"
unset MIRANO
mkdir -p pages
# The recipe, as the README gives it.
status=0
parallel --joblog plots.log mirano --quiet -Pps -o pages/{/.}.eps {} ::: corpus/*.wav \
    >stdout.log 2>stderr.log </dev/null || status=$?
[ "$status" -eq 1 ] || fail "parallel's status is $status, not 1 (one failed recording)"

# The job log: 200 jobs, one failed, named, with mirano's status 2.
[ "$(tail -n +2 plots.log | wc -l)" -eq 200 ] || fail "the job log does not hold 200 jobs"
failed=$(awk -F'\t' 'NR > 1 && $7 != 0 { print $7, $NF }' plots.log)
[ "$failed" = "2 mirano --quiet -Pps -o pages/rec0100.eps corpus/rec0100.wav" ] ||
    fail "the job log's failures are: $failed"
grep -q "can't open file corpus/rec0100.wav" stderr.log || fail "the corrupt recording is not reported"
# --quiet: the sound runs say nothing, so the log is the corrupt one's lines.
[ "$(wc -l <stderr.log)" -le 3 ] || fail "sound runs wrote to standard error: $(head -n 5 stderr.log)"

# Every other page is written, whole.
pages=0
for page in pages/*.eps; do
    [ "$page" = pages/rec0100.eps ] && continue
    head -c 11 "$page" | grep -q '^%!PS-Adobe' || fail "$page does not start as PostScript"
    tail -c 200 "$page" | grep -q '%%EOF' || fail "$page is cut short"
    pages=$((pages + 1))
done
[ "$pages" -eq 199 ] || fail "$pages pages written, not 199"
for page in pages/rec0001.eps pages/rec0099.eps pages/rec0101.eps pages/rec0200.eps; do
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$page" || fail "Ghostscript rejects $page"
done

# The xargs recipe, as the README gives it: xargs says 123 (some run failed),
# and each failed run names itself with its status.
rm -rf pages && mkdir -p pages
status=0
find corpus -name '*.wav' -print0 |
    xargs -0 -P "$(nproc)" -I{} sh -c 'mirano --quiet -Pps -o "pages/$(basename "$1" .wav).eps" "$1" ||
        { s=$?; echo "status $s: $1" >&2; exit $s; }' sh {} 2>xargs.log || status=$?
[ "$status" -eq 123 ] || fail "xargs's status is $status, not 123"
[ "$(grep '^status ' xargs.log)" = "status 2: corpus/rec0100.wav" ] ||
    fail "xargs's failures are: $(grep '^status ' xargs.log)"
# The failed run leaves no file behind.
[ "$(ls -A pages | wc -l)" -eq 199 ] || fail "xargs wrote $(ls -A pages | wc -l) page files, not 199"
[ ! -e pages/rec0100.eps ] || fail "the failed run left pages/rec0100.eps"
echo "corpus_test: 199 pages, rec0100.wav reported with status 2, by parallel and by xargs"
