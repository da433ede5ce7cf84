// Dialogs answered from queues, for tests and the command-line tool. An empty queue answers
// Cancel (or false), so a script that forgot a question never changes a movie by accident.
// Every dialog opened is logged by name.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "HXDocumentDialogs.h"
#include "HXExportFilter.h"

class HXScriptedDocumentDialogs : public HXDocumentDialogs {
public:
    struct SaveAsScript {
        std::string path;
        // Null: the filter for the path's extension from the document's registry.
        std::function<std::unique_ptr<HXExportFilter>()> filter;
        int range = 0;
    };
    struct ConvertScript {
        uint32_t duration = 0;
        bool dropDuplicate = false;
    };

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
    bool ShowFrameRateLow(int rate) override;
    bool ChooseInsertFiles(uint32_t mask, std::vector<std::string>& files, int& typeIndex) override;
    bool ChooseBatchScript(std::string& path) override;
    bool SavePalette(CMirastelDoc& document) override;
    bool SetUpColourReduction(HXEditFilter& filter) override;

    std::deque<SaveAsScript> saveAs;
    std::deque<HXQueryChoice> choices; // colour depth, palette, resize, audio, in asking order
    std::deque<HXFrameRateChoice> frameRates; // empty: Cancel
    std::deque<ConvertScript> convertRates;   // empty: Cancel
    std::deque<HXAnswer> savePalette;         // empty: Cancel
    bool savePaletteDoNotAsk = false;
    std::deque<bool> renderNow; // empty: Don't Render
    std::deque<std::vector<std::string>> insertFiles;
    std::deque<std::string> batchScripts;
    bool savePaletteResult = true;
    // true keeps the reduction filter's settings as they are, false cancels; empty: the
    // filter's own options dialog decides.
    std::deque<bool> colourReductions;
    // Progress objects cancel after this many updates (-1 never) for the next dialog only.
    int cancelProgressAfter = -1;
    // The progress dialog with this title cancels after cancelTitledAfter updates.
    std::string cancelTitled;
    int cancelTitledAfter = -1;

    std::vector<std::string> opened; // dialog names, e.g. "Saving", "AskPalette"
    std::vector<int> frameRateLowRates;
};
