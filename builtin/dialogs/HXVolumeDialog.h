// "Volume": the percentage change of the sound's level, -100 to 10000 (-100 to 100 on the
// slider).
#pragma once

#include "HXDialogBase.h"
#include "HXLinkedValue.h"

#include <memory>

class HXVolumeDialog : public HXDialogBase {
public:
    static constexpr int kMinimum = -100;
    static constexpr int kMaximum = 10000;
    static constexpr int kSliderMaximum = 100;

    HXVolumeDialog(int level, QWidget* parent);
    ~HXVolumeDialog() override;

    int Level() const { return m_level->Value(); }

private:
    std::unique_ptr<HXLinkedValue> m_level;
};
