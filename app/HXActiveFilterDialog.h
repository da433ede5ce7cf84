// "Processing Script": the operations applied since the movie's last base, one row each,
// with Edit Setting, About and Delete for the selected row.
#pragma once

#include <QString>

#include "HXDialogBase.h"

class HXUserInterface;
class HXVideoSourceManager;
class QPushButton;
class QTreeWidget;

class HXActiveFilterDialog : public HXDialogBase {
public:
    HXActiveFilterDialog(HXVideoSourceManager& manager, HXUserInterface& ui, QWidget* parent);

    // Row i as the list shows it: "first\tlast\tY\tY\tdescription", END for an open end.
    static QString RowText(const HXVideoSourceManager& manager, int i);
    int SelectedRow() const { return m_row; }

    void Fill();
    void OnEditSetting();
    void OnAbout();
    void OnDelete();
    void OnDoubleClick(int row);

private:
    void SelectRow(int row);
    void UpdateButtons();

    HXVideoSourceManager& m_manager;
    HXUserInterface& m_ui;
    QTreeWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_about;
    QPushButton* m_delete;
    int m_row = -1;
    bool m_filling = false;
};
