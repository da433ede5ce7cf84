// Command ids of the editor's menus and the ids of its dialogs and their controls. Each
// command's QAction and each control carries its id as its object name, so tests and
// accessibility tools find them; a dialog's id is also its help id.
#pragma once

#include <cstdint>

#include "CMirastelDoc.h"

namespace HXAppCommand {
using namespace HXCommand;
inline constexpr uint32_t kNew = 57600;
inline constexpr uint32_t kClose = 57602;
inline constexpr uint32_t kPrintSetup = 57606;
inline constexpr uint32_t kRecentFirst = 57616; // the four recent-file entries
inline constexpr uint32_t kExit = 57665;
inline constexpr uint32_t kBuild = 32771;
inline constexpr uint32_t kEditScript = 32772;
inline constexpr uint32_t kPasteAsNew = 32808;
inline constexpr uint32_t kProperties = 32813;
inline constexpr uint32_t kSavePalette = 32822;
inline constexpr uint32_t kViewToolbar = 59392;
inline constexpr uint32_t kViewStatusBar = 59393;
inline constexpr uint32_t kWindowCascade = 57650;
inline constexpr uint32_t kWindowTile = 57651;
inline constexpr uint32_t kHelpTopics = 57667;
inline constexpr uint32_t kContextHelp = 57669;
inline constexpr uint32_t kHelp = 57670;
inline constexpr uint32_t kDefaultHelp = 57671;
inline constexpr uint32_t kAbout = 57664;
inline constexpr uint32_t kOpenProject = 32840;
inline constexpr uint32_t kSaveProject = 32841;
} // namespace HXAppCommand

namespace HXAppId {
// Menus and accelerators of the main window and of the movie windows.
inline constexpr int kMainMenu = 128;
inline constexpr int kMovieMenu = 129;
// Status bar panes.
inline constexpr int kPaneEstimate = 33456;
inline constexpr int kPaneMovie = 33457;

// Dialogs.
inline constexpr int kAboutDialog = 100;
inline constexpr int kScriptDialog = 135;
inline constexpr int kProgressDialog = 139;
inline constexpr int kWorkingDialog = 144;
inline constexpr int kResizeQuery = 147;
inline constexpr int kAudioFormatQuery = 148;
inline constexpr int kSplashDialog = 154;
inline constexpr int kColourDepthQuery = 167;
inline constexpr int kPaletteQuery = 168;
inline constexpr int kApplyFilterDialog = 169;
inline constexpr int kPropertiesDialog = 170;
inline constexpr int kConvertFrameRateDialog = 171;
inline constexpr int kFrameRateQuery = 172;
inline constexpr int kFrameRateLowDialog = 179;
inline constexpr int kSavePaletteQuery = 203;
inline constexpr int kSaveAsTemplate = 1119;
inline constexpr int kRecoveryDialog = 181;
inline constexpr int kBuildTemplate = 140;

// Buttons.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
inline constexpr int kHelp = 9;

// Shared statics of the progress dialogs and the splash.
inline constexpr int kStatusText = 1045;
inline constexpr int kProgressBar = 1046;

// Splash and start dialog.
inline constexpr int kSplashPicture = 1084;
inline constexpr int kStartOpen = 1078;
inline constexpr int kStartBuild = 154;
inline constexpr int kStartRecent = 1080;
inline constexpr int kStartRecentName = 1082;

// Processing script.
inline constexpr int kScriptList = 1026;
inline constexpr int kScriptEdit = 1027;
inline constexpr int kScriptAbout = 1028;
inline constexpr int kScriptDelete = 10;

// Properties.
inline constexpr int kPropFile = 1091;
inline constexpr int kPropLength = 1092;
inline constexpr int kPropVideoGroup = 1101;
inline constexpr int kPropAudioGroup = 1102;
inline constexpr int kPropFrames = 1049;
inline constexpr int kPropWidth = 1050;
inline constexpr int kPropHeight = 1051;
inline constexpr int kPropColours = 1052;
inline constexpr int kPropRate = 1053;
inline constexpr int kPropFormat = 1099;

// About box.
inline constexpr int kAboutVersion = 1061;
inline constexpr int kAboutList = 1026;

// The query dialogs' radios, statics and boxes.
inline constexpr int kChoice1085 = 1085;
inline constexpr int kChoice1086 = 1086;
inline constexpr int kChoice1087 = 1087;
inline constexpr int kStatic1087 = 1087;
inline constexpr int kStatic1088 = 1088;
inline constexpr int kResizeExisting = 1068;
inline constexpr int kResizeNew = 1069;
inline constexpr int kResizeExistingText = 1070;
inline constexpr int kResizeNewText = 1071;
inline constexpr int kResample = 1116;
inline constexpr int kAudioExistingText = 1072;
inline constexpr int kAudioNewText = 1073;
inline constexpr int kAudioExisting = 1074;
inline constexpr int kAudioNew = 1075;
inline constexpr int kDropDuplicate = 1106;
inline constexpr int kWholeMovie = 1089;
inline constexpr int kConvertTo24 = 1090;
inline constexpr int kDoNotAskAgain = 1169;
inline constexpr int kRenderText = 1117;
inline constexpr int kRenderNow = 1118;
inline constexpr int kShowWarning = 1119;
inline constexpr int kNeverWarn = 1120;
inline constexpr int kLimitEdit = 1121;
inline constexpr int kLimitSpin = 1122;
inline constexpr int kCurrentRate = 1053;
inline constexpr int kFpsEdit = 1013;
inline constexpr int kMsEdit = 1014;
inline constexpr int kFpsScroll = 1047;
inline constexpr int kMsScroll = 1103;

// Recovery of autosaved movies.
inline constexpr int kRecoveryList = 1130;
inline constexpr int kRecover = 1131;
inline constexpr int kDiscard = 1132;
inline constexpr int kKeepForLater = 1133;

// Save As template 1119.
inline constexpr int kSaveAll = 1110;
inline constexpr int kSaveSelected = 1111;
inline constexpr int kSaveCurrent = 1112;
inline constexpr int kSaveOptions = 1113;
inline constexpr int kSaveAbout = 1114;
inline constexpr int kInfoFrames = 1049;
inline constexpr int kInfoWidth = 1050;
inline constexpr int kInfoHeight = 1051;
inline constexpr int kInfoColours = 1052;
inline constexpr int kInfoRate = 1053;

// Build template 140.
inline constexpr int kBuildRate = 1013;
inline constexpr int kBuildSort = 1105;
} // namespace HXAppId
