/*
 * Builds a small modal-style box with an icon beside the text and an OK button beneath. The
 * constructor does all the work: the widgets are children of the dialog, so Qt deletes them with
 * it, and OK closes it through QDialog::accept.
 */
#include "about_box.h"

#include "plugin_strings.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace hxbmp24 {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About");
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    // The view carries its own length, which is passed on below because a string view need not end
    // in NUL.
    const std::string_view notice = LoadString(StringId::Notice);
    auto* text = new QLabel(QString("24bit to 8 bit Bitmap Converter for Mirastel 1.00\n") +
                                QString::fromUtf8(notice.data(), qsizetype(notice.size())),
                            this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

} // namespace hxbmp24
