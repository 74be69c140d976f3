// Independent frames split over threads that belong to the call: each part
// of consecutive frames is worked out with its own scratch, so the results
// are those of one thread, bit for bit.
#pragma once

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// How many parts count frames split into: one per min_frames frames (a part
// must pay for starting its thread), at most the machine's threads, and at
// most limit when it is above 0.
inline int frame_parts(long count, long min_frames, int limit)
{
    const long cores = std::max(1u, std::thread::hardware_concurrency());
    const long most = limit > 0 ? std::min<long>(limit, cores) : cores;
    return static_cast<int>(std::clamp(count / std::max(1L, min_frames), 1L, most));
}

// work(part, begin, end) over parts consecutive ranges that cover frames
// 0 .. count - 1, each part on a thread of its own (part 0 on the caller's).
// A part that cannot have a thread is worked on the caller's. Returns false
// when any part returned false.
template <class Work> bool over_frame_parts(long count, int parts, const Work& work)
{
    if (parts <= 1)
        return work(0, 0L, count);
    const long size = (count + parts - 1) / parts;
    std::vector<char> ok;
    std::vector<std::thread> threads;
    try {
        ok.assign(static_cast<std::size_t>(parts), 1);
        threads.reserve(static_cast<std::size_t>(parts - 1));
    } catch (const std::bad_alloc&) {
        return work(0, 0L, count);
    }
    for (int p = 1; p < parts; ++p) {
        const long begin = std::min(count, p * size), end = std::min(count, begin + size);
        auto part = [&work, &ok, p, begin, end] { ok[static_cast<std::size_t>(p)] = work(p, begin, end); };
        try {
            threads.emplace_back(part);
        } catch (const std::system_error&) {
            part();
        }
    }
    ok[0] = work(0, 0L, std::min(count, size));
    for (std::thread& t : threads)
        t.join();
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}
