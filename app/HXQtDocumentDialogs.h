// The document's dialogs as the editor shows them.
#pragma once

#include <string>

#include "HXDocumentDialogs.h"
#include "HXFileDialogs.h"

class HXFilterRegistry;
class HXSettings;
class HXQtUserInterface;
class QWidget;

// The save dialog of Save Palette.
class HXQtFileDialogs : public HXFileDialogs {
public:
    // Only a reference is kept, so the user interface object must outlive this one.
    explicit HXQtFileDialogs(HXQtUserInterface& ui) : m_ui(ui) {}
    // Returns the path and the type index counted from 1, or nullopt when the user cancels.
    std::optional<HXSaveFileChoice> AskSavePath(std::string_view filters,
                                                std::string_view defaultExtension) override;

private:
    HXQtUserInterface& m_ui;
};

// Carries the editor's dialogs behind the HXDocumentDialogs interface, so the document can ask
// questions without knowing Qt's widgets. It owns neither registry, settings nor user interface;
// all three must outlive it.
class HXQtDocumentDialogs : public HXDocumentDialogs {
public:
    HXQtDocumentDialogs(HXFilterRegistry& registry, HXSettings& settings, HXQtUserInterface& ui);

    HXWindow MainWindow() override;
    bool RequestSaveAs(CMirastelDoc& document, HXSaveAsAnswer& answer) override;
    std::unique_ptr<HXProgress> OpenProgress(std::string_view title) override;
    HXQueryChoice AskColourDepth(std::string_view existing, std::string_view added) override;
    HXQueryChoice AskPalette() override;
    // On entry resample is the dialog's starting value; it changes only when the answer is not
    // Cancel.
    HXQueryChoice AskResize(std::string_view existing, std::string_view added,
                            int& resample) override;
    HXQueryChoice AskAudioFormat(std::string_view existing, std::string_view added) override;
    bool AskFrameRate(uint32_t existing, uint32_t added, HXFrameRateChoice& choice) override;
    // A duration of 0 on entry stands for no proposal; after true it is at least 1.
    bool AskConvertFrameRate(uint32_t current, uint32_t& duration, bool& dropDuplicate) override;
    HXAnswer AskSavePalette(bool& doNotAskAgain) override;
    bool ShowFrameRateLow(int rate) override;
    bool ChooseInsertFiles(uint32_t mask, std::vector<std::string>& files, int& typeIndex) override;
    bool ChooseBatchScript(std::string& path) override;
    bool SavePalette(CMirastelDoc& document) override;

private:
    // Looked up anew for each dialog, because the active modal window can change between two
    // questions.
    QWidget* Owner() const;

    HXFilterRegistry& m_registry;
    HXSettings& m_settings;
    HXQtUserInterface& m_ui;
    // Handed to the free SavePalette function as its way to ask for a path.
    HXQtFileDialogs m_files;
    // The batch script chosen last in this run.
    std::string m_lastScript;
};
