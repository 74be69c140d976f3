// Every file kind, written once. Each row names the kind, its number (the
// value of a recording's kind, fixed: parameter files print it), the name the
// interpreter prints and, for a kind read as sampled data, its probe, its
// reader and its fetch. The sampled-data rows stand in the order the probes
// run: strong magic words first, then text, then whatever the codec library
// opens, headerless data last.
//
// MIRANO_FILE_KINDS(KIND, FORMAT) expands KIND(id, number, name) for the
// kinds that are not sampled data and FORMAT(id, number, name, probe, reader,
// fetch) for the others; a null probe means that another row's probe finds
// the kind. The enum, the name table and the format table come from here.
#pragma once

#define MIRANO_FILE_KINDS(KIND, FORMAT)                                      \
    KIND(mrp, 0, "MRP")                                                      \
    KIND(sdf, 1, "SDF")                                                      \
    KIND(tsd, 2, "TSD")                                                      \
    FORMAT(ils, 3, "ILS", ils_probe, read_ils, block_fetch)                  \
    FORMAT(tok, 9, "TOK", nullptr, read_ils, block_fetch)                    \
    FORMAT(csre, 10, "CSRE", csre_probe, read_csre, block_fetch)             \
    FORMAT(mat, 6, "MAT", mat_probe, read_mat, block_fetch)                  \
    FORMAT(wav, 8, "WAV", wav_probe, read_wav, block_fetch)                  \
    FORMAT(snd, 4, "SND", snd_probe, read_snd, block_fetch)                  \
    FORMAT(lst, 5, "LST", lst_probe, read_lst, memory_fetch)                 \
    FORMAT(sndfile, 11, "SNDFILE", sndfile_probe, read_sndfile, block_fetch) \
    FORMAT(noh, 7, "NOH", noh_probe, read_headerless, block_fetch)

#define MIRANO_KIND_ENUM(id, number, ...) kind_##id = number,
enum file_kinds : int { MIRANO_FILE_KINDS(MIRANO_KIND_ENUM, MIRANO_KIND_ENUM) };
#undef MIRANO_KIND_ENUM

#define MIRANO_KIND_ONE(...) +1
constexpr int file_kind_count = 0 MIRANO_FILE_KINDS(MIRANO_KIND_ONE, MIRANO_KIND_ONE);
#undef MIRANO_KIND_ONE

// Printed name of a file kind ("MRP", "WAV", ...); "?" for a number that is
// no kind.
const char* file_kind_name(int kind);
