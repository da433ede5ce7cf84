/*
 * Asks a question whose result code is the id of the button pressed, so the code that runs the
 * dialog compares the result with HXAppId values and not with QDialog::Accepted. The tick in the
 * box is copied to m_doNotAskAgain, where it can be read after the dialog closes.
 */
#include "HXSavePaletteQueryDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "HXDialogBase.h"
#include "HXResourceIds.h"

HXSavePaletteQueryDialog::HXSavePaletteQueryDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(HXAppId::kSavePaletteQuery));
    setWindowTitle(QStringLiteral("Convert to 16.8M Colours"));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(QStringLiteral("This operation will discard the movie palette. Do "
                                               "you want to save the palette now?"),
                                this);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* box = HXWithId(new QCheckBox(QStringLiteral("Do not show this message again."), this),
                         HXAppId::kDoNotAskAgain);
    // Until the user clicks the box, the member keeps its initial false.
    connect(box, &QCheckBox::clicked, this, [this](bool checked) { m_doNotAskAgain = checked; });
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct {
        int id;
        const char* text;
    } kButtons[] = {{HXAppId::kYes, "&Yes"}, {HXAppId::kNo, "&No"}, {HXAppId::kCancel, "Cancel"}};
    for (const auto& entry : kButtons) {
        auto* button = HXWithId(new QPushButton(QString::fromLatin1(entry.text), this), entry.id);
        // The lambda runs after kButtons has gone out of scope, so it captures its own copy of the
        // id.
        const int id = entry.id;
        connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
        button->setDefault(id == HXAppId::kYes);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}
