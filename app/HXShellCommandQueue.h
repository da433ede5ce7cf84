// Commands from the shell ([open("...")], [edit("...")], [build("...")]) wait here until the
// program is ready and no modal dialog is up. Builds collect their stills; any other command,
// and the end of the queue, turn the collected stills into one movie.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class HXShellCommandQueue {
public:
    // The longest command text taken; longer ones are cut.
    static constexpr qsizetype kMaxCommand = 511;

    struct Actions {
        std::function<void(const QString& path)> open;
        // The stills sorted by name without regard to case.
        std::function<void(const QStringList& stills)> build;
    };

    void Add(QString command);
    void Clear() { m_queue.clear(); }
    bool IsEmpty() const { return m_queue.isEmpty(); }
    qsizetype Size() const { return m_queue.size(); }
    // Runs and removes every queued command, in order.
    void Run(const Actions& actions);

    // The sort the build list gets.
    static void SortStills(QStringList& stills);

private:
    QStringList m_queue;
};
