/*
 * Keeps shell commands in order of arrival and turns them into open and build calls. Run gathers
 * neighbouring build names and hands them over as one sorted list before the next other command,
 * so build a, build b, open c gives one build of a and b and then the open of c.
 */
#include "HXShellCommandQueue.h"

#include <algorithm>

namespace {

// The file name of a command "[verb("name")]" that begins with `prefix` (bracket, verb,
// parenthesis and quote): the rest up to its first double quote.
bool TakeName(const QString& command, const QString& prefix, QString& name) {
    if (!command.startsWith(prefix)) {
        return false;
    }
    name = command.mid(prefix.size());
    const qsizetype quote = name.indexOf(QLatin1Char('"'));
    if (quote >= 0) {
        name.truncate(quote);
    }
    return true;
}

} // namespace

void HXShellCommandQueue::Add(QString command) {
    command.truncate(kMaxCommand);
    m_queue << command;
}

void HXShellCommandQueue::SortStills(QStringList& stills) {
    // Stable, so names that differ only in case keep their queue order.
    std::stable_sort(stills.begin(), stills.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

void HXShellCommandQueue::Run(const Actions& actions) {
    QStringList stills;
    auto build = [&] {
        if (!stills.isEmpty()) {
            SortStills(stills);
            if (actions.build) {
                actions.build(stills);
            }
            stills.clear();
        }
    };
    while (!m_queue.isEmpty()) {
        // Taken off before any action runs, so a command that an action adds is handled by this
        // same loop.
        const QString command = m_queue.takeFirst();
        QString name;
        if (TakeName(command, QStringLiteral("[build(\""), name)) {
            stills << name;
            continue;
        }
        build();
        if (TakeName(command, QStringLiteral("[edit(\""), name) ||
            TakeName(command, QStringLiteral("[open(\""), name)) {
            if (actions.open) {
                actions.open(name);
            }
        }
    }
    build();
}
