/*
 * Edits one value, a frame duration in microseconds, through two text boxes. Whenever a box is
 * left or stepped, or OK is pressed while it has the focus, its text is read as a number and
 * converted to m_duration, and Fill then rewrites both boxes from that, so they agree after each
 * conversion. The duration changes while the user edits, and accept refuses to close the dialog
 * until it is above zero.
 */
#include "HXConvertFrameRateDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

#include "HXResourceIds.h"
#include "HXStreamInfo.h"

namespace {

// The leading decimal number of the text, whatever the user's locale; 0 when there is none.
double ReadDecimal(const QString& text) {
    // The scan takes an optional sign, digits and at most one point, and stops at the first other
    // character: "29.97 fps" gives 29.97 and "1.2.3" gives 1.2. A lone sign or point fails to
    // convert and gives 0.
    const QString head = text.left(1024).trimmed();
    qsizetype end = 0;
    if (end < head.size() && (head[end] == QLatin1Char('-') || head[end] == QLatin1Char('+'))) {
        ++end;
    }
    bool point = false;
    while (end < head.size() &&
           (head[end].isDigit() || (!point && head[end] == QLatin1Char('.')))) {
        point = point || head[end] == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(head.left(end), &ok);
    return ok ? value : 0.0;
}

QString RateText(uint32_t duration) {
    const std::string fps = duration > 0 ? FramesPerSecondText(duration) : std::string("0.0");
    return QStringLiteral("%1 (%2.%3 ms per frame)")
        .arg(QString::fromStdString(fps))
        .arg(duration / 1000)
        .arg(duration % 1000, 3, 10, QLatin1Char('0'));
}

QScrollBar* MakeStepper(QWidget* parent, int id) {
    auto* bar = HXWithId(new QScrollBar(Qt::Vertical, parent), id);
    // Only the arrows matter: the range keeps the thumb in the middle so both always work.
    bar->setRange(-1, 1);
    bar->setValue(0);
    bar->setFixedHeight(bar->sizeHint().width() * 2 + 2);
    return bar;
}

} // namespace

void HXConvertFrameRateDialog::HXDecimalEditBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Keys without printable text, such as Backspace, and those with Ctrl or Alt go on to
    // QLineEdit. Pasted text is therefore not filtered here, and ReadDecimal has to cope with it.
    const bool character = !text.isEmpty() && text[0].isPrint() &&
                           (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (character && !(text[0].isDigit() || text[0] == QLatin1Char('.'))) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void HXConvertFrameRateDialog::HXDecimalEditBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Reached through its label's mnemonic (Alt+F, Alt+M), the edit is there to be typed over.
    if (event->reason() == Qt::ShortcutFocusReason) {
        selectAll();
    }
}

void HXConvertFrameRateDialog::HXDecimalEditBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (onLeave) {
        onLeave();
    }
}

HXConvertFrameRateDialog::HXConvertFrameRateDialog(uint32_t current, int64_t proposed,
                                                   bool dropDuplicate, QWidget* parent)
    : HXDialogBase(HXAppId::kConvertFrameRateDialog, parent),
      m_duration(proposed == -1 ? current : proposed), m_dropDuplicate(dropDuplicate) {
    setWindowTitle(QStringLiteral("Convert Frame Rate"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Current Frame Rate:"), this), 0, 0);
    grid->addWidget(HXWithId(new QLabel(RateText(current), this), HXAppId::kCurrentRate), 0, 1, 1,
                    2);
    m_fps = HXWithId(new HXDecimalEditBox(this), HXAppId::kFpsEdit);
    m_ms = HXWithId(new HXDecimalEditBox(this), HXAppId::kMsEdit);
    auto* fpsLabel = HXWithId(new QLabel(QStringLiteral("&Frames Per Second"), this), 1161);
    auto* msLabel = HXWithId(new QLabel(QStringLiteral("&Milliseconds per Frame"), this), 1162);
    fpsLabel->setBuddy(m_fps);
    msLabel->setBuddy(m_ms);
    QScrollBar* fpsBar = MakeStepper(this, HXAppId::kFpsScroll);
    QScrollBar* msBar = MakeStepper(this, HXAppId::kMsScroll);
    grid->addWidget(fpsLabel, 1, 0);
    grid->addWidget(m_fps, 1, 1);
    grid->addWidget(fpsBar, 1, 2);
    grid->addWidget(msLabel, 2, 0);
    grid->addWidget(m_ms, 2, 1);
    grid->addWidget(msBar, 2, 2);
    layout->addLayout(grid);
    m_box = HXWithId(new QCheckBox(QStringLiteral("&Drop/Duplicate frames as necessary"), this),
                     HXAppId::kDropDuplicate);
    m_box->setChecked(dropDuplicate);
    layout->addWidget(m_box);
    layout->addWidget(MakeButtons());

    m_fps->onLeave = [this] { FromFramesPerSecond(ReadDecimal(m_fps->text())); };
    m_ms->onLeave = [this] { FromMilliseconds(ReadDecimal(m_ms->text())); };
    auto stepper = [this](QScrollBar* bar, QLineEdit* edit, bool fps) {
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, edit, fps](int action) {
            // A vertical bar's value falls towards the top, so the up arrow sends the "Sub" step
            // and raises the number.
            if (action == QAbstractSlider::SliderSingleStepSub) {
                Step(edit, true, fps);
            } else if (action == QAbstractSlider::SliderSingleStepAdd) {
                Step(edit, false, fps);
            } else if (fps) {
                FromFramesPerSecond(ReadDecimal(edit->text()));
            } else {
                FromMilliseconds(ReadDecimal(edit->text()));
            }
            // Undo the bar's own move, so it never reaches an end.
            bar->blockSignals(true);
            // At this signal the bar's position has moved but its value has not yet followed, so
            // putting the position back to 0 keeps the value there. Signals are blocked so that
            // this correction does not set off further handlers.
            bar->setSliderPosition(0);
            bar->blockSignals(false);
        });
    };
    stepper(fpsBar, m_fps, true);
    stepper(msBar, m_ms, false);
    Fill();
    m_fps->setFocus(Qt::OtherFocusReason);
}

void HXConvertFrameRateDialog::Fill() {
    if (m_duration == 0) {
        m_fps->setText(QStringLiteral("0.0"));
        m_ms->setText(QStringLiteral("0.000"));
    } else {
        const std::string fps =
            m_duration > 0 ? FramesPerSecondText(static_cast<uint32_t>(m_duration)) : "0.0";
        m_fps->setText(QString::fromStdString(fps));
        // The sign is written separately because the whole part can lose it: -500 divided by 1000
        // is 0, yet the text must read "-0.500".
        const int64_t magnitude = std::llabs(m_duration);
        m_ms->setText(QStringLiteral("%1%2.%3")
                          .arg(m_duration < 0 ? QStringLiteral("-") : QString())
                          .arg(magnitude / 1000)
                          .arg(magnitude % 1000, 3, 10, QLatin1Char('0')));
    }
    m_fps->selectAll();
    m_ms->selectAll();
}

void HXConvertFrameRateDialog::FromFramesPerSecond(double value) {
    // The fraction is cut off: 30 frames per second become 33333 microseconds, and Fill then shows
    // the rate of that duration instead of the typed text. Zero or less means no duration and
    // avoids the division.
    m_duration = value > 0 ? static_cast<int64_t>(1000000.0 / value) : 0;
    Fill();
}

void HXConvertFrameRateDialog::FromMilliseconds(double value) {
    // A negative time is kept as it is, so that the user sees it again; accept refuses it.
    m_duration = static_cast<int64_t>(value * 1000.0);
    Fill();
}

void HXConvertFrameRateDialog::Step(QLineEdit* edit, bool up, bool framesPerSecond) {
    double value = ReadDecimal(edit->text());
    if (up) {
        value += 1;
    } else if (value > 0) {
        // A value between 0 and 1 steps below zero: 0.5 becomes -0.5, which as a rate gives
        // duration 0 and as milliseconds gives -500.
        value -= 1;
    }
    // If the other box had the focus, this call runs its onLeave, which refills both boxes from
    // its own text. The stepped value was read before that and is converted after it, so it wins.
    edit->setFocus(Qt::OtherFocusReason);
    if (framesPerSecond) {
        FromFramesPerSecond(value);
    } else {
        FromMilliseconds(value);
    }
}

void HXConvertFrameRateDialog::accept() {
    // A value typed but not yet left counts as well.
    if (m_fps->hasFocus()) {
        FromFramesPerSecond(ReadDecimal(m_fps->text()));
    } else if (m_ms->hasFocus()) {
        FromMilliseconds(ReadDecimal(m_ms->text()));
    }
    if (m_duration <= 0) {
        QApplication::beep();
        return;
    }
    // Taken on OK only; after Cancel, DropDuplicate still gives the value passed to the
    // constructor.
    m_dropDuplicate = m_box->isChecked();
    HXDialogBase::accept();
}
