// A small JSON value with a strict reader and a writer, for the files the program writes
// itself. The reader refuses anything outside RFC 8259, nesting deeper than kMaxDepth and
// numbers that are not whole numbers a 64-bit integer holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HXJson {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    static constexpr int kMaxDepth = 32;

    HXJson() = default;
    static HXJson Bool(bool value);
    static HXJson Number(int64_t value);
    static HXJson String(std::string value);
    static HXJson Array();
    static HXJson Object();

    Type GetType() const { return m_type; }
    bool IsObject() const { return m_type == Type::Object; }
    bool IsArray() const { return m_type == Type::Array; }

    // Typed reads: false when the value has another type.
    bool GetBool(bool& value) const;
    bool GetNumber(int64_t& value) const;
    bool GetString(std::string& value) const;

    // Arrays.
    void Append(HXJson value) { m_items.push_back(std::move(value)); }
    const std::vector<HXJson>& Items() const { return m_items; }

    // Objects keep their keys sorted; Set replaces a value of the same key.
    void Set(const std::string& key, HXJson value) { m_members[key] = std::move(value); }
    // Null when the key is missing or this is no object.
    const HXJson* Find(std::string_view key) const;
    const std::map<std::string, HXJson, std::less<>>& Members() const { return m_members; }

    // Two-space indented UTF-8 text.
    std::string Write() const;
    // False with a message naming the byte offset when text is not one JSON value.
    static bool Parse(std::string_view text, HXJson& value, std::string& error);

private:
    void WriteTo(std::string& out, int indent) const;

    Type m_type = Type::Null;
    bool m_bool = false;
    int64_t m_number = 0;
    std::string m_string;
    std::vector<HXJson> m_items;
    std::map<std::string, HXJson, std::less<>> m_members;
};

// A JSON string literal for a UTF-8 text.
std::string JsonQuoted(std::string_view text);
