// Failures: what ends a step of a run, returned up the call chain to the
// engine, which writes the message to its sink and records the status.
//
// Each layer lists its failures once, as X(id, kind, "message format"), and
// generates from the list an enum of ids and a table of texts (failure_text)
// in the same order; a failure is made from an id and the values its format
// takes. The lower layers write none of these messages themselves.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

// How a failure ends the run: the status it records.
enum class failure_kind : unsigned char {
    fatal,       // the run stops, status 1 (output files, device, allocation)
    stop_usage,  // the run stops, status 2 (an unknown long option)
    unreadable,  // a file could not be opened or read; the run goes on, status 2
    refused,     // the set-up refused a plot; the run goes on, status 2
};

// One row of a layer's table: the kind and the printf format of the message,
// line end included.
struct failure_text {
    failure_kind kind;
    const char* format;
};

// A failure that happened: its kind and the whole message, as it is written.
struct failure {
    failure_kind kind = failure_kind::fatal;
    std::string message;
};

// What a step that may fail returns: nothing when it went well.
using outcome = std::optional<failure>;

// The failure of a table row, its format filled with the values.
template <typename... Values> failure make_failure(const failure_text& row, Values... values)
{
    failure f{row.kind, {}};
    if constexpr (sizeof...(Values) == 0) {
        f.message = row.format;
    } else {
        const int n = std::snprintf(nullptr, 0, row.format, values...);
        if (n > 0) {
            f.message.resize(static_cast<std::size_t>(n));
            std::snprintf(f.message.data(), f.message.size() + 1, row.format, values...);
        }
    }
    return f;
}

// Generates a layer's enum of ids and its table from its list:
//     #define MIRANO_SDF_FAILURES(X) X(no_header, unreadable, "...\n") ...
//     MIRANO_FAILURE_TABLE(sdf_failure, sdf_failure_texts, MIRANO_SDF_FAILURES)
// gives enum class sdf_failure and sdf_failure_texts[], and
// sdf_fail(id, values...) the failure of a row.
#define MIRANO_FAILURE_ID(id, kind, format)  id,
#define MIRANO_FAILURE_ROW(id, kind, format) {failure_kind::kind, format},
#define MIRANO_FAILURE_TABLE(enum_name, table_name, fail_name, LIST)                \
    enum class enum_name : int { LIST(MIRANO_FAILURE_ID) };                         \
    inline constexpr failure_text table_name[] = {LIST(MIRANO_FAILURE_ROW)};        \
    template <typename... Values> failure fail_name(enum_name id, Values... values) \
    {                                                                               \
        return make_failure(table_name[static_cast<int>(id)], values...);           \
    }
