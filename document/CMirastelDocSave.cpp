// Opening, saving, rendering, reverting and explaining why a save failed.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXApplyFilter.h"
#include "HXDiskSpace.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXFilterRegistry.h"
#include "HXReplacingFile.h"
#include "HXTempFile.h"
#include "HXUserInterface.h"
#include "mrpinputfile.h"

namespace {

// A reason the system gave that no look at the folder or the free space would find; empty for
// any other error.
std::string_view FileErrorReason(int error) {
    switch (error) {
    case ELOOP:
        return HXDocumentText::kLinkLoopReason;
    case EEXIST:
        return HXDocumentText::kNotRegularReason;
    case EFBIG:
        return HXDocumentText::kTooLargeReason;
    default:
        return {};
    }
}

// "256 colour 64 x 48", as a failure names the picture an export filter takes.
std::string PictureFormatName(int bitCount, int32_t width, int32_t height) {
    std::string depth = ColourDepthName(bitCount);
    if (depth.empty()) {
        depth = std::to_string(bitCount) + "-bit";
    }
    return depth + " colour " + std::to_string(width) + " x " + std::to_string(height);
}

// Whether `path` is there but is a device, a pipe, a socket or a folder.
bool IsNoRegularFile(std::string_view path) {
    const int fd = MRPOpenInputFile(std::string(path).c_str(), nullptr);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EINVAL || errno == EISDIR;
}

} // namespace

// Looks for the file at the time of the report to choose between "missing" and "cannot open".
void CMirastelDoc::ReportOpenFailure(std::string_view path) const {
    Warn(FormatText(FileExists(path) ? HXDocumentText::kCannotOpen : HXDocumentText::kFileMissing,
                    path));
}

bool CMirastelDoc::OnOpenDocument(std::string_view path) {
    if (!OpenMovieFile(path, false, 0)) {
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool CMirastelDoc::OpenMovieFile(std::string_view path, bool deleteWhenClosed, int preferred) {
    if (!FileExists(path)) {
        Warn(FormatText(HXDocumentText::kFileMissing, path));
        return false;
    }
    // Said at once, before any filter tries (and a pipe could hold one that forgot to check).
    if (IsNoRegularFile(path)) {
        Warn(FormatText(HXDocumentText::kNotAFile, path));
        return false;
    }
    std::unique_ptr<HXImportFilter> filter =
        m_services.registry.CreateImportFilter(path, preferred, HXFilterRegistry::kAllStreams);
    HXImportFilter* opened = filter.get();
    // A filter that takes the file but cannot read it is reported like no filter at all.
    if (filter == nullptr ||
        !m_manager.OpenFile(std::move(filter), FormatText(HXDocumentText::kLoadEntry, path),
                            false)) {
        Warn(FormatText(HXDocumentText::kCannotOpen, path));
        return false;
    }
    if (deleteWhenClosed) {
        opened->SetFile(opened->GetFile(), true);
    }
    const MRPIMPORTINFO* info = preferred > 0 ? opened->GetImportInfo() : nullptr;
    m_journal.SetBase(
        DescribeProjectFile(path).path,
        info == nullptr
            ? std::string()
            : std::string(info->extension, ::strnlen(info->extension, sizeof info->extension)),
        deleteWhenClosed);
    return true;
}

// Opens the file just saved as a further entry, noted as an Open step, and makes it the document's
// unmodified file. On failure the path name and modified flag keep their values.
bool CMirastelDoc::ReopenSaved(std::string_view path) {
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Open);
    step.file = DescribeProjectFile(path);
    std::unique_ptr<HXImportFilter> filter =
        m_services.registry.CreateImportFilter(path, 0, HXFilterRegistry::kAllStreams);
    if (filter == nullptr ||
        !m_manager.OpenFile(std::move(filter), FormatText(HXDocumentText::kSavedEntry, path),
                            false)) {
        ReportOpenFailure(path);
        return false;
    }
    EndStep(std::move(step));
    SetModifiedFlag(false);
    SetPathName(path);
    UpdateViews(nullptr, 0, nullptr);
    return true;
}

// An untitled movie goes through SaveAs and is then reopened under the chosen name; any other is
// exported over its own path and reopened from there.
bool CMirastelDoc::OnFileSave() {
    StopPlayback();
    if (m_title == HXDocumentText::kUntitled || m_pathName.empty()) {
        std::string name;
        return SaveAs(&name) && ReopenSaved(name);
    }
    // A copy, so that the views passed down do not point into m_pathName when ReopenSaved calls
    // SetPathName.
    const std::string path = m_pathName;
    std::unique_ptr<HXExportFilter> filter = m_services.registry.CreateExportFilterForFile(path, 0);
    if (!filter) {
        Warn(FormatText(HXDocumentText::kNoExportFilter, path));
        return false;
    }
    // Putting a new file in place of an old one needs write permission on the folder, not on the
    // old file, so a read-only target has to be caught here.
    if (FileExists(path) && ::access(path.c_str(), W_OK) != 0) {
        Warn(HXDocumentText::kReadOnly);
        return false;
    }
    // A filter without options has nothing to confirm.
    if (filter->HasOptions() && !filter->ModifyOptions(m_dialogs.MainWindow())) {
        return false;
    }
    // Only a complete save may become the new base and clear the modified flag.
    return SaveToExistingFile(path, *filter, 0, -1, HXFilterRegistry::kAllStreams) &&
           ReopenSaved(path);
}

// Works out which streams can be saved, asks for target, filter and range, and saves. The name is
// written only on success and may be null. Neither the path name nor the modified flag changes
// here; OnFileSave gets that from ReopenSaved.
bool CMirastelDoc::SaveAs(std::string* name) {
    StopPlayback();
    uint32_t mask = 0;
    // Without a current source the mask stays zero, which leads to the message below. Streams
    // without info add nothing, and kinds outside kMaskBoth are dropped.
    if (HXVideoSource* current = m_manager.GetCurrentSource()) {
        for (int s = 0; s < current->GetStreamCount(); ++s) {
            const MRPSTREAMINFO* info = current->GetStreamInfo(s);
            mask |= info != nullptr ? (info->kind & kMaskBoth) : 0u;
        }
    }
    // The document's flags can only narrow the mask: a movie with picture and sound saved with
    // m_soundFlag off leaves kMaskVideo alone.
    if (!m_soundFlag) {
        mask &= ~kMaskSound;
    }
    if (!m_videoFlag) {
        mask &= ~kMaskVideo;
    }
    if (mask == 0) {
        Warn(HXDocumentText::kStreamsEmpty);
        return false;
    }
    HXSaveAsAnswer answer;
    if (!m_dialogs.RequestSaveAs(*this, answer) || !answer.filter || answer.path.empty()) {
        return false;
    }
    int32_t first = 0;
    // Frame numbers are inclusive, so a movie of 100 frames gives 0 to 99. Range 1 takes the
    // selection, 2 the current frame alone, and any other value keeps the whole movie.
    int32_t last = GetFrameCount() - 1;
    if (answer.range == 1) {
        first = m_first;
        last = m_last;
    } else if (answer.range == 2) {
        first = last = GetCurrentFrame();
    }
    // Both calls end in SaveReplacing and differ only in the progress text, which shows the bare
    // file name for a new file and the full path for an existing one.
    const bool saved = FileExists(answer.path)
                           ? SaveToExistingFile(answer.path, *answer.filter, first, last, mask)
                           : SaveToNewFile(answer.path, *answer.filter, first, last, mask);
    if (saved && name != nullptr) {
        *name = answer.path;
    }
    return saved;
}

bool CMirastelDoc::SaveToNewFile(std::string_view name, HXExportFilter& filter, int32_t first,
                                 int32_t last, uint32_t mask) {
    std::string temporaryName;
    const HXSaveOutcome outcome = SaveReplacing(
        name, filter, first, last, mask,
        FormatText(HXDocumentText::kSavingText, std::filesystem::path(name).filename().string()),
        temporaryName);
    ReportSaveOutcome(outcome, name, temporaryName);
    return outcome == HXSaveOutcome::Saved;
}

bool CMirastelDoc::SaveToExistingFile(std::string_view name, HXExportFilter& filter, int32_t first,
                                      int32_t last, uint32_t mask) {
    std::string temporaryName;
    const HXSaveOutcome outcome =
        SaveReplacing(name, filter, first, last, mask,
                      FormatText(HXDocumentText::kSavingText, name), temporaryName);
    ReportSaveOutcome(outcome, name, temporaryName);
    return outcome == HXSaveOutcome::Saved;
}

void CMirastelDoc::ReportSaveOutcome(HXSaveOutcome outcome, std::string_view name,
                                     std::string_view temporaryName) {
    switch (outcome) {
    case HXSaveOutcome::Saved:
    case HXSaveOutcome::Cancelled:
        return;
    case HXSaveOutcome::NoTemporary:
        if (const std::string_view reason = FileErrorReason(m_exportFailure.error);
            !reason.empty()) {
            Warn(FormatText(HXDocumentText::kCannotSave, name, reason));
            return;
        }
        ReportSaveError(name);
        return;
    case HXSaveOutcome::ExportFailed:
        // The user chose the target; the temporary file is ours.
        ReportExportFailure(name);
        return;
    case HXSaveOutcome::NotReplaced:
        Warn(FormatText(HXDocumentText::kCannotRename, temporaryName, name));
        return;
    }
}

CMirastelDoc::HXSaveOutcome CMirastelDoc::SaveReplacing(std::string_view name,
                                                        HXExportFilter& filter, int32_t first,
                                                        int32_t last, uint32_t mask,
                                                        std::string_view progressText,
                                                        std::string& temporaryName) {
    const auto exportTo = [&](std::string_view path, bool& cancelled) {
        filter.SetFile(path, false);
        std::unique_ptr<HXProgress> progress = m_dialogs.OpenProgress(HXDocumentText::kSavingTitle);
        progress->SetText(progressText);
        progress->SetRange(0, 100);
        const bool exported = Export(filter, *progress, first, last, mask, false);
        cancelled = progress->IsCancelled();
        return exported;
    };
    bool cancelled = false;
    // A filter that writes a file per frame puts its files in place itself, all of them only
    // once every one is written.
    if (filter.WritesNumberedFiles()) {
        if (exportTo(name, cancelled)) {
            return HXSaveOutcome::Saved;
        }
        return cancelled ? HXSaveOutcome::Cancelled : HXSaveOutcome::ExportFailed;
    }
    // The new content goes to a file beside the target, which takes the target's name only once
    // complete and on the disk: a failed, cancelled or killed save leaves no partial file under
    // that name and never costs the user the file that was there.
    HXReplacingFile file;
    if (!file.Create(name, ExportExtension(filter))) {
        m_exportFailure = {};
        m_exportFailure.error = errno;
        return HXSaveOutcome::NoTemporary;
    }
    temporaryName = file.TemporaryPath().string();
    // A filter that can takes the open file itself rather than opening the name again.
    filter.SetOutputDescriptor(file.Descriptor());
    const bool exported = exportTo(temporaryName, cancelled);
    filter.SetOutputDescriptor(-1);
    if (!exported) {
        // A plug-in's writer may have failed on a thread of its own, its errno lost.
        if (!cancelled && m_exportFailure.error == 0 && file.ReachedFileSizeLimit()) {
            m_exportFailure.error = EFBIG;
        }
        file.Abandon();
        return cancelled ? HXSaveOutcome::Cancelled : HXSaveOutcome::ExportFailed;
    }
    return file.Commit() ? HXSaveOutcome::Saved : HXSaveOutcome::NotReplaced;
}

// Exports the movie to a temporary file with the default filter and opens the result as a new
// entry. The file belongs first to the HXTempFile, which removes it on an early return, and after
// Release to the import filter.
bool CMirastelDoc::Render(std::string* name, bool deleteWhenClosed) {
    StopPlayback();
    std::unique_ptr<HXExportFilter> filter = m_services.registry.CreateDefaultExportFilter();
    if (!filter) {
        Warn(HXDocumentText::kNoDefaultExport);
        return false;
    }
    const std::filesystem::path folder = TempDirectory();
    HXTempFile temporary = HXTempFile::Create(ExportExtension(*filter), folder);
    if (!temporary.IsValid()) {
        ReportSaveError((folder / "*.tmp").string());
        return false;
    }
    const std::string path = temporary.Path().string();
    filter->SetFile(path, false);
    filter->SetOutputDescriptor(temporary.Descriptor());
    bool rendered = false;
    bool cancelled = false;
    {
        // The inner block ends the progress object before any failure message is shown, so the
        // cancelled state has to be read inside it.
        std::unique_ptr<HXProgress> progress =
            m_dialogs.OpenProgress(HXDocumentText::kRenderingTitle);
        progress->SetText(HXDocumentText::kSavingTemporary);
        rendered = Export(*filter, *progress, 0, -1, HXFilterRegistry::kAllStreams, true);
        cancelled = progress->IsCancelled();
    }
    // The export filter was given the descriptor, so it goes before the descriptor is closed.
    filter.reset();
    // CloseDescriptor stands first so that it runs even after a failed export. A failing close
    // also makes the render fail, since written data may not have reached the file.
    rendered = temporary.CloseDescriptor() && rendered;
    if (!rendered) {
        // Drops the partial file first, so that the space it took is free again when
        // ReportExportFailure measures the disk.
        temporary = HXTempFile();
        if (!cancelled) {
            ReportExportFailure(path);
        }
        return false;
    }
    std::unique_ptr<HXImportFilter> reader =
        m_services.registry.CreateImportFilter(path, 0, HXFilterRegistry::kAllStreams);
    if (!reader) {
        ReportOpenFailure(path);
        return false; // the temporary file goes with its owner
    }
    // Without the release, the file would be removed at the end of this method while the movie
    // still reads from it.
    temporary.Release();
    // From here the import filter owns the file's lifetime.
    reader->SetFile(path, deleteWhenClosed);
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Open);
    step.file = DescribeProjectFile(path);
    step.flag = true;
    step.temporary = deleteWhenClosed;
    if (!m_manager.OpenFile(std::move(reader), HXDocumentText::kRenderEntry, true)) {
        ReportOpenFailure(path);
        // The caller never learns the name, so nobody else could remove the file.
        std::error_code ignored;
        // The error is ignored because a reader told to delete the file may already have done so.
        std::filesystem::remove(path, ignored);
        return false;
    }
    EndStep(std::move(step));
    SetModifiedFlag(true);
    UpdateViews(nullptr, 0, nullptr);
    if (name != nullptr) {
        *name = path;
    }
    return true;
}

// Playback is suspended rather than stopped and resumes on both paths. The step is noted only when
// the manager did revert.
bool CMirastelDoc::OnRevert() {
    SuspendPlayback();
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Revert);
    const bool reverted = m_manager.Revert(FormatText(HXDocumentText::kRevertEntry, m_title));
    if (!reverted) {
        Warn(HXDocumentText::kRevertFailed);
    } else {
        EndStep(std::move(step));
        UpdateViews(nullptr, 0, nullptr);
    }
    ResumePlayback();
    return reverted;
}

void CMirastelDoc::ReportSaveError(std::string_view path) {
    const std::filesystem::path folder = FolderOf(path);
    errno = 0;
    HXTempFile probe = HXTempFile::Create("tmp", folder);
    const int error = errno;
    if (!probe.IsValid()) {
        const std::string reason = (error == EACCES || error == EPERM)
                                       ? std::string(HXDocumentText::kAccessDenied)
                                       : std::string(std::strerror(error));
        Warn(FormatText(HXDocumentText::kCannotSave, path, reason));
        return;
    }
    probe = HXTempFile();
    const std::optional<uint64_t> space = FreeDiskSpace(folder);
    const uint64_t kilobytes = space ? *space / 1024 : 4294967295u;
    // The folder as a person finds it: "." says nothing in a message.
    std::error_code ignored;
    const std::string drive =
        std::filesystem::absolute(folder, ignored).lexically_normal().string();
    if (kilobytes == 0) {
        Warn(FormatText(HXDocumentText::kDriveFull, path, drive));
        return;
    }
    std::string text = FormatText(HXDocumentText::kNotEnoughSpace, path, drive);
    const std::size_t number = text.find("%ld");
    if (number != std::string::npos) {
        text.replace(number, 3, std::to_string(kilobytes));
    }
    Warn(text);
}
void CMirastelDoc::ReportExportFailure(std::string_view path) {
    const HXExportFailure failure = m_exportFailure;
    m_exportFailure = {};
    const std::string frame = std::to_string(failure.frame);
    switch (failure.kind) {
    case HXExportFailure::Kind::NoFrames:
        Warn(FormatText(HXDocumentText::kCannotSave, path, HXDocumentText::kNoFramesReason));
        return;
    case HXExportFailure::Kind::Unreadable:
        Warn(FormatText(HXDocumentText::kCannotSave, path,
                        FormatText(HXDocumentText::kUnreadableFrameReason, frame)));
        return;
    case HXExportFailure::Kind::Unconverted:
        Warn(FormatText(
            HXDocumentText::kCannotSave, path,
            FormatText(HXDocumentText::kUnconvertedReason,
                       PictureFormatName(failure.bitCount, failure.width, failure.height))));
        return;
    case HXExportFailure::Kind::Refused:
    case HXExportFailure::Kind::Unwritten:
        break;
    case HXExportFailure::Kind::None:
        ReportSaveError(path);
        return;
    }
    if (const std::string_view reason = FileErrorReason(failure.error); !reason.empty()) {
        Warn(FormatText(HXDocumentText::kCannotSave, path, reason));
        return;
    }
    // A filter that could not create or fill the file is reported as a disk problem only
    // when the folder refuses files or has less room than the rest of the movie needs.
    const std::filesystem::path folder = FolderOf(path);
    const std::optional<uint64_t> space = FreeDiskSpace(folder);
    const bool roomy = space && *space >= failure.bytesLeft;
    if (!roomy || !HXTempFile::Create("tmp", folder).IsValid()) {
        ReportSaveError(path);
        return;
    }
    Warn(FormatText(HXDocumentText::kCannotSave, path,
                    failure.kind == HXExportFailure::Kind::Refused
                        ? std::string(HXDocumentText::kRefusedReason)
                        : FormatText(HXDocumentText::kUnwrittenReason, frame)));
}
