/*
 * Shows the script entries held by the source manager as rows and passes edit, about and delete
 * requests for the selected row back to it. The list is a copy of the manager's data, so after an
 * edit or a delete Fill rebuilds it from scratch, restores the selection and notifies the
 * document. m_row is the index shared by the list, the buttons and the manager, with -1 for no
 * selection. m_filling mutes the list's selection signal while the code itself changes the list.
 */
#include "HXActiveFilterDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "HXAppStrings.h"
#include "HXDocumentView.h"
#include "HXResourceIds.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"

HXActiveFilterDialog::HXActiveFilterDialog(HXVideoSourceManager& manager, HXUserInterface& ui,
                                           QWidget* parent)
    : HXDialogBase(HXAppId::kScriptDialog, parent), m_manager(manager), m_ui(ui) {
    setWindowTitle(QStringLiteral("Processing Script"));
    auto* layout = new QHBoxLayout(this);
    m_list = HXWithId(new QTreeWidget(this), HXAppId::kScriptList);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"),
                             QStringLiteral("Video"), QStringLiteral("Audio"),
                             QStringLiteral("Description")});
    m_list->header()->setStretchLastSection(true);
    // The fifth column, the description, needs no width because the last section stretches.
    for (int column = 0; column < 4; ++column) {
        m_list->setColumnWidth(column, 56);
    }
    m_list->setMinimumSize(560, 220);
    layout->addWidget(m_list);
    auto* buttons = new QVBoxLayout;
    auto* ok = HXWithId(new QPushButton(QStringLiteral("&OK"), this), HXAppId::kOk);
    ok->setDefault(true);
    m_edit = HXWithId(new QPushButton(QStringLiteral("&Edit Setting"), this), HXAppId::kScriptEdit);
    m_about = HXWithId(new QPushButton(QStringLiteral("&About"), this), HXAppId::kScriptAbout);
    m_delete = HXWithId(new QPushButton(QStringLiteral("&Delete"), this), HXAppId::kScriptDelete);
    auto* help = HXWithId(new QPushButton(QStringLiteral("&Help"), this), HXAppId::kHelp);
    for (QPushButton* button : {ok, m_edit, m_about, m_delete, help}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEditSetting(); });
    connect(m_about, &QPushButton::clicked, this, [this] { OnAbout(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    // While m_filling is set, this signal would overwrite m_row with a passing state of the list.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling) {
            m_row = m_list->indexOfTopLevelItem(m_list->currentItem());
            UpdateButtons();
        }
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoubleClick(m_list->indexOfTopLevelItem(item)); });
    Fill();
}

// A failed lookup gives a null string, which Fill takes as the end of the list; a real row holds
// its tabs and so is never null. First 10, last -1, video only and the description "Blur" give
// "10\tEND\tY\t\tBlur".
QString HXActiveFilterDialog::RowText(const HXVideoSourceManager& manager, int i) {
    HXVideoSourceManager::ActiveEntry entry;
    if (!manager.GetScriptEntry(i, entry)) {
        return {};
    }
    std::string description = entry.description;
    if (description.empty()) {
        manager.ScriptDescribe(i, description);
    }
    const QString last = entry.last == -1 ? QStringLiteral("END") : QString::number(entry.last);
    // All five texts go in with one call, so a "%1" inside a description is not taken for a
    // placeholder.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(QString::number(entry.first), last,
             (entry.mask & MRP_STREAM_VIDEO) != 0 ? QStringLiteral("Y") : QString(),
             (entry.mask & MRP_STREAM_SOUND) != 0 ? QStringLiteral("Y") : QString(),
             QString::fromStdString(description));
}

void HXActiveFilterDialog::Fill() {
    // Clearing the list can change its current item, and without the flag that would lose the row
    // to be selected again below.
    m_filling = true;
    m_list->clear();
    for (int i = 0; i < m_manager.GetScriptLength(); ++i) {
        const QString row = RowText(m_manager, i);
        if (row.isNull()) {
            break;
        }
        auto* item = new QTreeWidgetItem(m_list, row.split(QLatin1Char('\t')));
        item->setData(0, Qt::UserRole, row);
    }
    m_filling = false;
    const int rows = m_list->topLevelItemCount();
    // Keeps the selection inside a shortened list: when row 2 of three is deleted, two rows remain
    // and m_row becomes 1; with no rows left it becomes -1.
    if (m_row >= rows) {
        m_row = rows - 1;
    }
    SelectRow(m_row);
    HXUpdateHint hint;
    hint.kind = 1;
    m_manager.NotifyDocument(nullptr, 0, &hint);
}

// The signal is muted here, so m_row and the buttons are updated directly; a negative row clears
// the selection.
void HXActiveFilterDialog::SelectRow(int row) {
    m_filling = true;
    m_list->setCurrentItem(row >= 0 ? m_list->topLevelItem(row) : nullptr);
    m_filling = false;
    m_row = row;
    UpdateButtons();
}

void HXActiveFilterDialog::UpdateButtons() {
    const bool row = m_row >= 0;
    // The test of row comes first so that -1 never reaches the manager as an index.
    m_edit->setEnabled(row && m_manager.ScriptHasOptions(m_row));
    m_about->setEnabled(row && m_manager.ScriptHasAbout(m_row));
    m_delete->setEnabled(row && m_manager.CanDeleteScriptEntry(m_row));
}

void HXActiveFilterDialog::OnEditSetting() {
    if (m_row < 0) {
        m_ui.Beep();
        return;
    }
    m_manager.ScriptModifyOptions(m_row, this);
    Fill();
}

void HXActiveFilterDialog::OnAbout() {
    if (m_row >= 0) {
        m_manager.ScriptShowAbout(m_row, this);
    }
}

void HXActiveFilterDialog::OnDelete() {
    // Checked again here because the method is public and can be called without the button.
    if (m_row < 0 || !m_manager.CanDeleteScriptEntry(m_row)) {
        m_ui.Beep();
        return;
    }
    if (m_ui.MessageBox(HXAppText::kDeleteWarning, HXButtons::YesNo, HXMessageIcon::Question) ==
        HXAnswer::Yes) {
        m_manager.DeleteScriptEntry(m_row);
        Fill();
    }
}

void HXActiveFilterDialog::OnDoubleClick(int row) {
    if (row < 0) {
        return;
    }
    m_row = row;
    if (!m_manager.ScriptHasOptions(row)) {
        m_ui.Beep();
        return;
    }
    m_manager.ScriptModifyOptions(row, this);
    Fill();
}
