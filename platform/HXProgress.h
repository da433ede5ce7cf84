// Progress and cancellation of a long operation. Callers check every Set* result and stop
// their work when it is false; a dialog, the splash or a console line shows the state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class HXProgress {
public:
    virtual ~HXProgress() = default;

    virtual bool SetText(std::string_view text);
    virtual bool SetRange(int32_t minimum, int32_t maximum);
    virtual bool SetPos(int32_t position);
    virtual void Cancel() { m_cancelled = true; }
    virtual bool IsCancelled() const { return m_cancelled; }

    const std::string& GetText() const { return m_text; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    int32_t GetPos() const { return m_position; }

protected:
    // Shows the current state; called after every change.
    virtual void Update() = 0;

private:
    std::string m_text;
    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_position = 0;
    bool m_cancelled = false;
};

// Progress that nobody sees (batch work, tests); it can still be cancelled, e.g. after a
// given number of steps to test a caller's cancel path.
class HXSilentProgress : public HXProgress {
public:
    explicit HXSilentProgress(int32_t cancelAfterUpdates = -1)
        : m_cancelAfter(cancelAfterUpdates) {}
    int32_t UpdateCount() const { return m_updates; }

protected:
    void Update() override;

private:
    int32_t m_cancelAfter;
    int32_t m_updates = 0;
};

// One line on a terminal, rewritten in place: "text  42%".
class HXConsoleProgress : public HXProgress {
public:
    explicit HXConsoleProgress(bool enabled = true) : m_enabled(enabled) {}
    ~HXConsoleProgress() override;

protected:
    void Update() override;

private:
    bool m_enabled;
    int m_lastPercent = -1;
    std::string m_lastText;
    bool m_lineOpen = false;
};
