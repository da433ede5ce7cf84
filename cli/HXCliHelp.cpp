/*
 * Keeps the help texts of the command-line tool as compile-time string literals and picks one by
 * command name. HelpText is the way in: it compares the name with the known commands and hands
 * back a view of the matching text. Three commands accept editing operations, so their text is
 * joined at run time from their own part and one shared list of operations. The texts are plain
 * literals with no link to the code that carries out the options, so an option, answer key or
 * limit that changes there has to be changed here by hand.
 */
#include "HXCliHelp.h"

#include <string>

namespace {

// Also the fallback of HelpText, so a mistyped command name shows this list. A new command needs a
// line here, a text of its own below and a branch in HelpText; without the branch its help would
// show this overview. The literal starts right after the opening parenthesis, which keeps a blank
// line from being printed first.
constexpr std::string_view kOverview = R"(Usage: mirastel-cli COMMAND [ARGUMENTS] [OPTIONS]

Edits movies with the editor's own document, filters and plug-ins, without a window.

Commands:
  info FILE [--json]                    the movie's properties and the filter that opens it
                                        (for a .mrproj project: its processing script)
  filters [--json]                      every registered import, export and edit filter
  convert IN OUT [OPERATION...]         open IN, apply the operations, save as OUT
  render P.mrproj OUT [--range F-L]     rebuild a project's movie and save it as OUT
  frame IN N OUT [OPERATION...]         frame N of the edited movie as a still (or a movie)
  build OUT FILE... [--fps N] [--sort]  a movie from still images, then as convert
  palette IN OUT.pal [--riff]           save the palette of a 256-colour movie

Run 'mirastel-cli COMMAND --help' for a command's options, 'mirastel-cli --version' for the
version.
Exit status: 0 done, 1 failed, 2 bad usage, 130 cancelled (Ctrl-C).
Settings: $XDG_CONFIG_HOME/Halvex/Mirastel.conf, shared with the editor.
)";

// The properties named here are those RunInfo prints, and the project case is its early branch
// through OpenProject and PrintScript. The two have to be changed together.
constexpr std::string_view kInfo = R"(Usage: mirastel-cli info FILE [--json] [--import EXT]

Shows the movie as its Properties dialog does: file, length, frames, width, height, colours,
frames per second and audio format, and the import filter that opened it. For a project
(FILE.mrproj) it rebuilds the movie and lists its processing script as convert --script does.

  --json        print one JSON object instead of text
  --import EXT  open FILE with the import filter of that file type, as if chosen in the
                open dialog, instead of the first filter that recognises it
)";

// The range 0..8 stands for the capability codes that RunFilters walks from 0 up to, but not
// including, MRP_CAP_COUNT. If that count changes, this text and the heading RunFilters prints
// both need the new range.
constexpr std::string_view kFilters = R"(Usage: mirastel-cli filters [--json]

Lists every registered filter in registry order: import and export filters with extension,
name and stream kinds; edit filters with menu path, stream kind and capabilities 0..8; and
for plug-in filters the library they come from.

  --json  print one JSON object instead of text
)";

// Appended to the texts of convert, frame and build, never shown alone. It opens with a line break
// on purpose: the text before it ends with one too, and the two together make the blank line
// between the parts. The answer keys must match the strings the code looks up; for example,
// CheckUnchanged in the project code asks for "basechanged" and compares the answer with "go-on".
constexpr std::string_view kOperations = R"(
Operations, applied in order; each becomes one entry of the processing script:
  --select FIRST-LAST    the selection for the operations after it (--select none clears it)
  --delete               delete the selection
  --crop                 keep only the selection
  --reverse              reverse the selection (the whole movie without one)
  --pingpong             the selection forwards then backwards
  --fps RATE[:drop]      convert the frame rate (":drop" drops or duplicates frames)
  --resize WxH[:nearest] resize the video (":nearest" without resampling)
  --filter NAME[:KEY=VALUE,...]
                         apply the edit filter whose menu text (without "&", any case) is
                         NAME, on the selection when there is one, e.g.
                         "Sharpen / Blur:amount=-50"; a filter that reduces to 256 colours
                         takes palette=FILE (JASC-PAL or RIFF .pal); other plug-in
                         filters take the named options they offer, e.g. "Brightness:level=40"
  --at N                 the current frame, before which --insert inserts (default 0)
  --insert FILE          insert FILE before the current frame
  --replace FILE         replace the selection with FILE
  --undo, --redo         undo or redo the last operation
  --revert               go back to the movie as opened

Questions the operations and the save ask are answered with --answer KEY=CHOICE:
  depth=existing|new  palette=existing|new|both  size=existing|new  audio=existing|new
  rate=existing|new  drop=yes|no  whole=yes|no  convert=yes|no  savepalette=yes|no
  basechanged=go-on|stop (render: a file the project names changed since it was saved)
A question without an answer ends the command and names the --answer it needs.
savepalette=yes saves the palette beside OUT, with the extension .pal. A filter on part of a
256-colour movie asks whole: yes applies it to the whole movie, no converts the whole movie to
16.8M colours first.
)";

// The word "below" at --answer points into kOperations, so that text has to follow this one. The
// other commands refer here with "as for convert" instead of repeating the options, so an option
// removed or changed here may also affect their lists.
constexpr std::string_view kConvert = R"(Usage: mirastel-cli convert IN OUT [OPERATION...] [OPTIONS]

Opens IN, applies the operations and saves the result to OUT through the export filter for
OUT's extension. An existing OUT (IN itself included) is replaced only by a complete new file.

Options:
  --range FIRST-LAST     save only these frames; a still-image OUT (bmp, tga, pcx) of
                         several frames is written as one numbered file each: o.tga with
                         --range 0-2 writes o0.tga, o1.tga and o2.tga
  --streams video|sound|both
                         the streams edits apply to and the save writes (default both)
  --answer KEY=CHOICE    answer a question (below)
  --export-option KEY=VALUE
                         an option of the export filter
  --preset NAME          the options of an export preset (mirastel-cli filters lists
                         them), before any --export-option; OUT's extension must be the
                         preset's
  --save-preset NAME     after OUT, keep its export filter and --export-option pairs as
                         the user's preset NAME in the settings
  --import EXT           open IN with the import filter of that file type
  --script               print the processing script as the Processing Script dialog lists
                         it (start, end, video, audio, description), then go on
  --progress, --quiet    force or silence the progress line on stderr (shown by default
                         when stderr is a terminal); Ctrl-C cancels and leaves no file
  --threads N            use at most N threads for the frames' work (default: the
                         Preferences value Threads, else one per core)
  --cache-mb N           memory in MiB the movie reader may hold to read frames backwards
                         (reverse, ping-pong) without decoding again; 0 turns it off
                         (default 512)
  --save-project P.mrproj
                         after OUT, write the project of the edited movie: the base file
                         and every entry of its history, for render and the editor
)";

// The checks promised here are made by OpenProject before it rebuilds anything. The basechanged
// answer is spelled out because this text is shown without kOperations, where the other answers
// are listed.
constexpr std::string_view kRender =
    R"(Usage: mirastel-cli render P.mrproj OUT [--range FIRST-LAST] [OPTIONS]

Checks the project and every file and filter it names, opens its base file, runs the
operations its entries record (undo and redo positions included) and saves the movie to OUT
as convert does. A base or inserted file that changed since the project was saved stops it
unless --answer basechanged=go-on is given.
Options: --range, --streams, --answer, --export-option, --preset, --script, --progress,
--quiet, --threads, --cache-mb as for convert.
)";

constexpr std::string_view kFrame = R"(Usage: mirastel-cli frame IN N OUT [OPERATION...] [OPTIONS]

Writes frame N of the edited movie to OUT through the export filter for OUT's extension:
a still image for bmp, tga and pcx, a one-frame movie for a movie type such as avi.
Options: --streams, --answer, --import, --script, --quiet, --threads, --cache-mb as for
convert.
)";

// The place of --fps decides its meaning. In "build o.avi a.bmp b.bmp --fps 10 --reverse --fps 20"
// the 10 is the rate at which the stills are taken, and the 20 converts the frame rate of the
// reversed movie.
constexpr std::string_view kBuild =
    R"(Usage: mirastel-cli build OUT FILE... [--fps N] [--sort] [OPERATION...] [OPTIONS]

Builds a movie from still images (bmp, tga, pcx) as the Build command does, applies the
operations and saves it as convert does.

  --fps N   whole frames per second of the stills (default 15); only before the first
            operation, after one --fps is the frame-rate operation
  --sort    take the files in name order, ignoring case
Other options as for convert.
)";

constexpr std::string_view kPalette =
    R"(Usage: mirastel-cli palette IN OUT.pal [--riff] [--import EXT]

Saves the colour table of IN's 256-colour video as a JASC-PAL palette file, or with --riff
as a RIFF (Microsoft) palette file. OUT is replaced only by a complete file.
)";

} // namespace

// Compares the name exactly and with regard to case, so "Convert" gets the overview.
std::string_view HelpText(std::string_view command) {
    // The joined texts are static because the function returns a view: a local string would be
    // destroyed on return and leave the caller with a dangling view. All three are built on the
    // first call, whichever command is asked for, and stay valid until the program ends. The other
    // texts are literals and need no such care.
    static const std::string convert = std::string(kConvert) + std::string(kOperations);
    static const std::string frame = std::string(kFrame) + std::string(kOperations);
    static const std::string build = std::string(kBuild) + std::string(kOperations);
    if (command == "info") {
        return kInfo;
    }
    if (command == "filters") {
        return kFilters;
    }
    if (command == "convert") {
        return convert;
    }
    if (command == "render") {
        return kRender;
    }
    if (command == "frame") {
        return frame;
    }
    if (command == "build") {
        return build;
    }
    if (command == "palette") {
        return kPalette;
    }
    return kOverview;
}
