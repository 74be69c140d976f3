#!/bin/sh
# The layer check passes on the source tree, and reports an include that
# climbs a layer or crosses between sdf and plot in a scratch tree.
set -e
src="$1"
"$src/scripts/check-layers" "$src"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src/base" "$scratch/src/sdf" "$scratch/src/plot" "$scratch/src/engine"
echo '#pragma once' > "$scratch/src/base/base.h"
echo '#pragma once' > "$scratch/src/engine/engine.h"
echo '#pragma once' > "$scratch/src/plot/plot.h"
printf '#include "base.h"\n#include "engine.h"\n' > "$scratch/src/sdf/wav.cpp"
printf '#include "plot.h"\n' > "$scratch/src/sdf/mat.cpp"
if out=$("$src/scripts/check-layers" "$scratch"); then
    echo "check-layers accepted a layering fault"; exit 1
fi
expected="src/sdf/mat.cpp:1: src/sdf includes plot.h of src/plot
src/sdf/wav.cpp:2: src/sdf includes engine.h of src/engine"
[ "$out" = "$expected" ] || { echo "unexpected report:"; echo "$out"; exit 1; }
