// "About mirastel": the program's version and a list of system information lines.
#pragma once

#include <QDialog>
#include <QStringList>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The lines of the list, label and value separated by tabs.
    static QStringList SystemInformation();
};
