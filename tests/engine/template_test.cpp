// A sampled-data file named directly: the template or a direct plot.
#include <gtest/gtest.h>

#include <string>

#include "engine_test_support.h"

namespace {

class Template : public EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir.write("speech.wav", std::string("RIFF\x80\x00\x01\x02WAVE", 12));
    }
    const interpreter_state_t& interp = eng.interp;
    const float* fpar = eng.run.params.fpar;
};

TEST_F(Template, TemplateReadsTheDataFileAsArgumentOne)
{
    dir.write("template.mrp", "fmax=5000\nfile %1\n");
    const EngineRun run = run_words({"speech.wav"});
    EXPECT_EQ(interp.work_path, "template.mrp");
    EXPECT_EQ(interp.sdf_path, "speech.wav");
    EXPECT_EQ(interp.word0_type, type_sampled_data);
    EXPECT_EQ(interp.file_type, type_sampled_data);
    EXPECT_EQ(eng.run.arg_count, 2);
    EXPECT_EQ(fpar[fp::fmax], 5000.0f);
    EXPECT_NE(run.messages.find("file: speech.wav\n"), std::string::npos);
}

TEST_F(Template, AFurtherWordPlotsDirectlyWithTheDefaults)
{
    dir.write("template.mrp", "fmax=5000\nfile %1\n");
    run_words({"speech.wav", "more"});
    EXPECT_EQ(interp.work_path, "speech.wav");
    EXPECT_EQ(interp.sdf_path, "speech.wav");
    EXPECT_EQ(fpar[fp::fmax], 8000.0f);
}

TEST_F(Template, WithoutATemplateTheFileIsPlottedDirectly)
{
    run_words({"speech.wav"});
    EXPECT_EQ(interp.work_path, "speech.wav");
    EXPECT_EQ(interp.sdf_path, "speech.wav");
    EXPECT_EQ(eng.run.arg_count, 1);
}

TEST_F(Template, HeaderlessForcingReadsTheNamedFileAsParameters)
{
    // Under -nh even a data file named directly goes to the line reader.
    dir.write("template.mrp", "fmax=5000\n");
    run_words({"-nh", "speech.wav"});
    EXPECT_EQ(interp.word0_type, type_headerless);
    EXPECT_EQ(interp.work_path, "speech.wav");
    EXPECT_EQ(fpar[fp::fmax], 8000.0f);
}

}  // namespace
