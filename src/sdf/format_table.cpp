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

// The rows of the list, for the checks and the name table below; only the
// compiler reads them.
consteval auto kind_rows()
{
#define MIRANO_KIND_ROW(id, number, name, ...) kind_row{number, name},
    return std::array{MIRANO_FILE_KINDS(MIRANO_KIND_ROW, MIRANO_KIND_ROW)};
#undef MIRANO_KIND_ROW
}
static_assert(kind_rows().size() == file_kind_count);

// A printed name held in the table itself, so that the table holds no
// pointers and lies in read-only data.
constexpr std::size_t name_room = 8;
struct kind_name {
    char text[name_room] = {};
};

consteval bool names_fit()
{
    for (const kind_row& r : kind_rows()) {
        std::size_t n = 0;
        while (r.name[n] != '\0')
            ++n;
        if (n >= name_room)
            return false;
    }
    return true;
}
static_assert(names_fit(), "a kind name is longer than name_room - 1 characters");

// The names by kind number. A number outside 0..count-1 fails to compile
// here; a number used twice leaves a gap that the assertion below finds.
constexpr std::array<kind_name, file_kind_count> kind_names = [] {
    std::array<kind_name, file_kind_count> names{};
    for (const kind_row& r : kind_rows())
        for (std::size_t i = 0; r.name[i] != '\0'; ++i)
            names[static_cast<std::size_t>(r.number)].text[i] = r.name[i];
    return names;
}();

consteval bool every_number_named()
{
    for (const kind_name& n : kind_names)
        if (n.text[0] == '\0')
            return false;
    return true;
}
static_assert(every_number_named(), "file kinds must be numbered 0 .. file_kind_count - 1, once each");

}  // namespace

const char* file_kind_name(int kind)
{
    return kind >= 0 && kind < file_kind_count ? kind_names[static_cast<std::size_t>(kind)].text : "?";
}

#define MIRANO_NO_ROW(...)
// Each fetch operation has its stretch read beside it, named after it.
#define MIRANO_FORMAT_ROW(id, number, name, probe_op, reader_op, fetch_op) \
    {.kind = kind_##id, .probe = probe_op, .reader = reader_op, .fetch = fetch_op, .run = fetch_op##_run},
constexpr sdf_format sdf_formats[] = {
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
constexpr int sdf_format_count = static_cast<int>(std::size(sdf_formats));

const sdf_format* find_format(int kind)
{
    for (const sdf_format& f : sdf_formats)
        if (f.kind == kind)
            return &f;
    return nullptr;
}
