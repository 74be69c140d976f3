// The analysis layer's failures: its table, and the refusals of a panel,
// which come back to the caller with nothing written or drawn.
#include <set>
#include <string>

#include "../failure_tables.h"
#include "analysis_failures.h"
#include "panel_fixture.h"

namespace {

using analysis_test::PanelFixture;
using analysis_test::rects;

TEST(AnalysisFailures, EveryTextIsOneWholeLineOfItsOwn)
{
    expect_whole_distinct_messages(analysis_failure_texts);
}

TEST(AnalysisFailures, AFailureCarriesItsRowsKindAndTheFilledText)
{
    const failure f = analysis_fail(analysis_failure::panel_left_of_page, "a.wav", 0.0, -1.0);
    EXPECT_EQ(f.kind, failure_kind::refused);
    EXPECT_EQ(f.message, "ERROR(a.wav): x=0.0 and xllc=-1.0\n");
    EXPECT_EQ(analysis_fail(analysis_failure::no_memory).kind, failure_kind::fatal);
}

class PanelRefusal : public PanelFixture {};

// A panel left of the page position, or one without a window, is refused by
// both spectrographs before anything is drawn or written.
TEST_F(PanelRefusal, BothSpectrographsReturnTheRefusalAndDrawNothing)
{
    struct refusal_case {
        int panel_offset;
        int window_width;
        const char* message;
    };
    const refusal_case cases[] = {
        {-1, 75, "ERROR(tone.wav): x=0.5 and xllc=0.2\n"},
        {0, 0, "invalid window width 0\n"},
        {-1, 0, "ERROR(tone.wav): x=0.5 and xllc=0.2\n"},  // the first that fails
    };
    use_recording(std::vector<int>(1000, 0), 10000);
    open_plot(100, 100);
    rec.path = "tone.wav";
    run.settings.verbose = 1;  // a drawn panel would write its summary
    fpar[fp::xllc] = 0.2f;
    for (auto* spectrograph : {fft_spectrograph, cochlear_spectrograph}) {
        for (const refusal_case& c : cases) {
            sp.page_x = 0.5;
            sp.setup.dx = sp.setup.dy = 100;
            sp.setup.column_count = 10;
            sp.setup.panel_offset = c.panel_offset;
            sp.kernel.window_width = c.window_width;
            const outcome refused = spectrograph(ps);
            ASSERT_TRUE(refused.has_value()) << c.message;
            EXPECT_EQ(refused->kind, failure_kind::refused);
            EXPECT_EQ(refused->message, c.message);
            EXPECT_EQ(sp.page_x, 0.5) << "the page position stays";
        }
    }
    EXPECT_EQ(messages(), "");
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(engine_exit_status(run), exit_ok);
}

}  // namespace
