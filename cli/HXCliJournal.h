// What re-creates each active entry of the session's movie: one project step per entry after
// the opened file, kept in step with the history as operations, undo and redo run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "HXCliArguments.h"
#include "HXProject.h"

class HXCliSession;

class HXCliJournal {
public:
    // The step an operation would add, made before it runs (the selection and current frame
    // are those it runs in). Null for operations that add no entry.
    std::optional<HXProjectStep> Prepare(HXCliSession& session, const HXCliOperation& op) const;
    // After an operation succeeded: answers are those its questions took, entriesBefore is
    // the history's length before it.
    void Done(const HXCliOperation& op, std::optional<HXProjectStep> step,
              std::span<const std::pair<std::string, std::string>> answers, int entriesBefore,
              int entriesAfter);

    // False when the history holds entries the journal did not see (such a session cannot be
    // saved as a project).
    bool Fill(int entryCount, bool canRedo, HXProject& project) const;

private:
    std::vector<HXProjectStep> m_steps;
    std::optional<HXProjectStep> m_redo;
};
