// Copying a segment to the clipboard as a movie file, and taking it back as a new file.
#include <fstream>

#include "CMirastelDoc.h"
#include "HXClipboard.h"
#include "HXClipboardMovie.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXFilterRegistry.h"
#include "HXTempFile.h"
#include "HXUserInterface.h"

bool CMirastelDoc::ClipboardHasMovie() const {
    return m_services.clipboard.HasMovie();
}

// Exports the selection into a temporary file and hands that file to the clipboard. Until the
// clipboard accepts it, temporary owns the file, so the early returns need no removal of their
// own.
bool CMirastelDoc::CopyToClipboard(uint32_t mask) {
    int32_t first = 0;
    int32_t last = -1;
    if (!GetSelection(first, last)) {
        return false;
    }
    std::unique_ptr<HXExportFilter> filter = m_services.registry.CreateDefaultExportFilter();
    if (!filter) {
        Warn(FormatText(HXDocumentText::kNoExportFilter, m_pathName));
        return false;
    }
    HXTempFile temporary = HXTempFile::Create(ExportExtension(*filter));
    if (!temporary.IsValid()) {
        Warn(HXDocumentText::kNoTemporaryFile);
        return false;
    }
    const std::string path = temporary.Path().string();
    filter->SetFile(path, false);
    filter->SetOutputDescriptor(temporary.Descriptor());
    bool exported = false;
    bool cancelled = false;
    {
        std::unique_ptr<HXProgress> progress =
            m_dialogs.OpenProgress(HXDocumentText::kRenderingTitle);
        exported = Export(*filter, *progress, first, last, mask, false);
        cancelled = progress->IsCancelled();
    }
    // The filter lets go of the descriptor before it is closed, so it cannot keep a number the
    // system may give to another file.
    filter->SetOutputDescriptor(-1);
    // CloseDescriptor stands first so that it runs even after a failed export; a failed close also
    // counts as a failed export.
    exported = temporary.CloseDescriptor() && exported;
    if (!exported) {
        temporary = HXTempFile();
        if (!cancelled) {
            ReportExportFailure(path);
        }
        return false;
    }
    // The clipboard keeps the file for as long as it holds it.
    if (!m_services.clipboard.PutMovieFile(temporary.Path(), true)) {
        Warn(HXDocumentText::kCannotCopyToClipboard);
        return false;
    }
    // Ownership has passed to the clipboard, so the temporary object must no longer remove the
    // file.
    temporary.Release();
    return true;
}

bool CMirastelDoc::SaveClipboardToFile(std::string& name, bool& cancelled) {
    // Cleared first, so that an early return reads as a failure and not as the user's cancel;
    // OnPaste warns only in the former case.
    cancelled = false;
    const std::optional<std::filesystem::path> movie = m_services.clipboard.GetMovieFile();
    if (!movie) {
        return false;
    }
    HXTempFile temporary = HXTempFile::Create("avi");
    if (!temporary.IsValid()) {
        Warn(HXDocumentText::kNoTemporaryFile);
        return false;
    }
    // SaveClipboardMovie works by path, so the descriptor from Create is not needed.
    temporary.CloseDescriptor();
    std::unique_ptr<HXProgress> progress = m_dialogs.OpenProgress(HXDocumentText::kSavingTitle);
    progress->SetRange(0, 100);
    const bool saved = SaveClipboardMovie(*movie, temporary.Path(), *progress);
    cancelled = progress->IsCancelled();
    if (!saved) {
        return false; // the temporary file goes with its owner
    }
    // From here the file belongs to the caller, which must remove it if no filter takes it over.
    // name is written only on success.
    name = temporary.Release().string();
    return true;
}
