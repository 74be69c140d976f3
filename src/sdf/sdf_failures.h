// The failures of the sampled-data layer: what ends an open of a recording
// or of a time-step file. The readers return them; the engine writes them.
#pragma once

#include "failure.h"

// A time-step header's complaints end in no line end: the line of the failed
// open follows them. The type detection, which goes on to the other types
// after a complaint, writes the complaint alone.
#define MIRANO_TSD_NOT_TIME_STEP "ERROR:  not a time-step file"
#define MIRANO_TSD_BAD_FORMAT    "ERROR:  unsupported format: ifrmt=%d"
#define MIRANO_TSD_CANNOT_OPEN   "ERROR :  can't open %s\n"

// Values: the path, then why, for the rows that take them; the format code
// before the path for tsd_bad_format; the path twice for tsd_no_buffer.
#define MIRANO_SDF_FAILURES(X)                                                        \
    X(unreadable_recording, unreadable, "can't read %s: %s\n")                        \
    X(unreadable_wav, unreadable, "can't read WAV file %s: %s\n")                     \
    X(snd_no_data, unreadable, "SND seeking for data location failed\n")              \
    X(tsd_cannot_open, unreadable, MIRANO_TSD_CANNOT_OPEN)                            \
    X(tsd_not_time_step, unreadable, MIRANO_TSD_NOT_TIME_STEP MIRANO_TSD_CANNOT_OPEN) \
    X(tsd_bad_format, unreadable, MIRANO_TSD_BAD_FORMAT MIRANO_TSD_CANNOT_OPEN)       \
    X(tsd_no_buffer, unreadable, "ERROR:  can't allocate buffer for %s file\n" MIRANO_TSD_CANNOT_OPEN)

MIRANO_FAILURE_TABLE(sdf_failure, sdf_failure_texts, sdf_fail, MIRANO_SDF_FAILURES)
