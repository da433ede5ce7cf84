// The texts the document shows, as the string table and the commands give them, and the one
// way they are filled in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace HXDocumentText {

// Texts without a placeholder are string_views and can be shown as they stand. Those with one are
// const char*, because the formatter walks them up to the closing null.
inline constexpr std::string_view kReadOnly = "The specified file is read only."; // 142
inline constexpr const char* kFileMissing =                                       // 143
    "Mirastel cannot open the file '%s'\n\nThe requested file does not exist.";
inline constexpr const char* kCannotOpen = // 144
    "Mirastel cannot open the file '%s'.\n\n The file may be corrupt, or in a format that "
    "Mirastel does not understand.";
inline constexpr const char* kNotAFile =
    "Mirastel cannot open the file '%s'.\n\nIt is a device, a pipe or a folder, not a file.";
inline constexpr const char* kNoExportFilter = // 145
    "Mirastel cannot save the file '%s'. There is no export filter than can support the "
    "required format.";
inline constexpr const char* kCannotDelete = "Mirastel cannot delete the file '%s'."; // 146
// Values are used in order: the present name first, then the new one.
inline constexpr const char* kCannotRename =                                          // 147
    "Mirastel cannot rename the file '%s' to '%s'.";
inline constexpr std::string_view kCannotCopyToClipboard = // 148
    "Mirastel cannot copy the data to the clipboard.";
// The first %s is the file, the second the reason. Inserted values are not scanned again, so a
// reason with its own %s must be filled before it goes in here: FormatText(kUnwrittenReason, "12")
// first, then its result as the second value. Otherwise the user would read a literal %s.
inline constexpr const char* kCannotSave = "Mirastel cannot save the file %s.\n\n%s"; // 1059
inline constexpr std::string_view kAccessDenied =                                     // 1060
    "Access is denied. If the drive is a network drive, ensure that you have write access to "
    "the directory.";
// Takes a file, a drive and a long. FormatText replaces only %s, so %ld would be shown as written;
// this text needs a real printf-style call with exactly these argument types.
inline constexpr const char* kNotEnoughSpace = // 1061
    "Mirastel cannot save the file %s\n\nThere may not be enough space on the drive.\n\nSpace "
    "available on drive %s\t%ld K.";
inline constexpr const char* kDriveFull =
    "Mirastel cannot save the file %s.\n\nDrive %s is full."; // 1062
// Reasons shown in 1059 when an export stops for something other than the disk.
inline constexpr std::string_view kNoFramesReason = "The movie has no frames to save.";
// The frame number goes in as text already, since FormatText takes no numbers.
inline constexpr const char* kUnreadableFrameReason =
    "Frame %s of the movie cannot be read. The file it comes from may be damaged or incomplete.";
inline constexpr std::string_view kRefusedReason =
    "The export filter cannot write the movie in its present format.";
inline constexpr const char* kUnwrittenReason = "The export filter could not write frame %s.";
inline constexpr std::string_view kLinkLoopReason =
    "The name leads through symbolic links that never end in a file.";
inline constexpr std::string_view kNotRegularReason =
    "The name of a file being written belongs to a device, a pipe or a folder, not to a file; "
    "it was left as it is.";
inline constexpr std::string_view kTooLargeReason =
    "The file would be larger than the system allows a file to be there.";
// The value stands before "movies", so it has to read as a description: "256 colour" gives "takes
// only 256 colour movies".
inline constexpr const char* kUnconvertedReason =
    "The export filter takes only %s movies, and the movie could not be converted to that: the "
    "filter that converts it is not installed or does not work.";
inline constexpr std::string_view kUntitled = "Untitled";                             // 33454
// The same words as kSaveChanges filled with kUntitled; a change to one of the three has to be
// made in the others.
inline constexpr std::string_view kSaveChangesUntitled = "Save changes to Untitled?"; // 33455
inline constexpr const char* kSaveChanges = "Save changes to %s?";

inline constexpr std::string_view kStreamsEmpty = "Selected streams are empty!";
inline constexpr std::string_view kNoDefaultExport = "No default export filter available";
inline constexpr std::string_view kRevertFailed = "Revert failed!";
inline constexpr const char* kLoadEntry = "Load: %s";
inline constexpr const char* kSavedEntry = "Saved: %s";
inline constexpr std::string_view kRenderEntry = "Render";
inline constexpr const char* kRevertEntry = "Revert %s";
inline constexpr std::string_view kSavingTitle = "Saving";
inline constexpr const char* kSavingText = "Saving %s";
inline constexpr std::string_view kRenderingTitle = "Rendering";
inline constexpr std::string_view kSavingTemporary = "Saving temporary file";
// Two integers, a string and two more integers, in this order. The last %d is not zero-padded: 29
// and 97 give 29.97, but 29 and 7 give 29.7, not 29.07. FormatText leaves the %d marks alone.
inline constexpr const char* kStatusFormat = "%d x %d x %s x %d.%d FPS";

// Editing commands.
inline constexpr const char* kUndoText = "Undo %s\tCtrl + Z"; // 32787
// The & makes the next letter the menu's access key, here o. In the undo texts the tab separates
// the name from the shortcut column.
inline constexpr const char* kRedoText = "Red&o %s";          // 32800
inline constexpr std::string_view kUndoPlain = "&Undo\tCtrl+Z";
inline constexpr std::string_view kRedoPlain = "Red&o";
inline constexpr std::string_view kWholeMovieOnly = // 132
    "The selected operation can only be applied to the whole movie. Do you wish to use the whole "
    "movie?";
inline constexpr std::string_view kNoTemporaryFile = "Could not create temporary file.";
inline constexpr std::string_view kClipboardSaveError = "Error saving contents of clipboard";
inline constexpr std::string_view kOperationFailed = "Could not complete the selected operation";

// Insert and reconciliation.
inline constexpr std::string_view kInsertError = "Error inserting file";
inline constexpr std::string_view kInsertFilesError = "Error inserting files";
inline constexpr const char* kInsertEntry = "Insert: %s";
inline constexpr std::string_view kPasteInsert = "Paste Insert";
inline constexpr std::string_view kPasteReplace = "Paste Replace";
inline constexpr std::string_view kConvertTo256 = // 135
    "This operation can only be performed on 256 colour movies.\nConvert to 256 colours?";
inline constexpr std::string_view kConvertToTrueColour = // 136
    "This operation can only be performed on true colours movies.\nConvert to true colour?";
// Takes two integers; 320 and 240 give "320 x 240 movies". As with kStatusFormat, FormatText would
// leave the %d marks in the text.
inline constexpr const char* kResizeTo = // 137
    "This operation can only be performed on %d x %d movies.\nResize the movie?";
inline constexpr const char* kSizeText = "(%d x %d)";

// Build and the batch tools.
inline constexpr const char* kBuildEntry = "Build: %s";
inline constexpr std::string_view kNoTemporaryFiles = "Could not create temporary files.";
inline constexpr std::string_view kNoSourceFiles = "Cannot find source files!";
inline constexpr std::string_view kToolFailed = "Error running Image Robot!";
inline constexpr const char* kIncorporate = "Incorporate Batch Master Output into %s?"; // 140
inline constexpr std::string_view kRunningTool = "Running Image Robot";
inline constexpr std::string_view kRobotEntry = "Image Robot Conversion";
inline constexpr std::string_view kWorking = "Working";
inline constexpr std::string_view kStillWorking = "Still Working";
// Has the form of a Qt file dialog filter: the description, then the pattern in brackets that
// selects the files listed.
inline constexpr std::string_view kScriptFileType = "JASC Batch Processor Script (*.jsc)"; // 139

} // namespace HXDocumentText

// printf-style filling of one of the texts above with strings and numbers.
std::string FormatText(const char* format, std::string_view a);
// a replaces the first %s and b the second. A %s beyond the values stays in the text, a surplus
// value is dropped, and %% becomes one %.
std::string FormatText(const char* format, std::string_view a, std::string_view b);
