/*
 * Rebuilds the filter items in the movie windows' menus from the registry's edit filters. A build
 * strips the items numbered in the filter range, then takes the filters in registry order, finds
 * or makes the menu and sub-menu they name, and asks the action factory for an item with the next
 * free number. That number is stored in the filter as well, which ties the command to it. The
 * registry's dirty flag is read before the loop and cleared after it, and decides whether filters
 * left without an item are reported.
 */
#include "HXFilterMenuBuilder.h"

#include <QAction>
#include <QMenu>

#include <cstring>
#include <string>

#include "HXAppStrings.h"
#include "HXDocumentStrings.h"
#include "HXFilterRegistry.h"
#include "HXUserInterface.h"

namespace {

constexpr uint32_t kFirst = 33000;
constexpr uint32_t kLast = 34999;

// The length is bounded by the field's size, so a text that fills its field without a closing NUL
// does not run on into the next field.
QString FixedText(const char* field, std::size_t size) {
    return QString::fromUtf8(field, static_cast<qsizetype>(::strnlen(field, size)));
}

// The number is read from the action's data(), so the factory has to store it there; an item
// without it would survive the removal and then conflict with its own successor.
bool IsFilterCommand(const QAction* action) {
    bool ok = false;
    const uint32_t id = action->data().toUInt(&ok);
    return ok && id >= kFirst && id <= kLast && action->menu() == nullptr;
}

// Removes the filter items of `menu`; true when the menu is empty afterwards.
bool RemoveFrom(QMenu* menu) {
    // actions() returns a list of its own, so taking actions out of the menu does not disturb the
    // loop.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (RemoveFrom(sub)) {
                menu->removeAction(action);
                sub->deleteLater();
            }
        } else if (IsFilterCommand(action)) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    return menu->actions().isEmpty();
}

} // namespace

HXFilterMenuBuilder::HXFilterMenuBuilder(HXUserInterface& ui, ActionFactory factory,
                                         QObject* menuOwner)
    : m_ui(ui), m_factory(std::move(factory)), m_menuOwner(menuOwner) {}

bool HXFilterMenuBuilder::SameText(const QString& existing, const QString& wanted) {
    QString plain = existing;
    plain.remove(QLatin1Char('&'));
    return plain == wanted;
}

// The result of RemoveFrom() is not used here, so a top-level menu stays in the bar even when
// nothing is left in it.
void HXFilterMenuBuilder::RemoveFilterMenus(const QList<QAction*>& topLevel) {
    for (QAction* top : topLevel) {
        if (QMenu* menu = top->menu()) {
            RemoveFrom(menu);
        }
    }
}

void HXFilterMenuBuilder::BuildFilterMenus(HXFilterRegistry& registry,
                                           const QList<QAction*>& topLevel) {
    // A nested call, for instance while a message box is open, would delete the items the outer
    // loop is still adding and hand out the same numbers again.
    if (m_building) {
        return;
    }
    m_building = true;
    RemoveFilterMenus(topLevel);
    uint32_t next = kFirst;
    const bool report = registry.MenusDirty();
    for (const std::unique_ptr<HXEditFilter>& filter : registry.EditFilters()) {
        const MRPEDITFILTERINFO& info = filter->GetEditFilterInfo();
        const QString menuName = FixedText(info.menu, sizeof info.menu);
        // A filter with an empty menu name gets neither an item nor a message.
        if (menuName.isEmpty()) {
            continue;
        }
        const QString subName = FixedText(info.subMenu, sizeof info.subMenu);
        const QString item = FixedText(info.item, sizeof info.item);
        bool conflict = false;
        bool added = false;
        QMenu* target = nullptr;
        for (QAction* top : topLevel) {
            if (!SameText(top->text(), menuName)) {
                continue;
            }
            if (top->menu() == nullptr) {
                auto* popup = new QMenu(top->text());
                // setMenu() does not take ownership, so the menu owner becomes the parent. The
                // Popup flag is passed along because setParent() with a parent alone would clear
                // the window flags.
                popup->setParent(qobject_cast<QWidget*>(m_menuOwner), Qt::Popup);
                top->setMenu(popup);
            }
            target = top->menu();
            break;
        }
        if (target != nullptr && !subName.isEmpty()) {
            QMenu* sub = nullptr;
            for (QAction* entry : target->actions()) {
                if (!SameText(entry->text(), subName)) {
                    continue;
                }
                if (entry->menu() != nullptr) {
                    sub = entry->menu();
                } else {
                    // A plain item already has the sub-menu's name. The filter is then given up
                    // rather than shown a second entry with the same text.
                    conflict = true;
                }
                break;
            }
            if (sub == nullptr && !conflict) {
                sub = target->addMenu(subName);
            }
            target = conflict ? nullptr : sub;
        }
        if (target != nullptr) {
            for (const QAction* entry : target->actions()) {
                if (!entry->isSeparator() && SameText(entry->text(), item)) {
                    conflict = true;
                    break;
                }
            }
            // The range holds 2000 numbers, 33000 to 34999. A number is used up only when the
            // factory really makes an action, so the items stay numbered without gaps.
            if (!conflict && next <= kLast) {
                if (QAction* action = m_factory(next, item)) {
                    target->addAction(action);
                    filter->SetCommandId(next);
                    ++next;
                    added = true;
                }
            }
        }
        // Without a conflict the cause is a menu name not found in the bar, a used-up number range
        // or a factory that made nothing; these share the "invalid" text.
        if (!added && report) {
            const std::string module = filter->GetModuleName();
            const std::string text = FormatText(
                std::string(conflict ? HXAppText::kMenuConflict : HXAppText::kMenuInvalid).c_str(),
                module);
            m_ui.MessageBox(text, HXButtons::Ok, HXMessageIcon::Stop);
        }
    }
    registry.SetMenusDirty(false);
    m_building = false;
}
