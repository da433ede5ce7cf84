/*
 * Runs the dialog that belongs to a filter's name and writes the result into that filter's
 * settings block. RunFilterOptions checks its input, matches the name and casts the untyped block,
 * then hands over to one helper per kind of dialog. Each helper builds its dialog on the stack
 * from the current settings, runs it modally and copies the values back only after OK, so Cancel
 * leaves the block as it was.
 */
#include "HXQtFilterDialogs.h"

#include "HXAddNoiseDialog.h"
#include "HXEffectFilters.h"
#include "HXEmbossDialog.h"
#include "HXOverlayDialog.h"
#include "HXResizeDialog.h"
#include "HXResizeEditFilter.h"
#include "HXSharpenDialog.h"
#include "HXSoftenDialog.h"
#include "HXTransparentFilter.h"
#include "HXVolumeDialog.h"
#include "HXVolumeSoundFilter.h"

#include <QApplication>

namespace {
// exec blocks in its own event loop until the dialog closes. The dialog object outlives that call,
// so the helpers can still read its values afterwards.
bool Accepted(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool RunSharpen(QWidget* parent, HXSharpenSettings& settings) {
    HXSharpenDialog dialog(settings.amount, parent);
    if (!Accepted(dialog)) {
        return false;
    }
    settings.amount = dialog.Value();
    return true;
}

// Serves two filters that share a settings type; only the caption tells their dialogs apart.
bool RunSoften(const QString& caption, QWidget* parent, HXStrengthSettings& settings) {
    HXSoftenDialog dialog(caption, settings.strength, parent);
    if (!Accepted(dialog)) {
        return false;
    }
    settings.strength = dialog.Value();
    return true;
}

bool RunAddNoise(QWidget* parent, HXAddNoiseSettings& settings) {
    HXAddNoiseDialog dialog(settings.strength, settings.channel, parent);
    if (!Accepted(dialog)) {
        return false;
    }
    settings.strength = dialog.Value();
    settings.channel = dialog.Channel();
    return true;
}

bool RunEmboss(QWidget* parent, HXEmbossSettings& settings) {
    HXEmbossDialog dialog(settings.direction, settings.depth, parent);
    if (!Accepted(dialog)) {
        return false;
    }
    settings.direction = dialog.DirectionCode();
    settings.depth = dialog.Value();
    return true;
}

// ui is passed on because the dialog itself refuses a zero size with a beep, so the sizes copied
// back here are at least 1.
bool RunResize(HXUserInterface& ui, QWidget* parent, HXResizeSettings& settings) {
    HXResizeDialog dialog(ui, settings.width, settings.height, settings.resample, parent);
    if (!Accepted(dialog)) {
        return false;
    }
    settings.width = dialog.Width();
    settings.height = dialog.Height();
    settings.resample = dialog.Resample();
    return true;
}

bool RunVolume(QWidget* parent, HXVolumeSettings& settings) {
    HXVolumeDialog dialog(settings.level, parent);
    if (!Accepted(dialog)) {
        return false;
    }
    settings.level = dialog.Level();
    return true;
}

// The dialog edits a copy of the filter's block and hands back the whole of it (the frame
// format it was given stays as it was).
bool RunOverlay(HXUserInterface& ui, HXSettings& store, bool overlay, QWidget* parent,
                HXTransparentSettings& settings) {
    HXOverlayDialog dialog(ui, store, overlay, settings, parent);
    if (!Accepted(dialog)) {
        return false;
    }
    settings = dialog.Settings();
    return true;
}
} // namespace

// The name is the only clue to the type behind settings. Nothing can check the casts below, so a
// name paired with another filter's block would read and write the wrong memory layout.
bool HXQtFilterDialogs::RunFilterOptions(std::string_view dialog, HXWindow parent, void* settings) {
    // Widgets need a widget application, not just a core one.
    if (settings == nullptr ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    // This cast is unchecked too: the handle must stand for a QWidget. A null handle gives a
    // dialog without a parent.
    auto* widget = static_cast<QWidget*>(parent);
    if (dialog == HXSharpenLeadEditFilter::kDialog) {
        return RunSharpen(widget, *static_cast<HXSharpenSettings*>(settings));
    }
    if (dialog == HXSquareLeadEditFilter::kDialog) {
        return RunSoften(QStringLiteral("Soften"), widget,
                         *static_cast<HXStrengthSettings*>(settings));
    }
    if (dialog == HXReduceNoiseLeadEditFilter::kDialog) {
        return RunSoften(QStringLiteral("Reduce Noise"), widget,
                         *static_cast<HXStrengthSettings*>(settings));
    }
    if (dialog == HXAddNoiseLeadEditFilter::kDialog) {
        return RunAddNoise(widget, *static_cast<HXAddNoiseSettings*>(settings));
    }
    if (dialog == HXEmbossLeadEditFilter::kDialog) {
        return RunEmboss(widget, *static_cast<HXEmbossSettings*>(settings));
    }
    if (dialog == HXResizeEditFilter::kDialog) {
        return RunResize(m_ui, widget, *static_cast<HXResizeSettings*>(settings));
    }
    if (dialog == HXVolumeSoundFilter::kDialog) {
        return RunVolume(widget, *static_cast<HXVolumeSettings*>(settings));
    }
    // Both names use the same block and dialog. The comparison passed on is true for overlay and
    // false for underlay.
    if (dialog == HXTransparentFilter::kDialog || dialog == HXUnderlayEditFilter::kDialog) {
        return RunOverlay(m_ui, m_store, dialog == HXTransparentFilter::kDialog, widget,
                          *static_cast<HXTransparentSettings*>(settings));
    }
    // An unknown name gives the same result as Cancel, so the caller cannot tell the two apart.
    return false;
}
