// --filter NAME[:KEY=VALUE,...]. Built-in filters run through the document's own filter
// command with their named options; plug-in filters cannot show their option dialogs without
// a window, so they start from their defaults, take the palette of palette=FILE for a filter
// that reduces to 256 colours and any named options the plug-in offers, and run by the same
// steps the command takes.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "HXCliMessage.h"
#include "HXCliOperations.h"
#include "HXDocumentStrings.h"
#include "HXFilterOptions.h"
#include "HXProjectFilters.h"
#include "HXTransparentFilter.h"

namespace {

// Settings under which a built-in filter gives back its input: such a step is most likely a
// forgotten option, so it is applied as asked but said.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kUnchangedSettings = {{
    {"Sharpen / Blur", "amount=0"},
    {"Add Noise", "strength=0"},
    {"Volume", "level=0"},
}};

void WarnWhenUnchanged(const HXEditFilter& prototype, const HXOptionsFilter& named) {
    const std::string name = ProjectFilterName(prototype);
    const std::string settings = named.GetOptionText();
    for (const auto& [filter, unchanged] : kUnchangedSettings) {
        if (SameProjectName(name, filter) && settings.starts_with(unchanged) &&
            (settings.size() == unchanged.size() || settings[unchanged.size()] == ',')) {
            PrintCliMessage(name + " with " + std::string(unchanged) +
                                " leaves the movie unchanged (see doc/filter-options.md)",
                            HXCliMessageKind::Warning);
        }
    }
}

int RunBuiltIn(HXCliSession& session, HXEditFilter& prototype, const HXCliOperation& op) {
    CMirastelDoc& document = session.Document();
    const uint32_t command = prototype.GetCommandId();
    std::string error;
    if (dynamic_cast<HXTransparentFilter*>(&prototype) != nullptr) {
        // Overlay and underlay clones start from their defaults; their dialog gets the
        // settings instead.
        std::unique_ptr<HXEditFilter> probe = prototype.Clone();
        auto* settings = dynamic_cast<HXTransparentFilter*>(probe.get());
        if (settings == nullptr || !settings->SetOptionText(op.options, error)) {
            return PrintUsageError(op.name + ": " + error);
        }
        session.FilterDialogs().transparent = settings->GetSettings();
        const bool done = document.OnApplyFilter(command);
        session.FilterDialogs().transparent.reset();
        return done ? kExitOk : session.Failure(op.text + " failed");
    }
    auto* named = dynamic_cast<HXOptionsFilter*>(&prototype);
    if (named == nullptr) {
        if (!op.options.empty()) {
            return PrintUsageError(op.name + " takes no options");
        }
        return document.OnApplyFilter(command) ? kExitOk : session.Failure(op.text + " failed");
    }
    // The clone the command makes copies the prototype's settings; the prototype gets its
    // own back afterwards, so each --filter starts from the defaults.
    const std::string saved = named->GetOptionText();
    if (!named->SetOptionText(op.options, error)) {
        return PrintUsageError(op.name + ": " + error);
    }
    WarnWhenUnchanged(prototype, *named);
    const bool done = document.OnApplyFilter(command);
    std::string ignored;
    named->SetOptionText(saved, ignored);
    return done ? kExitOk : session.Failure(op.text + " failed");
}

int RunPlugin(HXCliSession& session, HXEditFilter& prototype, const HXCliOperation& op) {
    // The options are tried on a clone first, so that a wrong one is told apart from a
    // filter that fails.
    std::unique_ptr<HXEditFilter> probe =
        session.Registry().CreateEditFilter(prototype.GetCommandId());
    if (!probe) {
        return session.Failure(op.text + ": the filter's library cannot be loaded");
    }
    std::string error;
    bool badOption = false;
    if (!ConfigurePluginFilter(*probe, op.options, error, badOption)) {
        if (badOption) {
            return PrintUsageError(op.name + ": " + error);
        }
        PrintCliMessage(error);
        return kExitFailed;
    }
    probe.reset();
    return session.Document().ApplyFilterWithOptions(prototype, op.options)
               ? kExitOk
               : session.Failure(op.text + " failed");
}

// Why a filter's command is disabled, where the reason is the movie's depth already being the
// one the filter converts to.
std::string NotApplicableText(const CMirastelDoc& document, HXEditFilter& filter,
                              const std::string& name) {
    bool is8Bit = false;
    if (document.GetManager().GetVideoDepth(is8Bit)) {
        if (!is8Bit && filter.HasCapability(MRP_CAP_TO_24_BIT)) {
            return name + ": the movie already has 16.8M colours";
        }
        if (is8Bit && filter.HasCapability(MRP_CAP_TO_8_BIT)) {
            return name + ": the movie already has 256 colours";
        }
    }
    return name + " cannot be applied to this movie";
}

} // namespace

int RunFilterOperation(HXCliSession& session, const HXCliOperation& op) {
    HXEditFilter* prototype = FindProjectFilter(session.Registry(), op.name);
    if (prototype == nullptr) {
        return PrintUsageError("Unknown filter: " + op.name + " (mirastel-cli filters lists them)");
    }
    if (!session.Document().IsCommandEnabled(prototype->GetCommandId())) {
        return session.Failure(NotApplicableText(session.Document(), *prototype, op.name));
    }
    return prototype->GetModuleName().empty() ? RunBuiltIn(session, *prototype, op)
                                              : RunPlugin(session, *prototype, op);
}
