// Resource ids of the built-in filters' option dialogs and of their controls. A dialog's id
// is also its help id; each control carries its id as its object name so that tests and
// accessibility tools can find it.
//
// A spin box stands for an edit with an attached spin control. Where an edit and its spin
// have separate ids, the spin box carries the spin's id and its line edit the edit's id;
// where only one id exists, the spin box carries it.
#pragma once

namespace HXDialogId {
// Dialogs.
inline constexpr int kResize = 145;
inline constexpr int kVolume = 146;
inline constexpr int kSharpen = 174;
inline constexpr int kSoften = 177;
inline constexpr int kAddNoise = 178;
inline constexpr int kEmboss = 180;
inline constexpr int kOverlay = 190;
inline constexpr int kPalette = 194;

// Buttons shared by every dialog.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 9;

// Resize.
inline constexpr int kResizeWidth = 1064;
inline constexpr int kResizeHeight = 1015;
inline constexpr int kResample = 1116;

// Volume.
inline constexpr int kVolumeSlider = 1123;
inline constexpr int kVolumeEdit = 1066;
inline constexpr int kVolumeSpin = 1067;

// Overlay and underlay.
inline constexpr int kOverlayFile = 1156;
inline constexpr int kOverlayBrowse = 1140;
inline constexpr int kColourMode = 1141;
inline constexpr int kRed = 1015;
inline constexpr int kGreen = 1016;
inline constexpr int kBlue = 1017;
inline constexpr int kChooseColour = 1148;
inline constexpr int kColourBox = 1153;
inline constexpr int kToleranceSlider = 1004;
inline constexpr int kToleranceEdit = 1018;
inline constexpr int kToleranceSpin = 1054;
inline constexpr int kPaletteMode = 1142;
inline constexpr int kPaletteIndex = 1143;
inline constexpr int kPaletteButton = 1158;
inline constexpr int kIndexColourBox = 1159;

// The effect dialogs: one slider with its edit and spin.
inline constexpr int kEffectSlider = 1201;
inline constexpr int kEffectEdit = 1202;
inline constexpr int kEffectSpin = 1203;
// Add noise: "All", "&Red Only", "&Green Only", "&Blue Only" (channel codes 0 to 3).
inline constexpr int kChannelAll = 1210;
// Emboss: the light-source picture and the eight hidden direction radios, by index.
inline constexpr int kLightSource = 1220;
inline constexpr int kDirectionNorth = 1221;

// Palette.
inline constexpr int kPaletteGrid = 1230;
inline constexpr int kPaletteLabel = 1231;
} // namespace HXDialogId
