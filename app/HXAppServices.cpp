/*
 * Holds the user interface, settings, clipboard and filter dialogs, and bundles them with a filter
 * registry once one is set.
 */
#include "HXAppServices.h"

#include <QWidget>

#include "CAboutDlg.h"

bool HXAppFilterDialogs::ShowApplicationAbout(HXWindow parent) {
    CAboutDlg dialog(static_cast<QWidget*>(parent));
    dialog.exec();
    return true;
}

HXAppServices::HXAppServices(std::function<QWidget*()> mainWindow, HXSettings* settings)
    : m_ownSettings(settings == nullptr ? std::make_unique<HXIniSettings>() : nullptr),
      m_settings(settings != nullptr ? settings : m_ownSettings.get()), m_ui(std::move(mainWindow)),
      m_filterDialogs(m_ui, *m_settings) {}

HXAppServices::~HXAppServices() = default;

void HXAppServices::SetRegistry(HXFilterRegistry* registry) {
    m_registry = registry;
    // A null registry drops the bundle.
    m_bundle = registry != nullptr
                   ? std::make_unique<HXServices>(
                         HXServices{m_ui, m_filterDialogs, m_clipboard, *m_settings, *registry})
                   : nullptr;
}
