/*
 * Shows one dock item's name, location, note, address, icon, folder sorting and "open with"
 * application, and stores what the user changes. Controls are filled by UpdateAllControls and
 * UpdatePropertyControl, while edits arrive through ControlChanged and icon drops through
 * ListenToMessage. The item is looked up anew by dock, position and layer for each task, so a slot
 * that has gone is noticed. The edit flags stop a field from being refilled while its own text is
 * being stored. The "open with" menu and mApplications are built together and must stay in step,
 * because a menu item's number is the way into that list.
 */
#include "settingsui/PXGeneralItemPanel.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotFilePaths.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "scripting/PXPropertyRecording.h"
#include "settingsui/PXItemOptionsShowing.h"
#include "settingsui/PXItemOptionsWindow.h"

#include <array>
#include <string>

namespace {

// The string list the panel's texts come from; the three numbers below are indexes into it.
constexpr SInt16 kGeneralStrings = 128;
constexpr SInt16 kNoDefaultApplicationText = 310;
constexpr SInt16 kOtherApplicationText = 311;
constexpr SInt16 kChooseNewFileText = 249;
constexpr PaneIDT kItemShownNamePane = FourCC("SNam");
constexpr PaneIDT kItemShownNotePane = FourCC("SNot");
constexpr PaneIDT kItemShownAddressPane = FourCC("SURL");
constexpr OSType kAddressCode = FourCC("pURL");
const char* const kPanelSource = "GeneralItemOptionsView";
// The pop-up needs the default's item, one other and "Other…" before its
// last item can be "Other…".
constexpr SInt32 kFewestItemsWithOther = 3;

// The folder sorting pop-up's items, in order.
constexpr std::array<OSType, 4> kSortings = {FourCC("SNam"), FourCC("SCrD"), FourCC("SMdD"),
                                             FourCC("SKin")};

std::string IndString(SInt16 index) {
    // The temporary CFRef lives until the whole expression is done, so the string is released only
    // after its text has been converted.
    return PXStringUTF8(CFRef<CFStringRef>(CopyIndStringAsCFString(kGeneralStrings, index)).get());
}

bool IsFolderKind(OSType type, OSType creator) {
    const OSType finder = FourCC("MACS");
    // Type and creator must both fit: 'fold' with 'MACS' is a folder, but 'fold' with another
    // creator is not.
    return creator == finder &&
           (type == FourCC("fold") || type == FourCC("disk") || type == FourCC("SFld"));
}

} // namespace

TGeneralItemOptionsView::TGeneralItemOptionsView(const PXLayoutObject& object)
    : TSettingsPanel(object) {}

// The address field's code has a space, which a layout's list of codes
// cannot hold: the panel listens to it by hand.
void TGeneralItemOptionsView::FinishCreateSelf() {
    TSettingsPanel::FinishCreateSelf();
    LPane* address = FindPaneByID(kAddressPane);
    if (LBroadcaster* broadcaster = address ? address->GetValueBroadcaster() : nullptr)
        broadcaster->AddListener(this);
}

void TGeneralItemOptionsView::UpdateAllControls() {
    OSType creator = 0, type = 0;
    // When the item's type cannot be read, every control stays as it was, and the base class is
    // not called either.
    if (!HasObject() ||
        GetSlotTypeCreator(mObject.dock, mObject.position, mObject.layer, &creator, &type) != noErr)
        return;
    // Comes before the loop below, which finds the item's application through the list this call
    // builds.
    RebuildOpenWithMenu();
    if (IsFolderKind(type, creator))
        EnablePane(kFolderSortingPane);
    else
        DisablePane(kFolderSortingPane);
    if (IsTrashSlot(mObject.dock, mObject.position, mObject.layer))
        DisablePane(kItemIconPane); // the trash shows whether it holds anything
    else
        EnablePane(kItemIconPane);
    for (OSType code : {FourCC("pnam"), kAddressCode, FourCC("pNOT"), OSType(kItemIconPane),
                        OSType(kLocationPane), OSType(kOpenWithPane), OSType(kFolderSortingPane)})
        UpdatePropertyControl(code);
    TSettingsPanel::UpdateAllControls();
}

void TGeneralItemOptionsView::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    if (code == FourCC("pnam")) {
        // The location is shown again with the name, because ShowLocation falls back on the name
        // when the item has no path.
        CFRef<CFStringRef> name(mWindow->CopyObjectName());
        SetCFDescriptorForPaneID(kItemShownNamePane, name ? name.get() : CFSTR(""));
        ShowLocation();
    } else if (code == FourCC("pNOT")) {
        ShowNote();
    } else if (code == kAddressCode) {
        ShowAddress();
    } else if (code == OSType(kItemIconPane)) {
        ShowIcon();
    } else if (code == OSType(kLocationPane)) {
        ShowLocation();
    } else if (code == OSType(kFolderSortingPane)) {
        ShowFolderSorting();
    } else if (code == OSType(kOpenWithPane)) {
        FSRef chosen;
        const bool has = GetSlotOpenWithApplication(mObject.dock, mObject.position, mObject.layer,
                                                    &chosen) == noErr;
        // Item 1 stands for the default and is shown when the item has no choice or the choice is
        // not in the list. Entry i belongs to menu item i + 1: a match at mApplications[1] shows
        // item 2. Empty entries have no application and are passed over.
        SInt32 shown = 1;
        for (size_t i = 0; has && i < mApplications.size(); i++)
            if (mApplications[i] && IsEqualFSRef(&*mApplications[i], &chosen)) {
                shown = SInt32(i + 1);
                break;
            }
        SetValueForPaneID(kOpenWithPane, shown);
    }
}

void TGeneralItemOptionsView::ShowLocation() {
    CFStringRef path = nullptr;
    if (CopySlotFilePath(mObject.dock, mObject.position, mObject.layer, &path, false) != noErr)
        path = nullptr;
    // Owns whichever string is shown, the path or the name; both come from copying calls.
    CFRef<CFStringRef> shown(path ? path : mWindow->CopyObjectName());
    SetCFDescriptorForPaneID(kLocationPane, shown ? shown.get() : CFSTR(""));
}

namespace {

// Shows text in the edit field (unless it shows it already) and its caption.
void ShowFieldText(LView* panel, PaneIDT fieldID, PaneIDT captionID, CFStringRef text) {
    // The caption is set each time, but the field only when its text differs, so a field that is
    // already right is not rewritten.
    panel->SetCFDescriptorForPaneID(captionID, text);
    LPane* field = panel->FindPaneByID(fieldID);
    if (!field)
        return;
    CFRef<CFStringRef> shown(field->CopyCFDescriptor());
    if (!shown || !CFStringIsEquivalent(shown, text))
        field->SetCFDescriptor(text);
}

} // namespace

// No stored note shows as an empty field.
void TGeneralItemOptionsView::ShowNote() {
    CFStringRef note = nullptr;
    // While NoteEdited stores the typed text, an update for the note may come back here. The flag
    // leaves the field to the user then.
    if (mNoteEdit || GetSlotNote(mObject.dock, mObject.position, mObject.layer, &note) != noErr)
        return;
    ShowFieldText(this, kNotePane, kItemShownNotePane, note ? note : CFSTR(""));
}

void TGeneralItemOptionsView::ShowAddress() {
    const SlotRecord* slot = GetSlotRecord(mObject.dock, mObject.position, mObject.layer);
    // Only an item that holds an address has one to show. As with the note, the field is left
    // alone while AddressEdited is storing its text.
    if (mAddressEdit || !slot || !slot->urlItem)
        return;
    ShowFieldText(this, kAddressPane, kItemShownAddressPane, slot->url ? slot->url : CFSTR(""));
}

void TGeneralItemOptionsView::ShowIcon() {
    auto* well = dynamic_cast<TFocusImageWell*>(FindPaneByID(kItemIconPane));
    const SlotRecord* slot = GetSlotRecord(mObject.dock, mObject.position, mObject.layer);
    if (well && slot)
        well->SetIconRef(slot->icon);
}

// The typed address goes to the model as the user types; the same text
// changes nothing.
OSStatus TGeneralItemOptionsView::AddressEdited() {
    LPane* field = FindPaneByID(kAddressPane);
    const SlotRecord* slot = GetSlotRecord(mObject.dock, mObject.position, mObject.layer);
    CFRef<CFStringRef> text(field ? field->CopyCFDescriptor() : nullptr);
    // Nothing is stored without a field, a slot or an address item, or when the text is the stored
    // one.
    if (!text || !slot || !slot->urlItem || (slot->url && CFStringIsEquivalent(slot->url, text)))
        return noErr;
    // Set only around the setter, so that ShowAddress does not refill the field in the middle of
    // typing.
    mAddressEdit = true;
    const OSStatus err = SetSlotStringProperty(mObject.dock, mObject.position, mObject.layer,
                                               kAddressCode, text, false, false);
    mAddressEdit = false;
    // ShowAddress returns early during the edit and so leaves the caption alone; it is brought up
    // to date here.
    SetCFDescriptorForPaneID(kItemShownAddressPane, text);
    return err;
}

OSStatus TGeneralItemOptionsView::IconDropped(void* drop) {
    // TakeDroppedIconFamily gets the icon family out of the drop; the lambda only says which
    // item's icon property receives it.
    return TakeDroppedIconFamily(drop, [this](Handle family) {
        return SetSlotIconProperty(mObject.dock, mObject.position, mObject.layer,
                                   OSType(kItemIconPane), family, false);
    });
}

// Clear gives the item its own icon back.
Boolean TGeneralItemOptionsView::ObeyPanelCommand(CommandT command, LPane* target) {
    // Only Clear aimed at the icon well is handled here; other commands go on to the base class.
    if (!IsClearOfWell(command, target))
        return TSettingsPanel::ObeyPanelCommand(command, target);
    ClearWellIcon(
        [this](Handle family) {
            return SetSlotIconProperty(mObject.dock, mObject.position, mObject.layer,
                                       OSType(kItemIconPane), family, false);
        },
        kPanelSource);
    return true;
}

Boolean TGeneralItemOptionsView::FindPanelCommandStatus(CommandT command, LPane* target,
                                                        Boolean* enabled) {
    if (!IsClearOfWell(command, target))
        return TSettingsPanel::FindPanelCommandStatus(command, target, enabled);
    // Clear is offered only when there is a custom icon to take away and the dock may be changed.
    // An empty lookup disables it.
    const SlotRecord* slot = GetSlotRecord(mObject.dock, mObject.position, mObject.layer);
    *enabled = slot && slot->customIcon && !IsDockReadOnly(mObject.dock);
    return true;
}

namespace {

// The chooser's message: the item's plain name (an application's without
// ".app") in its text; none for an unnamed item.
std::string ChooseNewFileMessage(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFStringRef name = nullptr;
    if (CopySlotDisplayName(dock, position, layer, true, true, &name) != noErr || !name)
        return std::string();
    // Holds the copied name until the message has been made from it.
    CFRef<CFStringRef> held(name);
    CFRef<CFStringRef> text(CopyIndStringAsCFString(kGeneralStrings, kChooseNewFileText));
    // Puts the item's name into the text. If the text cannot be had, the chooser gets an empty
    // message.
    CFRef<CFStringRef> message(text ? CreateStringWithParam(name, text) : nullptr);
    return message ? PXStringUTF8(message.get()) : std::string();
}

// A document's item has no use for the key that opens the file manager's
// selection with an application: it goes, with its key.
OSStatus ForgetSelectionHotKey(DockHandle dock, SlotPosition position, SInt16 layer) {
    OSType creator = 0, type = 0;
    OSStatus err = GetSlotTypeCreator(dock, position, layer, &creator, &type);
    // Ends here both on an error and for an application, which keeps its setting and its key; err
    // is noErr in the second case.
    if (err != noErr || type == FourCC("APPL"))
        return err;
    err = SetSlotBooleanProperty(dock, position, layer, FourCC("pUOF"), false, true);
    // A chord marked as none stands for no key, so storing it takes the key away. This happens
    // only once the setting itself is off.
    HotKeyChord none{};
    none.none = true;
    if (err == noErr)
        err = SetSlotHotKeyProperty(dock, position, layer, FourCC("pOFK"), &none, true, true);
    return err;
}

// The rebuilt item is the dock's selection, on its layer, its window in front.
OSStatus SelectRebuiltItem(DockHandle dock, SlotPosition position, SInt16 layer) {
    // Each step runs only if those before it succeeded. The old selection goes first, so that the
    // rebuilt item is the only one selected, and the layer is switched before a slot on it is
    // selected.
    OSStatus err = DeselectAllSlots(dock, true, nullptr, false, false, false);
    if (err == noErr && (*dock)->currentLayer != layer)
        err = SwitchToLayer(dock, layer, true, true);
    if (err == noErr)
        err = SelectSlot(dock, position, layer, false, false, false);
    if (err == noErr)
        err = NotifyDockFocusChanged(dock);
    if (err == noErr)
        err = RecordSelection();
    // The window is opened last, and only when the selection was made and recorded.
    return err != noErr ? err : ShowSlotOptionsWindow(dock, position, layer);
}

} // namespace

// The user picks the item's new file in the chooser, which opens at its
// present file. A file that describes no item takes the item out of its
// slot, which closes this window: nothing of the panel is touched then.
// A choice outlived by its item changes nothing.
OSStatus TGeneralItemOptionsView::ChooseNewFile() {
    // Copies, because the panel may be gone by the time the chooser returns or the slot is
    // rebuilt. From the chooser on, only these locals are used, and later changes must keep to
    // that.
    const DockHandle dock = mObject.dock;
    const SlotPosition position = mObject.position;
    const SInt16 layer = mObject.layer;
    FSRef present, chosen;
    Boolean changed = false;
    // Finding no present file is no failure: the chooser is then given no file to start from.
    const bool hasPresent =
        ResolveSlotToFile(dock, position, layer, &present, &changed, false) == noErr;
    const std::string message = ChooseNewFileMessage(dock, position, layer);
    OSStatus err = RunFileDialog([&] {
        return PXRunChooseObjectDialog(message.c_str(), hasPresent ? &present : nullptr, false,
                                       &chosen);
    });
    // Cancelling leaves the item alone and is not reported as an error.
    if (err == userCanceledErr)
        return noErr;
    if (err != noErr)
        return err;
    // The item may have gone while the chooser was up.
    if (GetDockIndex(dock) == 0 || IsSlotEmpty(dock, position, layer))
        return noErr;
    // The rebuild below may have to tell the user something, so the program comes to the front and
    // waiting windows are updated first.
    ComeToFrontForAlert();
    UpdatePendingWindows();
    // Recorded before the slot is touched, so when the recording fails the item still has its old
    // file.
    err = RecordSlotLocation(dock, position, layer, &chosen);
    if (err != noErr)
        return err;
    if (SetSlotFile(dock, position, layer, &chosen, false) != noErr) {
        // The rebuild has told the user why.
        RemoveSlot(dock, position, layer, true, false);
        // Answered as success, so that the failure the user has already been told about is not
        // reported again.
        return noErr;
    }
    err = ForgetSelectionHotKey(dock, position, layer);
    return err != noErr ? err : SelectRebuiltItem(dock, position, layer);
}

// The same text as the stored note changes nothing.
OSStatus TGeneralItemOptionsView::NoteEdited() {
    LPane* field = FindPaneByID(kNotePane);
    CFRef<CFStringRef> text(field ? field->CopyCFDescriptor() : nullptr);
    // Only looked at for the comparison and not released here, unlike the field's text, which the
    // CFRef owns.
    CFStringRef note = nullptr;
    if (!text || GetSlotNote(mObject.dock, mObject.position, mObject.layer, &note) != noErr)
        return noErr;
    if (note && CFStringIsEquivalent(note, text))
        return noErr;
    // Keeps ShowNote from refilling the field while the setter runs; it must be off again
    // afterwards, or later notes would not be shown.
    mNoteEdit = true;
    const OSStatus err = SetSlotStringProperty(mObject.dock, mObject.position, mObject.layer,
                                               FourCC("pNOT"), text, false, false);
    mNoteEdit = false;
    return err;
}

void TGeneralItemOptionsView::ShowFolderSorting() {
    OSType sorting = 0;
    GetSlotEnumProperty(mObject.dock, mObject.position, mObject.layer, kFolderSortingPane,
                        &sorting);
    // A sorting that is not in the table, such as the starting 0, shows item 1. 'SMdD' is at index
    // 2 and so shows item 3.
    SInt32 item = 1;
    for (size_t i = 0; i < kSortings.size(); i++)
        if (kSortings[i] == sorting)
            item = SInt32(i + 1);
    SetValueForPaneID(kFolderSortingPane, item);
}

// Gives the URL whose possible applications fill the "open with" menu. The caller owns the result.
// Null means there is nothing to offer, and the menu is then disabled.
CFURLRef TGeneralItemOptionsView::CopyItemURL() const {
    const SlotRecord* slot = GetSlotRecord(mObject.dock, mObject.position, mObject.layer);
    if (!slot)
        return nullptr;
    // An address item has no file to resolve, so its URL is made from the text. Text that does not
    // form a URL gives null.
    if (slot->urlItem)
        return slot->url ? CFURLCreateWithString(nullptr, slot->url, nullptr) : nullptr;
    // Applications open themselves; the Finder item has nothing to open.
    if (slot->fileType == FourCC("APPL") || slot->fileType == FourCC("FNDR"))
        return nullptr;
    FSRef file;
    Boolean changed = false;
    // An item whose file cannot be found has no URL, so its menu offers no applications.
    if (ResolveSlotToFile(mObject.dock, mObject.position, mObject.layer, &file, &changed, false) !=
        noErr)
        return nullptr;
    return CFURLCreateFromFSRef(nullptr, &file);
}

void TGeneralItemOptionsView::RebuildOpenWithMenu() {
    auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID(kOpenWithPane));
    if (!popup || !HasObject())
        return;
    // Menu, list and default are emptied together. A default left over from before would make
    // StoreOpenWith compare with the wrong application.
    popup->RemoveAllItems();
    mApplications.clear();
    mDefault.reset();
    FSRef chosen;
    const bool hasChosen =
        GetSlotOpenWithApplication(mObject.dock, mObject.position, mObject.layer, &chosen) == noErr;
    CFRef<CFURLRef> url(CopyItemURL());
    const std::vector<PXOpenWithChoice> choices =
        url ? OpenWithChoicesForURL(url, hasChosen ? &chosen : nullptr)
            : std::vector<PXOpenWithChoice>();
    // Item 1 must stand for the default. When the choices do not begin with one, a "no default"
    // item takes that place, with an empty entry so that the numbers still agree. A default and
    // one other application give three items: the default, the other and "Other…".
    if (choices.empty() || !choices.front().isDefault) {
        popup->AppendItem(IndString(kNoDefaultApplicationText));
        mApplications.emplace_back();
    }
    for (const PXOpenWithChoice& choice : choices) {
        popup->AppendItem(PXStringUTF8(choice.name.get()));
        mApplications.emplace_back(choice.application);
        if (choice.isDefault)
            mDefault = choice.application;
    }
    // With no choices the menu holds only the "no default" item, which is shown disabled, and
    // "Other…" is not added.
    if (choices.empty()) {
        popup->Disable();
        return;
    }
    popup->AppendItem(IndString(kOtherApplicationText));
    // "Other…" names no application, but it needs an entry so that the list is as long as the
    // menu.
    mApplications.emplace_back();
    popup->Enable();
    // The items are new, so the item's own choice has to be picked again.
    UpdatePropertyControl(kOpenWithPane);
}

// The stored choice is empty whenever the item opens with its default.
OSStatus TGeneralItemOptionsView::StoreOpenWith(const FSRef* application, Boolean rebuildMenu) {
    CFRef<CFStringRef> text(CFStringCreateCopy(nullptr, CFSTR("")));
    // Choosing the default explicitly stores the same empty text as choosing none, so the item
    // follows the default if that changes later.
    if (application && !(mDefault && IsEqualFSRef(application, &*mDefault))) {
        CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, application));
        // Without a URL for the application nothing is stored, and the earlier choice stays.
        if (!url)
            return fnfErr;
        text.reset(CFStringCreateCopy(nullptr, CFURLGetString(url)));
    } else {
        rebuildMenu = false;
    }
    return SetSlotStringProperty(mObject.dock, mObject.position, mObject.layer,
                                 OSType(kOpenWithPane), text, false, rebuildMenu);
}

OSStatus TGeneralItemOptionsView::OpenWithChosen(SInt32 item) {
    const SInt32 count = SInt32(mApplications.size());
    // Numbers outside the list are ignored, which also keeps the index below in range.
    if (item < 1 || item > count)
        return noErr;
    // With four items, item 4 opens the chooser, while item 2 takes the application at
    // mApplications[1].
    if (count >= kFewestItemsWithOther && item == count) {
        FSRef application;
        if (!ChooseApplication(&application)) {
            UpdatePropertyControl(kOpenWithPane); // back to the item's choice
            return noErr;
        }
        // The application picked in the chooser may not be in the menu yet, so a rebuild is asked
        // for.
        return StoreOpenWith(&application, true);
    }
    const std::optional<FSRef>& application = mApplications[size_t(item - 1)];
    // An empty entry is passed on as null, which StoreOpenWith takes as the default.
    return StoreOpenWith(application ? &*application : nullptr, false);
}

// Sends each control's message to its handler. Only the two pop-ups use value; the edit fields are
// read by their handlers.
OSStatus TGeneralItemOptionsView::ControlChanged(MessageT message, SInt32 value) {
    if (message == MessageT(kNotePane))
        return NoteEdited();
    if (message == MessageT(kAddressPane))
        return AddressEdited();
    if (message == MessageT(kChooseFilePane))
        return ChooseNewFile();
    if (message == MessageT(kOpenWithPane))
        return OpenWithChosen(value);
    if (message == MessageT(kFolderSortingPane)) {
        // Item 1 and any number outside the table store the first sorting. Item 3 takes index 2,
        // 'SMdD'.
        const bool known = value >= 2 && value <= SInt32(kSortings.size());
        return SetSlotEnumProperty(mObject.dock, mObject.position, mObject.layer,
                                   OSType(kFolderSortingPane),
                                   kSortings[known ? size_t(value - 1) : 0], false, false);
    }
    return noErr;
}

void TGeneralItemOptionsView::ListenToMessage(MessageT message, void* ioParam) {
    // The applications on offer have changed, so the menu is built anew, which also shows the
    // item's choice again.
    if (message == msg_OpenWithChanged) {
        if (HasObject())
            RebuildOpenWithMenu();
        return;
    }
    // The well sends the drop itself in ioParam, not a control's value, so the message is handled
    // here and does not go on to the base class.
    if (message == MessageT(kItemIconPane)) {
        const OSStatus err = HasObject() ? IconDropped(ioParam) : noErr;
        // A drop that failed is reported first and then thrown, so that the sender learns of it
        // too.
        if (ReportError(err, kPanelSource, __LINE__) != 0)
            throw ExceptionCode(err);
        return;
    }
    TSettingsPanel::ListenToMessage(message, ioParam);
}
