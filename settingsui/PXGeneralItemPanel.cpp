#include "settingsui/PXGeneralItemPanel.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotFilePaths.h"
#include "items/PXSlotResolving.h"
#include "model/PXItemInfo.h"
#include "model/PXSlots.h"
#include "platform/ui/ControlWidgets.h"
#include "settingsui/PXItemOptionsWindow.h"

#include <array>
#include <string>

namespace {

constexpr SInt16 kGeneralStrings = 128;
constexpr SInt16 kNoDefaultApplicationText = 310;
constexpr SInt16 kOtherApplicationText = 311;
// The pop-up needs the default's item, one other and "Other…" before its
// last item can be "Other…".
constexpr SInt32 kFewestItemsWithOther = 3;

// The folder sorting pop-up's items, in order.
constexpr std::array<OSType, 4> kSortings = {FourCC("SNam"), FourCC("SCrD"), FourCC("SMdD"),
                                             FourCC("SKin")};

std::string IndString(SInt16 index) {
    return PXStringUTF8(CFRef<CFStringRef>(CopyIndStringAsCFString(kGeneralStrings, index)).get());
}

bool IsFolderKind(OSType type, OSType creator) {
    const OSType finder = FourCC("MACS");
    return creator == finder &&
           (type == FourCC("fold") || type == FourCC("disk") || type == FourCC("SFld"));
}

} // namespace

TGeneralItemOptionsView::TGeneralItemOptionsView(const PXLayoutObject& object)
    : TSettingsPanel(object) {}

void TGeneralItemOptionsView::UpdateAllControls() {
    OSType creator = 0, type = 0;
    if (!HasObject() ||
        GetSlotTypeCreator(mObject.dock, mObject.position, mObject.layer, &creator, &type) != noErr)
        return;
    RebuildOpenWithMenu();
    if (IsFolderKind(type, creator))
        EnablePane(kFolderSortingPane);
    else
        DisablePane(kFolderSortingPane);
    for (OSType code :
         {FourCC("pnam"), OSType(kLocationPane), OSType(kOpenWithPane), OSType(kFolderSortingPane)})
        UpdatePropertyControl(code);
    TSettingsPanel::UpdateAllControls();
}

void TGeneralItemOptionsView::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    if (code == FourCC("pnam")) {
        CFRef<CFStringRef> name(mWindow->CopyObjectName());
        SetCFDescriptorForPaneID(FourCC("SNam"), name ? name.get() : CFSTR(""));
        ShowLocation();
    } else if (code == FourCC("pNOT")) {
        ShowNote();
    } else if (code == OSType(kLocationPane)) {
        ShowLocation();
    } else if (code == OSType(kFolderSortingPane)) {
        ShowFolderSorting();
    } else if (code == OSType(kOpenWithPane)) {
        FSRef chosen;
        const bool has = GetSlotOpenWithApplication(mObject.dock, mObject.position, mObject.layer,
                                                    &chosen) == noErr;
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
    CFRef<CFStringRef> shown(path ? path : mWindow->CopyObjectName());
    SetCFDescriptorForPaneID(kLocationPane, shown ? shown.get() : CFSTR(""));
}

// No stored note shows as an empty field.
void TGeneralItemOptionsView::ShowNote() {
    LPane* field = FindPaneByID(kNotePane);
    CFStringRef note = nullptr;
    if (!field || mNoteEdit ||
        GetSlotNote(mObject.dock, mObject.position, mObject.layer, &note) != noErr)
        return;
    CFRef<CFStringRef> shown(field->CopyCFDescriptor());
    if (!shown || !CFStringIsEquivalent(shown, note ? note : CFSTR("")))
        field->SetCFDescriptor(note ? note : CFSTR(""));
}

// The same text as the stored note changes nothing.
OSStatus TGeneralItemOptionsView::NoteEdited() {
    LPane* field = FindPaneByID(kNotePane);
    CFRef<CFStringRef> text(field ? field->CopyCFDescriptor() : nullptr);
    CFStringRef note = nullptr;
    if (!text || GetSlotNote(mObject.dock, mObject.position, mObject.layer, &note) != noErr)
        return noErr;
    if (note && CFStringIsEquivalent(note, text))
        return noErr;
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
    SInt32 item = 1;
    for (size_t i = 0; i < kSortings.size(); i++)
        if (kSortings[i] == sorting)
            item = SInt32(i + 1);
    SetValueForPaneID(kFolderSortingPane, item);
}

CFURLRef TGeneralItemOptionsView::CopyItemURL() const {
    const SlotRecord* slot = GetSlotRecord(mObject.dock, mObject.position, mObject.layer);
    if (!slot)
        return nullptr;
    if (slot->urlItem)
        return slot->url ? CFURLCreateWithString(nullptr, slot->url, nullptr) : nullptr;
    // Applications open themselves; the Finder item has nothing to open.
    if (slot->fileType == FourCC("APPL") || slot->fileType == FourCC("FNDR"))
        return nullptr;
    FSRef file;
    Boolean changed = false;
    if (ResolveSlotToFile(mObject.dock, mObject.position, mObject.layer, &file, &changed, false) !=
        noErr)
        return nullptr;
    return CFURLCreateFromFSRef(nullptr, &file);
}

void TGeneralItemOptionsView::RebuildOpenWithMenu() {
    auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID(kOpenWithPane));
    if (!popup || !HasObject())
        return;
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
    if (choices.empty()) {
        popup->Disable();
        return;
    }
    popup->AppendItem(IndString(kOtherApplicationText));
    mApplications.emplace_back();
    popup->Enable();
    UpdatePropertyControl(kOpenWithPane);
}

// The stored choice is empty whenever the item opens with its default.
OSStatus TGeneralItemOptionsView::StoreOpenWith(const FSRef* application, Boolean rebuildMenu) {
    CFRef<CFStringRef> text(CFStringCreateCopy(nullptr, CFSTR("")));
    if (application && !(mDefault && IsEqualFSRef(application, &*mDefault))) {
        CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, application));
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
    if (item < 1 || item > count)
        return noErr;
    if (count >= kFewestItemsWithOther && item == count) {
        FSRef application;
        if (!ChooseApplication(&application)) {
            UpdatePropertyControl(kOpenWithPane); // back to the item's choice
            return noErr;
        }
        return StoreOpenWith(&application, true);
    }
    const std::optional<FSRef>& application = mApplications[size_t(item - 1)];
    return StoreOpenWith(application ? &*application : nullptr, false);
}

OSStatus TGeneralItemOptionsView::ControlChanged(MessageT message, SInt32 value) {
    if (message == MessageT(kNotePane))
        return NoteEdited();
    if (message == MessageT(kOpenWithPane))
        return OpenWithChosen(value);
    if (message == MessageT(kFolderSortingPane)) {
        const bool known = value >= 2 && value <= SInt32(kSortings.size());
        return SetSlotEnumProperty(mObject.dock, mObject.position, mObject.layer,
                                   OSType(kFolderSortingPane),
                                   kSortings[known ? size_t(value - 1) : 0], false, false);
    }
    return noErr;
}

void TGeneralItemOptionsView::ListenToMessage(MessageT message, void* ioParam) {
    if (message == msg_OpenWithChanged) {
        if (HasObject())
            RebuildOpenWithMenu();
        return;
    }
    TSettingsPanel::ListenToMessage(message, ioParam);
}
