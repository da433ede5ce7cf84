// Building a movie from stills, and handing frames to the outside batch tool and back.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "CMirastelDoc.h"
#include "HXBatchTool.h"
#include "HXBuildFromStills.h"
#include "HXDocumentStrings.h"
#include "HXFilterRegistry.h"
#include "HXStillReader.h"
#include "HXTempFile.h"
#include "HXUserInterface.h"

namespace {

// A private folder made at once under its final name; removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (TempDirectory() / "MRPXXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so pattern holds the real name
        // afterwards. On failure m_path stays empty, which callers must check.
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TemporaryFolder() {
        if (!m_path.empty()) {
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    // A copy would remove the folder while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Needs at least one file. A single file keeps its whole path, while /a/x1.bmp to /a/x9.bmp gives
// "x1.bmp ... x9.bmp".
std::string BuildTitle(std::span<const std::string> files) {
    if (files.size() == 1) {
        return files.front();
    }
    return std::filesystem::path(files.front()).filename().string() + " ... " +
           std::filesystem::path(files.back()).filename().string();
}

} // namespace

bool CMirastelDoc::Build(std::span<const std::string> files, uint32_t framesPerSecond) {
    if (files.empty()) {
        return false;
    }
    const std::string title = BuildTitle(files);
    int source = -1;
    if (!BuildFromStills(m_manager, files, HXStillsPace::FramesPerSecond(framesPerSecond), source,
                         FormatText(HXDocumentText::kBuildEntry, title),
                         HXStillReaderFor(m_services.registry))) {
        return false;
    }
    // The journal is told only after the build succeeded, so a failed build leaves no record. It
    // gets the paths DescribeProjectFile gives, which may differ from those passed in.
    std::vector<std::string> stills;
    for (const std::string& file : files) {
        stills.push_back(DescribeProjectFile(file).path);
    }
    m_journal.SetBuild(std::move(stills), framesPerSecond);
    SetTitle(title);
    return true;
}

bool CMirastelDoc::CanRunImageRobot() const {
    return HasVideo() && !LookUpToolProgram(m_services.settings).empty();
}

// Builds the stills into a second, short-lived document and renders that one, leaving this movie
// alone. The stills take the current movie's frame duration, so the result keeps its pace. On
// success name is the rendered file, which the caller has to hand on or remove.
bool CMirastelDoc::BuildTemporaryMovie(std::string& name, std::span<const std::string> files) {
    const MRPMOVIEINFO* movie = m_manager.GetCurrentMovieInfo();
    CMirastelDoc temporary(m_services, m_dialogs);
    int source = -1;
    // The null test has to stay first, since the build reads the movie's frame duration.
    if (movie == nullptr ||
        !BuildFromStills(temporary.m_manager, files, HXStillsPace::Duration(movie->frameDuration),
                         source, {}, HXStillReaderFor(m_services.registry))) {
        Warn(HXDocumentText::kInsertFilesError);
        return false;
    }
    return temporary.Render(&name, false);
}

// Exports the selected frames as bitmaps into a private folder, lets the outside program work on
// them there, then builds a movie from the same files and puts it in place of the selection. Until
// that last replacement the open movie is unchanged, so each earlier return only drops the
// temporary folder.
bool CMirastelDoc::OnImageRobotConversion() {
    StopPlayback();
    const std::string program = LookUpToolProgram(m_services.settings);
    if (program.empty()) {
        return false;
    }
    std::string script;
    if (!m_dialogs.ChooseBatchScript(script)) {
        return false;
    }
    // Has to live until the method ends: the tool and BuildTemporaryMovie both read the frames
    // from it.
    TemporaryFolder folder;
    if (folder.Path().empty()) {
        Warn(HXDocumentText::kNoTemporaryFiles);
        return false;
    }
    const std::string frames = (folder.Path() / "mrp.bmp").string();
    std::unique_ptr<HXExportFilter> filter =
        m_services.registry.CreateExportFilterForFile(frames, 0);
    if (!filter) {
        return false;
    }
    filter->SetFile(frames, false);
    bool exported = false;
    // Read inside the block because the progress object ends with it; the block also closes the
    // progress display before any failure message appears.
    bool cancelled = false;
    {
        std::unique_ptr<HXProgress> progress = m_dialogs.OpenProgress(HXDocumentText::kSavingTitle);
        progress->SetText(HXDocumentText::kSavingTemporary);
        exported = Export(*filter, *progress, m_first, m_last, kMaskVideo, false);
        cancelled = progress->IsCancelled();
    }
    filter.reset();
    if (!exported) {
        // Someone who cancelled needs no error message.
        if (!cancelled) {
            ReportExportFailure(frames);
        }
        return false;
    }
    const std::string pattern = (folder.Path() / "mrp*.bmp").string();
    std::vector<std::string> files;
    // The list is made before the tool runs and used again after it, so the edited frames are
    // picked up under the names the export gave them.
    if (!FindFiles(pattern, files)) {
        Warn(HXDocumentText::kNoSourceFiles);
        return false;
    }
    const std::vector<std::string> arguments{program, script, "/r", pattern, "/n"};
    bool ran = false;
    {
        std::unique_ptr<HXProgress> working = m_dialogs.OpenProgress(HXDocumentText::kRunningTool);
        ran = RunToolWaiting(arguments, folder.Path().string(), *working);
    }
    if (!ran) {
        m_services.ui.MessageBox(HXDocumentText::kToolFailed, HXButtons::Ok,
                                 HXMessageIcon::Exclamation);
        return false;
    }
    // Any answer but Yes discards the tool's work together with the folder.
    if (m_services.ui.MessageBox(FormatText(HXDocumentText::kIncorporate, m_title),
                                 HXButtons::YesNo, HXMessageIcon::Question) != HXAnswer::Yes) {
        return false;
    }
    std::string movie;
    if (!BuildTemporaryMovie(movie, files)) {
        return false;
    }
    // The true hands the rendered file to the document, to be deleted when closed. If the
    // replacement fails, the file is removed here instead, as it lies outside what this method's
    // folder is known to clean up.
    if (!ReplaceSelectionWithFile(movie, HXDocumentText::kRobotEntry, true, 0)) {
        // No import filter took the rendered movie over.
        std::error_code ignored;
        std::filesystem::remove(movie, ignored);
        return false;
    }
    return true;
}
