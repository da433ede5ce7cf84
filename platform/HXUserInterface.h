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
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void Beep() {}
    // The window that dialogs opened on the core's behalf belong to; null without one.
    virtual void* GetDialogParent() { return nullptr; }
};

// The process-wide seam. Without one installed, messages go to stderr and every question is
// answered with its first button.
HXUserInterface& GetUserInterface();
// Installs `ui` (not owned); null restores the console fallback. Returns the previous one.
HXUserInterface* SetUserInterface(HXUserInterface* ui);

// Waits with the wait cursor shown for the lifetime of the guard.
class HXWaitCursor {
public:
    HXWaitCursor() { GetUserInterface().BeginWaitCursor(); }
    ~HXWaitCursor() { GetUserInterface().EndWaitCursor(); }
    HXWaitCursor(const HXWaitCursor&) = delete;
    HXWaitCursor& operator=(const HXWaitCursor&) = delete;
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

// Installs a user interface for a scope and restores the previous one.
class HXUserInterfaceScope {
public:
    explicit HXUserInterfaceScope(HXUserInterface& ui) : m_previous(SetUserInterface(&ui)) {}
    ~HXUserInterfaceScope() { SetUserInterface(m_previous); }
    HXUserInterfaceScope(const HXUserInterfaceScope&) = delete;
    HXUserInterfaceScope& operator=(const HXUserInterfaceScope&) = delete;

private:
    HXUserInterface* m_previous;
};
