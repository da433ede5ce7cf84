// The Build dialog: still images to make a movie of, the frame rate and whether to sort the
// files by name.
#pragma once

#include <QFileDialog>
#include <QStringList>

#include "HXFileTypeList.h"

class HXFilterRegistry;
class HXSettings;
class QCheckBox;
class QSpinBox;

class HXBuildDialog : public QFileDialog {
public:
    // Offers the built-in still formats.
    HXBuildDialog(HXSettings& settings, QWidget* parent);
    // Offers these still formats (description and pattern each), after "All Supported Formats"
    // and before "All Files".
    HXBuildDialog(HXSettings& settings, QWidget* parent, const QList<HXFileType>& stills);

    // The still formats the registry reads: its import filters of video alone, in their order.
    static QList<HXFileType> StillTypes(HXFilterRegistry& registry);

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
