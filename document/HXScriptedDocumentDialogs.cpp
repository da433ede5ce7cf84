/*
 * Plays the user's part from prepared answers. Each method first logs the dialog in opened, so the
 * log also shows questions that end up cancelled, and most then take the front entry of their
 * queue. Colour depth, palette, resize and audio draw on the one choices queue, so its entries
 * must stand in the order the questions come up. Progress dialogs and the palette save are steered
 * by plain fields instead.
 */
#include "HXScriptedDocumentDialogs.h"

#include "CMirastelDoc.h"
#include "HXFilterRegistry.h"

namespace {

// Leaves value untouched when the queue is empty, so whatever the caller initialised it with
// becomes the default answer, such as Cancel or false.
template <typename T> bool Take(std::deque<T>& queue, T& value) {
    if (queue.empty()) {
        return false;
    }
    value = std::move(queue.front());
    queue.pop_front();
    return true;
}

} // namespace

bool HXScriptedDocumentDialogs::RequestSaveAs(CMirastelDoc& document, HXSaveAsAnswer& answer) {
    opened.emplace_back("SaveAs");
    SaveAsScript script;
    if (!Take(saveAs, script)) {
        return false;
    }
    // Path and range are filled in before the filter is known, so a false result can still leave
    // them changed in answer.
    answer.path = script.path;
    answer.range = script.range;
    if (script.filter) {
        answer.filter = script.filter();
    } else {
        answer.filter = document.GetFilterRegistry().CreateExportFilterForFile(script.path, 0);
    }
    return answer.filter != nullptr;
}

std::unique_ptr<HXProgress> HXScriptedDocumentDialogs::OpenProgress(std::string_view title) {
    opened.emplace_back(title);
    int after = cancelProgressAfter;
    // The count serves one dialog and is cleared even when the title match below overrides it.
    // With cancelProgressAfter 3 and cancelTitledAfter 5, a dialog with the matching title gets 5
    // and the next one with another title gets -1.
    cancelProgressAfter = -1;
    if (!cancelTitled.empty() && title == cancelTitled) {
        after = cancelTitledAfter;
    }
    return std::make_unique<HXSilentProgress>(after);
}

HXQueryChoice HXScriptedDocumentDialogs::AskColourDepth(std::string_view existing,
                                                        std::string_view added) {
    opened.push_back("AskColourDepth " + std::string(existing) + " " + std::string(added));
    HXQueryChoice choice = HXQueryChoice::Cancel;
    Take(choices, choice);
    // Both is not accepted as an answer here. It is still removed from the queue, and the question
    // counts as cancelled.
    return choice == HXQueryChoice::Both ? HXQueryChoice::Cancel : choice;
}

HXQueryChoice HXScriptedDocumentDialogs::AskPalette() {
    opened.emplace_back("AskPalette");
    HXQueryChoice choice = HXQueryChoice::Cancel;
    Take(choices, choice);
    // Unlike the other questions that share the queue, this one passes Both through.
    return choice;
}

HXQueryChoice HXScriptedDocumentDialogs::AskResize(std::string_view existing,
                                                   std::string_view added, int& resample) {
    opened.push_back("AskResize " + std::string(existing) + " " + std::string(added));
    // A negative value means the box is not offered and comes back as 0. Otherwise the caller's
    // preset stands, since a script holds no answer for the box.
    resample = resample < 0 ? 0 : resample;
    HXQueryChoice choice = HXQueryChoice::Cancel;
    Take(choices, choice);
    return choice == HXQueryChoice::Both ? HXQueryChoice::Cancel : choice;
}

HXQueryChoice HXScriptedDocumentDialogs::AskAudioFormat(std::string_view existing,
                                                        std::string_view added) {
    opened.push_back("AskAudioFormat " + std::string(existing) + " / " + std::string(added));
    HXQueryChoice choice = HXQueryChoice::Cancel;
    Take(choices, choice);
    return choice == HXQueryChoice::Both ? HXQueryChoice::Cancel : choice;
}

bool HXScriptedDocumentDialogs::AskFrameRate(uint32_t existing, uint32_t added,
                                             HXFrameRateChoice& choice) {
    opened.push_back("AskFrameRate " + std::to_string(existing) + " " + std::to_string(added));
    return Take(frameRates, choice);
}

bool HXScriptedDocumentDialogs::AskConvertFrameRate(uint32_t current, uint32_t& duration,
                                                    bool& dropDuplicate) {
    opened.push_back("AskConvertFrameRate " + std::to_string(current));
    ConvertScript script;
    // The outputs are written only once an entry has been taken, so cancelling leaves the caller's
    // values alone.
    if (!Take(convertRates, script)) {
        return false;
    }
    duration = script.duration;
    dropDuplicate = script.dropDuplicate;
    return true;
}

HXAnswer HXScriptedDocumentDialogs::AskSavePalette(bool& doNotAskAgain) {
    opened.emplace_back("AskSavePalette");
    // Set from the field in every case, even when the empty queue makes the answer Cancel.
    doNotAskAgain = savePaletteDoNotAsk;
    HXAnswer answer = HXAnswer::Cancel;
    Take(savePalette, answer);
    return answer;
}

bool HXScriptedDocumentDialogs::ShowFrameRateLow(int rate) {
    opened.emplace_back("FrameRateLow");
    // The log entry carries only the dialog's name, so the rate is kept in a list of its own.
    frameRateLowRates.push_back(rate);
    bool render = false;
    Take(renderNow, render);
    return render;
}

bool HXScriptedDocumentDialogs::ChooseInsertFiles(uint32_t, std::vector<std::string>& files,
                                                  int& typeIndex) {
    opened.emplace_back("InsertFile");
    typeIndex = 1;
    return Take(insertFiles, files);
}

bool HXScriptedDocumentDialogs::ChooseBatchScript(std::string& path) {
    opened.emplace_back("BatchScript");
    return Take(batchScripts, path);
}

bool HXScriptedDocumentDialogs::SetUpColourReduction(HXEditFilter& filter) {
    opened.emplace_back("SetUpColourReduction");
    // Tested directly rather than through Take, because an empty queue does not mean cancel here:
    // the base class handles the filter instead. A queued answer leaves the filter untouched.
    if (colourReductions.empty()) {
        return HXDocumentDialogs::SetUpColourReduction(filter);
    }
    const bool keep = colourReductions.front();
    colourReductions.pop_front();
    return keep;
}

bool HXScriptedDocumentDialogs::SavePalette(CMirastelDoc&) {
    opened.emplace_back("SavePalette");
    // A fixed result rather than a queue: repeated calls get the same answer until the field is
    // changed, and no palette is written here.
    return savePaletteResult;
}
