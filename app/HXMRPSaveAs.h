// The Save As dialog: the export filters' file types for the movie's streams, and below the
// standard controls the movie's figures, the range to save (All, Selected, Current Frame) and
// the chosen export filter's Options and About.
#pragma once

#include <QFileDialog>

#include <cstdint>
#include <map>
#include <memory>

#include "HXExportPresets.h"
#include "HXFileTypeList.h"

class CMirastelDoc;
class HXExportFilter;
class HXFilterRegistry;
class HXSettings;
class HXUserInterface;
class QLabel;
class QComboBox;
class QPushButton;
class QRadioButton;
struct HXSaveAsAnswer;

class HXMRPSaveAs : public QFileDialog {
public:
    HXMRPSaveAs(QWidget* parent, CMirastelDoc& document, HXFilterRegistry& registry,
                HXSettings& settings, HXUserInterface& ui);
    ~HXMRPSaveAs() override;

    // False when no export filter handles the movie's streams (after saying so) or on Cancel.
    bool Run(HXSaveAsAnswer& answer);

    // The stream mask the document saves: the kinds of the current streams that the stream
    // flags leave in.
    static uint32_t SaveMask(const CMirastelDoc& document);
    // name with its extension made `extension` (no dot): the last 4 characters are replaced
    // when they start with ".", otherwise "." and the extension are appended. A longer
    // extension that starts with `extension` (movie.webm for web) is kept.
    static QString WithExtension(const QString& name, const QString& extension);

    void accept() override;

private:
    void Build();
    int SelectedType() const;
    HXExportFilter* CloneFor(int type);
    void OnTypeSelected(int type);
    void OnNameEdited(const QString& name);
    // Selects the preset's file type with a fresh copy of its filter, the preset's options set.
    void OnPresetChosen(int index);
    // Keeps the selected type's filter with its options as a preset of the user's, by a name
    // asked for.
    void SavePreset();
    void UpdateFrames();
    QString TypeExtension(int type) const;

    CMirastelDoc& m_document;
    HXFilterRegistry& m_registry;
    HXSettings& m_settings;
    HXUserInterface& m_ui;
    uint32_t m_mask;
    QList<HXFileType> m_types;
    QStringList m_filters;
    std::map<int, std::unique_ptr<HXExportFilter>> m_clones;
    int m_optionsSetFor = -1;
    bool m_followingName = false;
    QLabel* m_frames = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_selected = nullptr;
    QRadioButton* m_current = nullptr;
    QPushButton* m_options = nullptr;
    QPushButton* m_about = nullptr;
    QComboBox* m_preset = nullptr;
    QPushButton* m_savePreset = nullptr;
    // The presets the list offers after its first entry, none: those whose filter is a type here.
    std::vector<HXExportPreset> m_presets;
    int m_presetType = -1; // the type the chosen preset set up
    bool m_applyingPreset = false;
};
