// The run settings, the argument words and the fatal status of a run.
#include "base.h"

#include <cstdarg>

run_settings_t run_settings;
std::vector<std::string> arg_words(max_arg_words);
int arg_count = 0;

namespace {
int fatal_status = 0;
bool incomplete = false;  // a file could not be read, or a plot was refused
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
    if (fatal_status == 0)
        fatal_status = status;
}

int engine_status()
{
    return fatal_status;
}

void engine_note_unreadable()
{
    incomplete = true;
}

void engine_note_refused()
{
    incomplete = true;
}

int engine_exit_status()
{
    return fatal_status != 0 ? fatal_status : incomplete ? exit_incomplete : exit_ok;
}

void engine_clear_status()
{
    fatal_status = 0;
    incomplete = false;
}
