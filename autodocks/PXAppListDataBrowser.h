// The application list of the settings windows ('ApDB'): one row per
// application of an application list of the preferences (an AppListArray),
// each row a TAppListItem with the application's icon and name, type,
// creator and bundle identifier. The list reads and writes the stored form,
// sorts by each column, removes the selected rows, and takes applications
// dragged onto it: application files (desktop entries, executables) from
// the file manager, promised files, and slots dragged out of a dock. A drag
// holding anything that is no application is refused whole.
//
// Each change the user makes in the list (a drop, a removal) ends with the
// list's value message, which the window holding it hears and stores.
#pragma once

#include "platform/ui/Layouts.h"
#include "windows/PXSettingsListBrowsers.h"

// The columns' properties.
constexpr DataBrowserPropertyID kAppListNameProperty = FourCC("Name");
constexpr DataBrowserPropertyID kAppListTypeProperty = FourCC("Type");
constexpr DataBrowserPropertyID kAppListCreatorProperty = FourCC("Crea");
constexpr DataBrowserPropertyID kAppListIdentifierProperty = FourCC("Iden");

// The codes of a row read from a name entry.
constexpr OSType kAppListNoCode = FourCC("----");

class TAppListItem : public LDataBrowserItem {
public:
    // Copies the strings; what cannot be found (icon, name) stays empty.
    TAppListItem(OSType type, OSType creator, CFStringRef bundleIdentifier, CFStringRef name);
    ~TAppListItem() override;
    OSStatus GetSetItemData(DataBrowserPropertyID property, LDataBrowserCell& cell,
                            Boolean setValue) override;

    OSType GetType() const { return mType; }
    OSType GetCreator() const { return mCreator; }
    // Borrowed; null when the row has none.
    CFStringRef GetName() const { return mName.get(); }
    CFStringRef GetBundleIdentifier() const { return mBundleIdentifier.get(); }
    CFStringRef GetTypeText() const { return mTypeText.get(); }
    CFStringRef GetCreatorText() const { return mCreatorText.get(); }

private:
    void FindIconAndName();

    OSType mType;
    OSType mCreator;
    IconRef mIcon = nullptr;
    CFRef<CFStringRef> mName;
    CFRef<CFStringRef> mTypeText;
    CFRef<CFStringRef> mCreatorText;
    CFRef<CFStringRef> mBundleIdentifier;
};

class TAppListDataBrowser : public TSettingsListDataBrowser {
public:
    static constexpr ClassIDT class_ID = FourCC("ApDB");
    TAppListDataBrowser(PaneIDT id, const std::vector<LDataBrowserColumn>& columns,
                        DataBrowserPropertyID sortProperty, UInt32 selectionFlags);

    // Makes the rows those of the list (null empties it); tells nobody.
    void SetAppList(CFArrayRef list);
    // A new AppListArray of the rows in the order shown (the caller releases it).
    CFMutableArrayRef CopyAppList() const;
    // Whether a row stands for that application.
    Boolean ContainsApp(OSType type, OSType creator, CFStringRef bundleIdentifier,
                        CFStringRef name) const;

    Boolean CompareItems(const LDataBrowserItem* item1, const LDataBrowserItem* item2,
                         DataBrowserPropertyID sortProperty) const override;
    Boolean DragIsAcceptable(const LDataBrowserDrop& drop) override;
    // Adds the application of the file (a desktop entry, a program) unless
    // a row stands for it, then tells the value message; true when added.
    Boolean AddApplicationFile(const std::string& path);
    Boolean ReceiveDrop(const LDataBrowserDrop& drop) override;

private:
    // Adds a row unless one stands for the application; true when added.
    Boolean AddApp(OSType type, OSType creator, CFStringRef bundleIdentifier, CFStringRef name);
    Boolean ReceivePromise(const std::string& name);
    Boolean ReceiveSlots(const PXSlotTransfer& slots);
    Boolean AddSlotApplication(DockHandle dock, SlotPosition position, SInt16 layer);
};

// Lets layouts hold application lists.
void RegisterAppListDataBrowser();
