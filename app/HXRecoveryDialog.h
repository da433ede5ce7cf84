// The one dialog at start-up for every movie an earlier run autosaved and never closed: a
// ticked list of them and Recover, Discard or Keep for Later for the ticked ones.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

class HXRecoveryDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Recover, Discard, KeepForLater };

    HXRecoveryDialog(const QStringList& projects, QWidget* parent = nullptr);

    // Shows the dialog; closing it otherwise than by a button keeps everything for later.
    Choice Run();
    // The ticked projects.
    QStringList Chosen() const;

private:
    QListWidget* m_list;
    QStringList m_projects;
    Choice m_choice = Choice::KeepForLater;
};
