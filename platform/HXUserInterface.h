// What the core needs from a person: messages, questions, the wait cursor. The editor
// implements it with Qt dialogs; tests and the command-line tool with scripted answers.
// Further needs (file dialogs, option dialogs, progress) get small interfaces of their own.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

enum class HXMessageIcon { None, Information, Exclamation, Question, Stop };
enum class HXButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class HXAnswer { Ok, Cancel, Yes, No };

class HXUserInterface {
public:
    virtual ~HXUserInterface() = default;
    virtual HXAnswer MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon icon) = 0;
    // A message captioned with the dialog it comes from rather than the program's name.
    // Where captions are not shown it is an ordinary message.
    virtual HXAnswer CaptionedMessageBox(std::string_view /*caption*/, std::string_view text,
                                         HXButtons buttons, HXMessageIcon icon) {
        return MessageBox(text, buttons, icon);
    }
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void Beep() {}
    // The window that dialogs opened on the core's behalf belong to; null without one.
    virtual void* GetDialogParent() { return nullptr; }
};

// The first button of a set: what a question is answered with when nobody can be asked.
HXAnswer HXFirstButton(HXButtons buttons);

// For programs without a person: messages go to stderr, every question is answered with its
// first button.
class HXConsoleUserInterface : public HXUserInterface {
public:
    HXAnswer MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon icon) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// Waits with the wait cursor shown for the lifetime of the guard.
class HXWaitCursor {
public:
    explicit HXWaitCursor(HXUserInterface& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    ~HXWaitCursor() { m_ui.EndWaitCursor(); }
    HXWaitCursor(const HXWaitCursor&) = delete;
    HXWaitCursor& operator=(const HXWaitCursor&) = delete;

private:
    HXUserInterface& m_ui;
};

// Records every message and answers questions from a queue (then with the first button).
class HXScriptedUserInterface : public HXUserInterface {
public:
    struct Message {
        std::string text;
        HXButtons buttons;
        HXMessageIcon icon;
    };

    HXAnswer MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon icon) override;
    void BeginWaitCursor() override {
        ++waitDepth;
        ++waitCount;
    }
    void EndWaitCursor() override { --waitDepth; }
    void Beep() override { ++beeps; }

    std::deque<HXAnswer> answers;
    std::vector<Message> messages;
    int waitDepth = 0;
    int waitCount = 0;
    int beeps = 0;
};
