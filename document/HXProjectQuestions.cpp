/*
 * Answers a document's questions either from a kept project step or by asking the wrapped user
 * interface and dialogs, and notes the result in both cases. Begin selects the mode and must come
 * before each operation, since the step pointer and the noted answers are shared by all the
 * questions that follow. Yes/no boxes get their key from the message text, while the choice
 * dialogs bring a fixed key and share one template. After an operation the noted answers hold what
 * is needed to repeat it.
 */
#include "HXProjectQuestions.h"

#include "HXDocumentStrings.h"
#include "HXQueryAnswers.h"

// Questions are recognised by their wording, so a message reworded elsewhere must be changed here
// too, or its answer is no longer noted or replayed. For example, "Blur can only be applied to 256
// colour movies." contains both fragments of the second test and gives "convert".
std::string ProjectQuestionKey(std::string_view text) {
    // Filters on part of a 256-colour movie: whole=yes applies to the whole movie, whole=no
    // converts the whole movie to true colour first.
    if (text == HXDocumentText::kWholeMovieOnly ||
        text.starts_with("This filter cannot be applied to part of a 256 colour movie.")) {
        return "whole";
    }
    // A filter that needs another colour depth: convert=yes converts the whole movie.
    if (text.find(" can only be applied to ") != std::string_view::npos &&
        text.find(" colour movies.") != std::string_view::npos) {
        return "convert";
    }
    // The export's offers to convert depth or size.
    if (text == HXDocumentText::kConvertTo256 || text == HXDocumentText::kConvertToTrueColour ||
        text.starts_with("This operation can only be performed on ")) {
        return "convert";
    }
    return {};
}

// The step is kept as a pointer, not copied, so it must stay alive until the next Begin. Passing
// null goes back to asking the person.
void HXProjectQuestions::Begin(const HXProjectStep* replaying) {
    m_replaying = replaying;
    m_taken.clear();
}

const std::string* HXProjectQuestions::Replayed(const std::string& key) const {
    if (m_replaying == nullptr) {
        return nullptr;
    }
    // Uses find because operator[] would insert a missing key and cannot be used on a const map. A
    // missing key gives null, so a step without that answer still leads to a real question.
    const auto found = m_replaying->answers.find(key);
    return found == m_replaying->answers.end() ? nullptr : &found->second;
}

HXAnswer HXProjectQuestions::MessageBox(std::string_view text, HXButtons buttons,
                                        HXMessageIcon icon) {
    // A box with only an OK button has nothing to decide, so it is given the empty key and goes
    // straight to the user interface.
    const std::string key = buttons == HXButtons::Ok ? std::string() : ProjectQuestionKey(text);
    if (key.empty()) {
        return m_ui.MessageBox(text, buttons, icon);
    }
    if (const std::string* replayed = Replayed(key)) {
        // The replayed answer is noted again, so a repeated operation ends with the same record as
        // the first one.
        m_taken[key] = *replayed;
        return *replayed == "yes" ? HXAnswer::Yes : HXAnswer::No;
    }
    const HXAnswer answer = m_ui.MessageBox(text, buttons, icon);
    // Any other answer, such as a cancel, is passed back but leaves no entry, because the kept
    // form knows only "yes" and "no".
    if (answer == HXAnswer::Yes || answer == HXAnswer::No) {
        m_taken[key] = answer == HXAnswer::Yes ? "yes" : "no";
    }
    return answer;
}

template <typename Ask> HXQueryChoice HXProjectQuestions::Choice(const std::string& key, Ask ask) {
    if (const std::string* replayed = Replayed(key)) {
        m_taken[key] = *replayed;
        return QueryChoiceNamed(*replayed);
    }
    // The dialog is wrapped in a callable so that it opens only when no kept answer was found.
    const HXQueryChoice choice = ask();
    if (choice != HXQueryChoice::Cancel) {
        m_taken[key] = std::string(QueryChoiceName(choice));
    }
    return choice;
}

HXQueryChoice HXProjectQuestions::AskColourDepth(std::string_view existing,
                                                 std::string_view added) {
    return Choice(HXQueryKey::kDepth, [&] { return m_dialogs.AskColourDepth(existing, added); });
}

HXQueryChoice HXProjectQuestions::AskPalette() {
    return Choice(HXQueryKey::kPalette, [&] { return m_dialogs.AskPalette(); });
}

HXQueryChoice HXProjectQuestions::AskResize(std::string_view existing, std::string_view added,
                                            int& resample) {
    return Choice(HXQueryKey::kSize,
                  [&] { return m_dialogs.AskResize(existing, added, resample); });
}

HXQueryChoice HXProjectQuestions::AskAudioFormat(std::string_view existing,
                                                 std::string_view added) {
    return Choice(HXQueryKey::kAudio, [&] { return m_dialogs.AskAudioFormat(existing, added); });
}

bool HXProjectQuestions::AskFrameRate(uint32_t existing, uint32_t added,
                                      HXFrameRateChoice& choice) {
    // The rate alone decides whether to replay. With "existing" kept and no drop entry, choice
    // becomes keepExisting true and dropDuplicate true, and the answers noted are "existing" and
    // "yes".
    if (const std::string* rate = Replayed(HXQueryKey::kRate)) {
        const std::string* drop = Replayed(HXQueryKey::kDrop);
        choice = FrameRateChoiceNamed(
            *rate, drop != nullptr ? std::optional<std::string_view>(*drop) : std::nullopt);
        m_taken[HXQueryKey::kRate] = *rate;
        m_taken[HXQueryKey::kDrop] = std::string(DropName(choice));
        return true;
    }
    if (!m_dialogs.AskFrameRate(existing, added, choice)) {
        return false;
    }
    m_taken[HXQueryKey::kRate] = std::string(FrameRateName(choice));
    m_taken[HXQueryKey::kDrop] = std::string(DropName(choice));
    return true;
}

bool HXProjectQuestions::AskConvertFrameRate(uint32_t current, uint32_t& duration,
                                             bool& dropDuplicate) {
    // Both values come from fields of the step, not from its keyed answers, so nothing is added to
    // the noted answers here.
    if (m_replaying != nullptr) {
        duration = m_replaying->duration;
        dropDuplicate = m_replaying->flag;
        return true;
    }
    return m_dialogs.AskConvertFrameRate(current, duration, dropDuplicate);
}

HXAnswer HXProjectQuestions::AskSavePalette(bool& doNotAskAgain) {
    // Saving the palette is no part of the movie: a re-created operation does not offer it.
    if (m_replaying != nullptr) {
        doNotAskAgain = false;
        return HXAnswer::No;
    }
    return m_dialogs.AskSavePalette(doNotAskAgain);
}

bool HXProjectQuestions::ShowFrameRateLow(int rate) {
    // While replaying, the test stops at the first operand: the dialog stays closed and the result
    // is false.
    return m_replaying == nullptr && m_dialogs.ShowFrameRateLow(rate);
}
