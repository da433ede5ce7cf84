// The registry's file-dialog type lists (description and pattern pairs, NUL-separated) as
// Qt name filters. The combo box shows each description as it is; the pattern follows it in
// Qt's own form and is hidden.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

struct HXFileType {
    QString description;
    QString pattern; // "*.bmp;*.tga"
};

QList<HXFileType> ParseFileTypes(std::string_view list);
QStringList QtNameFilters(const QList<HXFileType>& types);
// The position of a name filter as the dialog reports it (with or without its hidden
// patterns); -1 when none matches.
int FilterIndex(const QStringList& filters, const QString& selected);
// The patterns of a type without their leading asterisks, lower-cased: ".bmp".
QStringList PatternExtensions(const HXFileType& type);

class QFileDialog;
class QWidget;
// Qt's own dialog, so that it looks and behaves the same everywhere and tests can drive it.
void PrepareFileDialog(QFileDialog& dialog);
// The file-name box of a prepared dialog.
class QLineEdit;
QLineEdit* FileNameEdit(QFileDialog& dialog);
// Adds a widget below the dialog's own controls.
void AddBelow(QFileDialog& dialog, QWidget* widget);
