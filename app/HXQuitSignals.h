// The termination signals (SIGINT from a terminal's Ctrl-C, SIGTERM, SIGHUP when the terminal
// goes), taken on the user-interface thread instead of in the middle of whatever runs: a save
// or render under way is cancelled first, so that it removes its unfinished file, and the
// program then ends by the signal as it always did. Unsaved movies stay with autosave for the
// next start.
#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

class HXQuitSignals : public QObject {
    Q_OBJECT
public:
    // end: how the program ends once nothing runs; null: by the signal's own default action.
    explicit HXQuitSignals(std::function<void(int)> end = {}, QObject* parent = nullptr);
    // Gives the signals back their earlier handling.
    ~HXQuitSignals() override;
    HXQuitSignals(const HXQuitSignals&) = delete;
    HXQuitSignals& operator=(const HXQuitSignals&) = delete;

    bool IsInstalled() const { return m_notifier != nullptr; }

private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    static constexpr int kPollMs = 50;
    // How long a cancelled operation may take to unwind before the program ends regardless.
    static constexpr int kUnwindLimitMs = 10000;

    void OnReadable();
    void EndOnceIdle(int signal, int waitedMs);

    std::function<void(int)> m_end;
    std::array<struct sigaction, kSignals.size()> m_previous{};
    QSocketNotifier* m_notifier = nullptr;
};
