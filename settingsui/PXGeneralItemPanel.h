// The general page of an item's options window: the item's name, icon and
// note, where its file is (and a new file chosen for it), an address item's
// address, the application that opens it (from those the desktop lists for
// its file or address, rebuilt when the choice changes) and, for a folder,
// how its pop-up menu is sorted. One panel serves the layouts of every kind
// of item; it skips the controls a layout lacks.
#pragma once

#include "items/PXOpenWithChoices.h"
#include "settingsui/PXSettingsPanels.h"

#include <optional>
#include <vector>

class LPopupButton;

constexpr PaneIDT kOpenWithPane = FourCC("pOPW");
constexpr PaneIDT kFolderSortingPane = FourCC("pFMS");
constexpr PaneIDT kLocationPane = FourCC("pLCT");
constexpr PaneIDT kNotePane = FourCC("Note");
constexpr PaneIDT kItemIconPane = FourCC("Icon");
constexpr PaneIDT kAddressPane = FourCC("URL ");
constexpr PaneIDT kChooseFilePane = FourCC("Orig");

class TGeneralItemOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("GIOp");
    explicit TGeneralItemOptionsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    Boolean ObeyPanelCommand(CommandT command, LPane* target) override;
    Boolean FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) override;
    // Lists again the applications that open the item, its own choice
    // selected; the pop-up is disabled when none does.
    void RebuildOpenWithMenu();

private:
    CFURLRef CopyItemURL() const;
    OSStatus OpenWithChosen(SInt32 item);
    OSStatus StoreOpenWith(const FSRef* application, Boolean rebuildMenu);
    void ShowLocation();
    void ShowFolderSorting();
    void ShowNote();
    void ShowAddress();
    void ShowIcon();
    OSStatus NoteEdited();
    OSStatus AddressEdited();
    OSStatus IconDropped(void* drop);
    OSStatus ChooseNewFile();

    // The application of each item of the open-with pop-up (none for the
    // item that says there is no default, and for the last, "Other…").
    std::vector<std::optional<FSRef>> mApplications;
    std::optional<FSRef> mDefault;
    Boolean mNoteEdit = false;    // while the note field's text goes to the model
    Boolean mAddressEdit = false; // ... the address field's
};
