// "Overlay" / "Underlay": the still image and how its transparent parts are chosen, either a
// colour with a tolerance or, for an 8-bit top layer, one palette index.
#pragma once

#include "HXDialogBase.h"
#include "HXLinkedValue.h"
#include "HXTransparentSettings.h"
#include "mrpplugin.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QLineEdit;
class QPushButton;
class QRadioButton;
class HXPackedBitmap;
class HXSettings;
class HXUserInterface;
class HXSpinEdit;

class HXOverlayDialog : public HXDialogBase {
public:
    // A box painted with one colour, light grey while disabled.
    class StaticColourBox : public QFrame {
    public:
        explicit StaticColourBox(QWidget* parent);
        void SetColour(const QColor& colour);
        const QColor& Colour() const { return m_colour; }
        QSize sizeHint() const override { return {40, 20}; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QColor m_colour;
    };

    // The outside dialogs it opens; tests replace them.
    using FileBrowser = std::function<bool(QWidget* parent, QString& path, bool overlay)>;
    using ColourChooser = std::function<bool(QWidget* parent, uint32_t& colour)>;
    using PaletteChooser =
        std::function<bool(QWidget* parent, std::span<const MRPRGBQUAD> colours, int& index)>;

    // ui reports a file that does not load; store remembers the browser's folder.
    HXOverlayDialog(HXUserInterface& ui, HXSettings& store, bool overlay,
                    const HXTransparentSettings& settings, QWidget* parent);
    ~HXOverlayDialog() override;

    void SetFileBrowser(FileBrowser browser) { m_browser = std::move(browser); }
    void SetColourChooser(ColourChooser chooser) { m_colourChooser = std::move(chooser); }
    void SetPaletteChooser(PaletteChooser chooser) { m_paletteChooser = std::move(chooser); }

    // Loads the still image of the settings or, when there is none or it does not load,
    // asks for one at once. False when the browser was cancelled.
    bool Prepare();
    // Prepares, then runs modally; a cancelled browser ends it as rejected.
    int exec() override;
    void accept() override;

    // The edited settings; the caller keeps them only after OK.
    const HXTransparentSettings& Settings() const { return m_settings; }
    bool HasImage() const { return m_image != nullptr; }

    // The browser's choice: a file that does not load is reported and changes nothing.
    bool LoadChosenFile(const QString& path);
    void Browse();
    void ChooseColour();
    void ChoosePaletteIndex();

private:
    bool LoadImage(const QString& path);
    void SetMode(int mode);
    void SetChannel(int shift, int value);
    void ShowColour();
    void ShowIndexColour();
    void UpdatePaletteAvailability();
    // The top layer's colour table: the still image's for overlay, the movie's for underlay;
    // empty when that layer is not 8-bit.
    std::span<const MRPRGBQUAD> TopLayerColours() const;

    bool m_overlay;
    HXUserInterface& m_ui;
    HXTransparentSettings m_settings;
    std::unique_ptr<HXPackedBitmap> m_image;

    QLineEdit* m_file;
    QPushButton* m_browse;
    QRadioButton* m_colourMode;
    QRadioButton* m_paletteMode;
    HXSpinEdit* m_red;
    HXSpinEdit* m_green;
    HXSpinEdit* m_blue;
    QPushButton* m_choose;
    StaticColourBox* m_colourBox;
    std::unique_ptr<HXLinkedValue> m_tolerance;
    HXSpinEdit* m_index;
    QPushButton* m_palette;
    StaticColourBox* m_indexBox;
    std::vector<QWidget*> m_colourGroup;
    std::vector<QWidget*> m_paletteGroup;

    FileBrowser m_browser;
    ColourChooser m_colourChooser;
    PaletteChooser m_paletteChooser;
};
