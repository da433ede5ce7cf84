// "Reduce Colour Depth": choose between the Omni palette and a palette file.
#ifndef HXBMP24_OPTIONS_DIALOG_H
#define HXBMP24_OPTIONS_DIALOG_H

#include "hxbmp24_options.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hxbmp24 {

class OptionsDialog : public QDialog {
public:
    // Control ids, kept as the controls' object names.
    static constexpr int kUseOmniId = 1000;
    static constexpr int kUseFileId = 1001;
    static constexpr int kPathId = 1003;
    static constexpr int kBrowseId = 1004;

    OptionsDialog(Hxbmp24Options& options, QWidget* parent);

    void accept() override;

private:
    void ChooseOmni();
    void ChooseFile();
    void Browse();
    void ShowMode(bool omni);
    void Warn(const std::string& text);

    Hxbmp24Options& options_;
    QRadioButton* useOmni_;
    QRadioButton* useFile_;
    QLineEdit* path_;
    QPushButton* browse_;
};

} // namespace hxbmp24

#endif
