/*
 * Parses JSON text into HXJson values and writes them back as indented text. Parse runs a
 * recursive-descent Reader over the text: Value looks at one character, picks the method for that
 * kind of value, and arrays and objects call Value again one level deeper. Writing mirrors this
 * with WriteTo, which recurses through items and members and quotes strings with JsonQuoted.
 */
#include "HXJson.h"

#include <charconv>
#include <cstdio>

namespace {

// Holds one pass over the text: m_at is the next unread byte, and a method that succeeds leaves it
// just behind what it consumed. The first failure sets m_error and returns false through all
// callers, so m_at still shows where reading stopped. The text is only viewed and must outlive the
// reader.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool Document(HXJson& value, std::string& error) {
        SkipSpace();
        if (!Value(value, 0)) {
            error = m_error + " at byte " + std::to_string(m_at);
            return false;
        }
        SkipSpace();
        // One value must fill the whole text apart from white space, so "1 2" fails at byte 2.
        if (m_at != m_text.size()) {
            error = "text after the end of the data at byte " + std::to_string(m_at);
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* why) {
        m_error = why;
        return false;
    }
    bool AtEnd() const { return m_at >= m_text.size(); }
    // The end of the text reads as a zero character, which matches no token, so callers can
    // compare without checking the end first. Where a real zero byte matters, AtEnd tells the two
    // apart.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++m_at;
        }
    }
    // Compares without moving first, so a mismatch is reported at the start of the word. A text
    // cut short gives a shorter piece and fails the same way. What follows the word is left to the
    // caller: "truex" fails there because of the x.
    bool Word(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) {
            return Fail("unknown word");
        }
        m_at += word.size();
        return true;
    }

    bool Value(HXJson& value, int depth) {
        // The outermost value has depth 0 and each container adds one, which bounds the recursion
        // and so the stack. With a limit of 32, 33 nested arrays pass when the innermost is empty;
        // anything inside that one would have depth 33 and fail.
        if (depth > HXJson::kMaxDepth) {
            return Fail("nesting too deep");
        }
        switch (Peek()) {
        case '{':
            return ObjectValue(value, depth);
        case '[':
            return ArrayValue(value, depth);
        case '"': {
            std::string text;
            if (!StringValue(text)) {
                return false;
            }
            value = HXJson::String(std::move(text));
            return true;
        }
        case 't':
            value = HXJson::Bool(true);
            return Word("true");
        case 'f':
            value = HXJson::Bool(false);
            return Word("false");
        case 'n':
            value = HXJson();
            return Word("null");
        // Everything else lands here, including the end of the text and stray characters;
        // NumberValue turns those away as "not a value".
        default:
            return NumberValue(value);
        }
    }

    bool NumberValue(HXJson& value) {
        const std::size_t start = m_at;
        if (Peek() == '-') {
            ++m_at;
        }
        // Both "01" and "-01" stop here, while a plain "0" or "-0" goes on because no digit
        // follows the zero.
        if (Peek() == '0' && m_at + 1 < m_text.size() && m_text[m_at + 1] >= '0' &&
            m_text[m_at + 1] <= '9') {
            return Fail("a number with a leading zero");
        }
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            ++m_at;
        }
        // The digits before the sign of a fraction or exponent would parse on their own, so "1.5"
        // has to be refused here rather than read as 1.
        if (Peek() == '.' || Peek() == 'e' || Peek() == 'E') {
            return Fail("a number that is not whole");
        }
        int64_t number = 0;
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_at;
        // The scan above only finds the end of the digits; from_chars takes the minus sign itself
        // and reports a value beyond 64 bits, so 9223372036854775807 passes and
        // 9223372036854775808 does not.
        const auto [end, failure] = std::from_chars(first, last, number);
        if (first == last || failure != std::errc() || end != last) {
            return Fail(m_at == start ? "not a value" : "a number out of range");
        }
        value = HXJson::Number(number);
        return true;
    }

    // Reads the four digits after the u, most significant first, shifting four bits for each:
    // "20AC" gives 0x20AC. Upper and lower case may be mixed.
    bool Hex4(uint32_t& code) {
        if (m_at + 4 > m_text.size()) {
            return Fail("a cut \\u escape");
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return Fail("a bad \\u escape");
            }
        }
        return true;
    }

    // Picks the shortest form for the code point and spreads its bits over the bytes, six to each
    // trailing byte. For 0x20AC the three-byte branch gives E2 82 AC. The caller has already ruled
    // out surrogates.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // One UTF-8 sequence copied as it is, after checking its form.
    bool Utf8Sequence(std::string& out) {
        const auto lead = static_cast<unsigned char>(Peek());
        int length = 0;
        uint32_t code = 0;
        // The lead byte gives the length and the top bits of the code. C0 and C1 could only start
        // overlong forms, and F5 and above would pass 0x10FFFF, so neither is in the ranges.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return Fail("text that is not UTF-8");
        }
        if (m_at + static_cast<std::size_t>(length) > m_text.size()) {
            return Fail("text that is not UTF-8");
        }
        for (int i = 1; i < length; ++i) {
            const auto next =
                static_cast<unsigned char>(m_text[m_at + static_cast<std::size_t>(i)]);
            if ((next & 0xC0) != 0x80) {
                return Fail("text that is not UTF-8");
            }
            code = code << 6 | (next & 0x3F);
        }
        // The lead byte alone does not rule out every overlong form: E0 80 80 has a valid shape
        // but decodes to 0, below the 0x800 that needs three bytes. Encoded surrogates are refused
        // by the same test.
        const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return Fail("text that is not UTF-8");
        }
        out.append(m_text.substr(m_at, static_cast<std::size_t>(length)));
        m_at += static_cast<std::size_t>(length);
        return true;
    }

    // Expects m_at on the opening quote and appends the decoded text to out. Escapes are resolved
    // here, so the result is plain UTF-8 with no trace of how a character was written.
    bool StringValue(std::string& out) {
        ++m_at; // the opening quote
        while (true) {
            if (AtEnd()) {
                return Fail("a string without its closing quote");
            }
            const char c = Peek();
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("a control character in a string");
            }
            // Utf8Sequence consumes the whole sequence itself, so the loop restarts before the
            // single-byte step below.
            if (static_cast<unsigned char>(c) >= 0x80) {
                if (!Utf8Sequence(out)) {
                    return false;
                }
                continue;
            }
            ++m_at;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd()) {
                return Fail("a string without its closing quote");
            }
            const char escape = m_text[m_at++];
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t code = 0;
                if (!Hex4(code)) {
                    return false;
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    uint32_t low = 0;
                    if (m_text.substr(m_at, 2) != "\\u" || (m_at += 2, !Hex4(low)) ||
                        low < 0xDC00 || low > 0xDFFF) {
                        return Fail("a lone surrogate");
                    }
                    // Each half carries ten bits above the 0x10000 base: D83D and DE00 give
                    // 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return Fail("a lone surrogate");
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return Fail("an unknown escape");
            }
        }
    }

    bool ArrayValue(HXJson& value, int depth) {
        ++m_at;
        value = HXJson::Array();
        SkipSpace();
        // An empty array is accepted only here, before the first item. After a comma the loop
        // demands a value, so "[1,]" fails on the bracket.
        if (Peek() == ']') {
            ++m_at;
            return true;
        }
        while (true) {
            SkipSpace();
            HXJson item;
            // Each item is parsed into a local value and moved in only when complete.
            if (!Value(item, depth + 1)) {
                return false;
            }
            value.Append(std::move(item));
            SkipSpace();
            if (Peek() == ']') {
                ++m_at;
                return true;
            }
            if (Peek() != ',') {
                return Fail("an array without ',' or ']'");
            }
            ++m_at;
        }
    }

    bool ObjectValue(HXJson& value, int depth) {
        ++m_at;
        value = HXJson::Object();
        SkipSpace();
        if (Peek() == '}') {
            ++m_at;
            return true;
        }
        while (true) {
            SkipSpace();
            // This also refuses a trailing comma: after "," the closing brace is not a quote.
            if (Peek() != '"') {
                return Fail("an object key that is not a string");
            }
            std::string key;
            if (!StringValue(key)) {
                return false;
            }
            if (value.Find(key) != nullptr) {
                return Fail("a key given twice");
            }
            SkipSpace();
            if (Peek() != ':') {
                return Fail("an object key without ':'");
            }
            ++m_at;
            SkipSpace();
            HXJson member;
            if (!Value(member, depth + 1)) {
                return false;
            }
            value.Set(key, std::move(member));
            SkipSpace();
            if (Peek() == '}') {
                ++m_at;
                return true;
            }
            if (Peek() != ',') {
                return Fail("an object without ',' or '}'");
            }
            ++m_at;
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::string m_error;
};

// Starts a new line at the given nesting level, two spaces for each level.
void Indent(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * 2, ' ');
}

} // namespace

// Escapes only what a JSON string may not hold as it is. Bytes from 0x80 up pass through
// unchanged, so the result is valid UTF-8 only when the text was.
std::string JsonQuoted(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                json += buffer;
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

HXJson HXJson::Bool(bool value) {
    HXJson json;
    json.m_type = Type::Bool;
    json.m_bool = value;
    return json;
}

HXJson HXJson::Number(int64_t value) {
    HXJson json;
    json.m_type = Type::Number;
    json.m_number = value;
    return json;
}

HXJson HXJson::String(std::string value) {
    HXJson json;
    json.m_type = Type::String;
    json.m_string = std::move(value);
    return json;
}

HXJson HXJson::Array() {
    HXJson json;
    json.m_type = Type::Array;
    return json;
}

HXJson HXJson::Object() {
    HXJson json;
    json.m_type = Type::Object;
    return json;
}

bool HXJson::GetBool(bool& value) const {
    // The output is written even when the type differs, and is then false; GetNumber likewise
    // gives 0. A caller with a default of its own must set it after a failed read, whereas
    // GetString leaves its output alone.
    value = m_bool;
    return m_type == Type::Bool;
}

bool HXJson::GetNumber(int64_t& value) const {
    value = m_number;
    return m_type == Type::Number;
}

bool HXJson::GetString(std::string& value) const {
    if (m_type != Type::String) {
        return false;
    }
    value = m_string;
    return true;
}

const HXJson* HXJson::Find(std::string_view key) const {
    // The map's transparent comparison takes the view directly, without building a string for each
    // lookup. The pointer returned refers to the stored member and lasts only as long as that
    // member does.
    const auto found = m_members.find(key);
    return found == m_members.end() ? nullptr : &found->second;
}

// Appends the value at the current position; indent is the level of the line it starts on and is
// used only for the lines that follow. Items go one level deeper, and the closing bracket returns
// to the level of the opening one.
void HXJson::WriteTo(std::string& out, int indent) const {
    switch (m_type) {
    case Type::Null:
        out += "null";
        break;
    case Type::Bool:
        out += m_bool ? "true" : "false";
        break;
    case Type::Number:
        out += std::to_string(m_number);
        break;
    case Type::String:
        out += JsonQuoted(m_string);
        break;
    case Type::Array:
        if (m_items.empty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // The comma goes in front of every item but the first, so none is left before the
            // closing bracket, which the reader would refuse.
            out += i == 0 ? "" : ",";
            Indent(out, indent + 1);
            m_items[i].WriteTo(out, indent + 1);
        }
        Indent(out, indent);
        out += ']';
        break;
    case Type::Object: {
        if (m_members.empty()) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        // Members come out in key order, not in the order they were set, so equal objects give
        // identical text.
        for (const auto& [key, member] : m_members) {
            out += first ? "" : ",";
            first = false;
            Indent(out, indent + 1);
            out += JsonQuoted(key);
            out += ": ";
            member.WriteTo(out, indent + 1);
        }
        Indent(out, indent);
        out += '}';
        break;
    }
    }
}

std::string HXJson::Write() const {
    std::string out;
    WriteTo(out, 0);
    // The final line break is white space to the reader, so written text parses again.
    return out + '\n';
}

bool HXJson::Parse(std::string_view text, HXJson& value, std::string& error) {
    // The value is filled while reading, so after a failure it may hold part of the data and means
    // something only when the result is true.
    return Reader(text).Document(value, error);
}
