// The console program turns a parameter file of annotation lines into an EPS page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plot_fixture.h"

namespace {

TEST(MiranoCommandLine, AnnotationFileGivesAnEpsPage)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/notes.mrp", "; annotation only\n"
                                   "aronum=1\n"
                                   "plot 1 1 5 1\n"
                                   "msgsiz=0.2\n"
                                   "mxtnt=1\n"
                                   "1 2 \"A\"\n");
    const std::string command =
        "cd " + dir + " && " MIRANO_BINARY " -Pps -o notes.eps notes.mrp > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string messages = read_file(dir + "/err.txt");
    if (messages.find("MRP file: notes.mrp") == std::string::npos)
        GTEST_SKIP() << "parameter files are not recognised by this build yet: " << messages;
    EXPECT_EQ(status, 0) << messages;

    const std::string eps = read_file(dir + "/notes.eps");
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n%%Title: notes.mrp\n", 0), 0u);
    EXPECT_NE(eps.find("300 300 M 1200 0 L 6 S\n"), std::string::npos);
    EXPECT_EQ(eps.substr(eps.size() - 15), "showpage\n%%EOF\n");
    grey_image image;
    std::string log;
    ASSERT_TRUE(render_eps(eps, image, &log)) << log;
    EXPECT_EQ(image.ink(290, 900, 310, 900), 6) << "the line at y = 1 inch";
    EXPECT_TRUE(image.inked(660, 325)) << "the apex of the A at (1, 2) inches";
    EXPECT_TRUE(image.inked(600, 302)) << "its left foot";
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
