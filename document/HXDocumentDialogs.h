// The dialogs the document opens beyond plain messages (those go through HXUserInterface):
// the Save As request, progress and working dialogs, and the fixed queries. The editor
// implements them with Qt dialogs; tests and the command-line tool with scripted answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HXProgress.h"
#include "HXUserInterface.h"
#include "HXWindow.h"

class CMirastelDoc;
class HXEditFilter;
class HXExportFilter;

// What the Save As dialog answers: the file, a clone of the chosen export filter (not yet
// bound to the file) and the range: 0 whole movie, 1 the selection, 2 the current frame.
struct HXSaveAsAnswer {
    std::string path;
    std::unique_ptr<HXExportFilter> filter;
    int range = 0;
};

// The choices of the radio-button queries of inserting; Both only in the palette query.
enum class HXQueryChoice { Existing, New, Both, Cancel };

// What the frame-rate query answers.
struct HXFrameRateChoice {
    bool keepExisting = true; // convert the inserted file to the existing movie's rate
    bool dropDuplicate = true;
};

class HXDocumentDialogs {
public:
    virtual ~HXDocumentDialogs() = default;

    // The parent of filter option dialogs.
    virtual HXWindow MainWindow() { return nullptr; }
    // Settles the options of a filter the document took to reduce the movie to 256 colours
    // (a save in a format of 256 colours, a file inserted into such a movie); false when the
    // user cancelled. The editor shows the filter's own options dialog.
    virtual bool SetUpColourReduction(HXEditFilter& filter);

    // False when the user cancelled.
    virtual bool RequestSaveAs(CMirastelDoc& document, HXSaveAsAnswer& answer) = 0;
    // A progress dialog with this title, open until the object is destroyed.
    virtual std::unique_ptr<HXProgress> OpenProgress(std::string_view title) = 0;

    virtual HXQueryChoice AskColourDepth(std::string_view existing, std::string_view added) = 0;
    virtual HXQueryChoice AskPalette() = 0;
    // resample is -1 when the choice is not offered; it receives the box's state.
    virtual HXQueryChoice AskResize(std::string_view existing, std::string_view added,
                                    int& resample) = 0;
    virtual HXQueryChoice AskAudioFormat(std::string_view existing, std::string_view added) = 0;
    // False on Cancel.
    virtual bool AskFrameRate(uint32_t existing, uint32_t added, HXFrameRateChoice& choice) = 0;

    // The convert-frame-rate dialog: false on Cancel, else the new duration (> 0).
    virtual bool AskConvertFrameRate(uint32_t current, uint32_t& duration, bool& dropDuplicate) = 0;
    // Yes, No or Cancel; doNotAskAgain receives the box's state.
    virtual HXAnswer AskSavePalette(bool& doNotAskAgain) = 0;
    // The frame-rate-low dialog; true for "Render Now". It keeps its own preferences.
    virtual bool ShowFrameRateLow(int rate) = 0;

    // The Insert File open dialog: files chosen and the file-type index (from 1, 0 for all).
    virtual bool ChooseInsertFiles(uint32_t mask, std::vector<std::string>& files,
                                   int& typeIndex) = 0;
    // The batch-script open dialog.
    virtual bool ChooseBatchScript(std::string& path) = 0;
    // Save Palette (palette files); false when it failed or was cancelled.
    virtual bool SavePalette(CMirastelDoc& document) = 0;

protected:
    HXDocumentDialogs() = default;
    HXDocumentDialogs(const HXDocumentDialogs&) = default;
    HXDocumentDialogs& operator=(const HXDocumentDialogs&) = default;
};
