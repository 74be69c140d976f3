// Two pages, each on a page_state and device of its own, drawn call for call
// in turn, must each give the files and messages that it gives when drawn
// alone: nothing of one device's instance (a held first page, the pens and
// brushes, the strip taps and cells, the palette's maps, a recorded Cairo
// page) may reach the other.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot_fixture.h"

namespace {

// One page's device and how its drawing differs from the other's.
struct page_plan {
    int kind, variant;
    int use_color, cmap;
    int shift;        // moves and changes the drawing
    const char* ext;  // of its files
};

constexpr int strip_count = 24;
constexpr int level_count = 32;  // n: n + 1 levels a strip

// Cairo numbers the surfaces and images of an SVG file (id="surface12") in
// one count for the whole process; the numbers are renumbered here in the
// order they first appear, which is what the page itself decides.
std::string renumbered_ids(const std::string& svg)
{
    static const std::regex id("(surface|image)([0-9]+)");
    std::map<std::string, int> numbers;
    std::string text;
    auto at = svg.cbegin();
    for (std::sregex_iterator m(svg.begin(), svg.end(), id), end; m != end; ++m) {
        text.append(at, (*m)[0].first);
        const auto [entry, added] = numbers.try_emplace((*m)[0].str(), static_cast<int>(numbers.size()) + 1);
        text += (*m)[1].str() + "#" + std::to_string(entry->second);
        at = (*m)[0].second;
    }
    return text.append(at, svg.cend());
}

// A page_state that draws its plan one step at a time into files of dir.
class planned_page {
  public:
    planned_page(const page_plan& plan, const std::string& dir) : plan_(plan), dir_(dir)
    {
        messages_ = std::tmpfile();
        run.settings.message_stream = messages_;
        for (int i = 0; i <= level_count; ++i)
            positions_[i] = static_cast<float>(std::pow(i / double(level_count), 1.0 + 0.5 * plan.shift));
    }
    ~planned_page()
    {
        close_output(pg);
        std::fclose(messages_);
    }
    planned_page(const planned_page&) = delete;
    planned_page& operator=(const planned_page&) = delete;

    static constexpr int step_count = 2 + strip_count + 4;

    // Runs step i of the page's drawing (0 .. step_count - 1).
    void step(int i)
    {
        const int s = plan_.shift;
        if (i == 0) {
            open();
        } else if (i == 1) {
            plot_rect(pg, 100 + 40 * s, 200, 300, 20);
            const double xs[] = {1.0, 2.0, 3.0 + 0.5 * s}, ys[] = {1.0, 2.5, 1.5};
            plot_polyline(pg, 3, xs, ys, 0.02 + 0.01 * s);
        } else if (i < 2 + strip_count) {
            const int strip = i - 2;
            unsigned char levels[level_count + 1];
            for (int j = 0; j <= level_count; ++j)
                levels[j] = static_cast<unsigned char>((8 * j + 50 * s + 3 * strip) % 256);
            plot_image(pg, levels, level_count, 300 + 20 * s, 400, 2);
            plot_advance(pg, 2);
        } else if (i == 2 + strip_count) {
            text_size(pg, 0.2 + 0.1 * s);
            plot_text(pg, 1.0, 5.0, s == 0 ? "PAGE" : "other");
        } else if (i == 3 + strip_count) {
            plot_end_page(pg);
        } else if (i == 4 + strip_count) {
            plot_rect(pg, 500, 500 + 10 * s, 100, 60);
        } else {
            plot_finish(pg);
            close_output(pg);
        }
    }

    // Every file of the page's directory, by name, and the messages, with the
    // directory's own name taken out.
    std::string result() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (const dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names) {
            std::string bytes = read_file(dir_ + "/" + name);
            if (plan_.kind == device_svg)
                bytes = renumbered_ids(bytes);
            text += "== " + name + "\n" + bytes + "\n";
        }
        std::fflush(messages_);
        std::rewind(messages_);
        std::string messages;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, messages_)) > 0;)
            messages.append(buffer, n);
        for (std::size_t at; (at = messages.find(dir_)) != std::string::npos;)
            messages.replace(at, dir_.size(), "DIR");
        return text + "== messages\n" + messages;
    }

    run_state run;
    page_state pg{run};

  private:
    void open()
    {
        run.settings.device_kind = plan_.kind;
        run.settings.device_variant = plan_.variant;
        run.settings.use_color = plan_.use_color;
        run.params.bpar[bp::cmap] = static_cast<std::int8_t>(plan_.cmap);
        pg.title = plan_.shift == 0 ? "first.mrp" : "second.mrp";
        pg.date_text = "Tue Dec 15 06:29:18 2026\n";
        const std::string path = dir_ + "/page." + plan_.ext;
        ASSERT_EQ(message_of(open_output(pg, path.c_str())), "");
        if (plan_.kind == device_screen)
            set_page_files(pg, path, true);
        pg.device_init = device_init_of(plan_.kind);
        plot_open(pg);
        plot_set_image_positions(pg, positions_);
    }

    page_plan plan_;
    std::string dir_;
    std::FILE* messages_ = nullptr;
    float positions_[level_count + 1] = {};
};

// What the page of plan gives drawn on its own.
std::string drawn_alone(const page_plan& plan, const std::string& dir)
{
    planned_page page(plan, dir);
    for (int i = 0; i < planned_page::step_count; ++i)
        page.step(i);
    return page.result();
}

TEST(TwoDevices, PagesDrawnInTurnComeOutAsEachDoesAlone)
{
    struct pair_case {
        const char* what;
        page_plan a, b;
    };
    const pair_case cases[] = {
        {"two EPS pages", {device_postscript, 3, 0, 0, 0, "eps"}, {device_postscript, 3, 1, 2, 1, "eps"}},
        {"EPS and PNG", {device_postscript, 3, 1, 1, 0, "eps"}, {device_screen, 0, 1, 3, 1, "png"}},
        {"two PNG pages", {device_screen, 0, 1, 1, 0, "png"}, {device_screen, 0, 1, 2, 1, "png"}},
        {"grey and colour PNG", {device_screen, 0, 0, 0, 0, "png"}, {device_screen, 0, 1, 4, 1, "png"}},
        {"EMF and PDF", {device_emf, 2, 1, 2, 0, "emf"}, {device_pdf, 0, 0, 0, 1, "pdf"}},
        {"SVG and EMF", {device_svg, 0, 1, 3, 0, "svg"}, {device_emf, 1, 0, 0, 1, "emf"}},
        {"LaserJet and impress", {device_laserjet, 3, 0, 0, 0, "pcl"}, {device_impress, 0, 0, 0, 1, "ip"}},
    };
    const std::string root = make_temp_dir();
    int run_number = 0;
    auto fresh_dir = [&] {
        const std::string dir = root + "/" + std::to_string(++run_number);
        EXPECT_EQ(std::system(("mkdir " + dir).c_str()), 0);
        return dir;
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string alone_a = drawn_alone(c.a, fresh_dir());
        const std::string alone_b = drawn_alone(c.b, fresh_dir());
        ASSERT_NE(alone_a.find("== page."), std::string::npos) << alone_a.substr(0, 200);
        ASSERT_NE(alone_b.find("== page."), std::string::npos) << alone_b.substr(0, 200);
        EXPECT_NE(alone_a, alone_b) << "the two pages differ";

        const auto a = std::make_unique<planned_page>(c.a, fresh_dir());
        const auto b = std::make_unique<planned_page>(c.b, fresh_dir());
        for (int i = 0; i < planned_page::step_count; ++i) {
            a->step(i);
            b->step(i);
        }
        EXPECT_TRUE(a->result() == alone_a) << "the first page changed";
        EXPECT_TRUE(b->result() == alone_b) << "the second page changed";
        EXPECT_EQ(engine_status(a->run), 0);
        EXPECT_EQ(engine_status(b->run), 0);
    }
    EXPECT_EQ(std::system(("rm -rf " + root).c_str()), 0);
}

}  // namespace
