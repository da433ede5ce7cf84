// Inserting a file into the movie and replacing the selection with one.
#include "CMirastelDoc.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXFilterRegistry.h"
#include "HXUserInterface.h"

namespace {

void Warn(std::string_view text) {
    GetUserInterface().MessageBox(text, HXButtons::Ok, HXMessageIcon::Exclamation);
}

} // namespace

bool CMirastelDoc::InsertFile(std::string_view path, std::string_view description,
                              bool deleteWhenClosed, bool after, int preferred) {
    StopPlayback();
    std::unique_ptr<HXImportFilter> filter =
        m_registry != nullptr ? m_registry->CreateImportFilter(path, preferred, GetStreamMask())
                              : nullptr;
    if (!filter) {
        ReportOpenFailure(path);
        return false;
    }
    filter->SetFile(filter->GetFile(), deleteWhenClosed);
    const int32_t current = GetCurrentFrame();
    const int32_t at = after ? current + 1 : current;
    bool cancelled = false;
    if (!m_manager.InsertFile(GetStreamMask(), std::move(filter), at, description, cancelled)) {
        if (!cancelled) {
            Warn(HXDocumentText::kInsertError);
        }
        return false;
    }
    SetModifiedFlag(true);
    UpdateViews(nullptr, 0, nullptr);
    return true;
}

bool CMirastelDoc::ReplaceSelectionWithFile(std::string_view path, std::string_view description,
                                            bool deleteWhenClosed, int preferred) {
    StopPlayback();
    std::unique_ptr<HXImportFilter> filter =
        m_registry != nullptr
            ? m_registry->CreateImportFilter(path, preferred, HXFilterRegistry::kAllStreams)
            : nullptr;
    if (!filter) {
        ReportOpenFailure(path);
        return false;
    }
    filter->SetFile(filter->GetFile(), deleteWhenClosed);
    bool cancelled = false;
    if (!m_manager.ReplaceRange(GetStreamMask(), std::move(filter), m_first, m_last, description,
                                cancelled)) {
        if (!cancelled) {
            Warn(HXDocumentText::kInsertError);
        }
        return false;
    }
    SetSelection(0, -1);
    SetModifiedFlag(true);
    UpdateViews(nullptr, 0, nullptr);
    return true;
}

bool CMirastelDoc::OnInsertFile() {
    StopPlayback();
    std::vector<std::string> files;
    int typeIndex = 0;
    if (!m_dialogs.ChooseInsertFiles(GetStreamMask(), files, typeIndex)) {
        return false;
    }
    bool all = true;
    for (const std::string& file : files) {
        all = InsertFile(file, FormatText(HXDocumentText::kInsertEntry, file), false, false,
                         typeIndex - 1) &&
              all;
    }
    return all;
}
