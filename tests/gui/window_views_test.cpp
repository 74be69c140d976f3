// The window's views of a run: its pages, the exports of every format.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <string>

#include "parameters.h"
#include "plot_settings.h"
#include "plot_view.h"
#include "plot_window.h"
#include "readout.h"
#include "window_fixture.h"

namespace {

// The time the read-outs give at the middle of the spectrogram's time axis.
double middle_time(const readout_state& ro)
{
    const plot_record& r = ro.records.at(0);
    return (double{r.t_start} + r.t_stop) / 2;
}

TEST_F(Window, EveryPageOfAMultiPageRunCanBeShown)
{
    // 1 s in pages of 0.4 s: 0.4, 0.4 and 0.2 s.
    dir.write("pages.mrp", "tpage=0.4\nfile s.wav\n");
    open(at("pages.mrp"));
    const page_list& pages = window->shown_pages();
    ASSERT_EQ(pages.pages.size(), 3u);
    EXPECT_EQ(pages.current, 0);
    EXPECT_EQ(window->area()->status().toStdString(), status_line(" page 1 of 3 "));
    const QImage first = plot_view_image(pg()).copy();
    ASSERT_EQ(front().readouts.records.size(), 1u);
    EXPECT_NEAR(middle_time(front().readouts), 0.2, 1e-6);

    key(Qt::Key_PageDown);
    EXPECT_EQ(pages.current, 1);
    EXPECT_EQ(window->area()->status().toStdString(), status_line(" page 2 of 3 "));
    EXPECT_FALSE(plot_view_image(pg()) == first);
    EXPECT_NEAR(middle_time(front().readouts), 0.6, 1e-6);
    // A click reads the time of the page shown.
    const plot_record r = front().readouts.records[0];
    window->show_readout((r.spec_left + r.spec_right) / 2,
                         pg().plot_height - (r.spec_bottom + r.spec_top) / 2);
    EXPECT_EQ(window->area()->status().toStdString().rfind(" (t,f,v) = ( 600 ms,", 0), 0u)
        << window->area()->status().toStdString();

    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);  // there is no fourth page
    EXPECT_EQ(pages.current, 2);
    EXPECT_EQ(window->area()->status().toStdString(), status_line(" page 3 of 3 "));
    key(Qt::Key_PageUp);
    EXPECT_EQ(pages.current, 1);

    // A replot shows the same page again; Open starts at the first.
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(window->shown_pages().current, 1);
    EXPECT_NEAR(middle_time(front().readouts), 0.6, 1e-6);
    open(at("pages.mrp"));
    EXPECT_EQ(window->shown_pages().current, 0);
    EXPECT_TRUE(plot_view_image(pg()) == first);

    // A run of one page shows no page indicator, and Page Down does nothing.
    open(at("s.wav"));
    EXPECT_EQ(window->area()->status(), "");
    key(Qt::Key_PageDown);
    EXPECT_EQ(window->area()->status(), "");
}

// In colour each page of a run shows its pitch dots blue, also when a later
// page without dots has left the palette without their entries.
TEST_F(Window, EveryPageShowsItsColourMarksInItsOwnPalette)
{
    // A vowel for 0.6 s, then 0.3 s of silence: the last page has no dots.
    const std::vector<std::int16_t> vowel = vowel_signal(160, 16000);
    write_wav(at("v.wav"), std::vector<std::int16_t>(vowel.begin() + 4800, vowel.end()), 16000);
    dir.write("v.mrp", "tpage=0.4\npfloor=100\npceil=400\npitch=1\nfile v.wav\n");
    open(at("v.mrp"));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(eng().run.settings.use_color, 1);
    ASSERT_EQ(window->shown_pages().pages.size(), 3u);
    const QRgb blue = qRgb(0, 114, 178);
    const auto blue_pixels = [&] {
        const QImage shown = plot_view_image(pg()).convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += shown.pixel(x, y) == blue;
        return n;
    };
    const bool dotted[] = {true, true, false};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        if (page > 0)
            key(Qt::Key_PageDown);
        ASSERT_EQ(window->shown_pages().current, page);
        if (dotted[page])
            EXPECT_GT(blue_pixels(), 50);
        else
            EXPECT_EQ(blue_pixels(), 0);
    }
    key(Qt::Key_PageUp);
    EXPECT_GT(blue_pixels(), 50) << "back on the last page of dots";
}

// A run of many pages keeps the pixels of a few; any other page is plotted
// again to be shown.
TEST_F(Window, ARunOfManyPagesKeepsAFewAndPlotsTheOthersAgain)
{
    dir.write("pages.mrp", "tpage=0.02\nfile s.wav\n");
    open(at("pages.mrp"));
    const page_list& pages = window->shown_pages();
    // 50 pages, and one more of what the sums of 0.02 s leave over.
    ASSERT_GE(pages.pages.size(), 50u);
    const std::string count = std::to_string(pages.pages.size());
    const auto kept = [&] {
        return std::count_if(pages.pages.begin(), pages.pages.end(),
                             [](const shown_page& p) { return !p.pixels.empty(); });
    };
    EXPECT_EQ(kept(), page_list::max_kept_pages);
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_PageDown);
    EXPECT_EQ(pages.current, 40);
    EXPECT_EQ(window->area()->status().toStdString(), status_line(" page 41 of " + count + " "));
    EXPECT_EQ(kept(), page_list::max_kept_pages + 1);
    EXPECT_NEAR(middle_time(front().readouts), 0.81, 1e-4);
    EXPECT_EQ(pg().page_image.width, pg().plot_width);
    // The page shown is drawn: it holds black as well as white.
    const QImage shown = plot_view_image(pg()).convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 80;
    EXPECT_GT(dark, 500);
}

// The page follows the window's size once it has settled; until then the
// page shown stays as it was.
TEST_F(Window, TheScreenPageFollowsAResizedWindow)
{
    open(at("s.wav"));
    const int w = pg().plot_width;
    const long runs_before = window->area()->paints();
    window->resize(600, 460);
    QApplication::processEvents();
    const QSize area = window->area()->size();
    ASSERT_NE(area.width(), w);
    EXPECT_EQ(pg().plot_width, w);  // not settled yet
    EXPECT_TRUE(QTest::qWaitFor([&] { return pg().plot_width == area.width(); }, 5000));
    EXPECT_EQ(pg().plot_height, area.height());
    EXPECT_EQ(pg().page_image.width, area.width());
    EXPECT_EQ(pg().page_image.height, area.height());
    EXPECT_EQ(plot_view_image(pg()).size(), area);
    // The plot is drawn for the new page: its time axis ends inside it, and
    // a click in the middle of the spectrogram reads it out.
    ASSERT_EQ(front().readouts.records.size(), 1u);
    const plot_record r = front().readouts.records[0];
    EXPECT_LT(r.spec_right, area.width());
    EXPECT_GT(r.spec_right, area.width() / 2);
    window->show_readout((r.spec_left + r.spec_right) / 2, area.height() - (r.spec_bottom + r.spec_top) / 2);
    EXPECT_EQ(window->area()->status().toStdString().rfind(" (t,f,v) = (", 0), 0u);
    EXPECT_GT(window->area()->paints(), runs_before);

    // Growing again, and a window with nothing plotted follows as well.
    window->resize(900, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pg().plot_width == window->area()->width(); }, 5000));
    EXPECT_EQ(pg().page_image.width, window->area()->width());
}

// The columns of times t0 and t1 on the time axis of record r.
std::pair<int, int> columns_of(const plot_record& r, double t0, double t1)
{
    const auto column = [&](double t) {
        return static_cast<int>(
            r.spec_left + (r.spec_right - r.spec_left) * (t - r.t_start) / (r.t_stop - r.t_start) + 0.5);
    };
    return {column(t0), column(t1)};
}

void expect_view(const plot_window& window, double start, double stop)
{
    const plot_record& r = window.front().readouts.records.at(0);
    // Within one column of the time axis.
    const double column = (double{r.t_stop} - r.t_start) / (r.spec_right - r.spec_left);
    EXPECT_NEAR(r.t_start, start, column);
    EXPECT_NEAR(r.t_stop, stop, column);
}

// Waits for the scrolled view that starts at t (within a few columns) to
// be plotted.
bool settles_at(const plot_window& window, double t)
{
    return QTest::qWaitFor(
        [&] { return std::abs(window.front().readouts.records.at(0).t_start - t) < 0.003; }, 5000);
}

void turn_wheel(QWidget* area, QPoint at, int notches)
{
    QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area, &wheel);
}

TEST_F(Window, ADraggedSelectionZoomsAndTheViewScrollsAndGoesBack)
{
    open(at("s.wav"));
    const plot_record whole = front().readouts.records.at(0);
    const int width = whole.spec_right - whole.spec_left;
    EXPECT_FALSE(window->scroll_bar()->isEnabled());

    // Drag from 0.25 s to 0.75 s, right to left, on the spectrogram.
    const auto [x0, x1] = columns_of(whole, 0.25, 0.75);
    const int y = pg().plot_height - (whole.spec_bottom + whole.spec_top) / 2;
    QTest::mousePress(window->area(), Qt::LeftButton, {}, QPoint(x1, y));
    QTest::mouseMove(window->area(), QPoint((x0 + x1) / 2, y));
    QTest::mouseMove(window->area(), QPoint(x0, y));
    QTest::mouseRelease(window->area(), Qt::LeftButton, {}, QPoint(x0, y));
    EXPECT_NEAR(window->view().selection.start, 0.25, 1.0 / width);
    EXPECT_NEAR(window->view().selection.stop, 0.75, 1.0 / width);
    EXPECT_EQ(window->area()->status().toStdString().rfind(" selection  25", 0), 0u)
        << window->area()->status().toStdString();

    // Zoomed: the same columns show the selection at full resolution.
    key(Qt::Key_Z);
    expect_view(*window, 0.25, 0.75);
    EXPECT_EQ(front().readouts.records[0].spec_right - front().readouts.records[0].spec_left, width);
    EXPECT_EQ(front().run_words, (words{"Mirano", at("s.wav")}));
    EXPECT_TRUE(window->view().selection.whole());
    ASSERT_TRUE(window->scroll_bar()->isEnabled());

    // The arrows move it by a quarter of its span, the scroll bar anywhere
    // inside the recording; a run of scrolls plots once.
    key(Qt::Key_Right);
    EXPECT_TRUE(settles_at(*window, 0.375));
    expect_view(*window, 0.375, 0.875);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_TRUE(settles_at(*window, 0.5));
    expect_view(*window, 0.5, 1.0);
    window->scroll_bar()->setValue(1000);
    window->scroll_bar()->setValue(2000);
    EXPECT_TRUE(settles_at(*window, 0.2));
    key(Qt::Key_Left);
    EXPECT_TRUE(settles_at(*window, 0.075));
    // A replot keeps the view.
    key(Qt::Key_R, Qt::ControlModifier);
    expect_view(*window, 0.075, 0.575);

    // Back: the whole recording, as before the zoom.
    key(Qt::Key_Backspace);
    expect_view(*window, 0.0, 1.0);
    EXPECT_FALSE(window->scroll_bar()->isEnabled());
    key(Qt::Key_Backspace);  // nothing before it
    expect_view(*window, 0.0, 1.0);

    // Ctrl and the wheel: a notch halves the view about the pointer, back
    // out shows the whole recording again; Home shows it as well.
    const auto [middle, unused] = columns_of(whole, 0.5, 0.5);
    turn_wheel(window->area(), QPoint(middle, y), 1);
    expect_view(*window, 0.25, 0.75);
    turn_wheel(window->area(), QPoint(middle, y), 1);
    expect_view(*window, 0.375, 0.625);
    turn_wheel(window->area(), QPoint(middle, y), -2);
    expect_view(*window, 0.0, 1.0);
    EXPECT_TRUE(window->view().shown.whole());
    turn_wheel(window->area(), QPoint(middle, y), 1);
    key(Qt::Key_Home);
    EXPECT_TRUE(window->view().shown.whole());
    key(Qt::Key_Backspace);
    expect_view(*window, 0.25, 0.75);

    // Open shows a recording whole.
    open(at("s.wav"));
    EXPECT_TRUE(window->view().shown.whole());
    EXPECT_TRUE(window->view().back.empty());
}

// The fields of the second line of a table.
QStringList table_row(const QString& text)
{
    const QStringList lines = text.split('\n');
    return lines.size() == 3 && lines[2].isEmpty() ? lines[1].split('\t') : QStringList{};
}

TEST_F(Window, TheReadoutsAreCopiedAsTabSeparatedText)
{
    open(at("s.wav"));
    const plot_record r = front().readouts.records.at(0);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Nothing selected or clicked yet: the row's fields are empty.
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text().toStdString(),
              "start (s)\tend (s)\tduration (s)\ttime (s)\tfrequency (Hz)\tlevel (dB)\n\t\t\t\t\t\n");

    // The sweep passes 1.5 kHz at 0.5 s: a click there reads its peak.
    const int x = columns_of(r, 0.5, 0.5).first;
    const int y = r.spec_bottom + static_cast<int>((r.spec_top - r.spec_bottom) * 1500.0 / r.f_high + 0.5);
    QTest::mouseClick(window->area(), Qt::LeftButton, {}, QPoint(x, pg().plot_height - y));
    const auto [x0, x1] = columns_of(r, 0.25, 0.75);
    window->select_columns(x0, x1);
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList row = table_row(clipboard->text());
    ASSERT_EQ(row.size(), 6) << clipboard->text().toStdString();
    const double column = 1.0 / (r.spec_right - r.spec_left);
    const double row_hz = r.f_high / (r.spec_top - r.spec_bottom);
    EXPECT_NEAR(row[0].toDouble(), 0.25, column);
    EXPECT_NEAR(row[1].toDouble(), 0.75, column);
    EXPECT_NEAR(row[2].toDouble(), 0.5, 2 * column);
    EXPECT_NEAR(row[3].toDouble(), 0.5, column);
    EXPECT_NEAR(row[4].toDouble(), 1500, row_hz);
    EXPECT_GT(row[5].toDouble(), -12.0);
    EXPECT_LE(row[5].toDouble(), 0.5);

    // On the waveform there is no frequency or level; the line as shown
    // is copied without its padding.
    window->show_readout(x, pg().plot_height - (r.wave_bottom + r.wave_top) / 2);
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList wave = table_row(clipboard->text());
    ASSERT_EQ(wave.size(), 6);
    EXPECT_EQ(wave[4], "");
    EXPECT_EQ(wave[5], "");
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), window->area()->status().trimmed());
    EXPECT_TRUE(clipboard->text().startsWith("(t,v) = ("));
}

// The settings' words go into every run after the program name, and are
// kept for the window's next start.
TEST_F(Window, TheSettingsAreAddedToTheRunAndKeptForTheNextStart)
{
    EXPECT_EQ(settings_words(plot_settings{}), words{});
    EXPECT_EQ(settings_words({band_narrow, 5000, 60, 1}),
              (words{"bandwidth=45", "fmax=5000", "dbrange=60", "cmap=1"}));
    EXPECT_EQ(settings_words({band_wide, -3, 0, 9}), words{"bandwidth=300"});

    open(at("s.wav"));
    script.settings_chosen.reset();
    key(Qt::Key_T, Qt::ControlModifier);  // cancelled: nothing changes
    EXPECT_EQ(script.settings_shown, 1);
    EXPECT_EQ(front().settings.fmax, 0);

    script.settings_chosen = plot_settings{band_wide, 2000, 50, 2};
    key(Qt::Key_T, Qt::ControlModifier);
    // The plot is drawn again with the words: 2 kHz at the top.
    ASSERT_EQ(eng().plot_records.size(), 1u);
    EXPECT_FLOAT_EQ(eng().plot_records[0].f_high, 2000.0f);
    EXPECT_FLOAT_EQ(eng().run.params.fpar[fp::bandwidth], 300.0f);
    EXPECT_EQ(export_vector(front(), export_pdf, "x.pdf"),
              (words{"wmirano", "-Ppdf", "-o", "x.pdf", "bandwidth=300", "fmax=2000", "dbrange=50", "cmap=2",
                     at("s.wav")}));
    // A zoom keeps them.
    const plot_record r = front().readouts.records.at(0);
    window->select_columns(columns_of(r, 0.2, 0.4).first, columns_of(r, 0.2, 0.4).second);
    key(Qt::Key_Z);
    EXPECT_FLOAT_EQ(eng().plot_records.at(0).f_high, 2000.0f);

    // The next window starts with them.
    window = std::make_unique<plot_window>(dialogs());
    EXPECT_EQ(settings_words(front().settings),
              (words{"bandwidth=300", "fmax=2000", "dbrange=50", "cmap=2"}));
    window->start({"wmirano", at("s.wav")});
    EXPECT_FLOAT_EQ(eng().plot_records.at(0).f_high, 2000.0f);
}

// Each format, chosen by its filter or by its extension under "All Files",
// is written as its own consumer reads it.
TEST_F(Window, ExportWritesEveryFormatThatItsConsumerAccepts)
{
    open(at("s.wav"));
    struct format_case {
        int filter;
        const char* name;
        std::string check;  // a command that exits 0 on a good file
    };
    const format_case cases[] = {
        {export_postscript, "a.ps", "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage a.ps"},
        {export_emf, "a.emf", "emf2svg-conv -i a.emf -o emf.svg"},
        {export_png, "a.png", "pngcheck a.png"},
        {export_pdf, "a.pdf",
         "qpdf --check a.pdf && pdftoppm -png -r 20 a.pdf a-page && test -s a-page-1.png"},
        {export_svg, "a.svg", "rsvg-convert -f png -o svg.png a.svg && test -s svg.png"},
        {export_all_files, "b.eps", "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage b.eps"},
        {export_all_files, "b.emf", "emf2svg-conv -i b.emf -o b-emf.svg"},
        {export_all_files, "b.png", "pngcheck b.png"},
        {export_all_files, "b.pdf", "qpdf --check b.pdf && head -c 5 b.pdf | grep -q %PDF-"},
        {export_all_files, "b.svg", "rsvg-convert -f png -o b-svg.png b.svg && grep -q '<svg' b.svg"},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.name);
        script.save_answer = QString::fromStdString(at(c.name));
        script.save_filter = c.filter;
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(window->area()->status(), "");
        EXPECT_EQ(run_status("cd " + dir.path() + " && " + c.check), 0);
    }
    // The screen's plot is back after each.
    EXPECT_EQ(eng().plot_records.size(), 1u);
    EXPECT_EQ(pg().page_image.width, pg().plot_width);
}

}  // namespace
