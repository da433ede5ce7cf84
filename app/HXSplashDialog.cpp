/*
 * Shows one window in two roles: first a splash whose bar follows the HXProgress values, then a
 * modal start dialog that returns the id of the chosen button. CreateSplash comes first, Update
 * refreshes the window while loading goes on, and RunStartDialog makes the switch. Whether m_ok is
 * enabled tells the two roles apart, and the key handling relies on it. Cancel and Help work in
 * both roles, and a cancel is remembered in m_cancelPressed.
 */
#include "HXSplashDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "HXAppStrings.h"
#include "HXDialogBase.h"
#include "HXHelp.h"
#include "HXResourceIds.h"

namespace {

// The splash picture, drawn rather than stored: the program's name over a strip of frames.
class SplashPicture : public QWidget {
public:
    explicit SplashPicture(QWidget* parent) : QWidget(parent) {
        setObjectName(QString::number(HXAppId::kSplashPicture));
        setFixedSize(450, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(24, 48, 96));
        sky.setColorAt(1, QColor(70, 120, 180));
        painter.fillRect(rect(), sky);
        // Seven frames 50 wide at steps of 60 start at x = 20, so the last spans 380 to 430 and
        // leaves the same margin of 20 at the right of the 450 wide picture. The hue runs from 0
        // to 240.
        for (int i = 0; i < 7; ++i) {
            const QRect frame(20 + i * 60, 130, 50, 38);
            painter.fillRect(frame, QColor::fromHsv((i * 40) % 360, 120, 230));
            painter.setPen(QPen(Qt::black, 2));
            painter.drawRect(frame);
        }
        QFont font = painter.font();
        font.setPointSize(30);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 20, width(), 70), Qt::AlignCenter, QStringLiteral("Mirastel"));
        font.setPointSize(10);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QRect(0, 85, width(), 30), Qt::AlignCenter,
                         QStringLiteral("Video, animation and still images"));
    }
};

} // namespace

HXSplashDialog::HXSplashDialog(const QString& recent) : QDialog(nullptr), m_recent(recent) {
    setObjectName(QString::number(HXAppId::kSplashDialog));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SplashPicture(this));
    // AddButton parents its buttons to m_buttons, so this widget has to exist before the first
    // call.
    m_buttons = new QWidget(this);
    auto* grid = new QGridLayout(m_buttons);
    grid->setContentsMargins(0, 0, 0, 0);
    m_open =
        AddButton(HXAppId::kStartOpen, QStringLiteral("&Open..."), QStringLiteral("Open a movie"));
    m_open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_build = AddButton(HXAppId::kStartBuild, QStringLiteral("&Build..."),
                        QStringLiteral("Build a movie from still images"));
    m_build->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_recentButton =
        AddButton(HXAppId::kStartRecent, QString(), QStringLiteral("Open the most recent file"));
    m_recentButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_recentName = HXWithId(new QLabel(m_recent, m_buttons), HXAppId::kStartRecentName);
    m_recentName->setEnabled(false);
    grid->addWidget(m_open, 0, 0);
    grid->addWidget(m_build, 0, 1);
    grid->addWidget(m_recentButton, 1, 0);
    grid->addWidget(m_recentName, 1, 1, 1, 3);
    m_ok = AddButton(HXAppId::kOk, QStringLiteral("&OK"), QString());
    auto* cancel = AddButton(HXAppId::kCancel, QStringLiteral("&Cancel"), QString());
    auto* help = AddButton(HXAppId::kHelp, QStringLiteral("&Help"), QString());
    grid->addWidget(m_ok, 0, 3);
    grid->addWidget(cancel, 0, 4);
    grid->addWidget(help, 1, 4);
    // AddButton leaves its buttons disabled; these two must work while the filters still load.
    cancel->setEnabled(true);
    help->setEnabled(true);
    layout->addWidget(m_buttons);
    m_status = HXWithId(new QLabel(this), HXAppId::kStatusText);
    m_bar = HXWithId(new QProgressBar(this), HXAppId::kProgressBar);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
}

QPushButton* HXSplashDialog::AddButton(int id, const QString& text, const QString& tip) {
    auto* button = HXWithId(new QPushButton(text, m_buttons), id);
    button->setToolTip(tip);
    button->setEnabled(false);
    // Keeps a focused button from taking over from OK as the default.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] {
        // Cancel goes through reject so that m_cancelPressed is set, which done(id) would not do.
        if (id == HXAppId::kCancel) {
            reject();
        } else if (id == HXAppId::kHelp) {
            done(HXAppId::kHelp);
        } else {
            done(id);
        }
    });
    return button;
}

bool HXSplashDialog::CreateSplash() {
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    // Handles the pending show and paint events now, without waiting for an event loop.
    QApplication::processEvents();
    return true;
}

void HXSplashDialog::Update() {
    // A maximum below the minimum is raised to it, so the bar gets a valid range.
    m_bar->setRange(GetMinimum(), std::max(GetMinimum(), GetMaximum()));
    m_bar->setValue(GetPos());
    m_status->setText(QString::fromStdString(GetText()));
    // Repaints the window and lets a click on Cancel through while the loading code holds the
    // thread.
    QApplication::processEvents();
}

int HXSplashDialog::RunStartDialog() {
    // From here on Enter closes with OK and Escape cancels, since keyPressEvent checks this state.
    m_ok->setEnabled(true);
    m_ok->setDefault(true);
    const bool recent = !m_recent.isEmpty();
    m_recentName->setEnabled(recent);
    m_status->setText(QString::fromUtf8(HXAppText::kFiltersLoaded.data(),
                                        static_cast<qsizetype>(HXAppText::kFiltersLoaded.size())));
    m_open->setEnabled(true);
    m_recentButton->setEnabled(recent);
    m_build->setEnabled(true);
    m_bar->hide();
    adjustSize();
    // Modality takes effect only when the window is shown again.
    hide();
    const int result = exec();
    // Cancel and Escape end in QDialog::reject, whose result is 0; that is mapped to kCancel (2),
    // while OK (1) and the other ids pass through.
    return result == QDialog::Rejected ? HXAppId::kCancel : result;
}

void HXSplashDialog::reject() {
    m_cancelPressed = true;
    QDialog::reject();
}

void HXSplashDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While loading, Enter is swallowed without effect.
        if (m_ok->isEnabled()) {
            done(HXAppId::kOk);
        }
        event->accept();
        return;
    case Qt::Key_F1:
        // Holding F1 down must not open the help again and again.
        if (!event->isAutoRepeat()) {
            ShowDialogHelp(HXAppId::kSplashDialog);
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape means Cancel only once the start dialog runs.
        if (!m_ok->isEnabled()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void HXSplashDialog::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// The top strip acts as a caption, so the pop-up can be dragged.
void HXSplashDialog::mousePressEvent(QMouseEvent* event) {
    // Clicks on the picture arrive here too, since a plain QWidget passes mouse events on to its
    // parent with the position mapped.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    m_dragging = event->button() == Qt::LeftButton && event->position().y() < caption;
    // The pointer's offset from the window corner: pressed at (500, 300) with the window at (450,
    // 290) it is (50, 10), and moving the pointer to (520, 310) then puts the window at (470,
    // 300).
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void HXSplashDialog::mouseMoveEvent(QMouseEvent* event) {
    // No release handler clears m_dragging, so the button state is checked as well.
    if (m_dragging && (event->buttons() & Qt::LeftButton) != 0) {
        move(event->globalPosition().toPoint() - m_dragFrom);
    }
    QDialog::mouseMoveEvent(event);
}
