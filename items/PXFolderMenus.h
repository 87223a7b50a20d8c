// The folder pop-up menu of a folder or disk item: the folder's contents as a
// tree of menus (subfolders are read only when their menu opens), sorted as
// the item says, and a section of commands for the item itself. PopUp shows
// it beside the item and tells what was chosen as a FolderMenuAction.
#pragma once

#include "app/EventLoopTimer.h"
#include "items/PXOpenWithChoices.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"
#include "platform/images/Images.h"
#include "platform/menus/Menus.h"
#include "platform/sound/Sound.h"

#include <memory>
#include <vector>

// What a choice in a folder pop-up menu asks for.
enum FolderMenuAction : SInt32 {
    kFolderMenuNothing = 0,
    kFolderMenuOpenFile = 1,
    kFolderMenuOpenSlot = 2,
    kFolderMenuShowSlot = 3,
    kFolderMenuSlotOptions = 4,
    kFolderMenuEjectSlot = 5,
    kFolderMenuSlotInfo = 6,
    kFolderMenuTrashSlot = 7,
    kFolderMenuLabel = 8,
    kFolderMenuOpenPreviewed = 9,
    kFolderMenuFileInfo = 10,
    kFolderMenuTrashFile = 11,
    kFolderMenuRevealFile = 12,
    kFolderMenuCopyToDock = 14,
    kFolderMenuFileToDesktop = 15,
    kFolderMenuRemoveFromDock = 16,
    kFolderMenuKeepInDock = 17,
    kFolderMenuCopyClipping = 18,
    kFolderMenuExcludeFromDock = 19,
    kFolderMenuSortByName = 20, // then creation date, modification date, kind
};

// At most this many items are read from one folder.
constexpr UInt32 kFolderMenuMaxEntries = 512;

// One menu of the tree: owns its menu and the submenus hung below its items.
class TSubMenu {
public:
    TSubMenu(MenuID id, const FSRef* file);
    virtual ~TSubMenu();
    TSubMenu(const TSubMenu&) = delete;
    TSubMenu& operator=(const TSubMenu&) = delete;

    MenuRef GetMenu() const { return mMenu; }
    MenuID GetID() const { return mID; }
    const FSRef* GetFile() const { return mHasFile ? &mFile : nullptr; }
    // This submenu or the first of its tree with the id; null when none.
    TSubMenu* FindSubMenu(MenuID id);

protected:
    void AddChild(TSubMenu* child) { mChildren.emplace_back(child); }
    // The file's commands after a separator: open (and, while submenu ids
    // last, the applications that open it in a submenu), info, show, move
    // to the trash.
    void AppendFileCommands();
    void AddOpenWith();
    MenuRef mMenu = nullptr;

private:
    FSRef mFile{};
    std::vector<std::unique_ptr<TSubMenu>> mChildren;
    MenuID mID;
    bool mHasFile;
};

// A folder's contents. The root fills at once; deeper levels on first opening.
struct FolderMenuEntry;

class TFileSubMenu : public TSubMenu {
public:
    TFileSubMenu(MenuID id, const FSRef* folder, SInt16 depth, OSType sorting,
                 Boolean reverseDates);
    // The not-found menu: one disabled item.
    explicit TFileSubMenu(MenuID id);
    void Fill();

private:
    static void Opening(MenuRef menu, void* self);
    // Its item, file, icon, label and, for a folder or an alias of one, the
    // folder's own submenu.
    void AppendEntry(const FolderMenuEntry& entry, MenuItemIndex item);
    bool mFilled = false;
    SInt16 mDepth;
    OSType mSorting;
    Boolean mReverseDates;
};

// A file's preview: its picture (a picture file, a PDF's first page or an
// icon file, fitted into the preview size and never enlarged; the start of
// a text file), then lines about it (its kind, its size with a picture's
// pixel dimensions, its date) and, with commands, what can be done with the
// file. Filled on first opening.
class TPreviewSubMenu : public TSubMenu {
public:
    TPreviewSubMenu(MenuID id, const FSRef* file, Boolean hasCommands);
    // Whether the file gets a preview: a picture, PDF, icon or plain text
    // file (not a folder or package) with data, small enough to be read.
    static bool HasPreview(const FSRef* file);
    void Fill();

private:
    enum Kind { kNoPreview, kImage, kPDF, kIconFile, kText };
    static Kind KindOf(const FSRef* file);
    static void Opening(MenuRef menu, void* self);
    void AddLine(CFStringRef text);
    // The size, with the picture's pixel dimensions when there is one.
    void AddSizeLine(const FSCatalogInfo& info, CGImageRef image);
    // What the picture tells of itself: the camera's, the colour's and the
    // rights' groups of lines, each after a separator, a value that is not
    // there leaving out its line.
    void AddImageInfo(const PXImageMetadata& metadata);
    void AddCommands();
    bool mFilled = false;
    Boolean mHasCommands;
};

// The applications that open one file, the desktop's default first, and a
// last entry that asks for any other. Filled on first opening.
class TOpenWithSubMenu : public TSubMenu {
public:
    TOpenWithSubMenu(MenuID id, const FSRef* file);
    void Fill();
    // Opens the file with the application of the item, or one the user
    // picks for the last entry, applying the dock's after-open action.
    OSStatus Choose(DockHandle dock, MenuItemIndex item);

private:
    static void Opening(MenuRef menu, void* self);
    bool mFilled = false;
};

// A movie's or a sound's preview: the movie plays in the menu (stepped
// every sixth of a second) while the menu is open, from its start at each
// opening, and stops when the menu closes; a sound plays under the dimmed
// sound icon. Lines: the kind, the size with the duration (and a movie's
// pixel size), the date; with commands, what can be done with the file.
// Filled on first opening.
class TMovieSubMenu : public TSubMenu, public TEventLoopTimer {
public:
    TMovieSubMenu(MenuID id, const FSRef* file, Boolean hasCommands);
    ~TMovieSubMenu() override;
    // Whether the file is a movie or a sound (not a folder or package),
    // with data.
    static bool HasMovie(const FSRef* file);
    void Fill();
    void TimerFired() override;
    Boolean IsPlaying() const { return mPlaying; }

private:
    static void Opening(MenuRef menu, void* self);
    static void Showing(MenuRef menu, Boolean shown, void* self);
    void AddLine(CFStringRef text);
    // The first picture, or the dimmed sound icon, as the preview item.
    void AddPreviewItem();
    void ShowFrame();
    Movie mMovie = nullptr;
    MenuItemIndex mPreviewItem = 0;
    Rect mBox{};
    bool mFilled = false;
    bool mStarted = false;
    Boolean mPlaying = false;
    Boolean mHasCommands;
};

// The preview submenu the file gets: a picture's or text's, a movie's or
// sound's; null when it gets none.
TSubMenu* NewPreviewSubMenu(MenuID id, const FSRef* file, Boolean hasCommands);

class TFilePopupMenu {
public:
    TFilePopupMenu(DockHandle dock, SlotPosition position, SInt16 layer, Boolean upperHalf,
                   OSType sorting);
    ~TFilePopupMenu();
    TFilePopupMenu(const TFilePopupMenu&) = delete;
    TFilePopupMenu& operator=(const TFilePopupMenu&) = delete;

    // Shows the menu beside the slot (global rectangle) and answers the
    // choice; file and label are written for the codes that carry them.
    SInt32 PopUp(DockHandle dock, const Rect& slot, Boolean sideways, Boolean rightHalf,
                 Boolean lowerHalf, FSRef* file, UInt8* label);

private:
    void AddCommands(DockHandle dock, SlotPosition position, SInt16 layer);
    SInt32 ActionOf(DockHandle dock, SInt32 choice, FSRef* file, UInt8* label);
    std::unique_ptr<TFileSubMenu> mRoot;
    MenuRef mCommands = nullptr; // the menu the commands are in (root or own)
    MenuRef mSortMenu = nullptr;
    MenuItemIndex mPickerItem = 0;
    UInt8 mLabel = 0;
    OSType mSorting;
    Boolean mCommandsAtEnd = false;
};

// The item menus' texts: string list 136, by item.
enum ItemMenuText : SInt16 {
    kItemOptionsText = 1,
    kQuitText = 2,
    kEmptyTrashText = 3,
    kShowText = 4,
    kInfoText = 5,
    kHideText = 6,
    kHideOthersText = 7,
    kShowAllText = 8,
    kForceQuitText = 9,
    kOpenText = 10,
    kRecentDocumentsText = 11,
    kShowApplicationText = 12,
    kEjectText = 13,
    kEnclosingText = 14,
    kWindowsText = 15,
    kCopyURLText = 17,
    kContentsText = 18,
    kMoveToTrashText = 19,
    kOpenWithText = 20,
    kDefaultApplicationText = 21,
    kBringToFrontText = 22,
    kMinimiseWindowText = 23,
    kOtherApplicationText = 24,
    kClearMenuText = 25,
    kPreviewText = 26,
    kNoPreviewText = 27,
    kItemWordText = 28,
    kItemsWordText = 29,
    kCopyClippingText = 31,
    kEmptyDiskTrashText = 32,
    kMakePlainTextText = 33,
    kMakeURLItemText = 34,
    kMakeClippingText = 35,
    kEditClippingText = 42,
    kQuitNamedText = 39,
    kForceQuitNamedText = 40,
    kKeepInDockText = 44,
    kRemoveFromDockText = 45,
    kPasteIntoText = 46,
    kEmptyTrashAskingText = 49,
    kMoreText = 50,
    kExcludeFromDockText = 51,
    kSortText = 52,
    kZoomWindowText = 53,
    kCloseWindowText = 54,
};

// Appends each application of choices (the desktop's default one marked),
// each carrying its file, then a separator and the entry that asks for any
// other application.
void AppendOpenWithItems(MenuRef menu, const std::vector<PXOpenWithChoice>& choices);
// The file's icon on the menu's item when "DrawIconsInMenus" asks for
// icons; the menu keeps its own reference.
void SetMenuItemFileIcon(MenuRef menu, MenuItemIndex item, const FSRef* file);

// The menu id of a folder's contents inside the contextual menu.
constexpr MenuID kContextFolderContentsMenuID = 147;
// The sorting submenu: by name, creation date, modification date, kind.
constexpr MenuID kFolderSortingMenuID = 203;
// The sorting submenu with a mark on the item of each order in use ('-'
// when several are).
MenuRef NewFolderSortingMenu(const std::vector<OSType>& inUse);
OSType FolderSortingOfItem(MenuItemIndex item);
