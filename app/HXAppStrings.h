// The editor's own texts, keyed by their string ids where they have one.
#pragma once

#include <string_view>

namespace HXAppText {
inline constexpr std::string_view kAppTitle = "Mirastel";
inline constexpr std::string_view kUntitled = "Untitled"; // 33454
// The %s is a printf mark. Texts with %1, such as kSocketRefused, are filled by QString::arg
// instead, and the two kinds cannot be exchanged: arg leaves a %s as it stands.
inline constexpr std::string_view kCannotOpenMissing =    // 143
    "Mirastel cannot open the file '%s'\n\nThe requested file does not exist.";
inline constexpr std::string_view kFiltersLoaded = "Filters loaded successfully.";            // 138
inline constexpr std::string_view kBatchScriptFilter = "JASC Batch Processor Script (*.jsc)"; // 139
// %d takes a whole number and %% prints one percent sign, so 72 gives "dropped to 72%". Without
// printf formatting both signs would show.
inline constexpr std::string_view kRenderWarning =                                            // 141
    "The Estimated frame rate has dropped to %d%%. You should render the movie to improve "
    "playback quality.";
inline constexpr std::string_view kDeleteWarning = // 61446
    "Warning: This change cannot be undone.\n\nAre you sure you wish to delete the selected "
    "item?";
inline constexpr std::string_view kErrorBuilding = "Error building files";
inline constexpr std::string_view kErrorClipboard = "Error saving contents of clipboard.";
inline constexpr std::string_view kReceivingShell = "Receiving DDE commands";
inline constexpr std::string_view kSocketRefused =
    "Files opened by other starts of Mirastel cannot be handed to this one: %1";
inline constexpr std::string_view kMenuConflict = "Plugin: %s, Menu information conflict.";
inline constexpr std::string_view kMenuInvalid = "Plugin: %s has invalid menu information.";
inline constexpr std::string_view kNoExportFilter = "No export filter support the selected stream";
inline constexpr std::string_view kReadOnly = "The specified file is read only.";
inline constexpr std::string_view kMissingStreams =
    "The selected file format does not support all the streams in the movie. Are you sure you "
    "wish to continue?";
inline constexpr std::string_view kSegmentOf256 =
    "This filter cannot be applied to part of a 256 colour movie.";
// A Qt file dialog takes the pattern in brackets as its filter. It has to agree with the extension
// that autosaved projects carry too.
inline constexpr std::string_view kProjectFilter = "Mirastel Projects (*.mrproj)";
inline constexpr std::string_view kOpenProjectTitle = "Open Project";
inline constexpr std::string_view kSaveProjectTitle = "Save Project";
inline constexpr std::string_view kSaveAsTitle = "Save As";
inline constexpr std::string_view kRecoveryTitle = "Recover Movies";
inline constexpr std::string_view kRecoveryText =
    "Mirastel did not close properly. These movies had changes that were not saved; tick the "
    "ones to recover or discard.";
// The & makes the next letter the button's Alt shortcut. R, D and K differ, so each of the three
// buttons keeps a key of its own.
inline constexpr std::string_view kRecoverButton = "&Recover";
inline constexpr std::string_view kDiscardButton = "&Discard";
inline constexpr std::string_view kKeepButton = "&Keep for Later";
inline constexpr std::string_view kRecoveryDamaged = "%1 (cannot be read: %2)";
inline constexpr std::string_view kRecoveryRow = "%1: %2 edits, saved %3";
// %1 is the folder and %2 the reason given by HXMakePrivateFolder, so that reason has to read on
// as the rest of the sentence.
inline constexpr std::string_view kAutosaveFolderRefused =
    "Autosave is off: the folder %1 %2. Changes are not protected against a crash.";
// %1 is the autosave folder. Tick shows this text while the last write of some watched movie has
// failed, and replaces it with an empty one afterwards.
inline constexpr std::string_view kAutosaveWriteFailed =
    "Autosave could not write to %1 (is the disk full?). Changes are not protected against a "
    "crash until a write succeeds.";
// %1 is the autosave file's name without its folder, %2 the reason the project could not be made.
inline constexpr std::string_view kAutosaveCannotKeep = "Autosave cannot keep %1: %2";

// About box labels.
inline constexpr std::string_view kBuildDate = "Build Date\t\t";                 // 33447
inline constexpr std::string_view kTotalMemory = "Total Memory\t\t";             // 33448
inline constexpr std::string_view kTempDirectory = "Temp Directory\t\t";         // 33449
// %c takes one character and %ld a long; an argument of another width needs a cast first.
inline constexpr std::string_view kFreeSpace = "Free Space on Drive %c:\t%ld K"; // 33450
inline constexpr std::string_view kOperatingSystem = "Operating System\t\t";     // 33451
inline constexpr std::string_view kKilobytes = "%lu KB";                         // 102
} // namespace HXAppText
