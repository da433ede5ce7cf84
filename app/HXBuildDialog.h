// The Build dialog: still images to make a movie of, the frame rate and whether to sort the
// files by name.
#pragma once

#include <QFileDialog>
#include <QStringList>

class HXSettings;
class QCheckBox;
class QSpinBox;

class HXBuildDialog : public QFileDialog {
public:
    HXBuildDialog(HXSettings& settings, QWidget* parent);

    bool Run();
    // The chosen files, sorted by name without regard to case when the box is ticked.
    const QStringList& Files() const { return m_files; }
    int FrameRate() const { return m_frameRate; }
    bool Sort() const { return m_sort; }

    // Sorts paths by their names, ignoring case.
    static void SortByName(QStringList& files);

private:
    HXSettings& m_settings;
    QSpinBox* m_rate;
    QCheckBox* m_sortBox;
    QStringList m_files;
    int m_frameRate = 15;
    bool m_sort = true;
};
