// The Qt forms of mrpsupport's dialogs, for a plug-in running in a Qt host. They use the
// host's application object; with no window, or no application, a plug-in gets none.
#pragma once

#include <memory>

#include "PluginDialogs.h"

class QWidget;

namespace mrpdialogs {

class QtFilterDialogs : public GeneralSpace::Dialogs {
public:
    explicit QtFilterDialogs(QWidget* parent) : m_parent(parent) {}

    void ShowMessage(std::string_view text) override;
    GeneralSpace::Bool EditLevel(GeneralSpace::LevelDialog kind, int32_t& level) override;
    GeneralSpace::Bool EditRgbLevels(float& red, float& green, float& blue) override;
    GeneralSpace::Bool EditList(GeneralSpace::ListDialogState& state) override;

private:
    QWidget* m_parent;
};

} // namespace mrpdialogs
