// The run settings, the argument words and the fatal status of a run.
#include "base.h"

run_settings_t run_settings;
std::vector<std::string> arg_words(max_arg_words);
int arg_count = 0;

namespace {
int fatal_status = 0;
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

void engine_clear_status()
{
    fatal_status = 0;
}
