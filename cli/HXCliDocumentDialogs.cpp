/*
 * Answers the dialogs the document would show from state the command prepared beforehand. The Save
 * As target and the convert-frame-rate values are single use: they are cleared when taken, so a
 * second dialog without a fresh value is cancelled instead of repeating the old one. The insert
 * queries and the palette question look up a key in the shared answers, and a missing answer
 * becomes a cancel. Set saveTarget, frameRate and savePalettePath before the document call that
 * needs them. After a failed save, saveRefused tells the caller that the reason has already been
 * shown.
 */
#include "HXCliDocumentDialogs.h"

#include <cstdio>
#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXCliMessage.h"
#include "HXCliProgress.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXFilterRegistry.h"
#include "HXQueryAnswers.h"
#include "HXSavePalette.h"
#include "HXStreamInfo.h"

namespace {

constexpr std::string_view kNotAllStreams =
    "The selected file format does not support all the streams in the movie.";

void Say(const std::string& text) {
    PrintDocumentMessage(text);
}

// The stream kinds a save of the document writes: those of the movie that edits apply to.
uint32_t StreamKinds(const CMirastelDoc& document) {
    // A kind counts only when the movie has it and its flag is on: a movie with sound whose sound
    // flag is off yields MRP_STREAM_VIDEO alone.
    uint32_t kinds = 0;
    const HXVideoSourceManager& manager = document.GetManager();
    if (manager.FindVideoInfo() != nullptr && document.GetVideoFlag()) {
        kinds |= MRP_STREAM_VIDEO;
    }
    if (manager.HasSound() && document.GetSoundFlag()) {
        kinds |= MRP_STREAM_SOUND;
    }
    return kinds;
}

} // namespace

// Unlike saveTarget, the choice is not used up: the same object gives the same answer again, and
// an unset choice comes back as no path.
std::optional<HXSaveFileChoice> HXCliFileDialogs::AskSavePath(std::string_view, std::string_view) {
    return choice;
}

bool HXCliDocumentDialogs::RequestSaveAs(CMirastelDoc& document, HXSaveAsAnswer& answer) {
    if (!saveTarget) {
        return false;
    }
    // Taken before the checks, so a refused save uses up the target too. Moving out of the
    // optional leaves it engaged; the reset is what empties it.
    SaveTarget target = std::move(*saveTarget);
    saveTarget.reset();
    // The Save As dialog's own checks on OK, in its order.
    if (FileExists(target.path) && ::access(target.path.c_str(), W_OK) != 0) {
        Say(std::string(HXDocumentText::kReadOnly));
        saveRefused = true;
        return false;
    }
    std::unique_ptr<HXExportFilter> filter =
        document.GetFilterRegistry().CreateExportFilterForFile(target.path, 0);
    if (!filter) {
        Say(FormatText(HXDocumentText::kNoExportFilter, target.path));
        saveRefused = true;
        return false;
    }
    // The filter is the registry's fresh copy: the options set here go into this save only.
    for (const auto& [key, value] : target.exportOptions) {
        std::string error;
        // Pairs are applied in command-line order and the first one refused ends the save, before
        // the answer is filled in.
        if (!filter->SetOptionText(key, value, error)) {
            Say("--export-option " + key + "=" + value + ": " + error);
            saveRefused = true;
            return false;
        }
    }
    const MRPEXPORTINFO* info = filter->GetExportInfo();
    // The mask keeps the kinds the filter cannot write. With video and sound in the movie and a
    // filter for video only, (video | sound) & ~video leaves sound, so the message is shown and
    // the save still goes on.
    if (info != nullptr && (StreamKinds(document) & ~info->streamTypes) != 0) {
        // The dialog asks whether to go on; the command line has asked for this file.
        Say(std::string(kNotAllStreams));
    }
    // Filled in only after the last check, so a false return leaves the caller's answer as it was.
    // The filter's ownership passes to the answer.
    answer.path = target.path;
    answer.range = target.range;
    answer.filter = std::move(filter);
    return true;
}

std::unique_ptr<HXProgress> HXCliDocumentDialogs::OpenProgress(std::string_view) {
    return std::make_unique<HXCliProgress>(m_progressVisible);
}

// Shared by the depth, palette, size and audio queries.
HXQueryChoice HXCliDocumentDialogs::Choose(std::string_view key, std::string_view question) {
    const std::optional<std::string> choice = m_answers.Take(key, question);
    return choice ? QueryChoiceNamed(*choice) : HXQueryChoice::Cancel;
}

HXQueryChoice HXCliDocumentDialogs::AskColourDepth(std::string_view existing,
                                                   std::string_view added) {
    return Choose(HXQueryKey::kDepth,
                  "The file you are inserting has a different colour depth from the "
                  "original (" +
                      std::string(existing) + " / " + std::string(added) + ")");
}

HXQueryChoice HXCliDocumentDialogs::AskPalette() {
    return Choose(HXQueryKey::kPalette,
                  "The file you are inserting has a different palette from the "
                  "original");
}

// The resample argument is not touched, so the caller's preset stands.
HXQueryChoice HXCliDocumentDialogs::AskResize(std::string_view existing, std::string_view added,
                                              int&) {
    return Choose(HXQueryKey::kSize,
                  "The file you are inserting is a different size from the original. " +
                      std::string(existing) + " / " + std::string(added));
}

HXQueryChoice HXCliDocumentDialogs::AskAudioFormat(std::string_view existing,
                                                   std::string_view added) {
    return Choose(HXQueryKey::kAudio,
                  "The file you are inserting has a different audio format than the "
                  "original (" +
                      std::string(existing) + " / " + std::string(added) + ")");
}

bool HXCliDocumentDialogs::AskFrameRate(uint32_t existing, uint32_t added,
                                        HXFrameRateChoice& choice) {
    // The microseconds stand beside the frames per second so that two close rates can be told
    // apart exactly.
    const std::string question =
        "The file you are inserting has a different frame rate (" + FramesPerSecondText(existing) +
        " / " + FramesPerSecondText(added) + " frames per second, " + std::to_string(existing) +
        " / " + std::to_string(added) + " microseconds per frame)";
    const std::optional<std::string> rate = m_answers.Take(HXQueryKey::kRate, question);
    // Without a rate answer the drop answer is not looked up and the choice keeps the caller's
    // values.
    if (!rate) {
        return false;
    }
    // drop= is no question of its own: without it the box keeps its preset state.
    const std::optional<std::string> drop = m_answers.Find(HXQueryKey::kDrop);
    choice =
        FrameRateChoiceNamed(*rate, drop ? std::optional<std::string_view>(*drop) : std::nullopt);
    return true;
}

bool HXCliDocumentDialogs::AskConvertFrameRate(uint32_t, uint32_t& duration, bool& dropDuplicate) {
    if (!frameRate) {
        return false;
    }
    duration = frameRate->duration;
    dropDuplicate = frameRate->dropDuplicate;
    // Cleared so that the next conversion needs values of its own.
    frameRate.reset();
    return true;
}

HXAnswer HXCliDocumentDialogs::AskSavePalette(bool& doNotAskAgain) {
    // Set before the first return, so the caller gets a definite value on cancel too.
    doNotAskAgain = false;
    const std::optional<std::string> choice = m_answers.Take(
        "savepalette", "Converting to true colour discards the palette. Save the palette first?");
    if (!choice) {
        return HXAnswer::Cancel;
    }
    // Only the exact text "yes" saves the palette; another answer counts as no, which differs from
    // the cancel of a missing answer.
    return *choice == "yes" ? HXAnswer::Yes : HXAnswer::No;
}

bool HXCliDocumentDialogs::SavePalette(CMirastelDoc& document) {
    if (savePalettePath.empty()) {
        Say("No file to save the palette to");
        return false;
    }
    HXCliFileDialogs files;
    // Type 1 is the one the palette command uses without --riff, a JASC-PAL file.
    files.choice = HXSaveFileChoice{savePalettePath, 1};
    // The leading :: is needed: inside this method the bare name finds the method itself, not the
    // free function.
    const bool saved = ::SavePalette(document.GetManager(), files);
    if (saved) {
        Say("Palette saved to " + savePalettePath);
    }
    return saved;
}
