// Inserting a file into the movie and replacing the selection with one.
#include "CMirastelDoc.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXFilterRegistry.h"
#include "HXSplice.h"

// Inserts at the current frame, or one past it when after is set, and returns true only once the
// manager has made the change and the step is noted. Every other way out leaves nothing in the
// journal.
bool CMirastelDoc::InsertFile(std::string_view path, std::string_view description,
                              bool deleteWhenClosed, bool after, int preferred) {
    StopPlayback();
    std::unique_ptr<HXImportFilter> filter =
        m_services.registry.CreateImportFilter(path, preferred, GetStreamMask());
    if (!filter) {
        ReportOpenFailure(path);
        return false;
    }
    // Sets the same file name again so that only the delete flag changes.
    filter->SetFile(filter->GetFile(), deleteWhenClosed);
    const int32_t current = GetCurrentFrame();
    // With current frame 10 the insertion goes to 11 when after is set, otherwise to 10.
    const int32_t at = after ? current + 1 : current;
    // BeginStep has to come before the edit, as it notes the selection and current frame that the
    // edit started from.
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Insert);
    step.flag = after;
    step.temporary = deleteWhenClosed;
    step.file = DescribeProjectFile(path);
    const HXOutcome outcome = ::InsertFile(m_manager, GetReconcileContext(), GetStreamMask(),
                                           std::move(filter), at, description);
    if (outcome != HXOutcome::Done) {
        // An outcome that is neither Done nor Failed ends without a message.
        if (outcome == HXOutcome::Failed) {
            Warn(HXDocumentText::kInsertError);
        }
        return false;
    }
    EndStep(std::move(step));
    SetModifiedFlag(true);
    UpdateViews(nullptr, 0, nullptr);
    return true;
}

bool CMirastelDoc::ReplaceSelectionWithFile(std::string_view path, std::string_view description,
                                            bool deleteWhenClosed, int preferred) {
    StopPlayback();
    std::unique_ptr<HXImportFilter> filter =
        m_services.registry.CreateImportFilter(path, preferred, HXFilterRegistry::kAllStreams);
    if (!filter) {
        ReportOpenFailure(path);
        return false;
    }
    filter->SetFile(filter->GetFile(), deleteWhenClosed);
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Replace);
    step.temporary = deleteWhenClosed;
    step.file = DescribeProjectFile(path);
    const HXOutcome outcome = ReplaceRange(m_manager, GetReconcileContext(), GetStreamMask(),
                                           std::move(filter), m_first, m_last, description);
    if (outcome != HXOutcome::Done) {
        if (outcome == HXOutcome::Failed) {
            Warn(HXDocumentText::kInsertError);
        }
        return false;
    }
    EndStep(std::move(step));
    // The old bounds counted frames of the movie before the replacement, so the selection is
    // emptied; 0 and -1 also stand for no selection in RunProjectStep.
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
        // InsertFile stands left of && so that it still runs for the remaining files after one has
        // failed. The result is then false, though the files that went in stay in.
        all = InsertFile(file, FormatText(HXDocumentText::kInsertEntry, file), false, false,
                         typeIndex - 1) &&
              all;
    }
    return all;
}
