/*
 * Splits a text of key=value pairs into a list and hands the values out by name. Parse checks only
 * the form; values stay text until a Take method removes the pair, converts it and checks it.
 * Whatever is left was not asked for, so CheckAllTaken belongs after the last Take. Failures
 * return false with a message for the user.
 */
#include "HXFilterOptions.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Quoted(std::string_view key) {
    return "option '" + std::string(key) + "'";
}

} // namespace

bool HXParseInteger(std::string_view text, int64_t& value) {
    text = Trim(text);
    bool negative = false;
    // The sign is read before the 0x prefix, so "-0x10" gives -16. A second sign fails, because
    // from_chars accepts none for an unsigned type.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" stays decimal and is then refused, since parsing stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // Parsing must reach the end of the text, so "12a" fails. The limit of 2^62 keeps the cast and
    // the negation within int64_t.
    if (error != std::errc{} || end != text.data() + text.size() || magnitude > (1ull << 62)) {
        return false;
    }
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

std::string HXColourText(uint32_t colour) {
    char text[16];
    // Red comes from the low byte: 0x332211 is written as "0x112233".
    std::snprintf(text, sizeof(text), "0x%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text;
}

// Empty text is valid and gives an empty list. After a failure the pairs read so far remain, so
// nothing should be taken then.
bool HXFilterOptionList::Parse(std::string_view text, std::string& error) {
    m_pairs.clear();
    text = Trim(text);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view pair = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // Only the first "=" splits, so "a=b=c" gives the value "b=c". A value cannot contain a
        // comma.
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            error = "expected key=value, got '" + std::string(pair) + "'";
            return false;
        }
        const std::string key(Trim(pair.substr(0, equals)));
        if (key.empty()) {
            error = "an option has no name in '" + std::string(pair) + "'";
            return false;
        }
        for (const auto& existing : m_pairs) {
            if (existing.first == key) {
                error = Quoted(key) + " is given twice";
                return false;
            }
        }
        m_pairs.emplace_back(key, std::string(Trim(pair.substr(equals + 1))));
        // Without this check "a=1," would pass, because the loop ends once the text is empty.
        if (comma != std::string_view::npos && Trim(text).empty()) {
            error = "an option is missing after the last ','";
            return false;
        }
    }
    return true;
}

bool HXFilterOptionList::Take(std::string_view key, std::string& value) {
    for (auto pair = m_pairs.begin(); pair != m_pairs.end(); ++pair) {
        if (pair->first == key) {
            value = std::move(pair->second);
            m_pairs.erase(pair);
            return true;
        }
    }
    return false;
}

bool HXFilterOptionList::TakeInteger(std::string_view key, int32_t minimum, int32_t maximum,
                                     int32_t& value, std::string& error) {
    std::string text;
    if (!Take(key, text)) {
        return true;
    }
    int64_t parsed = 0;
    // The range is checked in 64 bits before narrowing; 4294967297 would otherwise turn into 1.
    if (!HXParseInteger(text, parsed) || parsed < minimum || parsed > maximum) {
        error = Quoted(key) + " must be a whole number from " + std::to_string(minimum) + " to " +
                std::to_string(maximum) + ", not '" + text + "'";
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

bool HXFilterOptionList::TakeChoice(std::string_view key,
                                    const std::vector<std::string_view>& names, int32_t first,
                                    int32_t& value, std::string& error) {
    std::string text;
    if (!Take(key, text)) {
        return true;
    }
    // The match is exact, including case. With first = 1, the third name gives 3.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text == names[i]) {
            value = first + static_cast<int32_t>(i);
            return true;
        }
    }
    error = Quoted(key) + " must be one of";
    for (std::size_t i = 0; i < names.size(); ++i) {
        error += (i == 0 ? " " : ", ") + std::string(names[i]);
    }
    error += "; not '" + text + "'";
    return false;
}

bool HXFilterOptionList::TakeText(std::string_view key, std::string& value, std::string& error) {
    std::string text;
    if (!Take(key, text)) {
        return true;
    }
    // Parse accepts "file=", so an empty value has to be refused here.
    if (text.empty()) {
        error = Quoted(key) + " must not be empty";
        return false;
    }
    value = std::move(text);
    return true;
}

bool HXFilterOptionList::TakeColour(std::string_view key, uint32_t& colour, std::string& error) {
    std::string text;
    if (!Take(key, text)) {
        return true;
    }
    int64_t parsed = 0;
    // Exactly eight characters starting with 0x: this rules out signs, decimal numbers and short
    // forms such as "0xFF". HXParseInteger then checks the digits.
    const bool hex = text.size() == 8 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!hex || !HXParseInteger(text, parsed) || parsed < 0 || parsed > 0xFFFFFF) {
        error = Quoted(key) + " must be a colour 0xRRGGBB, not '" + text + "'";
        return false;
    }
    const auto rgb = static_cast<uint32_t>(parsed);
    // Red and blue change places and green stays: 0x112233 becomes 0x332211.
    colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    return true;
}

std::vector<std::pair<std::string, std::string>> HXFilterOptionList::TakeRemaining() {
    return std::exchange(m_pairs, {});
}

bool HXFilterOptionList::CheckAllTaken(std::string& error) const {
    if (m_pairs.empty()) {
        return true;
    }
    error = "unknown " + Quoted(m_pairs.front().first);
    return false;
}
