// The services every operation of the editor needs: the user interface, the filters' dialogs,
// the clipboard, the settings and the filter registry. This is the one place that hands them
// to the core.
#pragma once

#include <functional>
#include <memory>

#include "HXIniSettings.h"
#include "HXQtClipboard.h"
#include "HXQtFilterDialogs.h"
#include "HXQtUserInterface.h"
#include "HXServices.h"

class HXFilterRegistry;
class HXSettings;

// The built-in filters' dialogs, and the application's about box for filters without one.
class HXAppFilterDialogs : public HXQtFilterDialogs {
public:
    using HXQtFilterDialogs::HXQtFilterDialogs;
    bool ShowApplicationAbout(HXWindow parent) override;
};

class HXAppServices {
public:
    // settings null: the shared settings file.
    HXAppServices(std::function<QWidget*()> mainWindow, HXSettings* settings = nullptr);
    ~HXAppServices();
    HXAppServices(const HXAppServices&) = delete;
    HXAppServices& operator=(const HXAppServices&) = delete;

    // The registry exists only once the splash shows; the bundle the core gets is made then.
    void SetRegistry(HXFilterRegistry* registry);

    HXQtUserInterface& ui() { return m_ui; }
    HXFilterDialogs& filterDialogs() { return m_filterDialogs; }
    HXClipboard& clipboard() { return m_clipboard; }
    HXSettings& settings() { return *m_settings; }
    HXFilterRegistry* registry() const { return m_registry; }
    // What documents are made with; valid while a registry is set.
    const HXServices& bundle() const { return *m_bundle; }

private:
    std::unique_ptr<HXIniSettings> m_ownSettings;
    HXSettings* m_settings;
    HXQtUserInterface m_ui;
    HXAppFilterDialogs m_filterDialogs;
    HXQtClipboard m_clipboard;
    HXFilterRegistry* m_registry = nullptr;
    std::unique_ptr<HXServices> m_bundle;
};
