// The file browser of the overlay and underlay dialog: an open dialog for still images that
// starts in the folder remembered under "Directories"/"Overlay" and remembers the folder of
// the file chosen.
#pragma once

#include <QString>

class HXSettings;
class QWidget;

class HXOverlayBrowseFileDialog {
public:
    // The folder is remembered in `store`.
    HXOverlayBrowseFileDialog(HXSettings& store, QString path, bool overlay);

    // True when a file was chosen; Path() then names it.
    bool Run(QWidget* parent);
    const QString& Path() const { return m_path; }

    static QString Title(bool overlay);
    static QString NameFilters();

private:
    HXSettings& m_store;
    QString m_path;
    bool m_overlay;
};
