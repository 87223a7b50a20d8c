// The general page of an item's options window: the item's name and note,
// where its file is, the application that opens it (from those the desktop
// lists for its file, rebuilt when the choice changes) and, for a folder,
// how its pop-up menu is sorted.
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

class TGeneralItemOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("GIOp");
    explicit TGeneralItemOptionsView(const PXLayoutObject& object);

    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    void ListenToMessage(MessageT message, void* ioParam) override;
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
    OSStatus NoteEdited();

    // The application of each item of the open-with pop-up (none for the
    // item that says there is no default, and for the last, "Other…").
    std::vector<std::optional<FSRef>> mApplications;
    std::optional<FSRef> mDefault;
    Boolean mNoteEdit = false; // while the note field's text goes to the model
};
