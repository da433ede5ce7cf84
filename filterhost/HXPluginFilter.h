// The part of every plug-in adapter that binds it to its library and to its index there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "HXExclusiveObject.h"
#include "HXFilterDLL.h"
#include "HXPluginOptionsBlock.h"
#include "HXWindow.h"

// Holds one load of a library for a scope; Loaded() tells whether the load succeeded.
class HXLibraryLoad {
public:
    explicit HXLibraryLoad(HXFilterDLL& library) : m_library(library), m_loaded(library.Load()) {}
    ~HXLibraryLoad() {
        if (m_loaded) {
            m_library.Unload();
        }
    }
    HXLibraryLoad(const HXLibraryLoad&) = delete;
    HXLibraryLoad& operator=(const HXLibraryLoad&) = delete;

    bool Loaded() const { return m_loaded; }

private:
    HXFilterDLL& m_library;
    bool m_loaded;
};

// A text field of a record the plug-in filled: whatever it wrote, the field ends inside itself.
template <std::size_t N> void TerminateRecordText(char (&field)[N]) {
    field[N - 1] = '\0';
}

// Fills the information record of an import or export filter through `ask(&record)`, which
// answers an MRPBOOL16; the texts end inside their fields whatever the plug-in wrote.
template <class Record, class Ask> bool DescribeFileFilter(Record& record, Ask ask) {
    record = Record{};
    record.size = sizeof(Record);
    const bool described = MRP_BOOL16_OK(ask(&record));
    TerminateRecordText(record.extension);
    TerminateRecordText(record.name);
    return described;
}

// What an adapter makes of a default-options call that answers failure.
enum class HXDefaultsFailure {
    Ignored,     // the options keep whatever the call wrote; the filter stays usable
    Invalidates, // the filter cannot be used
};

// How an adapter fills its options block when it is made.
struct HXDefaultOptionsRule {
    HXPluginExport defaults; // the optional export that writes the default options
    HXDefaultsFailure onFailure;
    uint32_t minimumSize = 0; // a stated options size below this makes the filter unusable
};

class HXPluginFilter : public virtual HXExclusiveObject {
public:
    ~HXPluginFilter() override = default;

    virtual bool Acquire();
    virtual bool Release();
    // Each loads the library for the question only.
    bool PluginHasAboutBox();
    bool PluginDisplayAboutBox(HXWindow parent);

    // Whether the plug-in answered the information call for this index. One that does not
    // has no filter there, and the loader looks no further in that kind.
    bool Described() const { return m_described; }

    HXFilterDLL& GetLibrary() const { return *m_library; }
    int32_t GetIndex() const { return m_index; }
    const std::shared_ptr<HXFilterDLL>& GetLibraryHandle() const { return m_library; }

protected:
    HXPluginFilter(std::shared_ptr<HXFilterDLL> library, int32_t index);
    HXPluginFilter(const HXPluginFilter&) = delete;
    HXPluginFilter& operator=(const HXPluginFilter&) = delete;

    bool PluginValid() const { return m_valid != 0 && m_library != nullptr; }

    // The making of every adapter, with the library loaded once for it; answers whether the
    // filter is usable. The library must have every `required` export and `describe(library)`
    // must answer true: it fills the information record, which makes the filter described.
    // Then `optionsSize` (read after describe; 0 for none) bytes of options are allocated and
    // `defaults(library)` fills them when the library has the rule's export.
    template <class Describe, class Defaults>
    bool BindToLibrary(std::span<const HXPluginExport> required, Describe describe,
                       const uint32_t& optionsSize, HXPluginOptionsBlock& options,
                       const HXDefaultOptionsRule& rule, Defaults defaults);
    // BindToLibrary for an import or export filter, whose information record `record` is
    // filled by `askInformation(library, &record)` (see DescribeFileFilter).
    template <class Record, class AskInformation, class Defaults>
    bool BindFileFilter(std::span<const HXPluginExport> required, Record& record,
                        HXPluginOptionsBlock& options, const HXDefaultOptionsRule& rule,
                        AskInformation askInformation, Defaults defaults) {
        const auto describe = [&](HXFilterDLL& dll) {
            return DescribeFileFilter(record,
                                      [&](Record* asked) { return askInformation(dll, asked); });
        };
        return BindToLibrary(required, describe, record.optionsSize, options, rule, defaults);
    }
    void SetDescribed(bool described) { m_described = described; }
    // With the library loaded: whether it has every one of `required`.
    bool HasExports(std::span<const HXPluginExport> required) const;
    // Loads the library for the question only.
    bool PluginHasExport(HXPluginExport which);

    // Loads the library for one call of `call(library)`, which answers an MRPBOOL16; false
    // when the library does not load. A missing entry point answers false inside HXFilterDLL.
    template <class Call> bool CallLoaded(Call call) {
        if (m_library == nullptr) {
            return false;
        }
        HXLibraryLoad load(*m_library);
        return load.Loaded() && MRP_BOOL16_OK(call(*m_library));
    }

    // The plug-in's text of its options block through `ask(buffer, size)`, the call of export
    // `which`, with the library loaded for it; false when the library lacks it or refuses.
    template <class Ask> bool OptionTextThrough(HXPluginExport which, std::string& text, Ask ask) {
        HXLibraryLoad load(GetLibrary());
        if (!load.Loaded() || !GetLibrary().HasExport(which)) {
            return false;
        }
        std::array<char, 4096> buffer{};
        if (!MRP_BOOL16_OK(ask(buffer.data(), static_cast<int32_t>(buffer.size())))) {
            return false;
        }
        buffer.back() = '\0';
        text = buffer.data();
        return true;
    }

    // Hands a named option to the plug-in as C strings: `set(key, value, message, size)`
    // answers true when the option was set. Otherwise false, with the first line of the
    // plug-in's message in `error` (empty when it gave none).
    template <class Set>
    static bool SetOptionTextThrough(std::string_view key, std::string_view value,
                                     std::string& error, Set set) {
        error.clear();
        // The plug-in sees C strings: an embedded NUL would silently cut the text short.
        if (key.find('\0') != std::string_view::npos ||
            value.find('\0') != std::string_view::npos) {
            error = "option text must not contain a NUL character";
            return false;
        }
        const std::string keyText(key);
        const std::string valueText(value);
        std::array<char, 512> message{};
        if (set(keyText.c_str(), valueText.c_str(), message.data(),
                static_cast<int32_t>(message.size()))) {
            return true;
        }
        message.back() = '\0';
        error = message.data();
        error = error.substr(0, error.find_first_of("\r\n"));
        return false;
    }

    // An options dialog of the plug-in through export `dialog`, run by `modify` on a working
    // copy of `block` (see ModifyWorkingCopy); false without options or without the export.
    template <class Modify>
    bool ModifyOptionsThrough(HXPluginOptionsBlock& block, HXPluginExport dialog, Modify modify);

    // Calls `modify` on a copy of `block` and keeps the copy only when it answers true, so a
    // cancelled dialog leaves the options as they were whatever it wrote.
    template <class Modify>
    static bool ModifyWorkingCopy(HXPluginOptionsBlock& block, Modify modify) {
        HXPluginOptionsBlock copy = block;
        if (!MRP_BOOL16_OK(modify(copy.Get()))) {
            return false;
        }
        block = std::move(copy);
        return true;
    }

private:
    std::shared_ptr<HXFilterDLL> m_library;
    int32_t m_index;
    uint32_t m_valid = 1;
    bool m_described = false;
};

template <class Describe, class Defaults>
bool HXPluginFilter::BindToLibrary(std::span<const HXPluginExport> required, Describe describe,
                                   const uint32_t& optionsSize, HXPluginOptionsBlock& options,
                                   const HXDefaultOptionsRule& rule, Defaults defaults) {
    if (!PluginValid()) {
        return false;
    }
    HXFilterDLL& dll = GetLibrary();
    HXLibraryLoad load(dll);
    bool valid = load.Loaded() && HasExports(required) && describe(dll);
    SetDescribed(valid);
    if (valid && optionsSize != 0) {
        valid = optionsSize >= rule.minimumSize && options.Allocate(optionsSize);
        if (valid && dll.HasExport(rule.defaults)) {
            const bool filled = MRP_BOOL16_OK(defaults(dll));
            valid = filled || rule.onFailure == HXDefaultsFailure::Ignored;
        }
    }
    return valid;
}

template <class Modify>
bool HXPluginFilter::ModifyOptionsThrough(HXPluginOptionsBlock& block, HXPluginExport dialog,
                                          Modify modify) {
    if (block.Empty() || m_library == nullptr) {
        return false;
    }
    HXLibraryLoad load(*m_library);
    return load.Loaded() && m_library->HasExport(dialog) && ModifyWorkingCopy(block, modify);
}
