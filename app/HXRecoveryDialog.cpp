/*
 * Offers each autosaved project as a ticked row and returns one choice for the ticked ones. The
 * constructor loads every project just to describe it, then wires three buttons that store their
 * choice and accept the dialog. Run turns this into the answer, and Chosen reads the ticks from
 * the list, so the dialog must outlive that call. Rows and m_projects share one order, which is
 * how a tick finds its path.
 */
#include "HXRecoveryDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "HXAppStrings.h"
#include "HXDialogBase.h"
#include "HXProject.h"
#include "HXResourceIds.h"

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What the user recognises a session by: its movie, how far the edits went, and when.
QString Describe(const QString& path) {
    HXProject project;
    std::string error;
    // A project that fails to load still gets a row, with its file name and the error, so the rows
    // keep matching m_projects and the user can still discard it.
    if (!LoadProject(path.toStdString(), project, error)) {
        return Text(HXAppText::kRecoveryDamaged)
            .arg(QFileInfo(path).fileName(), QString::fromStdString(error));
    }
    const QString saved =
        QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return Text(HXAppText::kRecoveryRow)
        .arg(QString::fromStdString(project.stills.empty() ? project.base.path
                                                           : project.stills.front().path + " ..."))
        .arg(project.entries.size())
        .arg(saved);
}

} // namespace

HXRecoveryDialog::HXRecoveryDialog(const QStringList& projects, QWidget* parent)
    : QDialog(parent), m_projects(projects) {
    setObjectName(QString::number(HXAppId::kRecoveryDialog));
    setWindowTitle(Text(HXAppText::kRecoveryTitle));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(Text(HXAppText::kRecoveryText), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_list = HXWithId(new QListWidget(this), HXAppId::kRecoveryList);
    for (const QString& project : m_projects) {
        auto* item = new QListWidgetItem(Describe(project), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setToolTip(project);
    }
    m_list->setMinimumWidth(520);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct {
        int id;
        std::string_view text;
        Choice choice;
    } kButtons[] = {{HXAppId::kRecover, HXAppText::kRecoverButton, Choice::Recover},
                    {HXAppId::kDiscard, HXAppText::kDiscardButton, Choice::Discard},
                    {HXAppId::kKeepForLater, HXAppText::kKeepButton, Choice::KeepForLater}};
    for (const auto& entry : kButtons) {
        auto* button = HXWithId(new QPushButton(Text(entry.text), this), entry.id);
        // The click comes after the loop and the local button table are gone, so the lambda holds
        // its own copy of the choice.
        const Choice choice = entry.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            accept();
        });
        button->setDefault(entry.choice == Choice::Recover);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

HXRecoveryDialog::Choice HXRecoveryDialog::Run() {
    // Reset for each run, so that a choice from an earlier showing does not linger.
    m_choice = Choice::KeepForLater;
    return exec() == QDialog::Accepted ? m_choice : Choice::KeepForLater;
}

QStringList HXRecoveryDialog::Chosen() const {
    QStringList chosen;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked) {
            // The constructor adds one row per project in order and the list is not sorted, so row
            // i is m_projects[i]. With three projects and the middle one unticked, the result is
            // the first and the third.
            chosen << m_projects[i];
        }
    }
    return chosen;
}
