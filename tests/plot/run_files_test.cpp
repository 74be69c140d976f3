// The files of a run are the page's own, and the temporaries of every page
// stand in the one table that the ending signals' handler reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../integration/directory_names.h"
#include "plot_fixture.h"

namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void caller_handler(int) {}

// The handler of each ending signal, as sigaction reports it.
std::vector<void (*)(int)> ending_handlers()
{
    std::vector<void (*)(int)> handlers;
    for (int signal_number : ending_signals) {
        struct sigaction now {};
        sigaction(signal_number, nullptr, &now);
        handlers.push_back(now.sa_handler);
    }
    return handlers;
}

class RunFiles : public testing::Test {
  protected:
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string dir = make_temp_dir();
    run_state runs[2];
    page_state a{runs[0]}, b{runs[1]};
};

TEST_F(RunFiles, AReadFileIsRefusedToItsOwnRunOnly)
{
    write_file(dir + "/rec.wav", "samples");
    captured_streams streams_a{a}, streams_b{b};
    ASSERT_EQ(message_of(note_input_file(a, dir + "/rec.wav")), "");
    replacement_file file;
    const replacement_opening refused = open_replacement(a, dir + "/rec.wav", "wb", file);
    EXPECT_FALSE(refused.opened);
    EXPECT_EQ(message_of(refused.refused),
              "output file " + dir + "/rec.wav is the input file " + dir + "/rec.wav\n");
    ASSERT_TRUE(refused.refused);
    EXPECT_EQ(refused.refused->kind, failure_kind::fatal);
    EXPECT_EQ(streams_a.messages(), "") << "the refusal is the engine's to write";

    // Once written, the file is refused as an input of the same run.
    const replacement_opening opened = open_replacement(b, dir + "/rec.wav", "wb", file);
    ASSERT_TRUE(opened.opened) << "the other run never read it";
    EXPECT_FALSE(opened.refused);
    EXPECT_EQ(message_of(note_input_file(b, dir + "/rec.wav")),
              "output file " + dir + "/rec.wav is the input file " + dir + "/rec.wav\n");
    EXPECT_EQ(close_replacement(file, false), 0);
    EXPECT_EQ(streams_b.messages(), "");
    EXPECT_EQ(engine_status(runs[1]), 0);
    EXPECT_EQ(read_file(dir + "/rec.wav"), "samples");
}

TEST_F(RunFiles, HandlersStandWhileAnyPageHoldsATemporary)
{
    // A handler the caller set stays as it is throughout.
    struct sigaction given {
    }, before{};
    given.sa_handler = caller_handler;
    sigemptyset(&given.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &given, &before), 0);
    const std::vector<void (*)(int)> start = ending_handlers();
    ASSERT_EQ(start, (std::vector<void (*)(int)>{SIG_DFL, SIG_DFL, caller_handler}));

    replacement_file first, second;
    ASSERT_TRUE(open_replacement(a, dir + "/a.out", "wb", first).opened);
    const std::vector<void (*)(int)> held = ending_handlers();
    EXPECT_NE(held[0], SIG_DFL);
    EXPECT_EQ(held[1], held[0]);
    EXPECT_EQ(held[2], caller_handler);
    ASSERT_TRUE(open_replacement(b, dir + "/b.out", "wb", second).opened);
    EXPECT_EQ(ending_handlers(), held);

    // The first page lets its temporary go; the other still holds one.
    EXPECT_EQ(close_replacement(first, true), 0);
    EXPECT_EQ(ending_handlers(), held);
    EXPECT_EQ(close_replacement(second, true), 0);
    EXPECT_EQ(ending_handlers(), start);
    sigaction(SIGHUP, &before, nullptr);
}

TEST_F(RunFiles, APageEndedWithItsOutputOpenLeavesNoTemporary)
{
    write_file(dir + "/kept", "before");
    {
        run_state run;
        page_state pg{run};
        ASSERT_EQ(message_of(open_output(pg, (dir + "/kept").c_str())), "");
        write_text(pg, "unfinished");
        flush_output(pg);
        EXPECT_EQ(names_in(dir).size(), 2u) << "the target and its temporary";
        EXPECT_NE(ending_handlers()[0], SIG_DFL);
    }
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"kept"});
    EXPECT_EQ(read_file(dir + "/kept"), "before");
    EXPECT_EQ(ending_handlers()[0], SIG_DFL) << "the page's temporary left the table";
}

// A child holds a temporary in each of two pages and is ended by each signal
// in turn: both temporaries go, the finished target stays, and the signal
// still ends the child.
TEST_F(RunFiles, AnEndingSignalRemovesTheTemporariesOfEveryPage)
{
    for (int signal_number : ending_signals) {
        SCOPED_TRACE(signal_number);
        write_file(dir + "/kept", "before");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            replacement_file first, second;
            if (!open_replacement(a, dir + "/kept", "wb", first).opened ||
                !open_replacement(b, dir + "/other", "wb", second).opened)
                _exit(3);
            std::fputs("partial", first.file);
            std::fflush(first.file);
            std::raise(signal_number);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"kept"}) << "no temporary is left";
        EXPECT_EQ(read_file(dir + "/kept"), "before");
    }
}

}  // namespace
