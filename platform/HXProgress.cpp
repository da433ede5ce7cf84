/*
 * Keeps the state of a long operation and redraws it through Update on each change. Update runs
 * before the cancel flag is read, so a cancel raised inside it already makes that same Set call
 * return false.
 */
#include "HXProgress.h"

#include <cstdio>

bool HXProgress::SetText(std::string_view text) {
    m_text = text;
    Update();
    return !IsCancelled();
}

bool HXProgress::SetRange(int32_t minimum, int32_t maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    Update();
    return !IsCancelled();
}

bool HXProgress::SetPos(int32_t position) {
    m_position = position;
    Update();
    return !IsCancelled();
}

void HXSilentProgress::Update() {
    ++m_updates;
    // With a limit of 3 the third update cancels; a negative limit turns this off.
    if (m_cancelAfter >= 0 && m_updates >= m_cancelAfter) {
        Cancel();
    }
}

void HXConsoleProgress::Update() {
    if (!m_enabled) {
        return;
    }
    // The 64-bit difference cannot overflow. Range 10 to 60 at position 35 gives 25 * 100 / 50 =
    // 50; an empty or reversed range shows 0.
    const int64_t span = int64_t{GetMaximum()} - GetMinimum();
    int percent = span > 0 ? static_cast<int>((int64_t{GetPos()} - GetMinimum()) * 100 / span) : 0;
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (percent == m_lastPercent && GetText() == m_lastText) {
        return;
    }
    m_lastPercent = percent;
    m_lastText = GetText();
    std::fprintf(stderr, "\r%s %3d%%", GetText().c_str(), percent);
    std::fflush(stderr);
    m_lineOpen = true;
}

HXConsoleProgress::~HXConsoleProgress() {
    if (m_lineOpen) {
        std::fputc('\n', stderr);
    }
}
