// A project: the base file and every active entry of a movie's history, each with what
// re-creates its source, saved as a `.mrproj` file (UTF-8 JSON with a version field). The
// reader checks the whole file and refuses it with one message naming the entry and the
// reason; checking that the files and filters it names are there is a second step, so that
// nothing is opened from a project that cannot be rebuilt.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file a project names, with what it was when the project was written.
struct HXProjectFile {
    std::string path; // absolute once read; relative to the project in the file when below it
    int64_t size = -1;
    int64_t modified = -1; // nanoseconds since the epoch, as the file system gives it
};

// The filter an entry applied: a built-in one by its menu name, a plug-in by its library's
// file name, its index in that library and its name.
struct HXProjectFilter {
    std::string name;
    std::string library; // empty for a built-in filter
    int32_t index = -1;
    std::string options; // the named options, KEY=VALUE,... as the filter reads them
};

// One operation that added an entry: its kind and the state of the movie it ran in.
struct HXProjectStep {
    enum class Kind {
        Delete,
        Crop,
        Reverse,
        PingPong,
        Fps,
        Resize,
        Filter,
        Insert,
        Replace,
        Revert,
        Open // a file opened as the movie's new base later in the history (a saved copy)
    };
    Kind kind = Kind::Delete;
    std::optional<std::pair<int32_t, int32_t>> selection;
    int32_t currentFrame = 0;
    uint32_t streams = 5;  // the stream kinds the edit worked on: 1 video, 4 sound, 5 both
    uint32_t duration = 0; // fps: microseconds per frame
    // fps: drop duplicate frames; resize: nearest neighbour; insert: after the current frame;
    // open: a rendered copy
    bool flag = false;
    int32_t width = 0;
    int32_t height = 0;
    HXProjectFilter filter;
    HXProjectFile file; // insert, replace, open
    // The file is one the movie deletes when it closes (the clipboard's movie): good for a
    // recovery after a crash, not for a project kept for later.
    bool temporary = false;
    // The answers the operation's questions took (the format reconciliation of an insert).
    std::map<std::string, std::string> answers;
    std::string description;
};

struct HXProject {
    static constexpr int64_t kVersion = 1;
    HXProjectFile base;
    // The base is a file the movie deletes when it closes (a movie pasted as new).
    bool baseTemporary = false;
    // A movie built from stills has these in place of a base file, shown at this rate.
    std::vector<HXProjectFile> stills;
    uint32_t stillsPerSecond = 0;
    static constexpr std::size_t kMaxStills = 100000;
    std::string importExtension;
    // The entries after the opened file, in order; the redo slot's entry when there is one.
    std::vector<HXProjectStep> entries;
    std::optional<HXProjectStep> redo;
};

std::string_view ProjectKindName(HXProjectStep::Kind kind);
// Whether the name has the extension of project files (".mrproj" in either case).
bool IsProjectFileName(std::string_view path);

// The file's text; paths below the project's folder are written relative to it.
std::string WriteProjectText(const HXProject& project, const std::string& projectPath);
// Reads and checks the text; relative paths become absolute against the project's folder.
// False with one message for the user when anything is wrong.
bool ReadProjectText(std::string_view text, const std::string& projectPath, HXProject& project,
                     std::string& error);

// The size and modification time of a file; false when it is no regular file.
bool StatProjectFile(const std::string& path, HXProjectFile& file);
// The file by its absolute path, with its size and time when it is there.
HXProjectFile DescribeProjectFile(std::string_view path);
// Writes the project beside its final place and renames it over, so that a failure leaves
// the earlier file; false with a message.
bool SaveProject(const HXProject& project, const std::string& projectPath, std::string& error);
// Reads a file of at most kMaxProjectBytes.
bool LoadProject(const std::string& projectPath, HXProject& project, std::string& error);
inline constexpr std::size_t kMaxProjectBytes = 64u << 20;
