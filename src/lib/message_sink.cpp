// The caller's message function behind a stdio stream, so that the engine
// writes its messages as it always does and the caller gets them line by
// line.
#include <cstring>

#include "handle.h"

namespace {

// Hands on each whole line; a line not yet ended waits for the rest.
ssize_t sink_write(void* cookie, const char* bytes, std::size_t size)
{
    auto& sink = *static_cast<message_sink*>(cookie);
    sink.pending.append(bytes, size);
    sink.written += size;
    std::size_t start = 0;
    for (std::size_t end; (end = sink.pending.find('\n', start)) != std::string::npos; start = end + 1)
        sink.fn(sink.user, sink.pending.data() + start, end + 1 - start);
    sink.pending.erase(0, start);
    return static_cast<ssize_t>(size);
}

// Only the position can be asked for (where the first error ended).
int sink_seek(void* cookie, off64_t* offset, int whence)
{
    if (whence != SEEK_CUR || *offset != 0)
        return -1;
    *offset = static_cast<off64_t>(static_cast<message_sink*>(cookie)->written);
    return 0;
}

}  // namespace

message_sink::message_sink(mirano_engine& m)
    : fn(m.message_fn), user(m.message_user), settings_(&m.eng->run.settings)
{
    if (fn == nullptr) {
        stream_ = stderr;
        return;
    }
    cookie_io_functions_t io{};
    io.write = sink_write;
    io.seek = sink_seek;
    stream_ = fopencookie(this, "w", io);
    if (stream_ == nullptr)
        return;
    // Each write reaches the function at once, in the order it was made.
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    settings_->mark_stream = stream_;
}

message_sink::~message_sink()
{
    if (stream_ == nullptr || stream_ == stderr)
        return;
    std::fclose(stream_);
    settings_->mark_stream = stderr;
    if (!pending.empty())
        fn(user, pending.data(), pending.size());
}

void message_sink::say(const char* line)
{
    if (stream_ != nullptr) {
        std::fputs(line, stream_);
        std::fflush(stream_);
    }
}

bool vector_sound(int argc, const char* const* argv)
{
    if (argc < 1 || argv == nullptr)
        return false;
    for (int i = 0; i < argc; ++i)
        if (argv[i] == nullptr)
            return false;
    return true;
}
