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
    // The last question an --answer declined ("convert=no" and the question), empty when none
    // did since the last ForgetDeclined: a command stopped by it can say so.
    const std::string& LastDeclined() const { return m_declined; }
    void ForgetDeclined() { m_declined.clear(); }

private:
    HXCliAnswers& m_answers;
    int m_messages = 0;
    std::string m_declined;
};
