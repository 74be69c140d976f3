// Placeholder until the readers land: every file is taken as sampled data and
// nothing opens.
#include "engine.h"
#include "sdf.h"

sdf_state_t sdf_state;
tsd_state_t tsd_state;
std::FILE* sample_rate_input = stdin;

int guess_file_type(const char* path, int data_only)
{
    (void)data_only;
    // The kind goes out through the shared interp, while the return value carries only the broad
    // type; the path is printed but not opened.
    interp.file_kind = kind_sdf;
    std::fprintf(stderr, "guess_file_type: fn=%s ft=%d\n", path, 1);
    return type_sampled_data;
}

bool is_text_file(const char*) { return false; }
void probe_sampled_data(const char*) {}
int block_fetch(int) { return 0; }
int memory_fetch(int) { return 0; }
// The fetch is installed even though the result is 0, so a call through read_sample reaches
// block_fetch, which answers 0.
int open_sdf() { sdf_state.read_sample = block_fetch; return 0; }
void close_sdf() { sdf_state.descriptor.reset(); }
// Assigning a fresh state replaces every field at once, including the fetch that open_sdf chose;
// close_sdf resets only the descriptor.
void reset_sdf_state() { sdf_state = sdf_state_t{}; }
void set_block_geometry() {}
int read_block(int) { return 0; }
// 1.0 is the neutral factor: multiplying by it leaves samples unchanged.
double peak_scale(std::FILE*, int, std::int64_t, std::int64_t, int) { return 1.0; }
float ask_sample_rate() { return 0.0f; }
float choose_sample_rate(double) { return 0.0f; }
int mulaw_decode(std::uint8_t) { return 0; }
void swap_words16(void*, std::size_t) {}
void reverse_words32(void*, std::size_t) {}
void reverse_words64(void*, std::size_t) {}
bool is_tsd_file(const char*) { return false; }
bool read_tsd_header() { return false; }
int open_tsd() { return 0; }
void close_tsd() { tsd_state.tsd_descriptor.reset(); }
const float* read_step(int) { return nullptr; }
