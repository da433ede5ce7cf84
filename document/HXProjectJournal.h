// What re-creates each entry of a movie's history. Steps are kept by the source their entry
// made current, so the history itself says which steps a project holds: undo, redo and
// deleting an entry of the processing script need no bookkeeping here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "HXProject.h"

class HXEditFilter;
class HXVideoSourceManager;

class HXProjectJournal {
public:
    // The file the movie was opened from, the import filter's extension when one was chosen;
    // `temporary` when the movie deletes the file as it closes (a paste as a new movie).
    void SetBase(const std::string& path, std::string importExtension, bool temporary = false);
    // The step whose entry made `source` current. `filter`, when given, is the filter the step
    // applied (owned by the chain, which outlives the journal's use of it): its settings are
    // read again when the project is made, so a change through the processing script is kept.
    // `settings` is what a plug-in filter's options block must hold for the step's named
    // options to re-create it.
    void Record(int source, HXProjectStep step, HXEditFilter* filter = nullptr,
                std::vector<uint8_t> settings = {});
    // The movie was built from these stills at this rate.
    void SetBuild(std::vector<std::string> stills, uint32_t framesPerSecond);
    // Forgets everything (a new movie).
    void Clear();

    // The project of the manager's present history; false with the entry that cannot be kept.
    // forLater refuses a movie that uses files deleted when it closes; the caller keeps them
    // (see HXProjectKeptFiles) and says so in the project.
    bool Fill(const HXVideoSourceManager& manager, bool forLater, HXProject& project,
              std::string& error) const;

private:
    struct Recorded {
        HXProjectStep step;
        HXEditFilter* filter = nullptr;
        std::vector<uint8_t> settings;
        // What the plug-in said of its settings as the step ran, when it can say them.
        std::optional<std::string> text;
    };
    bool Describe(const Recorded& recorded, const std::string& entry, bool forLater,
                  HXProjectStep& step, std::string& error) const;

    std::map<int, Recorded> m_steps;
    std::string m_base;
    std::string m_importExtension;
    bool m_baseTemporary = false;
    std::vector<std::string> m_stills;
    uint32_t m_stillsPerSecond = 0;
};
