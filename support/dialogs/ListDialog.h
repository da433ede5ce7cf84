// The Texture and Watermark dialog: the installed bitmaps with a preview of each, Install and
// Uninstall, and the strength. It works on its own copy of the list.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QPixmap>

#include "GeneralSpace/Dialogs.h"
#include "RangeControl.h"

class QLabel;
class QSlider;

namespace mrpdialogs {

class ListDialog : public QDialog {
public:
    // Asks for the file to install; empty when the user cancels.
    using FileChooser = std::function<QString(QWidget* parent)>;

    ListDialog(const GeneralSpace::ListDialogState& state, RangeControl::Message message,
               QWidget* parent, FileChooser chooser = {});
    // The list, chosen entry and strength as confirmed.
    GeneralSpace::ListDialogState Result() const;

private:
    void Install();
    void Uninstall();
    void Choose(int index);
    void ShowCurrent();
    QPixmap Preview(const std::string& path) const;

    GeneralSpace::ListDialogState m_state;
    std::vector<QPixmap> m_previews;
    RangeControl::Message m_message;
    FileChooser m_chooser;
    QLabel* m_preview = nullptr;
    QSlider* m_entries = nullptr;
    RangeControl* m_strength = nullptr;
};

} // namespace mrpdialogs
