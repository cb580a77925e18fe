/*
 * Builds menu items that own their submenus, and appends items to a menu, deleting any item its
 * list cannot take.
 */
#include "graphics/PopupMenu.h"

PopupMenuItem::PopupMenuItem(const char* text, int flags, PopupMenu* submenu) : submenu(submenu), flags(flags)
{
    this->text.Set(text);
}

PopupMenuItem::~PopupMenuItem()
{
    delete submenu;
}

PopupMenuItem* PopupMenu::AddItem(PopupMenuItem* item)
{
    if (!item)
        return nullptr;
    if (!items.Add(item))
    {
        delete item;
        return nullptr;
    }
    return item;
}
