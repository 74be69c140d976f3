// The one place where a run's failures are written and their statuses
// recorded.
#include <cstdio>

#include "engine.h"

bool report(run_state& run, const outcome& o)
{
    if (!o)
        return false;
    // Written before the status is recorded: the run's first error ends
    // with its message (engine_first_error_end).
    std::fwrite(o->message.data(), 1, o->message.size(), run.settings.message_stream);
    switch (o->kind) {
    case failure_kind::fatal: engine_fail(run, exit_fatal); break;
    case failure_kind::stop_usage: engine_fail(run, exit_incomplete); break;
    case failure_kind::unreadable: engine_note_unreadable(run); break;
    case failure_kind::refused: engine_note_refused(run); break;
    }
    return true;
}

bool report(engine& eng, const outcome& o)
{
    return report(eng.run, o);
}

bool report_page_fault(engine& eng)
{
    return report(eng, take_fault(eng.pg));
}
