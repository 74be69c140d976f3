// What a mirano_engine of the C API holds: the engine, where its messages
// go and the samples given to it; and the edge that keeps exceptions and bad
// arguments from crossing into C.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "engine.h"
#include "mirano.h"

struct mirano_engine {
    std::unique_ptr<engine> eng = std::make_unique<engine>();
    mirano_message_fn message_fn = nullptr;
    void* message_user = nullptr;
    std::unique_ptr<given_samples> given;
};

// The engine's messages for the length of one call: a stream that hands
// each whole line to the caller's function, or standard error when none is
// set. The file-type marks go there too.
class message_sink {
  public:
    explicit message_sink(mirano_engine& m);
    ~message_sink();
    message_sink(const message_sink&) = delete;
    message_sink& operator=(const message_sink&) = delete;

    // nullptr when the stream could not be made.
    std::FILE* stream() const { return stream_; }
    // Writes one line of the library's own to the stream.
    void say(const char* line);

    // What the stream has been given and not yet handed on: a line not ended.
    std::string pending;
    std::size_t written = 0;
    mirano_message_fn fn;
    void* user;

  private:
    std::FILE* stream_ = nullptr;
    run_settings_t* settings_;
};

// Whether an argument vector can be run: argc >= 1, no element null.
bool vector_sound(int argc, const char* const* argv);

// Runs body and returns its status; 1 when it throws (out of memory, or
// anything else the engine did not expect).
template <typename F> int guarded(F&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return 1;
    }
}
