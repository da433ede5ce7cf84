// Stands between the document and the person it asks: every question an operation asks on
// the way is passed on and its answer noted under the key a project keeps it by, so that
// re-creating the operation gives the same answers without asking again.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "HXDocumentDialogs.h"
#include "HXProject.h"
#include "HXUserInterface.h"

// The key a yes/no question's answer is kept by ("whole", "convert"); empty for a question
// that changes nothing of the movie.
std::string ProjectQuestionKey(std::string_view text);

class HXProjectQuestions : public HXUserInterface, public HXDocumentDialogs {
public:
    // Neither is owned; both outlive this object.
    HXProjectQuestions(HXUserInterface& ui, HXDocumentDialogs& dialogs)
        : m_ui(ui), m_dialogs(dialogs) {}

    // Starts an operation: the answers noted so far are dropped. With a step, its answers and
    // settings answer instead of the person.
    void Begin(const HXProjectStep* replaying);
    const std::map<std::string, std::string>& Taken() const { return m_taken; }
    const HXProjectStep* Replaying() const { return m_replaying; }

    HXAnswer MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon icon) override;
    void BeginWaitCursor() override { m_ui.BeginWaitCursor(); }
    void EndWaitCursor() override { m_ui.EndWaitCursor(); }
    void Beep() override { m_ui.Beep(); }
    void* GetDialogParent() override { return m_ui.GetDialogParent(); }

    HXWindow MainWindow() override { return m_dialogs.MainWindow(); }
    bool SetUpColourReduction(HXEditFilter& filter) override {
        return m_dialogs.SetUpColourReduction(filter);
    }
    bool RequestSaveAs(CMirastelDoc& document, HXSaveAsAnswer& answer) override {
        return m_dialogs.RequestSaveAs(document, answer);
    }
    std::unique_ptr<HXProgress> OpenProgress(std::string_view title) override {
        return m_dialogs.OpenProgress(title);
    }
    HXQueryChoice AskColourDepth(std::string_view existing, std::string_view added) override;
    HXQueryChoice AskPalette() override;
    HXQueryChoice AskResize(std::string_view existing, std::string_view added,
                            int& resample) override;
    HXQueryChoice AskAudioFormat(std::string_view existing, std::string_view added) override;
    bool AskFrameRate(uint32_t existing, uint32_t added, HXFrameRateChoice& choice) override;
    bool AskConvertFrameRate(uint32_t current, uint32_t& duration, bool& dropDuplicate) override;
    HXAnswer AskSavePalette(bool& doNotAskAgain) override;
    bool ShowFrameRateLow(int rate) override;
    bool ChooseInsertFiles(uint32_t mask, std::vector<std::string>& files,
                           int& typeIndex) override {
        return m_dialogs.ChooseInsertFiles(mask, files, typeIndex);
    }
    bool ChooseBatchScript(std::string& path) override { return m_dialogs.ChooseBatchScript(path); }
    bool SavePalette(CMirastelDoc& document) override { return m_dialogs.SavePalette(document); }

private:
    // The step's answer for key when re-creating one; empty otherwise.
    const std::string* Replayed(const std::string& key) const;
    HXQueryChoice Choose(const std::string& key, HXQueryChoice asked);
    template <typename Ask> HXQueryChoice Choice(const std::string& key, Ask ask);

    HXUserInterface& m_ui;
    HXDocumentDialogs& m_dialogs;
    const HXProjectStep* m_replaying = nullptr;
    std::map<std::string, std::string> m_taken;
};
