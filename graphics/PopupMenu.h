#pragma once
// PopupMenu and PopupMenuItem: the portable model of a popup menu, which the window layer
// turns into a native menu (Graphics::ShowPopupMenu). A menu owns its items; an item owns
// its submenu. [editor thread]

#include "core/PtrList.h"
#include "core/TextBuffer.h"

class PopupMenu;

class PopupMenuItem
{
public:
    enum Flags : int
    {
        kGrayed = 1,
        kDisabled = 2,
        kChecked = 4,
        kSeparator = 8,
    };

    // text none counts as ""; submenu, when given, becomes owned by the item.
    explicit PopupMenuItem(const char* text, int flags = 0, PopupMenu* submenu = nullptr);
    ~PopupMenuItem();
    PopupMenuItem(const PopupMenuItem&) = delete;
    PopupMenuItem& operator=(const PopupMenuItem&) = delete;

    TextBuffer text;
    PopupMenu* submenu;
    int flags;
};

class PopupMenu
{
public:
    // prefix: 0 no item numbering, 1, 2 or 3 digits of 1-based numbering.
    explicit PopupMenu(int prefix = 0) : prefix(prefix) {}
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Appends an item, taking ownership; answers it, or none (and deletes it) when the list
    // cannot grow.
    PopupMenuItem* AddItem(PopupMenuItem* item);
    PopupMenuItem* ItemAt(int index) const { return items.Get(index); }
    int ItemCount() const { return items.Count(); }

    int prefix;
    // Index of the chosen item, -1 until one is chosen; set on the menu that holds it.
    int chosenIndex = -1;
    OwnedPtrList<PopupMenuItem> items;
};
