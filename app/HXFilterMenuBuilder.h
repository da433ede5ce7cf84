// Puts one menu item per edit filter into the movie windows' menu bar, under the menu and
// sub-menu the filter names, with command numbers from 33000 up in registry order. Plug-ins
// whose menu information names no menu, or conflicts with an item already there, are told
// about once, on the first build after loading.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class HXFilterRegistry;
class HXUserInterface;
class QAction;
class QObject;

class HXFilterMenuBuilder {
public:
    // Makes the item's action; the builder gives it its text and id.
    using ActionFactory = std::function<QAction*(uint32_t command, const QString& text)>;

    HXFilterMenuBuilder(HXUserInterface& ui, ActionFactory factory, QObject* menuOwner);

    // topLevel: the menu bar's top-level actions in order; a plain one that a filter needs
    // becomes a pop-up menu keeping its text. Re-entrant calls do nothing.
    void BuildFilterMenus(HXFilterRegistry& registry, const QList<QAction*>& topLevel);
    // Removes every item numbered 33000 to 34999, and sub-menus left empty by that.
    static void RemoveFilterMenus(const QList<QAction*>& topLevel);

    // Menu texts compare with the existing text's "&" skipped and the other unchanged.
    static bool SameText(const QString& existing, const QString& wanted);

private:
    HXUserInterface& m_ui;
    ActionFactory m_factory;
    QObject* m_menuOwner;
    bool m_building = false;
};
