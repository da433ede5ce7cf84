// The command line of mirastel-cli, parsed into what each command needs. Parsing checks only
// the form of the arguments; files, filters and frame numbers are checked when used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HXCliAnswers.h"

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 130;

struct HXCliOperation {
    enum class Kind {
        Select,
        SelectNone,
        At,
        Delete,
        Crop,
        Reverse,
        PingPong,
        Fps,
        Resize,
        Filter,
        Insert,
        Replace,
        Undo,
        Redo,
        Revert
    };
    Kind kind = Kind::Select;
    std::string text; // the argument as given, for messages
    int32_t first = 0;
    int32_t last = -1;
    uint32_t duration = 0; // --fps
    bool flag = false;     // --fps :drop, --resize :nearest
    int32_t width = 0;
    int32_t height = 0;
    std::string name;    // --filter
    std::string options; // --filter, after the first ':'
    std::string file;    // --insert, --replace
};

enum class HXProgressMode { Auto, Always, Never };

// KEY and VALUE of each --export-option.
using HXExportOptionList = std::vector<std::pair<std::string, std::string>>;

struct HXCliArguments {
    std::string command;
    bool help = false;
    std::vector<std::string> positional;
    std::vector<HXCliOperation> operations;
    HXCliAnswers answers;
    std::optional<std::pair<int32_t, int32_t>> range;
    bool video = true;
    bool sound = true;
    HXExportOptionList exportOptions; // the --export-option pairs, in command-line order
    std::string importExtension;
    std::string saveProject; // convert --save-project
    std::string preset;      // --preset: the export preset whose options come first
    std::string savePreset;  // convert --save-preset: keep the save's filter and options
    bool script = false;
    bool json = false;
    bool riff = false;
    bool sort = false;
    std::optional<uint32_t> buildRate;
    HXProgressMode progress = HXProgressMode::Auto;
    std::optional<unsigned> threads; // --threads: bounds the threads of the frame work
    std::optional<unsigned> cacheMb; // --cache-mb: the movie reader's backward-read cache
};

// False, with an error for the user, when the arguments do not fit the command.
bool ParseArguments(const std::vector<std::string>& arguments, HXCliArguments& parsed,
                    std::string& error);

// "FIRST-LAST" with 0 <= FIRST <= LAST.
bool ParseFrameRange(std::string_view text, int32_t& first, int32_t& last);
// A whole non-negative number that fits in 31 bits.
bool ParseFrameNumber(std::string_view text, int32_t& value);
// Frames per second ("15", "29.97") as microseconds per frame.
bool ParseFrameRate(std::string_view text, uint32_t& duration);
