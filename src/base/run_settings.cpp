// The run settings, the interpreter's paths, the argument words and the
// fatal status of a run.
#include "base.h"

#include <cstdarg>

run_settings_t run_settings;
// Defined here, below the readers that open its paths; the interpreter sets them.
interpreter_state_t interp;
std::vector<std::string> arg_words(max_arg_words);
int arg_count = 0;

namespace {
int fatal_status = 0;
bool incomplete = false;  // a file could not be read, or a plot was refused
long first_error_end = -1;

// Before the status or note is recorded: the first of them marks the end of
// the run's first error message.
void mark_first_error()
{
    if (fatal_status != 0 || incomplete || run_settings.message_stream == nullptr)
        return;
    first_error_end = std::ftell(run_settings.message_stream);
}
}  // namespace

void inform(const char* format, ...)
{
    if (run_settings.quiet)
        return;
    std::va_list values;
    va_start(values, format);
    std::vfprintf(run_settings.message_stream, format, values);
    va_end(values);
}

void engine_fail(int status)
{
    mark_first_error();
    if (fatal_status == 0)
        fatal_status = status;
}

int engine_status()
{
    return fatal_status;
}

void engine_note_unreadable()
{
    mark_first_error();
    incomplete = true;
}

void engine_note_refused()
{
    mark_first_error();
    incomplete = true;
}

int engine_exit_status()
{
    return fatal_status != 0 ? fatal_status : incomplete ? exit_incomplete : exit_ok;
}

long engine_first_error_end()
{
    return first_error_end;
}

void engine_clear_status()
{
    fatal_status = 0;
    incomplete = false;
    first_error_end = -1;
}
