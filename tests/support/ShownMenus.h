// Reads and works the pop-up menus the program shows, through their
// accessible objects: the names and states a screen reader is given, and the
// accessible "click" action a screen reader's user performs.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct PXShownMenuItem {
    std::string name;
    bool enabled;
    bool icon = false; // an image is drawn beside its text
};

// Calls act from the event loop once a pop-up menu is shown (the menu runs
// its own loop, so the test acts from inside it). Only the first shown menu
// triggers it.
void PXTestWhenMenuShown(std::function<void()> act);
// The visible items of the most recently shown menu (a submenu once open).
std::vector<PXShownMenuItem> PXTestShownMenuItems();
// Performs the accessible click of the visible item of that name in the most
// recently shown menu; false when there is none.
bool PXTestChooseShownMenuItem(const std::string& name);
// The centre on the screen of the visible item of that name in the most
// recently shown menu, or else of a menu bar shown in a window of the
// program; false when there is none.
bool PXTestShownMenuItemCentre(const std::string& name, int* x, int* y);
// Moves the pointer (XTest) to the centre of that item, and clicks there
// with the first button; false when the item is not shown.
bool PXTestPointAtShownMenuItem(const std::string& name);
bool PXTestClickShownMenuItem(const std::string& name);
// An entry of a menu bar shown in a window of the program that shows a
// command key: its text, the key as it shows it ("ctrl+shift+s": ctrl, shift,
// alt and super, in that order, then the key's name), and whether it can be
// chosen. Hidden alternates of an entry are listed too.
struct PXShownMenuKey {
    std::string name;
    std::string keys;
    bool enabled;
};
std::vector<PXShownMenuKey> PXTestShownMenuBarKeys();
// The titles of the menu bars shown in windows of the program, and whether
// each can be opened.
std::vector<PXShownMenuItem> PXTestShownMenuBarTitles();
// Closes every shown menu without a choice.
void PXTestDismissShownMenus();
// Whether any pop-up menu is shown.
bool PXTestMenuShown();
