/*
 * Holds the help text and searches the arguments for the options that only print something,
 * without acting on them: the caller gets a value that says which was found.
 */
#include "HXEditorUsage.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: mirastel [OPTIONS] [FILE...]

Opens each FILE (a movie, a still image, a wave file or a .mrproj project) in its own movie
window; without a FILE it shows the start dialog. When the editor is already running, the
files are handed to it and this process ends.

Options:
  --open FILE...   open the files that follow, as the desktop's Open action does
  --edit FILE...   the same as --open (the desktop's Edit action)
  --build FILE...  build one movie from the still images that follow, in name order
  --dde            wait for commands from the desktop instead of showing the start dialog
  --help           show this text and exit
  --version        show the version and exit

Settings: $XDG_CONFIG_HOME/Halvex/Mirastel.conf, shared with mirastel-cli.
Plug-ins: the filters folder beside the program, or lib/mirastel/filters of its prefix.
)";

} // namespace

std::string_view EditorUsageText() {
    return kUsage;
}

HXEarlyOption FindEarlyOption(std::span<char* const> arguments) {
    for (const char* argument : arguments) {
        const std::string_view word(argument);
        // The first match wins, so "--version --help" gives Version. Words are compared whole and
        // without regard to their place, so one that follows --open is matched too. The short -h
        // works although the text does not list it.
        if (word == "--help" || word == "-h") {
            return HXEarlyOption::Help;
        }
        if (word == "--version") {
            return HXEarlyOption::Version;
        }
    }
    return HXEarlyOption::None;
}
