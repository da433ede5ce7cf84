// The answers given with --answer KEY=CHOICE to the questions the document and the filters
// ask, and the first question that found no answer, so the command can say which --answer
// is missing.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HXCliAnswers {
public:
    // False, with an error, for an unknown key, an unknown choice or a key given twice.
    bool Add(std::string_view keyAndChoice, std::string& error);

    // The choice given for `key`; empty when none was given, which is noted as missing
    // together with the question's text.
    std::optional<std::string> Take(std::string_view key, std::string_view question);

    // The choice given for `key`, without noting anything when there is none.
    std::optional<std::string> Find(std::string_view key) const;

    // The answers given as KEY=CHOICE that no question asked for, in key order.
    std::vector<std::string> Unused() const;

    bool HasMissing() const { return m_missing.has_value(); }
    // "The question ... needs an answer: --answer depth=existing|new".
    std::string MissingMessage() const;

    // "existing|new" for a known key, empty otherwise.
    static std::string_view Choices(std::string_view key);

private:
    std::map<std::string, std::string, std::less<>> m_answers;
    mutable std::set<std::string, std::less<>> m_used;
    std::optional<std::string> m_missing;
    std::string m_question;
};
