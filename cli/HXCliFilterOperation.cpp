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

#include "HXApplyFilter.h"
#include "HXCliMessage.h"
#include "HXCliOperations.h"
#include "HXDocumentStrings.h"
#include "HXFilterOptions.h"
#include "HXPaletteFormat.h"
#include "HXPluginEditFilter.h"
#include "HXSettings.h"
#include "HXTransparentFilter.h"

std::string CliFilterName(const HXEditFilter& filter) {
    std::string name;
    for (const char c : std::string_view(filter.GetEditFilterInfo().item)) {
        if (c == '\0') {
            break;
        }
        if (c != '&') {
            name += c;
        }
    }
    return name;
}

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

HXEditFilter* FindCliFilter(HXFilterRegistry& registry, std::string_view name) {
    for (const std::unique_ptr<HXEditFilter>& filter : registry.EditFilters()) {
        if (SameName(CliFilterName(*filter), name)) {
            return filter.get();
        }
    }
    return nullptr;
}

namespace {

// Settings under which a built-in filter gives back its input: such a step is most likely a
// forgotten option, so it is applied as asked but said.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kUnchangedSettings = {{
    {"Sharpen / Blur", "amount=0"},
    {"Add Noise", "strength=0"},
    {"Volume", "level=0"},
}};

void WarnWhenUnchanged(const HXEditFilter& prototype, const HXOptionsFilter& named) {
    const std::string name = CliFilterName(prototype);
    const std::string settings = named.GetOptionText();
    for (const auto& [filter, unchanged] : kUnchangedSettings) {
        if (SameName(name, filter) && settings.starts_with(unchanged) &&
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
    CMirastelDoc& document = session.Document();
    HXVideoSourceManager& manager = document.GetManager();
    std::string error;
    HXFilterOptionList options;
    std::string palettePath;
    if (!options.Parse(op.options, error) || (prototype.HasCapability(MRP_CAP_TO_8_BIT) &&
                                              !options.TakeText("palette", palettePath, error))) {
        return PrintUsageError(op.name + ": " + error);
    }
    std::array<MRPRGBQUAD, 256> colours{};
    int32_t count = -1;
    if (!palettePath.empty()) {
        std::error_code ignored;
        if (!std::filesystem::exists(palettePath, ignored)) {
            PrintCliMessage(palettePath + " does not exist.");
            return kExitFailed;
        }
        HXPaletteFile file(palettePath);
        if (!file.IsValid()) {
            PrintCliMessage(palettePath + " is not a valid palette file.");
            return kExitFailed;
        }
        const std::span<const MRPRGBQUAD> read = file.RgbQuads();
        count = static_cast<int32_t>(std::min(read.size(), colours.size()));
        std::copy_n(read.begin(), count, colours.begin());
    }

    std::unique_ptr<HXEditFilter> filter =
        session.Registry().CreateEditFilter(prototype.GetCommandId());
    if (!filter) {
        return session.Failure(op.text + ": the filter's library cannot be loaded");
    }
    // The rest are the plug-in's own named options, which it checks itself.
    auto* named = dynamic_cast<HXPluginEditFilter*>(filter.get());
    for (const auto& [key, value] : options.TakeRemaining()) {
        if (named == nullptr || !named->SetOptionText(key, value, error)) {
            return PrintUsageError(op.name + ": " + error);
        }
    }
    const bool video = filter->GetEditFilterInfo().streamKind == MRP_FILTER_VIDEO;
    int32_t first = 0;
    int32_t last = -1;
    if (document.GetSelection(first, last) &&
        (first != 0 || last != document.GetFrameCount() - 1)) {
        const bool whole = filter->HasCapability(MRP_CAP_WHOLE_MOVIE) ||
                           filter->HasCapability(MRP_CAP_WHOLE_MOVIE_DEPTH_CHECKED) ||
                           (filter->HasCapability(MRP_CAP_CHANGES_FORMAT) && !video);
        if (whole) {
            if (!document.AskWholeMovie()) {
                return session.Failure({});
            }
            first = 0;
            last = -1;
        }
    } else {
        first = 0;
        last = -1;
    }
    if (count >= 0 && !filter->SetPalette(colours.data(), count)) {
        return session.Failure(op.text + ": the filter refused the palette");
    }
    bool is8Bit = false;
    if (filter->HasCapability(MRP_CAP_TO_24_BIT) && manager.GetVideoDepth(is8Bit) && is8Bit &&
        session.Services().settings.ReadInt("Preferences", "DisableDiscardPaletteWarn", 0) == 0) {
        bool doNotAsk = false;
        const HXAnswer answer = session.Dialogs().AskSavePalette(doNotAsk);
        if (answer == HXAnswer::Cancel) {
            return session.Failure({});
        }
        if (answer == HXAnswer::Yes && !session.Dialogs().SavePalette(document)) {
            return session.Failure({});
        }
    }
    if (ApplyFilter(manager, session.Services(), std::move(filter), first, last) !=
        HXOutcome::Done) {
        return session.Failure(op.text + " failed");
    }
    document.SetModifiedFlag(true);
    document.UpdateViews(nullptr, 0, nullptr);
    return kExitOk;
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
    HXEditFilter* prototype = FindCliFilter(session.Registry(), op.name);
    if (prototype == nullptr) {
        return PrintUsageError("Unknown filter: " + op.name + " (mirastel-cli filters lists them)");
    }
    if (!session.Document().IsCommandEnabled(prototype->GetCommandId())) {
        return session.Failure(NotApplicableText(session.Document(), *prototype, op.name));
    }
    return prototype->GetModuleName().empty() ? RunBuiltIn(session, *prototype, op)
                                              : RunPlugin(session, *prototype, op);
}
