/*
 * Answers the document's questions by running modal Qt dialogs and turning their results into
 * plain enums, numbers and UTF-8 strings. The usual path is to build the dialog on the stack with
 * Owner() as parent, run it, and write the user's values to the caller's references afterwards; a
 * refused dialog comes back as Cancel or false. Progress differs: OpenProgress hands out a dialog
 * that outlives the call and belongs to the caller. Palette saving goes to a free function, which
 * gets m_files for its file dialog. The state kept between calls is the path of the last batch
 * script.
 */
#include "HXQtDocumentDialogs.h"

#include <QFileDialog>

#include "CMirastelDoc.h"
#include "HXAppStrings.h"
#include "HXAutoRenderDialog.h"
#include "HXConvertFrameRateDialog.h"
#include "HXFileTypeList.h"
#include "HXInsertQueryDialogs.h"
#include "HXMRPOpenFileDialog.h"
#include "HXMRPSaveAs.h"
#include "HXProgressDialog.h"
#include "HXQtUserInterface.h"
#include "HXResourceIds.h"
#include "HXSavePalette.h"
#include "HXSavePaletteQueryDialog.h"

namespace {

// A string_view need not end in a null character, so its length goes along with the pointer.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The radio queries answer Existing for their first radio, New for the second, Both for the
// palette query's third.
HXQueryChoice ChoiceOf(int id, int existing, int added) {
    // An id that is neither of the two becomes Both, so the ids passed in must match the dialog's
    // radios: ChoiceOf(1086, 1085, 1086) is New, ChoiceOf(1087, 1085, 1086) is Both.
    if (id == existing) {
        return HXQueryChoice::Existing;
    }
    return id == added ? HXQueryChoice::New : HXQueryChoice::Both;
}

} // namespace

std::optional<HXSaveFileChoice> HXQtFileDialogs::AskSavePath(std::string_view filters,
                                                             std::string_view defaultExtension) {
    // "description|pattern|" pairs.
    QList<HXFileType> types;
    const QStringList parts = Text(filters).split(QLatin1Char('|'));
    // The closing bar leaves an empty last part, which the bound i + 1 skips: "A|*.a|B|*.b|"
    // splits into five parts and gives two types, at i = 0 and i = 2.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        types.push_back({parts[i], parts[i + 1]});
    }
    QFileDialog dialog(m_ui.Owner());
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList names = QtNameFilters(types);
    dialog.setNameFilters(names);
    QString extension = Text(defaultExtension);
    // Both ".ext" and "ext" are accepted from the caller; the suffix is passed on without its dot.
    if (extension.startsWith(QLatin1Char('.'))) {
        extension.remove(0, 1);
    }
    dialog.setDefaultSuffix(extension);
    // The check for an empty selection also protects constFirst() below, which needs a non-empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    HXSaveFileChoice choice;
    choice.path = dialog.selectedFiles().constFirst().toStdString();
    // The type index counts from 1, so the first filter is 1 and the second 2. A result below 1
    // falls back to the first type.
    choice.typeIndex = FilterIndex(names, dialog.selectedNameFilter()) + 1;
    if (choice.typeIndex <= 0) {
        choice.typeIndex = 1;
    }
    return choice;
}

HXQtDocumentDialogs::HXQtDocumentDialogs(HXFilterRegistry& registry, HXSettings& settings,
                                         HXQtUserInterface& ui)
    : m_registry(registry), m_settings(settings), m_ui(ui), m_files(ui) {}

QWidget* HXQtDocumentDialogs::Owner() const {
    return m_ui.Owner();
}

// Despite the name this is the active modal dialog while one is up, and the main window otherwise.
HXWindow HXQtDocumentDialogs::MainWindow() {
    return Owner();
}

bool HXQtDocumentDialogs::RequestSaveAs(CMirastelDoc& document, HXSaveAsAnswer& answer) {
    HXMRPSaveAs dialog(Owner(), document, m_registry, m_settings, m_ui);
    return dialog.Run(answer);
}

// The null owner makes the dialog take the application's main window, not the active modal dialog
// that Owner() would prefer. The caller ends the display by destroying the returned object.
std::unique_ptr<HXProgress> HXQtDocumentDialogs::OpenProgress(std::string_view title) {
    auto dialog = std::make_unique<HXProgressDialog>(nullptr, Text(title));
    dialog->Create();
    return dialog;
}

HXQueryChoice HXQtDocumentDialogs::AskColourDepth(std::string_view existing,
                                                  std::string_view added) {
    HXColourDepthQueryDialog dialog(Text(existing), Text(added), QString(), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return HXQueryChoice::Cancel;
    }
    return ChoiceOf(dialog.ChosenId(), HXAppId::kChoice1085, HXAppId::kChoice1086);
}

// The first two radios map to Existing and New; the third has no id here and is reached through
// the fallback of ChoiceOf.
HXQueryChoice HXQtDocumentDialogs::AskPalette() {
    HXPaletteConversionQueryDialog dialog(QString(), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return HXQueryChoice::Cancel;
    }
    return ChoiceOf(dialog.ChosenId(), HXAppId::kChoice1085, HXAppId::kChoice1086);
}

HXQueryChoice HXQtDocumentDialogs::AskResize(std::string_view existing, std::string_view added,
                                             int& resample) {
    HXResizeQueryDialog dialog(Text(existing), Text(added), QString(), resample, Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return HXQueryChoice::Cancel;
    }
    // The parameter is both the dialog's starting value and its result. It is written back only
    // after OK, so a cancelled question leaves the caller's value as it was.
    resample = dialog.Resample();
    return ChoiceOf(dialog.ChosenId(), HXAppId::kResizeExisting, HXAppId::kResizeNew);
}

HXQueryChoice HXQtDocumentDialogs::AskAudioFormat(std::string_view existing,
                                                  std::string_view added) {
    HXAudioFormatChangeQueryDialog dialog(Text(existing), Text(added), QString(), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return HXQueryChoice::Cancel;
    }
    return ChoiceOf(dialog.ChosenId(), HXAppId::kAudioExisting, HXAppId::kAudioNew);
}

bool HXQtDocumentDialogs::AskFrameRate(uint32_t existing, uint32_t added,
                                       HXFrameRateChoice& choice) {
    HXFrameRateQueryDialog dialog(existing, added, QString(), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    choice.keepExisting = dialog.KeepExisting();
    choice.dropDuplicate = dialog.DropDuplicate();
    return true;
}

bool HXQtDocumentDialogs::AskConvertFrameRate(uint32_t current, uint32_t& duration,
                                              bool& dropDuplicate) {
    // A duration of 0 means that the caller has none to propose, and the dialog gets -1 for it.
    // The value is widened to 64 bits first, so large unsigned durations do not turn negative.
    HXConvertFrameRateDialog dialog(current, duration == 0 ? -1 : int64_t{duration}, dropDuplicate,
                                    Owner());
    // Only durations from 1 to UINT32_MAX pass, which keeps the narrowing cast below lossless.
    // Anything else counts as a cancel and leaves both references untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.Duration() <= 0 ||
        dialog.Duration() > int64_t{UINT32_MAX}) {
        return false;
    }
    duration = static_cast<uint32_t>(dialog.Duration());
    dropDuplicate = dialog.DropDuplicate();
    return true;
}

HXAnswer HXQtDocumentDialogs::AskSavePalette(bool& doNotAskAgain) {
    HXSavePaletteQueryDialog dialog(Owner());
    const int result = dialog.exec();
    // The box is read whatever button closed the dialog, so the caller gets its state even with
    // Cancel.
    doNotAskAgain = dialog.DoNotAskAgain();
    // This dialog ends with the id of its button instead of Accepted, so the result is compared
    // with kYes and kNo; every other way of closing it counts as Cancel.
    if (result == HXAppId::kYes) {
        return HXAnswer::Yes;
    }
    return result == HXAppId::kNo ? HXAnswer::No : HXAnswer::Cancel;
}

bool HXQtDocumentDialogs::ShowFrameRateLow(int rate) {
    HXAutoRenderDialog dialog(rate, m_settings, Owner());
    // Only the render button's id gives true; any other way of closing the dialog means not now.
    return dialog.exec() == HXAppId::kRenderNow;
}

bool HXQtDocumentDialogs::ChooseInsertFiles(uint32_t mask, std::vector<std::string>& files,
                                            int& typeIndex) {
    HXMRPOpenFileDialog dialog(m_registry, m_settings, QStringLiteral("Insert File"), true, Owner(),
                               mask);
    if (!dialog.Run()) {
        return false;
    }
    // The old contents are dropped only after the dialog was accepted; a cancel returns earlier
    // and keeps both the caller's list and its type index.
    files.clear();
    for (const QString& file : dialog.Files()) {
        files.push_back(file.toStdString());
    }
    typeIndex = dialog.TypeIndex();
    return !files.empty();
}

bool HXQtDocumentDialogs::ChooseBatchScript(std::string& path) {
    QFileDialog dialog(Owner());
    dialog.setObjectName(QStringLiteral("batchScriptDialog"));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("jsc"));
    dialog.setNameFilters(
        QtNameFilters({{Text(HXAppText::kBatchScriptFilter), QStringLiteral("*.jsc")}}));
    // Selecting the previous script also opens the dialog in that script's folder. Nothing is
    // preselected before the first successful choice.
    if (!m_lastScript.empty()) {
        dialog.selectFile(QString::fromStdString(m_lastScript));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    path = dialog.selectedFiles().constFirst().toStdString();
    // Only the remembered copy is limited to 260 bytes; the caller receives the whole path.
    m_lastScript = path.substr(0, 260);
    return true;
}

bool HXQtDocumentDialogs::SavePalette(CMirastelDoc& document) {
    // The leading :: is required: inside this class the plain name finds the member function,
    // which hides the free one.
    return ::SavePalette(document.GetManager(), m_files);
}
