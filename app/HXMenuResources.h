// The menus of the main window (128) and of the movie windows (129): their layout, texts and
// accelerators, keyed by command id.
#pragma once

#include <cstdint>
#include <span>

struct HXMenuEntry {
    // 0 for a separator; kRecentFiles for the place of the recent-file list.
    uint32_t command;
    const char* text;     // "\t" separates the shortcut shown from the text
    const char* shortcut; // in QKeySequence's portable form; null for none
};

struct HXMenuDefinition {
    const char* title; // a top-level entry; with no entries it is a plain item
    std::span<const HXMenuEntry> entries;
    // A sub-menu inside: its title and entries, placed at `subAt` (index into entries).
    const char* subTitle = nullptr;
    std::span<const HXMenuEntry> subEntries = {};
    int subAt = -1;
};

inline constexpr uint32_t kRecentFilesPlace = 1;

std::span<const HXMenuDefinition> MainMenu();  // 128
std::span<const HXMenuDefinition> MovieMenu(); // 129
