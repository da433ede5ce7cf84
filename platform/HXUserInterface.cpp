#include "HXUserInterface.h"

#include <atomic>
#include <cstdio>

namespace {

HXAnswer FirstButton(HXButtons buttons) {
    switch (buttons) {
    case HXButtons::Ok:
    case HXButtons::OkCancel:
        return HXAnswer::Ok;
    case HXButtons::YesNo:
    case HXButtons::YesNoCancel:
        return HXAnswer::Yes;
    }
    return HXAnswer::Ok;
}

class ConsoleUserInterface final : public HXUserInterface {
public:
    HXAnswer MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        return FirstButton(buttons);
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

ConsoleUserInterface g_console;
std::atomic<HXUserInterface*> g_current{nullptr};

} // namespace

HXUserInterface& GetUserInterface() {
    HXUserInterface* ui = g_current.load();
    return ui != nullptr ? *ui : g_console;
}

HXUserInterface* SetUserInterface(HXUserInterface* ui) {
    return g_current.exchange(ui);
}

HXAnswer HXScriptedUserInterface::MessageBox(std::string_view text, HXButtons buttons,
                                             HXMessageIcon icon) {
    messages.push_back(Message{std::string(text), buttons, icon});
    if (answers.empty() || buttons == HXButtons::Ok) {
        return FirstButton(buttons);
    }
    HXAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}
