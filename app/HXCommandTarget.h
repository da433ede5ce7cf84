// Where the main frame sends its commands and asks for their state: the application, which
// passes movie commands on to the active document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class HXCommandTarget {
public:
    virtual ~HXCommandTarget() = default;
    virtual void OnCommand(uint32_t command) = 0;
    virtual bool IsCommandEnabled(uint32_t command) const = 0;
    virtual bool IsCommandChecked(uint32_t /*command*/) const { return false; }
    // A text that replaces the menu text (undo and redo name what they undo).
    virtual std::optional<std::string> CommandText(uint32_t /*command*/) const {
        return std::nullopt;
    }

protected:
    HXCommandTarget() = default;
    HXCommandTarget(const HXCommandTarget&) = default;
    HXCommandTarget& operator=(const HXCommandTarget&) = default;
};
