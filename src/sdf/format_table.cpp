// Every sampled-data kind with its probe, reader and fetch, in probe order:
// strong magic words first, text and headerless data last.
#include "base.h"
#include "formats.h"
#include "sdf.h"

const sdf_format sdf_formats[] = {
    {.kind = kind_ils, .probe = ils_probe, .reader = read_ils, .fetch = block_fetch, .run = block_run},
    {.kind = kind_tok, .probe = nullptr, .reader = read_ils, .fetch = block_fetch, .run = block_run},
    {.kind = kind_csre, .probe = csre_probe, .reader = read_csre, .fetch = block_fetch, .run = block_run},
    {.kind = kind_mat, .probe = mat_probe, .reader = read_mat, .fetch = block_fetch, .run = block_run},
    {.kind = kind_wav, .probe = wav_probe, .reader = read_wav, .fetch = block_fetch, .run = block_run},
    {.kind = kind_snd, .probe = snd_probe, .reader = read_snd, .fetch = block_fetch, .run = block_run},
    {.kind = kind_lst, .probe = lst_probe, .reader = read_lst, .fetch = memory_fetch, .run = memory_run},
    {.kind = kind_noh, .probe = noh_probe, .reader = read_headerless, .fetch = block_fetch, .run = block_run},
};
const int sdf_format_count = sizeof sdf_formats / sizeof sdf_formats[0];

const sdf_format* find_format(int kind)
{
    for (const sdf_format& f : sdf_formats)
        if (f.kind == kind) return &f;
    return nullptr;
}
