// Named options of the built-in filters for scripts and the command-line tool: a list of
// key=value pairs separated by commas, e.g. "amount=-50" or
// "file=logo.bmp,colour=0x000000,tolerance=10". Values are checked against the same ranges
// as the filter's dialog; an error names the option that is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HXFilterOptionList {
public:
    // False, with an error, for an empty key, a pair without "=", or a key given twice.
    bool Parse(std::string_view text, std::string& error);

    // Each Take removes the key when present; a missing key leaves `value` unchanged and
    // succeeds. An integer may be written in decimal or, with 0x, in hexadecimal.
    bool TakeInteger(std::string_view key, int32_t minimum, int32_t maximum, int32_t& value,
                     std::string& error);
    // One of `names`; the value becomes its position plus `first`.
    bool TakeChoice(std::string_view key, const std::vector<std::string_view>& names, int32_t first,
                    int32_t& value, std::string& error);
    bool TakeText(std::string_view key, std::string& value, std::string& error);
    // "0xRRGGBB" (red first, as written on the web); stored as red in the low byte.
    bool TakeColour(std::string_view key, uint32_t& colour, std::string& error);
    // False, naming the first one, when keys are left that no Take asked for.
    bool CheckAllTaken(std::string& error) const;
    // Every pair no Take asked for, in the order given; the list is then empty.
    std::vector<std::pair<std::string, std::string>> TakeRemaining();

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    bool Take(std::string_view key, std::string& value);
};

// Parses a whole integer in decimal or 0x hexadecimal; false for anything else or overflow.
bool HXParseInteger(std::string_view text, int64_t& value);
// "0xRRGGBB" for a colour stored with red in the low byte.
std::string HXColourText(uint32_t colour);

// What a built-in filter offers for named options.
class HXOptionsFilter {
public:
    virtual ~HXOptionsFilter() = default;
    // Applies every option of the text; on error nothing changes.
    virtual bool SetOptionText(std::string_view text, std::string& error) = 0;
    // The current settings in the same form; a filter without settings gives "".
    virtual std::string GetOptionText() const = 0;
};
