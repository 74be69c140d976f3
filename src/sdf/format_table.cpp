// The format table and the kind names, both generated from the one list of
// file kinds.
#include <array>
#include <iterator>

#include "base.h"
#include "formats.h"
#include "sdf.h"
#ifdef MIRANO_SKELETON_FORMAT
#include "skeleton.h"
#endif

namespace {

struct kind_row {
    int number;
    const char* name;
};

#define MIRANO_KIND_ROW(id, number, name, ...) {number, name},
constexpr kind_row kind_rows[] = {MIRANO_FILE_KINDS(MIRANO_KIND_ROW, MIRANO_KIND_ROW)};
#undef MIRANO_KIND_ROW
static_assert(std::size(kind_rows) == file_kind_count);

// The names by kind number. A number outside 0..count-1 fails to compile
// here; a number used twice leaves a gap that the assertion below finds.
constexpr std::array<const char*, file_kind_count> kind_names = [] {
    std::array<const char*, file_kind_count> names{};
    for (const kind_row& r : kind_rows)
        names[static_cast<std::size_t>(r.number)] = r.name;
    return names;
}();

constexpr bool every_number_named()
{
    for (const char* n : kind_names)
        if (n == nullptr)
            return false;
    return true;
}
static_assert(every_number_named(), "file kinds must be numbered 0 .. file_kind_count - 1, once each");

}  // namespace

const char* file_kind_name(int kind)
{
    return kind >= 0 && kind < file_kind_count ? kind_names[static_cast<std::size_t>(kind)] : "?";
}

#define MIRANO_NO_ROW(...)
// Each fetch operation has its stretch read beside it, named after it.
#define MIRANO_FORMAT_ROW(id, number, name, probe_op, reader_op, fetch_op) \
    {.kind = kind_##id, .probe = probe_op, .reader = reader_op, .fetch = fetch_op, .run = fetch_op##_run},
const sdf_format sdf_formats[] = {
#ifdef MIRANO_SKELETON_FORMAT
    // HACKING.md's skeleton, in the test build of this table only; its magic
    // word is strong, so it is probed first.
    {.kind = kind_skeleton,
     .probe = skeleton_probe,
     .reader = read_skeleton,
     .fetch = block_fetch,
     .run = block_fetch_run},
#endif
    MIRANO_FILE_KINDS(MIRANO_NO_ROW, MIRANO_FORMAT_ROW)};
#undef MIRANO_FORMAT_ROW
#undef MIRANO_NO_ROW
const int sdf_format_count = static_cast<int>(std::size(sdf_formats));

const sdf_format* find_format(int kind)
{
    for (const sdf_format& f : sdf_formats)
        if (f.kind == kind)
            return &f;
    return nullptr;
}
