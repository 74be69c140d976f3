// The skeleton of a recording format that HACKING.md walks through. It is
// listed only in the test build of the format table (MIRANO_SKELETON_FORMAT),
// never in the shipped one.
#pragma once

#include "formats.h"

// A kind of its own, beyond the shipped kinds.
constexpr int kind_skeleton = 100;

// Accepts a head that starts with the magic word "SKEL": kind_skeleton, else -1.
int skeleton_probe(const probe_input& in);

// Opens rec.path: the header gives the rate and the sample count, mono
// 16-bit little-endian samples follow. A file that is none fails without a
// word (open_result).
open_result read_skeleton(recording& rec);
