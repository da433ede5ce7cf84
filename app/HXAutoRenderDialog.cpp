/*
 * Asks whether to render when playback is too slow, and keeps the user's answer about future
 * warnings. The constructor reads the stored limit and builds the controls, and the arrow buttons
 * change that limit through StepLimit. Each way of closing that is wired here ends in Finish,
 * which reads the edit, writes both preferences and only then closes with a result code. The
 * settings object is held by reference, so it must outlive the dialog.
 */
#include "HXAutoRenderDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "HXAppStrings.h"
#include "HXResourceIds.h"
#include "HXSettings.h"

namespace {
constexpr std::string_view kSection = "Preferences";

// Leading digits with an optional sign; "%" or anything else ends the number.
int LeadingInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) {
        negative = trimmed[i] == '-';
        ++i;
    }
    // "25%" gives 25, "-5" gives -5, and an empty text or one that starts with a letter gives 0.
    long long value = 0;
    for (; i < trimmed.size() && trimmed[i].isDigit() && value < 1000000000; ++i) {
        value = value * 10 + trimmed[i].digitValue();
    }
    return static_cast<int>(negative ? -value : value);
}
} // namespace

HXAutoRenderDialog::HXAutoRenderDialog(int measuredRate, HXSettings& settings, QWidget* parent)
    : HXDialogBase(HXAppId::kFrameRateLowDialog, parent), m_settings(settings),
      m_limit(settings.ReadInt(kSection, "RenderWarnLimit", 25)) {
    setWindowTitle(QStringLiteral("Frame Rate Low"));
    auto* layout = new QVBoxLayout(this);
    QString text = QString::fromUtf8(HXAppText::kRenderWarning.data(),
                                     static_cast<qsizetype>(HXAppText::kRenderWarning.size()));
    // The whole placeholder is replaced, both percent signs included, so a measured rate of 18
    // reads "18%".
    text.replace(QStringLiteral("%d%%"), QString::number(measuredRate) + QLatin1Char('%'));
    auto* message = HXWithId(new QLabel(text, this), HXAppId::kRenderText);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* grid = new QGridLayout;
    m_show = HXWithId(
        new QRadioButton(QStringLiteral("&Show this message if frame rate drops below"), this),
        HXAppId::kShowWarning);
    m_show->setChecked(true);
    // Only %1 is a place for arg; the percent sign after it stays, so 25 shows as "25%".
    m_edit = HXWithId(new QLineEdit(QStringLiteral("%1%").arg(m_limit), this), HXAppId::kLimitEdit);
    m_edit->selectAll();
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("%1.up").arg(HXAppId::kLimitSpin));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setObjectName(QStringLiteral("%1.down").arg(HXAppId::kLimitSpin));
    down->setArrowType(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { StepLimit(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepLimit(-1); });
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(up);
    spin->addWidget(down);
    grid->addWidget(m_show, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addLayout(spin, 0, 2);
    // Radio buttons with the same parent exclude each other, so ticking this one clears m_show.
    // That is why Finish needs to read m_show alone.
    auto* never = HXWithId(new QRadioButton(QStringLiteral("&Don't show this message again"), this),
                           HXAppId::kNeverWarn);
    grid->addWidget(never, 1, 0, 1, 3);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* render =
        HXWithId(new QPushButton(QStringLiteral("&Render Now"), this), HXAppId::kRenderNow);
    render->setDefault(true);
    auto* dont = HXWithId(new QPushButton(QStringLiteral("&Don't Render"), this), HXAppId::kCancel);
    auto* help = HXWithId(new QPushButton(QStringLiteral("&Help"), this), HXAppId::kHelp);
    connect(render, &QPushButton::clicked, this, [this] { Finish(HXAppId::kRenderNow); });
    // Calls the overridden reject, the same path Escape takes, so the preferences are stored here
    // too.
    connect(dont, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    buttons->addWidget(render);
    buttons->addWidget(dont);
    buttons->addWidget(help);
    layout->addLayout(buttons);
}

// Moves the limit by one whatever the size of step, and stops at 0 and 100. The edit is rewritten
// even at an end, which drops typed text: with 25 remembered and 40 typed, the up arrow shows
// "26%".
void HXAutoRenderDialog::StepLimit(int step) {
    if (step > 0 && m_limit < 100) {
        ++m_limit;
    } else if (step < 0 && m_limit > 0) {
        --m_limit;
    }
    m_edit->setText(QStringLiteral("%1%").arg(m_limit));
    m_edit->selectAll();
}

// Reads the edit first, because typed text reaches m_limit only here. It closes with done and not
// with reject, since reject calls this method and would recurse without end.
void HXAutoRenderDialog::Finish(int result) {
    m_limit = LeadingInteger(m_edit->text());
    m_settings.WriteInt(kSection, "DisableRenderWarn", m_show->isChecked() ? 0 : 1);
    m_settings.WriteInt(kSection, "RenderWarnLimit", m_limit);
    done(result);
}

void HXAutoRenderDialog::reject() {
    Finish(QDialog::Rejected);
}
