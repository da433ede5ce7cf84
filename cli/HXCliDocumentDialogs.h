// The document's dialogs for the command-line tool: Save As answers with the output file of
// the command, progress is a console line, the queries are answered from --answer.
#pragma once

#include <optional>
#include <string>

#include "HXCliAnswers.h"
#include "HXCliArguments.h"
#include "HXDocumentDialogs.h"
#include "HXFileDialogs.h"

// Answers a save-file dialog with a fixed file and type.
class HXCliFileDialogs : public HXFileDialogs {
public:
    std::optional<HXSaveFileChoice> AskSavePath(std::string_view filters,
                                                std::string_view defaultExtension) override;
    std::optional<HXSaveFileChoice> choice;
};

class HXCliDocumentDialogs : public HXDocumentDialogs {
public:
    struct SaveTarget {
        std::string path;
        int range = 0; // as the Save As dialog: 0 all, 1 the selection, 2 the current frame
        HXExportOptionList exportOptions;
    };

    HXCliDocumentDialogs(HXCliAnswers& answers, bool progressVisible)
        : m_answers(answers), m_progressVisible(progressVisible) {}

    bool RequestSaveAs(CMirastelDoc& document, HXSaveAsAnswer& answer) override;
    std::unique_ptr<HXProgress> OpenProgress(std::string_view title) override;
    HXQueryChoice AskColourDepth(std::string_view existing, std::string_view added) override;
    HXQueryChoice AskPalette() override;
    HXQueryChoice AskResize(std::string_view existing, std::string_view added,
                            int& resample) override;
    HXQueryChoice AskAudioFormat(std::string_view existing, std::string_view added) override;
    bool AskFrameRate(uint32_t existing, uint32_t added, HXFrameRateChoice& choice) override;
    bool AskConvertFrameRate(uint32_t current, uint32_t& duration, bool& dropDuplicate) override;
    HXAnswer AskSavePalette(bool& doNotAskAgain) override;
    bool ShowFrameRateLow(int) override { return false; }
    bool ChooseInsertFiles(uint32_t, std::vector<std::string>&, int&) override { return false; }
    bool ChooseBatchScript(std::string&) override { return false; }
    bool SavePalette(CMirastelDoc& document) override;
    // Without a window the reduction keeps the plug-in's default settings, as --filter does
    // without palette=.
    bool SetUpColourReduction(HXEditFilter&) override { return true; }

    // What the next Save As answers; cleared when used.
    std::optional<SaveTarget> saveTarget;
    // What the next convert-frame-rate dialog answers.
    struct FrameRate {
        uint32_t duration = 0;
        bool dropDuplicate = false;
    };
    std::optional<FrameRate> frameRate;
    // Where "savepalette=yes" writes the palette.
    std::string savePalettePath;
    // Set when Save As could not be answered, with the reason already shown.
    bool saveRefused = false;

private:
    HXQueryChoice Choose(std::string_view key, std::string_view question);

    HXCliAnswers& m_answers;
    bool m_progressVisible;
};
