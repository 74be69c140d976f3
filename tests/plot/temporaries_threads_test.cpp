// Pages on threads of their own open, write and replace files at once: each
// gets its own bytes in its own files, and once every page has let its
// temporaries go the ending signals have the dispositions they had before.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <signal.h>

#include "plot_fixture.h"

namespace {

void (*interrupt_handler())(int)
{
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
}

TEST(TemporariesOnThreads, EachPageReplacesItsOwnFiles)
{
    constexpr int threads = 4, rounds = 40;
    const std::string dir = make_temp_dir();
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &dir, &failures] {
            run_state run;
            page_state pg{run};
            for (int r = 0; r < rounds; ++r) {
                const std::string path = dir + "/t" + std::to_string(t) + "-" + std::to_string(r % 3);
                const std::string text = "thread " + std::to_string(t) + " round " + std::to_string(r) + "\n";
                if (open_output(pg, path.c_str())) {
                    failures[t] = "cannot open " + path;
                    return;
                }
                for (int k = 0; k < 50; ++k)
                    write_text(pg, text.c_str());
                if (close_output(pg)) {
                    failures[t] = "close failed for " + path;
                    return;
                }
                std::string expected;
                for (int k = 0; k < 50; ++k)
                    expected += text;
                if (read_file(path) != expected) {
                    failures[t] = path + " holds another's bytes";
                    return;
                }
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(failures[t], "") << "thread " << t;
    EXPECT_EQ(interrupt_handler(), SIG_DFL) << "the last page to let go restores the disposition";
    // Three files a thread, and no temporary among them.
    int names = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            names += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        closedir(d);
    }
    EXPECT_EQ(names, 3 * threads);
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
