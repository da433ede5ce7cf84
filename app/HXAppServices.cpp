#include "HXAppServices.h"

#include <QWidget>

#include "CAboutDlg.h"
#include "HXVideoSourceManagerFilter.h"

bool HXAppFilterDialogs::ShowApplicationAbout(HXWindow parent) {
    CAboutDlg dialog(static_cast<QWidget*>(parent));
    dialog.exec();
    return true;
}

HXAppServices::HXAppServices(std::function<QWidget*()> mainWindow, HXSettings* settings)
    : m_ownSettings(settings == nullptr ? std::make_unique<HXQtSettings>() : nullptr),
      m_settings(settings != nullptr ? settings : m_ownSettings.get()), m_ui(std::move(mainWindow)),
      m_previousSettings(SetSettings(m_settings)), m_previousUi(SetUserInterface(&m_ui)),
      m_previousFilterDialogs(SetFilterDialogs(&m_filterDialogs)),
      m_previousClipboard(SetClipboard(&m_clipboard)) {}

HXAppServices::~HXAppServices() {
    SetApplyFilterRegistry(nullptr);
    SetClipboard(m_previousClipboard);
    SetFilterDialogs(m_previousFilterDialogs);
    SetUserInterface(m_previousUi);
    SetSettings(m_previousSettings);
}

void HXAppServices::SetRegistry(HXFilterRegistry* registry) {
    m_registry = registry;
    SetApplyFilterRegistry(registry);
}
