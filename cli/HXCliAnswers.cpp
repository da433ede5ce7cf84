/*
 * Checks the answers given in advance on the command line and hands them out as questions come up.
 * Add tests each KEY=CHOICE against a fixed table and stores it, and Take and Find look it up
 * later and mark it as used. Unused and MissingMessage report on those lookups, so they tell
 * something only after the questions have been asked.
 */
#include "HXCliAnswers.h"

#include <array>
#include <utility>

#include "HXQueryAnswers.h"

namespace {

// Choices are separated by bars and must not be empty, because an empty list is how Choices
// reports an unknown key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kQuestions = {{
    {HXQueryKey::kDepth, "existing|new"},
    {HXQueryKey::kPalette, "existing|new|both"},
    {HXQueryKey::kSize, "existing|new"},
    {HXQueryKey::kAudio, "existing|new"},
    {HXQueryKey::kRate, "existing|new"},
    {HXQueryKey::kDrop, "yes|no"},
    {"whole", "yes|no"},
    {"convert", "yes|no"},
    {"savepalette", "yes|no"},
    {"basechanged", "go-on|stop"},
}};

// Compares whole pieces between bars, so "new" matches "existing|new" but "exist" does not.
bool IsChoice(std::string_view choices, std::string_view value) {
    while (!choices.empty()) {
        const std::size_t bar = choices.find('|');
        if (choices.substr(0, bar) == value) {
            return true;
        }
        if (bar == std::string_view::npos) {
            break;
        }
        choices.remove_prefix(bar + 1);
    }
    return false;
}

} // namespace

std::string_view HXCliAnswers::Choices(std::string_view key) {
    for (const auto& [name, choices] : kQuestions) {
        if (name == key) {
            return choices;
        }
    }
    return {};
}

bool HXCliAnswers::Add(std::string_view keyAndChoice, std::string& error) {
    const std::size_t equals = keyAndChoice.find('=');
    if (equals == std::string_view::npos) {
        error = "--answer needs KEY=CHOICE, not '" + std::string(keyAndChoice) + "'";
        return false;
    }
    const std::string_view key = keyAndChoice.substr(0, equals);
    const std::string_view value = keyAndChoice.substr(equals + 1);
    const std::string_view choices = Choices(key);
    if (choices.empty()) {
        error = "unknown question '" + std::string(key) + "' in --answer";
        return false;
    }
    if (!IsChoice(choices, value)) {
        error = "--answer " + std::string(key) + " takes " + std::string(choices) + ", not '" +
                std::string(value) + "'";
        return false;
    }
    // emplace keeps the first answer and reports the clash, so even the same choice repeated is an
    // error.
    if (!m_answers.emplace(std::string(key), std::string(value)).second) {
        error = "--answer " + std::string(key) + " is given twice";
        return false;
    }
    return true;
}

std::optional<std::string> HXCliAnswers::Take(std::string_view key, std::string_view question) {
    if (std::optional<std::string> found = Find(key)) {
        return found;
    }
    // Only the first miss is kept, and the key and its question are set together so that the
    // message fits both.
    if (!m_missing) {
        m_missing = std::string(key);
        m_question = question;
    }
    return std::nullopt;
}

std::optional<std::string> HXCliAnswers::Find(std::string_view key) const {
    const auto found = m_answers.find(key);
    if (found == m_answers.end()) {
        return std::nullopt;
    }
    // Find marks the key too, though it is const, so an answer merely looked up no longer counts
    // as unused.
    m_used.insert(found->first);
    return found->second;
}

std::vector<std::string> HXCliAnswers::Unused() const {
    std::vector<std::string> unused;
    for (const auto& [key, choice] : m_answers) {
        if (!m_used.contains(key)) {
            unused.push_back(key + "=" + choice);
        }
    }
    return unused;
}

std::string HXCliAnswers::MissingMessage() const {
    if (!m_missing) {
        return {};
    }
    std::string text = "The question \"" + m_question + "\" needs an answer: --answer " +
                       *m_missing + "=" + std::string(Choices(*m_missing));
    return text;
}
