// The reference (docs/reference.py, through the generated reference_names.inc)
// against the program's own tables: every parameter with its default, every
// -P name and every file kind is documented, and nothing is documented that
// the program lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "base.h"
#include "device_list.h"
#include "file_kinds.h"
#include "formats.h"
#include "parameters.h"

namespace {

#include "reference_names.inc"

template <typename Row> bool lists(const Row& rows, const char* name)
{
    for (const auto& row : rows)
        if (std::strcmp(row, name) == 0)
            return true;
    return false;
}

TEST(Reference, ByteParametersAreTheStoreInOrderWithTheirDefaults)
{
    const parameter_store store;
    const auto& bpar = store.bpar;
    ASSERT_EQ(std::size(documented_byte_parameters), static_cast<std::size_t>(bp::count - 1));
    for (int i = 1; i < bp::count; ++i) {
        const documented_parameter& doc = documented_byte_parameters[i - 1];
        EXPECT_STREQ(doc.name, bpar_names[i]) << "row " << i;
        EXPECT_EQ(static_cast<int>(doc.default_value), bpar[i]) << bpar_names[i];
    }
}

TEST(Reference, FloatParametersAreTheStoreInOrderWithTheirDefaults)
{
    const parameter_store store;
    const auto& fpar = store.fpar;
    ASSERT_EQ(std::size(documented_float_parameters), static_cast<std::size_t>(fp::count - 1));
    for (int i = 1; i < fp::count; ++i) {
        const documented_parameter& doc = documented_float_parameters[i - 1];
        EXPECT_STREQ(doc.name, fpar_names[i]) << "row " << i;
        EXPECT_EQ(static_cast<float>(doc.default_value), fpar[i]) << fpar_names[i];
    }
}

TEST(Reference, EveryDeviceNameIsDocumentedAndNoOther)
{
    for (const printer_entry& row : printer_table)
        EXPECT_TRUE(lists(documented_device_names, row.name))
            << "-P" << row.name << " is not in the reference";
    for (const char* name : documented_device_names) {
        bool found = false;
        for (const printer_entry& row : printer_table)
            found = found || std::strcmp(row.name, name) == 0;
        EXPECT_TRUE(found) << "the reference names -P" << name << ", which the program lacks";
    }
}

TEST(Reference, EveryFileKindIsDocumentedAndNoOther)
{
    // SDF is no format: it is the kind of a file that matched nothing.
    for (int kind = 0; kind < file_kind_count; ++kind) {
        if (kind == kind_sdf)
            continue;
        EXPECT_TRUE(lists(documented_file_kinds, file_kind_name(kind))) << file_kind_name(kind);
    }
    for (const char* name : documented_file_kinds) {
        bool found = false;
        for (int kind = 0; kind < file_kind_count; ++kind)
            found = found || std::strcmp(file_kind_name(kind), name) == 0;
        EXPECT_TRUE(found) << "the reference names the kind " << name << ", which the program lacks";
    }
}

TEST(Reference, TheShippedFormatTableHoldsOnlyShippedKinds)
{
    // HACKING.md's skeleton is listed in a test build of the table only.
    for (int i = 0; i < sdf_format_count; ++i) {
        EXPECT_GE(sdf_formats[i].kind, 0);
        EXPECT_LT(sdf_formats[i].kind, file_kind_count) << "row " << i << " is no shipped kind";
    }
}

}  // namespace
