// The open dialog: the import filters' file types (first "All Supported Formats"), one or
// several files, starting in the folder remembered under "Directories"/"OpenFile".
#pragma once

#include <QFileDialog>
#include <QStringList>

#include <cstdint>

class HXFilterRegistry;
class HXSettings;

class HXMRPOpenFileDialog : public QFileDialog {
public:
    HXMRPOpenFileDialog(const HXFilterRegistry& registry, HXSettings& settings,
                        const QString& title, bool multiple, QWidget* parent,
                        uint32_t mask = 0xFFFFFFFFu);

    // Adds the type of project files after the import filters' types.
    void OfferProjects(const QString& nameFilter);
    // True on OK; Files() and TypeIndex() then hold the answer.
    bool Run();
    const QStringList& Files() const { return m_files; }
    // The chosen type, from 1 (1 is "All Supported Formats").
    int TypeIndex() const { return m_typeIndex; }

private:
    HXSettings& m_settings;
    QStringList m_filters;
    QStringList m_files;
    int m_typeIndex = 1;
    int m_importTypes = 0;
};
