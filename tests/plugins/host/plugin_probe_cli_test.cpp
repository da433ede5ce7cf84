// A plug-in that crashes while it is described no longer takes the command-line tool with it.
#include <gtest/gtest.h>

#include "program_folder.h"

namespace {

TEST(PluginProbeCli, APlugInThatCrashesWhileDescribedIsLeftOutAndTheCommandRuns) {
    mrptest::ProgramFolder program;
    program.AddPlugin("hxbmp24.so");
    for (const char* name : {"crash_in_info", "crash_in_constructor"}) {
        program.AddPluginFile(std::string(HOST_FIXTURE_DIR) + "/" + name + ".so");
    }
    for (int run = 0; run < 2; ++run) {
        const mrptest::RunResult result = program.Run({"filters"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("Convert to 256 colours"), std::string::npos) << result.out;
        const bool told =
            result.err.find("crash_in_info.so (it crashed)") != std::string::npos &&
            result.err.find("crash_in_constructor.so (it crashed)") != std::string::npos;
        // Told when they are found; the next start leaves them out without a word.
        EXPECT_EQ(told, run == 0) << result.err;
    }
}

} // namespace
