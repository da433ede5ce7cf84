// The start-up picture: shows the loading of the filters, then turns into the start dialog
// with Open, Build and the most recent file.
#pragma once

#include <QDialog>
#include <QString>

#include "HXProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class HXSplashDialog : public QDialog, public HXProgress {
public:
    // recent: the most recent file's display name, empty for none.
    explicit HXSplashDialog(const QString& recent);

    bool CreateSplash();
    // The id of the button that closed it: 1 OK, 2 Cancel, 9 Help, 1078 Open, 154 Build,
    // 1080 the recent file.
    int RunStartDialog();
    bool WasCancelled() const { return m_cancelPressed; }

protected:
    void Update() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;

private:
    QPushButton* AddButton(int id, const QString& text, const QString& tip);

    QString m_recent;
    QLabel* m_status;
    QLabel* m_recentName;
    QProgressBar* m_bar;
    QWidget* m_buttons;
    QPushButton* m_ok = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_build = nullptr;
    QPushButton* m_recentButton = nullptr;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_cancelPressed = false;
};
