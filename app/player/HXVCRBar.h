// The transport bar under a movie's player: buttons that play, stop and move, two position
// sliders, edit boxes for the current frame and the selected segment, buttons that mark the
// segment, and the loop, segment, video and audio toggles. It turns what the user does into
// calls on the player and the document, and mirrors their state when refreshed; a refresh
// touches only the controls whose content changed.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class HXBitmapButton;
class HXLevelMeter;
class HXPlayer;
class HXSelectionSlider;
class HXVCRBarDocument;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

class HXVCRBar : public QWidget {
    Q_OBJECT
public:
    HXVCRBar(HXPlayer& player, HXVCRBarDocument& document, QWidget* parent);
    ~HXVCRBar() override;

    // Presses Stop and sets the Audio and Video toggles from the document.
    bool CreateBar();
    QSize NaturalSize() const { return m_natural; }
    // frame -1: the player's current frame.
    void Refresh(int32_t frame);
    void PressTransportButton(int id);
    // What the Start (start true) and End buttons do, at `frame` instead of the current one.
    void MarkAt(bool start, int32_t frame);
    // The commands of the bar's buttons and keys, by id; false for an id it does not know.
    bool RunCommand(int id);
    // Whether the time code of the current frame shows beside its number.
    void SetTimeCodeShown(bool shown);
    bool IsTimeCodeShown() const { return m_timeCodeShown; }
    // F1 in the bar.
    void SetHelpHandler(std::function<void()> handler) { m_help = std::move(handler); }

    struct FineWindow {
        int32_t origin;
        int32_t end;
    };
    // The fine slider's 31-frame window around `position`, keeping the thumb where it was
    // inside the old window.
    static FineWindow ComputeFineWindow(int32_t position, int32_t finePosition, int32_t fineMinimum,
                                        int32_t lastFrame);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HXBitmapButton* MakeButton(int id, const char* name, const QIcon& icon, bool toggle);
    QLineEdit* MakeEdit(int id);
    QSpinBox* MakeSpin(int id, QLineEdit* edit);
    void WatchKeys();
    void UpdateFineWindow(int32_t around);
    void CommitEdits();
    void WriteFrameEdit(int32_t frame);
    void OnSlider(QSlider* slider);
    void OnToggle(int id);
    void Step(int32_t delta);
    void Shuttle(bool forwards);
    void WriteTimeCode(int32_t frame);
    void ShowLevels(bool playing);

    HXPlayer& m_player;
    HXVCRBarDocument& m_document;
    std::function<void()> m_help;
    QSize m_natural;
    std::array<HXBitmapButton*, 5> m_transport{}; // Play, Play Backwards, Rewind, FFwd, Stop
    HXBitmapButton* m_loop = nullptr;
    HXBitmapButton* m_segment = nullptr;
    HXBitmapButton* m_video = nullptr;
    HXBitmapButton* m_audio = nullptr;
    HXSelectionSlider* m_coarse = nullptr;
    QSlider* m_fine = nullptr;
    QLineEdit* m_frameEdit = nullptr;
    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_endEdit = nullptr;
    QLabel* m_timeCode = nullptr;
    HXLevelMeter* m_meter = nullptr;
    bool m_timeCodeShown = true;
    std::array<QSpinBox*, 3> m_spins{};

    // What the controls show, so that a refresh writes only what changed.
    int32_t m_lastFrame = -1;
    int32_t m_frameShown = -1;
    int32_t m_selectionStart = 0;
    int32_t m_selectionEnd = -1;
    // The frame edit's text as the bar last wrote it; committing that text again (Enter is
    // seen by the edit and by the bar, and leaving the edit commits once more) is not a new
    // request from the user.
    QString m_frameWritten;
    bool m_committing = false;
};
