/*
 * Turns command-line operations into project steps and keeps them in line with the movie's
 * history. Prepare builds a step from the operation and the session's state before the operation
 * runs. Done gets the history's length before and after the run and appends that step, or moves
 * the last one between the list and the single redo slot. The opened file is the first history
 * entry and has no step, so n entries match n - 1 steps; Fill checks this before it copies the
 * steps into a project.
 */
#include "HXCliJournal.h"

#include <filesystem>

#include "HXCliOperations.h"
#include "HXCliSession.h"

namespace {

namespace fs = std::filesystem;
using Kind = HXCliOperation::Kind;
using StepKind = HXProjectStep::Kind;

std::string Absolute(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

// A palette=FILE among the options names its file from where the project is rendered.
std::string AbsolutePalette(const std::string& options) {
    std::string result;
    std::size_t start = 0;
    // The bound is inclusive so that an empty item after a trailing comma is kept: for "a," the
    // second pass starts at 2, the string's size, and the result is "a," again.
    while (start <= options.size()) {
        std::size_t comma = options.find(',', start);
        if (comma == std::string::npos) {
            comma = options.size();
        }
        std::string item = options.substr(start, comma - start);
        // "palette=" is 8 characters long, so an item without a value is passed on unchanged
        // instead of being made into a path.
        if (item.starts_with("palette=") && item.size() > 8) {
            item = "palette=" + Absolute(item.substr(8));
        }
        result += (start == 0 ? "" : ",") + item;
        start = comma + 1;
    }
    return result;
}

} // namespace

std::optional<HXProjectStep> HXCliJournal::Prepare(HXCliSession& session,
                                                   const HXCliOperation& op) const {
    HXProjectStep step;
    switch (op.kind) {
    case Kind::Delete:
        step.kind = StepKind::Delete;
        break;
    case Kind::Crop:
        step.kind = StepKind::Crop;
        break;
    case Kind::Reverse:
        step.kind = StepKind::Reverse;
        break;
    case Kind::PingPong:
        step.kind = StepKind::PingPong;
        break;
    case Kind::Fps:
        step.kind = StepKind::Fps;
        step.duration = op.duration;
        step.flag = op.flag;
        break;
    case Kind::Resize:
        step.kind = StepKind::Resize;
        step.width = op.width;
        step.height = op.height;
        step.flag = op.flag;
        break;
    case Kind::Filter: {
        step.kind = StepKind::Filter;
        HXEditFilter* filter = FindCliFilter(session.Registry(), op.name);
        if (filter == nullptr) {
            return std::nullopt;
        }
        step.filter.name = CliFilterName(*filter);
        // Only the library's file name is kept, not its folder, with the index that picks the
        // filter inside it. A filter without a module name leaves both fields as they were.
        if (!filter->GetModuleName().empty()) {
            step.filter.library = fs::path(filter->GetModuleName()).filename().string();
            step.filter.index = filter->GetFilterIndex();
        }
        step.filter.options = AbsolutePalette(op.options);
        break;
    }
    case Kind::Insert:
    case Kind::Replace:
        step.kind = op.kind == Kind::Insert ? StepKind::Insert : StepKind::Replace;
        // A file that cannot be examined still leaves its absolute path in the step.
        if (!StatProjectFile(Absolute(op.file), step.file)) {
            step.file.path = Absolute(op.file);
        }
        break;
    case Kind::Revert:
        step.kind = StepKind::Revert;
        break;
    default:
        return std::nullopt;
    }
    int32_t first = 0;
    int32_t last = -1;
    if (session.Document().GetSelection(first, last)) {
        step.selection = std::pair<int32_t, int32_t>{first, last};
    }
    step.currentFrame = session.View().currentFrame;
    return step;
}

void HXCliJournal::Done(const HXCliOperation& op, std::optional<HXProjectStep> step,
                        std::span<const std::pair<std::string, std::string>> answers,
                        int entriesBefore, int entriesAfter) {
    if (step) {
        step->answers.insert(answers.begin(), answers.end());
    }
    // With 3 entries there are 2 steps; an undo leaves 2 entries, so step index 1 moves to the
    // redo slot and one step remains.
    if (op.kind == Kind::Undo) {
        if (entriesAfter >= 1 && m_steps.size() >= static_cast<std::size_t>(entriesAfter)) {
            m_redo = m_steps[static_cast<std::size_t>(entriesAfter) - 1];
            m_steps.resize(static_cast<std::size_t>(entriesAfter) - 1);
        }
        return;
    }
    if (op.kind == Kind::Redo) {
        if (m_redo) {
            m_steps.push_back(*m_redo);
            m_redo.reset();
        }
        return;
    }
    // Only a history that grew by exactly one entry gains a step. From 1 entry to 2 the list is
    // cut to 0 steps and then gets this one; the new step also ends any redo.
    if (step && entriesAfter == entriesBefore + 1 && entriesBefore >= 1) {
        m_steps.resize(static_cast<std::size_t>(entriesBefore) - 1);
        m_steps.push_back(std::move(*step));
        m_redo.reset();
    }
}

bool HXCliJournal::Fill(int entryCount, bool canRedo, HXProject& project) const {
    // 3 entries need exactly 2 steps, and the redo slot must be filled exactly when the history
    // can redo. On a mismatch the project is left untouched.
    if (entryCount < 1 || m_steps.size() != static_cast<std::size_t>(entryCount) - 1 ||
        canRedo != m_redo.has_value()) {
        return false;
    }
    project.entries = m_steps;
    project.redo = m_redo;
    return true;
}
