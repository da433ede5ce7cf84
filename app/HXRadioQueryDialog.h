// The radio-choice questions of inserting and applying filters: a question, the caller's
// texts in statics, a column of radio buttons of which the first starts checked, optional
// boxes, and OK, Cancel and "&Help". The answer is the id of the first checked radio, or the
// last radio's id when none of the earlier ones is.
#pragma once

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

#include "HXDialogBase.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

class HXRadioQueryDialog : public HXDialogBase {
public:
    struct Choice {
        int id;
        QString text;
        QString detail; // a static beside the radio; empty for none
        int detailId = 0;
    };

    // An empty caption keeps `defaultCaption`.
    HXRadioQueryDialog(int dialogId, const QString& defaultCaption, const QString& caption,
                       const QString& question, std::initializer_list<Choice> choices,
                       QWidget* parent);

    // The answer after OK.
    int ChosenId() const;
    bool IsChecked(int id) const;

protected:
    // A check box below the radios.
    QCheckBox* AddBox(int id, const QString& text, bool checked);

private:
    QVBoxLayout* m_layout;
    std::vector<QRadioButton*> m_radios;
};
