// The application's wake-up event: any thread may set it; the GUI thread then runs the
// handler once, however often it was set in the meantime.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class HXWakeUpEvent : public QObject {
public:
    explicit HXWakeUpEvent(std::function<void()> handler, QObject* parent = nullptr);

    // Thread-safe; posts one event unless one is already on its way.
    void Set();
    bool IsSet() const { return m_pending.load(); }

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> m_handler;
    std::atomic<bool> m_pending{false};
};
