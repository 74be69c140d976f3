// Libraries opened when a run first needs them: a function found works, and
// a missing library or function leaves null entries and one reason, the
// first, for the caller to report.
#include <gtest/gtest.h>

#include <string>

#include "shared_library.h"

namespace {

TEST(SharedLibrary, FindsTheFunctionsOfALibraryThatIsThere)
{
    shared_library libm = open_shared_library("libm.so.6");
    ASSERT_NE(libm.handle, nullptr) << libm.why_not;
    double (*cosine)(double) = nullptr;
    bind_function(libm, "cos", cosine);
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(libm.why_not, "");
}

TEST(SharedLibrary, KeepsTheFirstReasonWhyALibraryOrFunctionIsMissing)
{
    const struct {
        const char* soname;
        const char* first;
        const char* second;
        std::string why_starts;
    } cases[] = {
        {"libm.so.6", "no_such_function", "cos", "libm.so.6 has no function no_such_function"},
        {"libm.so.6", "cos", "no_such_function", "libm.so.6 has no function no_such_function"},
        {"libm.so.6", "no_such_function", "nor_this_one", "libm.so.6 has no function no_such_function"},
        {"libmirano-absent.so.7", "cos", "sin", "libmirano-absent.so.7"},
    };
    for (const auto& c : cases) {
        shared_library library = open_shared_library(c.soname);
        double (*first)(double) = nullptr;
        double (*second)(double) = nullptr;
        bind_function(library, c.first, first);
        bind_function(library, c.second, second);
        EXPECT_EQ(library.why_not.rfind(c.why_starts, 0), 0u)
            << c.soname << " " << c.first << ": " << library.why_not;
        const bool first_there = library.handle != nullptr && std::string(c.first) == "cos";
        const bool second_there = library.handle != nullptr && std::string(c.second) == "cos";
        EXPECT_EQ(first != nullptr, first_there) << c.soname << " " << c.first;
        EXPECT_EQ(second != nullptr, second_there) << c.soname << " " << c.second;
    }
}

}  // namespace
