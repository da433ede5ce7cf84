// Where windows open: inside the part of the screen (or of the main window) they belong to,
// at a size suited to it, and where the user last left the main window.
#pragma once

#include <QRect>

class HXSettings;
class QWidget;

namespace HXWindowPlacement {

// `wanted` moved, and shrunk where it is larger, so that it lies wholly inside `area`.
QRect FitInside(const QRect& wanted, const QRect& area);

// The main window's first place on a screen whose free area is `available`: most of it,
// centred, leaving room for the window's frame and whatever the desktop puts beside it.
QRect FirstMainWindowPlace(const QRect& available);

// The screen area free for windows where `widget` is, or the primary screen's.
QRect AvailableArea(const QWidget* widget);

// Gives the top-level `window` its remembered place (or the first one), wholly on the screen.
void RestoreMainWindow(QWidget& window, const HXSettings& settings);
void RememberMainWindow(const QWidget& window, HXSettings& settings);

// Moves the top-level `window`, frame included, wholly inside its screen's free area.
void KeepOnScreen(QWidget& window);

} // namespace HXWindowPlacement
