/*
 * Converts lists of file types between their zero-separated form and Qt's filter strings, and
 * adapts Qt's file dialog for extra controls. ParseFileTypes yields pairs of description and
 * pattern, which QtNameFilters turns into filter strings and PatternExtensions into endings.
 * FilterIndex finds a chosen filter again in such a list. PrepareFileDialog has to run before
 * FileNameEdit and AddBelow, since both rely on the widgets of Qt's own dialog.
 */
#include "HXFileTypeList.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>

QList<HXFileType> ParseFileTypes(std::string_view list) {
    QList<HXFileType> types;
    std::size_t at = 0;
    // Each round reads a description and a pattern, each closed by a zero: "Bitmap\0*.bmp\0\0"
    // gives one type. An empty description ends the list, and a pair without its closing zero is
    // dropped. The view must be made with its full length, since one made from a plain pointer
    // would end at the first zero.
    while (at < list.size() && list[at] != '\0') {
        const std::size_t descriptionEnd = list.find('\0', at);
        if (descriptionEnd == std::string_view::npos) {
            break;
        }
        const std::size_t patternEnd = list.find('\0', descriptionEnd + 1);
        if (patternEnd == std::string_view::npos) {
            break;
        }
        types.push_back({QString::fromStdString(std::string(list.substr(at, descriptionEnd - at))),
                         QString::fromStdString(std::string(
                             list.substr(descriptionEnd + 1, patternEnd - descriptionEnd - 1)))});
        at = patternEnd + 1;
    }
    return types;
}

QStringList QtNameFilters(const QList<HXFileType>& types) {
    QStringList filters;
    for (const HXFileType& type : types) {
        QString patterns = type.pattern;
        // Qt separates patterns with spaces, so "*.bmp;*.tga" becomes "*.bmp *.tga".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(type.description, patterns);
    }
    return filters;
}

int FilterIndex(const QStringList& filters, const QString& selected) {
    const qsizetype exact = filters.indexOf(selected);
    if (exact >= 0) {
        return static_cast<int>(exact);
    }
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // Searches for the last bracket because a description can have its own: "Windows Bitmap
        // (*.bmp) (*.bmp)" matches the selection "Windows Bitmap (*.bmp)".
        const qsizetype patterns = filters[i].lastIndexOf(QStringLiteral(" ("));
        if (patterns > 0 && filters[i].left(patterns) == selected) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QStringList PatternExtensions(const HXFileType& type) {
    QStringList extensions;
    for (QString pattern : type.pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the star goes and the point stays, so "*.TGA" gives ".tga". The pattern "*" leaves
        // an empty ending.
        if (pattern.startsWith(QLatin1Char('*'))) {
            pattern.remove(0, 1);
        }
        extensions << pattern.toLower();
    }
    return extensions;
}

void PrepareFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::ReadOnly, false);
}

QLineEdit* FileNameEdit(QFileDialog& dialog) {
    // The name is the one Qt gives the edit inside its own dialog; the result is null when there
    // is no such child.
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void AddBelow(QFileDialog& dialog, QWidget* widget) {
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Adds a row under the existing ones, across all columns. Without a grid layout the widget
        // is not placed.
        grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
    }
}
