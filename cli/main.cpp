// mirastel-cli: the editor's document, filters and plug-ins from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "HXAvLog.h"
#include "HXCliArguments.h"
#include "HXCliCommands.h"
#include "HXCliHelp.h"
#include "HXCliMessage.h"
#include "HXCliProgress.h"
#include "HXThreadStacks.h"
#include "HXVersion.h"
#include "HXVideoSourceManager.h"

namespace {

// Any name not matched here ends up in RunPalette, so a new command needs its own branch before
// the last return.
int RunCommand(HXCliArguments& arguments) {
    const std::string& command = arguments.command;
    if (command == "info") {
        return RunInfo(arguments);
    }
    if (command == "filters") {
        return RunFilters(arguments);
    }
    if (command == "convert") {
        return RunConvert(arguments);
    }
    if (command == "render") {
        return RunRender(arguments);
    }
    if (command == "frame") {
        return RunFrame(arguments);
    }
    if (command == "build") {
        return RunBuild(arguments);
    }
    return RunPalette(arguments);
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts: each one may read the deepest chain a movie may have.
    HXEnsureThreadStacks(HXVideoSourceManager::kChainStackBytes);
    std::vector<std::string> words(argv + 1, argv + argc);
    // Recognised only as the first word, and before parsing, so whatever follows it is not
    // checked.
    if (!words.empty() && words.front() == "--version") {
        // The precision passes the length along, so the text need not end in a null character.
        std::printf("mirastel-cli %.*s\n", static_cast<int>(HXVersionText().size()),
                    HXVersionText().data());
        return kExitOk;
    }
    HXCliArguments arguments;
    std::string error;
    if (!ParseArguments(words, arguments, error)) {
        std::fprintf(stderr, "mirastel-cli: %s\nRun 'mirastel-cli --help' for usage.\n",
                     error.c_str());
        return kExitUsage;
    }
    // Help is answered only once the arguments have parsed, and goes to stdout with a success
    // status, unlike the usage error above, which goes to stderr.
    if (arguments.help) {
        const std::string_view text = HelpText(arguments.command);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitOk;
    }
    // Must be in place before the command runs, so that an interruption can end it through
    // HXCliSession::Failure with the cancelled status.
    InstallInterruptHandler();
    // The decoders' own warnings about damaged data would bury the program's messages.
    HXQuietFfmpegLog();
    const int status = RunCommand(arguments);
    // Which answers were left over is known only after the command has asked its questions. These
    // are warnings and leave the exit status as it is.
    for (const std::string& answer : arguments.answers.Unused()) {
        PrintCliMessage("--answer " + answer + " was not used: no question asked for it",
                        HXCliMessageKind::Warning);
    }
    return status;
}
