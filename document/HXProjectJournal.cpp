/*
 * Keeps one recorded step per source number and turns those that the manager still lists into a
 * project. SetBase or SetBuild starts a new movie and wipes earlier steps, so either must come
 * before the Record calls of that movie. Fill then walks the manager's entries, finds each step by
 * its source, and has Describe bring the filter options up to date. The first entry that cannot be
 * kept ends the walk with a message.
 */
#include "HXProjectJournal.h"

#include "HXFilterOptions.h"
#include "HXPluginEditFilter.h"
#include "HXProjectFilters.h"
#include "HXVideoSourceManager.h"

void HXProjectJournal::SetBase(const std::string& path, std::string importExtension,
                               bool temporary) {
    // Also empties the stills, whose presence would make Fill ignore the base file.
    Clear();
    m_base = path;
    m_importExtension = std::move(importExtension);
    m_baseTemporary = temporary;
}

void HXProjectJournal::Record(int source, HXProjectStep step, HXEditFilter* filter,
                              std::vector<uint8_t> settings) {
    Recorded recorded{std::move(step), filter, std::move(settings), std::nullopt};
    std::string text;
    // The cast gives null for a step without a filter, so only plug-ins that can state their
    // options leave a text for Describe to compare with later.
    if (auto* plugin = dynamic_cast<HXPluginEditFilter*>(filter);
        plugin != nullptr && plugin->GetOptionText(text)) {
        recorded.text = std::move(text);
    }
    // A source number recorded again replaces its earlier step.
    m_steps[source] = std::move(recorded);
}

void HXProjectJournal::SetBuild(std::vector<std::string> stills, uint32_t framesPerSecond) {
    Clear();
    m_stills = std::move(stills);
    m_stillsPerSecond = framesPerSecond;
}

void HXProjectJournal::Clear() {
    m_steps.clear();
    m_base.clear();
    m_importExtension.clear();
    m_baseTemporary = false;
    m_stills.clear();
    m_stillsPerSecond = 0;
}

bool HXProjectJournal::Describe(const Recorded& recorded, const std::string& entry, bool forLater,
                                HXProjectStep& step, std::string& error) const {
    // Works on a copy, so refreshed options never alter the record and Fill can run again.
    step = recorded.step;
    // Entries the script describes itself (filters, frame rates) are named by their filter.
    const std::string& label = step.description.empty() ? step.filter.name : step.description;
    const std::string named = entry + " (" + std::string(ProjectKindName(step.kind)) +
                              (label.empty() ? "" : ", " + label) + ")";
    if (forLater && step.temporary) {
        error = named + " uses a temporary file that goes when the movie closes.";
        return false;
    }
    // Without a filter the step's own fields are all there is to keep.
    if (recorded.filter == nullptr) {
        return true;
    }
    if (const auto* options = dynamic_cast<const HXOptionsFilter*>(recorded.filter)) {
        const std::string text = AbsoluteOptionPaths(options->GetOptionText());
        // A step of another kind may carry a filter too; its recorded fields stay as they are.
        if (step.kind == HXProjectStep::Kind::Filter) {
            step.filter.options = text;
        }
        return true;
    }
    auto* plugin = dynamic_cast<HXPluginEditFilter*>(recorded.filter);
    // A plug-in that gives its settings back as named options is kept by them once they
    // changed after the step (through the processing script).
    std::string text;
    if (plugin != nullptr && recorded.text && plugin->GetOptionText(text)) {
        // An unchanged text leaves the options as first recorded; only a differing one replaces
        // them.
        if (text != *recorded.text && step.kind == HXProjectStep::Kind::Filter) {
            step.filter.options = AbsoluteOptionPaths(text);
        }
        return true;
    }
    // Otherwise its block is one only it can read: the step re-creates it only while the block
    // holds what the step's named options give.
    if (plugin != nullptr && plugin->CopyOptionsBytes() != recorded.settings) {
        error = named + ": the settings made in the dialog of the plug-in filter " +
                step.filter.name + " cannot be kept in a project.";
        return false;
    }
    // Reached when the plug-in's block still matches, or when the filter is of neither class and
    // the step stands as recorded.
    return true;
}

bool HXProjectJournal::Fill(const HXVideoSourceManager& manager, bool forLater, HXProject& project,
                            std::string& error) const {
    // Starts from empty; after a failure the project may be partly filled, so use it only when the
    // result is true.
    project = HXProject{};
    const int count = manager.GetEntryCount();
    const bool built = !m_stills.empty();
    // The count is tested first, so entry 0 is asked for only when it exists. A movie built from
    // stills needs no base path.
    if (count < 1 || (!built && (m_base.empty() || manager.GetScriptEntryAt(0)->startsBase == 0))) {
        error = "The movie was not opened from a file, so it cannot be saved as a project.";
        return false;
    }
    // Size and time are read now, not when the movie was built, so the project describes the
    // stills as they are at this moment.
    for (const std::string& still : m_stills) {
        HXProjectFile described;
        if (!StatProjectFile(still, described)) {
            error = "The still " + still + " is missing.";
            return false;
        }
        project.stills.push_back(std::move(described));
    }
    project.stillsPerSecond = m_stillsPerSecond;
    if (!built && !StatProjectFile(m_base, project.base)) {
        error = "The movie's file " + m_base + " is missing.";
        return false;
    }
    // When not for later, the same base is accepted and its flag passed on in the project.
    if (forLater && m_baseTemporary) {
        error = "The movie was pasted as a new movie: its file goes when the movie closes.";
        return false;
    }
    project.importExtension = m_importExtension;
    project.baseTemporary = m_baseTemporary;
    // Shared by the active entries and the redo entry; a source with no recorded step fails here
    // with a message naming the entry.
    auto stepOf = [&](const HXVideoSourceManager::ActiveEntry& entry, const std::string& name,
                      HXProjectStep& step) {
        const auto found = m_steps.find(entry.source);
        if (found == m_steps.end()) {
            error = name + " (" + entry.description + ") cannot be saved in a project.";
            return false;
        }
        return Describe(found->second, name, forLater, step, error);
    };
    // Entry 0 is the base, already described above: a count of 3 gives the steps of entries 1 and
    // 2.
    for (int i = 1; i < count; ++i) {
        HXProjectStep step;
        if (!stepOf(*manager.GetScriptEntryAt(i), "Entry " + std::to_string(i), step)) {
            return false;
        }
        project.entries.push_back(std::move(step));
    }
    if (const HXVideoSourceManager::ActiveEntry* redo = manager.GetRedoEntry()) {
        HXProjectStep step;
        if (!stepOf(*redo, "The redo entry", step)) {
            return false;
        }
        project.redo = std::move(step);
    }
    return true;
}
