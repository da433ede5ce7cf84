// Messages go to stderr as they are; yes/no questions are answered from --answer.
#pragma once

#include <string>
#include <vector>

#include "HXCliAnswers.h"
#include "HXUserInterface.h"

class HXCliUserInterface : public HXUserInterface {
public:
    explicit HXCliUserInterface(HXCliAnswers& answers) : m_answers(answers) {}

    HXAnswer MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon icon) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    // Every message shown, for the command to know whether a failure was explained.
    int MessageCount() const { return m_messages; }

private:
    HXCliAnswers& m_answers;
    int m_messages = 0;
};
