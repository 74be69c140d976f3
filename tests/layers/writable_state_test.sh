#!/bin/sh
# The engine's libraries define no writable data beyond the allow-list, and
# the check reports a new global, a file static and an allow-list entry
# that names nothing, in a scratch library.
# Usage: writable_state_test.sh SOURCE_DIR CXX ALLOW_LIST LIBRARY.a...
set -e
src="$1"
cxx="$2"
shift 2
"$src/scripts/check-writable-state" "$@"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat > "$scratch/state.cpp" <<'CODE'
int counter;
namespace {
int calls = 1;
}
int count() { return ++counter + calls++; }
const int table[] = {1, 2};
int first() { return table[0]; }
CODE
"$cxx" -c "$scratch/state.cpp" -o "$scratch/state.o"
ar rcs "$scratch/libmirano_probe.a" "$scratch/state.o"
printf 'mirano_probe gone_cache  # a cache that was removed\nmirano_probe counter\n' > "$scratch/allow"
if out=$("$src/scripts/check-writable-state" "$scratch/allow" "$scratch/libmirano_probe.a"); then
    echo "check-writable-state accepted writable state"; exit 1
fi
expected="$scratch/allow:2: no reason given: mirano_probe counter
mirano_probe: writable symbol (anonymous namespace)::calls
mirano_probe: writable symbol counter
$scratch/allow:1: mirano_probe no longer defines gone_cache"
[ "$out" = "$expected" ] || { echo "unexpected report:"; echo "$out"; exit 1; }
