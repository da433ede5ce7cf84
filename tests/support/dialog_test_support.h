// What the dialog tests share: one application object, controls found by id, and a way to
// act on a modal dialog once its event loop runs.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

QApplication& TestApplication();

template <typename Control> Control* FindControl(const QWidget& dialog, int id) {
    return dialog.findChild<Control*>(QString::number(id));
}

// Runs `action` on the modal dialog as soon as it is shown.
void WhenModalShows(std::function<void(QDialog&)> action);

std::string CorpusImage(const char* name);
