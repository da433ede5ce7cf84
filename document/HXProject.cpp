/*
 * Turns a project into JSON text and back, and carries that text to and from disk. Writing goes
 * from WriteProjectText through one JSON object per step and per media file; reading parses the
 * text, then checks members one by one into a fresh project. Paths are tied to the project file's
 * folder in both directions, so a folder moved with its media still resolves. The readers share
 * one error string: it must be empty when checking starts, and the first fault put into it makes
 * later member reads do nothing. LoadProject and SaveProject add file access and put the path into
 * the messages.
 */
#include "HXProject.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "HXJson.h"
#include "HXMessagePath.h"
#include "HXReplacingFile.h"
#include "HXVideoSourceManager.h"
#include "mrpinputfile.h"

namespace {

namespace fs = std::filesystem;
using Kind = HXProjectStep::Kind;

// Both directions use this table: ProjectKindName looks up the name, ReadStep the kind. The names
// are part of the file format, so changing one makes projects already saved with it unreadable.
// The row count is written out and has to grow with a new kind.
constexpr std::array<std::pair<Kind, std::string_view>, 11> kKinds = {{
    {Kind::Delete, "delete"},
    {Kind::Crop, "crop"},
    {Kind::Reverse, "reverse"},
    {Kind::PingPong, "pingpong"},
    {Kind::Fps, "fps"},
    {Kind::Resize, "resize"},
    {Kind::Filter, "filter"},
    {Kind::Insert, "insert"},
    {Kind::Replace, "replace"},
    {Kind::Revert, "revert"},
    {Kind::Open, "open"},
}};

// A bare project name resolves against the current directory, so the folder is never empty for it.
// The normalising works on the text alone: links are not followed and the file need not exist.
fs::path Folder(const std::string& projectPath) {
    return fs::absolute(fs::path(projectPath)).lexically_normal().parent_path();
}

// Relative when the file is in the project's folder or below it.
std::string StoredPath(const std::string& path, const fs::path& folder) {
    // Both sides of the comparison must be absolute and normalised, or the same place spelled two
    // ways would not be seen as shared.
    const fs::path absolute = fs::absolute(fs::path(path)).lexically_normal();
    const fs::path relative = absolute.lexically_relative(folder);
    // With the folder /home/m, /home/m/clips/a.avi becomes "clips/a.avi", while /home/b.avi gives
    // "../b.avi", starts with ".." and is stored in full. The result is empty when no relative
    // form exists.
    if (!relative.empty() && *relative.begin() != ".." && relative.is_relative()) {
        return relative.generic_string();
    }
    return absolute.string();
}

// Callers may add members of their own to the returned object, as the base file does with
// "temporary". The size and time go in as recorded in the project; the disk is not looked at here.
HXJson FileJson(const HXProjectFile& file, const fs::path& folder) {
    HXJson json = HXJson::Object();
    json.Set("path", HXJson::String(StoredPath(file.path, folder)));
    json.Set("size", HXJson::Number(file.size));
    json.Set("modified", HXJson::Number(file.modified));
    return json;
}

// Writes the members common to all kinds, then those the kind uses. Whatever is added here needs
// its counterpart in ReadStep, with the same key and with limits that accept what is written.
HXJson StepJson(const HXProjectStep& step, const fs::path& folder) {
    HXJson json = HXJson::Object();
    json.Set("kind", HXJson::String(std::string(ProjectKindName(step.kind))));
    json.Set("description", HXJson::String(step.description));
    json.Set("currentFrame", HXJson::Number(step.currentFrame));
    if (step.selection) {
        HXJson range = HXJson::Array();
        range.Append(HXJson::Number(step.selection->first));
        range.Append(HXJson::Number(step.selection->second));
        json.Set("selection", std::move(range));
    }
    // The value 5 is left out, and ReadStep then leaves a new step's own value alone, so the round
    // trip relies on a new step starting at 5.
    if (step.streams != 5) {
        json.Set("streams", HXJson::Number(step.streams));
    }
    if (!step.answers.empty()) {
        HXJson answers = HXJson::Object();
        for (const auto& [key, choice] : step.answers) {
            answers.Set(key, HXJson::String(choice));
        }
        json.Set("answers", std::move(answers));
    }
    // The step's one flag is stored under a name that depends on the kind: "dropDuplicates",
    // "nearest", "rendered" or "after". The reader has to choose the name the same way.
    switch (step.kind) {
    case Kind::Fps:
        json.Set("frameDuration", HXJson::Number(step.duration));
        json.Set("dropDuplicates", HXJson::Bool(step.flag));
        break;
    case Kind::Resize:
        json.Set("width", HXJson::Number(step.width));
        json.Set("height", HXJson::Number(step.height));
        json.Set("nearest", HXJson::Bool(step.flag));
        break;
    case Kind::Filter: {
        HXJson filter = HXJson::Object();
        filter.Set("name", HXJson::String(step.filter.name));
        // The library and its index go together: the reader demands an index exactly when a
        // library is named.
        if (!step.filter.library.empty()) {
            filter.Set("library", HXJson::String(step.filter.library));
            filter.Set("index", HXJson::Number(step.filter.index));
        }
        filter.Set("options", HXJson::String(step.filter.options));
        json.Set("filter", std::move(filter));
        break;
    }
    case Kind::Insert:
    case Kind::Replace:
    case Kind::Open:
        json.Set("file", FileJson(step.file, folder));
        // Only a true flag is written; a missing one leaves the new step's value as it was when
        // read back.
        if (step.flag) {
            json.Set(step.kind == Kind::Open ? "rendered" : "after", HXJson::Bool(true));
        }
        if (step.temporary) {
            json.Set("temporary", HXJson::Bool(true));
        }
        break;
    default:
        break;
    }
    return json;
}

// Reads the members of one object of the file, remembering the first fault with where it is.
class Fields {
public:
    // Several readers can be open on the same error string, for example a step's and its filter's,
    // and a fault in one stops the others. A null object is accepted here: it records a fault,
    // unless one is there already, and Member then never touches the pointer.
    Fields(const HXJson* object, std::string where, std::string& error)
        : m_object(object), m_where(std::move(where)), m_error(error) {
        if (m_object == nullptr || !m_object->IsObject()) {
            Fail("is missing or not an object");
        }
    }

    bool Ok() const { return m_error.empty(); }
    // Keeps an earlier message, since later faults are often only its consequences. It returns
    // false so that a caller can report and leave in one statement.
    bool Fail(const std::string& why) {
        if (m_error.empty()) {
            m_error = m_where + " " + why;
        }
        return false;
    }
    // Null means missing or that a fault was recorded earlier; for an optional member only Ok
    // tells the two apart.
    const HXJson* Member(std::string_view key, bool required) {
        const HXJson* member = Ok() ? m_object->Find(key) : nullptr;
        if (member == nullptr && required && Ok()) {
            Fail("has no \"" + std::string(key) + "\"");
        }
        return member;
    }
    // A missing optional member counts as success and leaves the value untouched, so the caller's
    // initial value serves as the default. After a failure the value may hold the number that was
    // refused.
    bool Number(std::string_view key, int64_t low, int64_t high, int64_t& value,
                bool required = true) {
        const HXJson* member = Member(key, required);
        if (member == nullptr) {
            return !required && Ok();
        }
        if (!member->GetNumber(value) || value < low || value > high) {
            return Fail("has a bad \"" + std::string(key) + "\"");
        }
        return true;
    }
    template <typename T>
    bool Int(std::string_view key, int64_t low, int64_t high, T& value, bool required = true) {
        // Starting from the current value lets a missing optional member come back unchanged. The
        // limits must lie within T, because the cast back does not check and would cut a larger
        // number.
        int64_t number = static_cast<int64_t>(value);
        const bool read = Number(key, low, high, number, required);
        value = static_cast<T>(number);
        return read;
    }
    // A text longer than longest bytes is refused before anything is made of it.
    bool Text(std::string_view key, std::string& value, std::size_t longest, bool required = true) {
        const HXJson* member = Member(key, required);
        if (member == nullptr) {
            return !required && Ok();
        }
        // A zero byte is valid in a JSON string, but would end a path early wherever it is passed
        // on as a C string.
        if (!member->GetString(value) || value.find('\0') != std::string::npos) {
            return Fail("has a bad \"" + std::string(key) + "\"");
        }
        if (value.size() > longest) {
            value.clear();
            return Fail("has a \"" + std::string(key) + "\" longer than " +
                        std::to_string(longest) + " bytes");
        }
        return true;
    }
    // Unlike the other reads this one has no optional form: a missing flag is a fault, which
    // Member records and Ok then reports.
    bool Flag(std::string_view key, bool& value) {
        const HXJson* member = Member(key, true);
        if (member != nullptr && !member->GetBool(value)) {
            return Fail("has a bad \"" + std::string(key) + "\"");
        }
        return Ok();
    }
    const std::string& Where() const { return m_where; }

private:
    const HXJson* m_object;
    std::string m_where;
    std::string& m_error;
};

// One below the largest 32-bit signed value, so that the frame after the last, 2147483647, still
// fits. The current frame may take that value; a selection may not.
constexpr int64_t kMaxFrame = 0x7FFFFFFE;

// The longest texts a project holds; the program never writes longer ones. A path is at most
// what the system takes as one, a library's name what it takes as a file name.
constexpr std::size_t kLongestPath = 4096;
constexpr std::size_t kLongestWord = 32;
constexpr std::size_t kLongestDescription = 8192;
constexpr std::size_t kLongestFilterName = 256;
constexpr std::size_t kLongestLibrary = 255;
constexpr std::size_t kLongestOptions = 64 * 1024;

// Undoes StoredPath: with the folder /home/m, "clips/a.avi" becomes /home/m/clips/a.avi again, and
// an absolute path is only normalised. A null json is allowed and fails with a message. The size
// may be -1, and whether the file exists is not checked.
bool ReadFile(const HXJson* json, const std::string& where, const fs::path& folder,
              HXProjectFile& file, std::string& error) {
    Fields fields(json, where, error);
    if (!fields.Text("path", file.path, kLongestPath) ||
        !fields.Number("size", -1, INT64_MAX, file.size) ||
        !fields.Number("modified", INT64_MIN, INT64_MAX, file.modified)) {
        return false;
    }
    if (file.path.empty()) {
        return fields.Fail("has an empty path");
    }
    const fs::path path(file.path);
    file.path = (path.is_absolute() ? path : folder / path).lexically_normal().string();
    return true;
}

// The kind is settled before the rest because it decides which further members are required. On
// failure the step may be partly filled and must be dropped.
bool ReadStep(const HXJson& json, const std::string& where, const fs::path& folder,
              HXProjectStep& step, std::string& error) {
    Fields fields(&json, where, error);
    std::string kind;
    if (!fields.Text("kind", kind, kLongestWord) ||
        !fields.Text("description", step.description, kLongestDescription) ||
        !fields.Int("currentFrame", 0, kMaxFrame + 1, step.currentFrame)) {
        return false;
    }
    bool known = false;
    for (const auto& [value, name] : kKinds) {
        if (name == kind) {
            step.kind = value;
            known = true;
        }
    }
    if (!known) {
        // The unknown name can be quoted in full, as it was already held to kLongestWord bytes.
        return fields.Fail("is of an unknown kind \"" + kind + "\"");
    }
    // A range is two whole numbers in ascending order; [7, 7] is accepted, [7, 6] is not. The
    // numbers are checked as 64-bit values first, so the casts below cannot cut them.
    if (const HXJson* range = fields.Member("selection", false); range != nullptr) {
        int64_t first = -1;
        int64_t last = -1;
        if (!range->IsArray() || range->Items().size() != 2 ||
            !range->Items()[0].GetNumber(first) || !range->Items()[1].GetNumber(last) ||
            first < 0 || last < first || last > kMaxFrame) {
            return fields.Fail("has a bad \"selection\"");
        }
        step.selection =
            std::pair<int32_t, int32_t>{static_cast<int32_t>(first), static_cast<int32_t>(last)};
    }
    // The range check alone would let 2 and 3 through, hence the second test. If Int has already
    // recorded a fault, its message stays.
    if (fields.Member("streams", false) != nullptr &&
        (!fields.Int("streams", 1, 5, step.streams) ||
         (step.streams != 1 && step.streams != 4 && step.streams != 5))) {
        return fields.Fail("has a bad \"streams\"");
    }
    if (const HXJson* answers = fields.Member("answers", false); answers != nullptr) {
        if (!answers->IsObject()) {
            return fields.Fail("has bad \"answers\"");
        }
        // Keys and choices are each 1 to 32 bytes long; one bad pair refuses the whole step.
        for (const auto& [key, choice] : answers->Members()) {
            std::string text;
            if (!choice.GetString(text) || key.empty() || key.size() > 32 || text.empty() ||
                text.size() > 32) {
                return fields.Fail("has bad \"answers\"");
            }
            step.answers[key] = text;
        }
    }
    switch (step.kind) {
    case Kind::Fps:
        return fields.Int("frameDuration", 1, UINT32_MAX, step.duration) &&
               fields.Flag("dropDuplicates", step.flag);
    case Kind::Resize:
        return fields.Int("width", 1, 0x7FFFFFFF, step.width) &&
               fields.Int("height", 1, 0x7FFFFFFF, step.height) &&
               fields.Flag("nearest", step.flag);
    case Kind::Filter: {
        // When "filter" is missing, Member records that first and the null pointer's own fault
        // does not replace it, so the message names the missing key.
        Fields filter(fields.Member("filter", true), where + "'s filter", error);
        // The library must be read before the index: whether the index is required is worked out
        // from the library's text when its turn comes in the chain.
        if (!filter.Text("name", step.filter.name, kLongestFilterName) ||
            !filter.Text("library", step.filter.library, kLongestLibrary, false) ||
            !filter.Int("index", 0, 0x7FFFFFFF, step.filter.index, !step.filter.library.empty()) ||
            !filter.Text("options", step.filter.options, kLongestOptions)) {
            return false;
        }
        // The library is kept as a bare file name; a slash would make it a path.
        if (step.filter.name.empty() || step.filter.library.find('/') != std::string::npos) {
            return filter.Fail("has a bad name or library");
        }
        return true;
    }
    case Kind::Insert:
    case Kind::Replace:
    case Kind::Open:
        if (const HXJson* temporary = fields.Member("temporary", false);
            temporary != nullptr && !temporary->GetBool(step.temporary)) {
            return fields.Fail("has a bad \"temporary\"");
        }
        if (const HXJson* flag =
                fields.Member(step.kind == Kind::Open ? "rendered" : "after", false);
            flag != nullptr && !flag->GetBool(step.flag)) {
            return fields.Fail("has a bad flag");
        }
        // A missing "file" is reported by Member as a fault of the entry, and ReadFile then
        // returns false on the null without changing the message.
        return ReadFile(fields.Member("file", true), where + "'s file", folder, step.file, error);
    default:
        return fields.Ok();
    }
}

} // namespace

// Gives an empty name for a kind that is not in the table; ReadStep would refuse a step written
// with it.
std::string_view ProjectKindName(HXProjectStep::Kind kind) {
    for (const auto& [value, name] : kKinds) {
        if (value == kind) {
            return name;
        }
    }
    return {};
}

// Just the all-lower and all-upper spellings count, so "a.MrProj" is not a project name. Neither
// is "a.mrproj.bak", whose extension is ".bak", nor a file called just ".mrproj", which has no
// extension.
bool IsProjectFileName(std::string_view path) {
    const std::string extension = fs::path(path).extension().string();
    return extension == ".mrproj" || extension == ".MRPROJ";
}

// Builds the text only; projectPath serves to find the folder that file paths are stored against.
// Saving the same project to another folder can therefore give different text.
std::string WriteProjectText(const HXProject& project, const std::string& projectPath) {
    const fs::path folder = Folder(projectPath);
    HXJson json = HXJson::Object();
    json.Set("format", HXJson::String("mirastel project"));
    json.Set("version", HXJson::Number(HXProject::kVersion));
    // A non-empty list of stills decides the form: the project then gets "build" and its base is
    // not written at all.
    if (!project.stills.empty()) {
        HXJson build = HXJson::Object();
        build.Set("framesPerSecond", HXJson::Number(project.stillsPerSecond));
        HXJson stills = HXJson::Array();
        for (const HXProjectFile& still : project.stills) {
            stills.Append(FileJson(still, folder));
        }
        build.Set("stills", std::move(stills));
        json.Set("build", std::move(build));
    } else {
        HXJson base = FileJson(project.base, folder);
        if (project.baseTemporary) {
            base.Set("temporary", HXJson::Bool(true));
        }
        json.Set("base", std::move(base));
    }
    if (!project.importExtension.empty()) {
        json.Set("import", HXJson::String(project.importExtension));
    }
    HXJson entries = HXJson::Array();
    for (const HXProjectStep& step : project.entries) {
        entries.Append(StepJson(step, folder));
    }
    json.Set("entries", std::move(entries));
    if (project.redo) {
        json.Set("redo", StepJson(*project.redo, folder));
    }
    return json.Write();
}

namespace {

bool ReadBuild(const HXJson& json, const fs::path& folder, HXProject& project, std::string& error) {
    Fields build(&json, "The project's stills", error);
    if (!build.Int("framesPerSecond", 1, 1000000, project.stillsPerSecond)) {
        return false;
    }
    const HXJson* stills = build.Member("stills", true);
    if (stills == nullptr) {
        return false;
    }
    // The count is checked before any still is read, so an oversized list costs no further work.
    if (!stills->IsArray() || stills->Items().empty() ||
        stills->Items().size() > HXProject::kMaxStills) {
        return build.Fail("has a bad \"stills\"");
    }
    for (std::size_t i = 0; i < stills->Items().size(); ++i) {
        HXProjectFile still;
        if (!ReadFile(&stills->Items()[i], "Still " + std::to_string(i + 1), folder, still,
                      error)) {
            return false;
        }
        project.stills.push_back(std::move(still));
    }
    return true;
}

bool ReadProjectInto(std::string_view text, const std::string& projectPath, HXProject& project,
                     std::string& error) {
    HXJson json;
    std::string why;
    if (!HXJson::Parse(text, json, why)) {
        // Text that does not begin with a brace after white space was never a project; text that
        // does is taken for one that got damaged, and the parser's reason is shown.
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        error = start == std::string_view::npos || text[start] != '{'
                    ? "This is not a Mirastel project."
                    : "The project is damaged: " + why + ".";
        return false;
    }
    // A message left over from the caller would count as a fault already found and make all the
    // reads below fail.
    error.clear();
    Fields top(&json, "The project", error);
    std::string format;
    int64_t version = 0;
    // A value that parses but is no object, such as [1], ends here too: the fault recorded for it
    // is replaced by this plainer message.
    if (!top.Text("format", format, kLongestWord) || format != "mirastel project") {
        error = "This is not a Mirastel project.";
        return false;
    }
    if (!top.Number("version", 1, INT64_MAX, version)) {
        return false;
    }
    // Checked before any other content, so that a newer layout is reported as such and not as a
    // string of missing or bad members.
    if (version > HXProject::kVersion) {
        error = "The project was written by a newer Mirastel (version " + std::to_string(version) +
                "); this one reads version " + std::to_string(HXProject::kVersion) + ".";
        return false;
    }
    const fs::path folder = Folder(projectPath);
    // A movie built from stills has no base file.
    if (const HXJson* build = top.Member("build", false); build != nullptr) {
        if (!ReadBuild(*build, folder, project, error)) {
            return false;
        }
    } else {
        const HXJson* base = top.Member("base", true);
        if (!ReadFile(base, "The project's base file", folder, project.base, error)) {
            return false;
        }
        // The base pointer cannot be null here, since ReadFile has already failed on a missing
        // base.
        if (const HXJson* temporary = base->Find("temporary");
            temporary != nullptr && !temporary->GetBool(project.baseTemporary)) {
            return top.Fail("has a bad \"temporary\" base");
        }
    }
    if (!top.Text("import", project.importExtension, kLongestWord, false)) {
        return false;
    }
    // Empty when the member is absent; otherwise at most three bytes, without a dot or slash, so
    // "avi" passes and ".avi" does not.
    if (project.importExtension.size() > 3 ||
        project.importExtension.find_first_of("./") != std::string::npos) {
        return top.Fail("has a bad \"import\"");
    }
    const HXJson* entries = top.Member("entries", true);
    if (entries == nullptr) {
        return false;
    }
    if (!entries->IsArray()) {
        return top.Fail("has a bad \"entries\"");
    }
    // Each entry puts at least one source on the chain over the base, and a chain deeper
    // than the manager allows cannot be read: such a project is refused before anything runs.
    const std::size_t steps = entries->Items().size() + (top.Member("redo", false) ? 1 : 0);
    constexpr auto kMostSteps = static_cast<std::size_t>(HXVideoSourceManager::kMaxChainDepth - 1);
    if (steps > kMostSteps) {
        error = "The project has " + std::to_string(steps) +
                " entries, more than the program can read: a movie's history holds at most " +
                std::to_string(kMostSteps) + ".";
        return false;
    }
    for (std::size_t i = 0; i < entries->Items().size(); ++i) {
        HXProjectStep step;
        if (!ReadStep(entries->Items()[i], "Entry " + std::to_string(i + 1), folder, step, error)) {
            return false;
        }
        project.entries.push_back(std::move(step));
    }
    if (const HXJson* redo = top.Member("redo", false); redo != nullptr) {
        HXProjectStep step;
        if (!ReadStep(*redo, "The redo entry", folder, step, error)) {
            return false;
        }
        project.redo = std::move(step);
    }
    return true;
}

} // namespace

// On failure the caller's project is left empty, even if it held something before, and error says
// why. On success error is empty.
bool ReadProjectText(std::string_view text, const std::string& projectPath, HXProject& project,
                     std::string& error) {
    // Nothing of a project that fails is handed out.
    HXProject read;
    project = HXProject{};
    if (!ReadProjectInto(text, projectPath, read, error)) {
        return false;
    }
    project = std::move(read);
    return true;
}

// Follows links and accepts regular files only, so a folder or a device fails. On failure the
// record is left as it was.
bool StatProjectFile(const std::string& path, HXProjectFile& file) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    file.path = path;
    file.size = status.st_size;
    // Whole nanoseconds since the epoch: 2 seconds and 5 nanoseconds give 2000000005. The cast
    // comes before the multiplication so that it is done in 64 bits.
    file.modified =
        static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

HXProjectFile DescribeProjectFile(std::string_view path) {
    HXProjectFile file;
    file.path = fs::absolute(fs::path(path)).lexically_normal().string();
    // The result is ignored on purpose: a file that cannot be examined still gets its path, with
    // size and time as a new record has them. The copy keeps the argument apart from the string
    // the call assigns to.
    StatProjectFile(std::string(file.path), file);
    return file;
}

// The whole text is made in memory before the target file is touched.
bool SaveProject(const HXProject& project, const std::string& projectPath, std::string& error) {
    const std::string text = WriteProjectText(project, projectPath);
    if (!HXWriteFileReplacing(projectPath,
                              {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
        error = "Could not save the project " + MessagePath(projectPath) + ".";
        return false;
    }
    return true;
}

bool LoadProject(const std::string& projectPath, HXProject& project, std::string& error) {
    off_t size = 0;
    const int fd = MRPOpenInputFile(projectPath.c_str(), &size);
    if (fd < 0) {
        // The error number is compared before the message is built, because the calls that build
        // it could change the number.
        error = errno == ENOENT ? MessagePath(projectPath) + " does not exist."
                                : MessagePath(projectPath) + " is not a file that can be read.";
        return false;
    }
    std::string text;
    // Carries the outcome past the close below, so the descriptor is released on success and
    // failure alike before the function returns.
    bool read = false;
    // Tested before the text is resized, which bounds the memory a file can claim. A negative size
    // turns into a huge unsigned one and is refused here as well.
    if (static_cast<uint64_t>(size) > kMaxProjectBytes) {
        error = MessagePath(projectPath) + " is too large to be a project.";
    } else {
        text.resize(static_cast<std::size_t>(size));
        // Fewer bytes than the size reported at opening, as when the file shrinks meanwhile, count
        // as a failed read; a partial text is never parsed.
        read = MRPReadInputFile(fd, text.data(), text.size()) == text.size();
        if (!read) {
            error = "Could not read the project " + MessagePath(projectPath) + ".";
        }
    }
    ::close(fd);
    if (!read) {
        return false;
    }
    if (!ReadProjectText(text, projectPath, project, error)) {
        // ReadProjectText's messages do not say which file they concern, so the path is put in
        // front here.
        error = MessagePath(projectPath) + ": " + error;
        return false;
    }
    return true;
}
