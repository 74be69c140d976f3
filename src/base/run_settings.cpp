// The informational messages and the status of a run.
#include "base.h"

#include <cstdarg>

namespace {
// Before the status or note is recorded: the first of them marks the end of
// the run's first error message.
void mark_first_error(run_state& run)
{
    run_status& s = run.status;
    if (s.fatal != 0 || s.incomplete || run.settings.message_stream == nullptr)
        return;
    s.first_error_end = std::ftell(run.settings.message_stream);
}
}  // namespace

void inform(const run_state& run, const char* format, ...)
{
    if (run.settings.quiet)
        return;
    std::va_list values;
    va_start(values, format);
    std::vfprintf(run.settings.message_stream, format, values);
    va_end(values);
}

void engine_fail(run_state& run, int status)
{
    mark_first_error(run);
    if (run.status.fatal == 0)
        run.status.fatal = status;
}

int engine_status(const run_state& run)
{
    return run.status.fatal;
}

void engine_note_unreadable(run_state& run)
{
    mark_first_error(run);
    run.status.incomplete = true;
}

void engine_note_refused(run_state& run)
{
    mark_first_error(run);
    run.status.incomplete = true;
}

int engine_exit_status(const run_state& run)
{
    const run_status& s = run.status;
    return s.fatal != 0 ? s.fatal : s.incomplete ? exit_incomplete : exit_ok;
}

long engine_first_error_end(const run_state& run)
{
    return run.status.first_error_end;
}

void engine_clear_status(run_state& run)
{
    run.status = run_status{};
}
