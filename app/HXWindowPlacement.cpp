#include "HXWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "HXSettings.h"

namespace HXWindowPlacement {

namespace {

constexpr std::string_view kSection = "Main Window";
// Of the free area, the share a first window takes in each direction.
constexpr int kShareNumerator = 17;
constexpr int kShareDenominator = 20;
constexpr int kLeastWidth = 1000;
constexpr int kLeastHeight = 700;

} // namespace

QRect FitInside(const QRect& wanted, const QRect& area) {
    const int width = std::min(wanted.width(), area.width());
    const int height = std::min(wanted.height(), area.height());
    const int x = std::clamp(wanted.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(wanted.y(), area.top(), area.top() + area.height() - height);
    return {x, y, width, height};
}

QRect FirstMainWindowPlace(const QRect& available) {
    // On a small screen a share would leave too little room for a movie window and its
    // transport bar: the window then takes what it needs, up to the whole free area.
    const QSize size(
        std::min(available.width(),
                 std::max(available.width() * kShareNumerator / kShareDenominator, kLeastWidth)),
        std::min(available.height(),
                 std::max(available.height() * kShareNumerator / kShareDenominator, kLeastHeight)));
    QRect place(QPoint(), size);
    place.moveCenter(available.center());
    return place;
}

QRect AvailableArea(const QWidget* widget) {
    QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void RestoreMainWindow(QWidget& window, const HXSettings& settings) {
    const QRect available = AvailableArea(&window);
    const QRect remembered(
        settings.ReadInt(kSection, "Left", 0), settings.ReadInt(kSection, "Top", 0),
        settings.ReadInt(kSection, "Width", 0), settings.ReadInt(kSection, "Height", 0));
    // A place on a screen that has gone, or one too small to use, is not taken up again.
    const bool usable = remembered.width() >= window.minimumSizeHint().width() &&
                        remembered.height() >= window.minimumSizeHint().height() &&
                        available.intersects(remembered);
    const QRect place = usable ? FitInside(remembered, available) : FirstMainWindowPlace(available);
    // The frame, where the platform already knows it, goes on the screen too.
    const QSize margins = window.frameGeometry().size() - window.geometry().size();
    window.resize(usable ? place.size() : place.size() - margins);
    window.move(place.topLeft());
    if (settings.ReadInt(kSection, "Maximized", 0) != 0) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

void RememberMainWindow(const QWidget& window, HXSettings& settings) {
    const bool maximized = window.isMaximized();
    // The place is where move() puts the frame, the size what resize() gives the inside.
    const QRect place = maximized ? window.normalGeometry() : QRect(window.pos(), window.size());
    settings.WriteInt(kSection, "Left", place.x());
    settings.WriteInt(kSection, "Top", place.y());
    settings.WriteInt(kSection, "Width", place.width());
    settings.WriteInt(kSection, "Height", place.height());
    settings.WriteInt(kSection, "Maximized", maximized ? 1 : 0);
}

void KeepOnScreen(QWidget& window) {
    const QRect available = AvailableArea(&window);
    // The frame is known once the window shows; before that its client area stands for it.
    const QRect frame = window.frameGeometry();
    const QRect fitted = FitInside(frame, available);
    const QSize margins = frame.size() - window.geometry().size();
    if (fitted.size() != frame.size()) {
        window.resize(fitted.size() - margins);
    }
    window.move(fitted.topLeft());
}

} // namespace HXWindowPlacement
