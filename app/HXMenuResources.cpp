/*
 * Holds the rows of both menu bars as constant tables and hands them out as spans. Rows are
 * grouped into one array per drop-down, kMain and kMovie arrange those arrays under their titles,
 * and MainMenu and MovieMenu return the two bars. The View and Help arrays show the sharing:
 * kHelpMenu serves both bars, so an edit there changes both. There is no mutable state and no
 * required call order.
 */
#include "HXMenuResources.h"

#include "HXPlayerIds.h"
#include "HXResourceIds.h"

namespace {
using namespace HXAppCommand;

// Ctrl+V means paste as a new movie here, while in kMoviePaste it inserts after the current frame
// and kPasteAsNew takes Ctrl+N. The recent-files row has null text, so code walking the rows must
// test its command before using the text.
constexpr HXMenuEntry kMainFile[] = {
    {kOpen, "&Open...\tCtrl+O", "Ctrl+O"},
    {kOpenProject, "Open Pro&ject...", nullptr},
    {kBuild, "Build\tCtrl+B", "Ctrl+B"},
    {kPasteAsNew, "&Paste\tCtrl+V", "Ctrl+V"},
    {0, nullptr, nullptr},
    {kRecentFilesPlace, nullptr, nullptr},
    {0, nullptr, nullptr},
    {kExit, "E&xit", nullptr},
};
constexpr HXMenuEntry kView[] = {
    {kViewToolbar, "&Toolbar", nullptr},
    {kViewStatusBar, "&Status Bar", nullptr},
};
// The zoom and view ids come from HXPlayerId. HXPlayerView turns a zoom id into its HXZoom by
// subtracting kZoomStretch, so the ids' values matter there, not the order of these rows.
constexpr HXMenuEntry kMovieView[] = {
    {kViewToolbar, "&Toolbar", nullptr},
    {kViewStatusBar, "&Status Bar", nullptr},
    {0, nullptr, nullptr},
    {HXPlayerId::kZoomStretch, "&Stretch to Fit", nullptr},
    {HXPlayerId::kZoomHalf, "&Half Size", nullptr},
    {HXPlayerId::kZoomOriginal, "&Original Size", nullptr},
    {HXPlayerId::kZoomDouble, "&Double Size", nullptr},
    {0, nullptr, nullptr},
    {HXPlayerId::kViewTimeCode, "Time &Code", nullptr},
    {HXPlayerId::kViewStrip, "Picture St&rip", nullptr},
};
constexpr HXMenuEntry kHelpMenu[] = {
    {kHelpTopics, "&Help Topics\tF1", "F1"},
    {0, nullptr, nullptr},
    {kAbout, "&About Mirastel...", nullptr},
};

// The displayed shortcut and the working one are separate strings and must be changed together.
// They can differ in spelling: Properties shows Alt+Enter but binds Alt+Return.
constexpr HXMenuEntry kMovieFile[] = {
    {kOpen, "&Open...\tCtrl+O", "Ctrl+O"},
    {kOpenProject, "Open Pro&ject...", nullptr},
    {kClose, "&Close", nullptr},
    {kSave, "&Save\tCtrl+S", "Ctrl+S"},
    {kSaveAs, "Save &As...", nullptr},
    {kSaveProject, "Save Proj&ect...", nullptr},
    {kRender, "&Render\tCtrl+R", "Ctrl+R"},
    {kRevert, "Re&vert", nullptr},
    {0, nullptr, nullptr},
    {kProperties, "&Properties\tAlt+Enter", "Alt+Return"},
    {kSavePalette, "Save Pale&tte", nullptr},
    {0, nullptr, nullptr},
    {kBuild, "Build\tCtrl+B", "Ctrl+B"},
    {0, nullptr, nullptr},
    {kRecentFilesPlace, nullptr, nullptr},
    {0, nullptr, nullptr},
    {kExit, "E&xit", nullptr},
};
constexpr HXMenuEntry kMovieEdit[] = {
    {kUndo, "&Undo\tCtrl+Z", "Ctrl+Z"},
    {kRedo, "Red&o", nullptr},
    {0, nullptr, nullptr},
    {kCut, "Cu&t\tCtrl+X", "Ctrl+X"},
    {kCopy, "&Copy\tCtrl+C", "Ctrl+C"},
    {kDelete, "&Delete\tDel", "Del"},
    {kCrop, "C&rop\tCtrl+P", "Ctrl+P"},
    {0, nullptr, nullptr},
    {kSelectAll, "Select &All\tCtrl+A", "Ctrl+A"},
    {kSelectCurrentFrame, "Select Current &Frame\tCtrl+F", "Ctrl+F"},
    {kClearSelection, "Clear &Selection", nullptr},
    {0, nullptr, nullptr},
    {kInsertFile, "&Insert File...", nullptr},
    {kEditScript, "&Edit Processing Script\tCtrl+E", "Ctrl+E"},
    {kImageRobot, "Image Ro&bot Conversion", nullptr},
};
constexpr HXMenuEntry kMoviePaste[] = {
    {kPasteAfter, "&Insert After Current Frame\tCtrl+V", "Ctrl+V"},
    {kPasteBefore, "Insert &Before Current Frame\tCtrl+Shift+V", "Ctrl+Shift+V"},
    {kPasteReplace, "&Replace\tCtrl+Alt+V", "Ctrl+Alt+V"},
    {kPasteAsNew, "As &New Movie\tCtrl+N", "Ctrl+N"},
};
constexpr HXMenuEntry kMovieVideo[] = {
    {kReverse, "Re&verse", nullptr},
    {kPingPong, "&PingPong", nullptr},
    {kConvertFrameRate, "Convert &Frame Rate", nullptr},
    {kResize, "&Resize", nullptr},
};
constexpr HXMenuEntry kWindow[] = {
    {kWindowCascade, "&Cascade", nullptr},
    {kWindowTile, "&Tile", nullptr},
};

constexpr HXMenuDefinition kMain[] = {
    {"&File", kMainFile},
    {"&View", kView},
    {"&Help", kHelpMenu},
};

// The 6 puts Paste at the index of the Crop row: Undo is 0, the separator counts as 2, Delete is
// 5. Adding or removing a row above Crop in kMovieEdit means adjusting it.
constexpr HXMenuDefinition kMovie[] = {
    {"&File", kMovieFile},   {"&Edit", kMovieEdit, "&Paste", kMoviePaste, 6},
    {"&Video", kMovieVideo}, {"S&ound", {}},
    {"Effe&cts", {}},        {"&View", kMovieView},
    {"&Window", kWindow},    {"&Help", kHelpMenu},
};

} // namespace

// The span owns nothing, but it views an array that lives as long as the program, so callers may
// keep it.
std::span<const HXMenuDefinition> MainMenu() {
    return kMain;
}

std::span<const HXMenuDefinition> MovieMenu() {
    return kMovie;
}
