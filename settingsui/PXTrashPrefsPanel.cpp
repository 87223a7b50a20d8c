/*
 * Connects the desktop-trash controls to the preference setters in both directions. User actions
 * come in through ControlChanged, ControlMessage and ObeyPanelCommand, which turn them into setter
 * calls; UpdatePropertyControl goes the other way and shows the stored value for one code. The
 * three icon codes serve as preference code, pane ID and message at once, so IsIconCode can route
 * all three. mTextEdit links the two directions for the name: it is set while a typed name is
 * being stored, and the field is not rewritten during that time. Codes and commands that need
 * nothing special here fall through to TPrefsPanel.
 */
#include "settingsui/PXTrashPrefsPanel.h"

#include "app/PXCommands.h"
#include "foundation/PXErrors.h"
#include "foundation/PXLabelText.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

// A macro and not a function, so that __LINE__ gives the line where it is used.
#define REPORT(err) ReportError((err), "TrashPrefsView", __LINE__)

namespace {

constexpr OSType kShowTrash = FourCC("pSDT");
constexpr OSType kIconSize = FourCC("pTRS");
constexpr OSType kTextSize = FourCC("pDTS");
constexpr OSType kNamePosition = FourCC("pTNP");
constexpr OSType kTrashName = FourCC("pCTN");
constexpr OSType kEmptyIcon = FourCC("pETI");
constexpr PaneIDT kSizeCaption = FourCC("TRSD");
constexpr MessageT kTrashDefaultsButton = FourCC("Defa");
constexpr OSType kIcons[] = {FourCC("pETI"), FourCC("pFTI"), FourCC("pEJI")};

// The name position's buttons, in the order of the stored value (0 bottom,
// 1 right, 2 top, 3 left), with the enumerator each stands for.
constexpr std::pair<PaneIDT, OSType> kNamePositions[] = {
    {FourCC("Bott"), FourCC("Botm")},
    {FourCC("Righ"), FourCC("Rigt")},
    {FourCC("Top "), FourCC("Top ")},
    {FourCC("Left"), FourCC("Left")},
};

// The standard icon and text sizes.
constexpr SInt32 kStandardIconSize = 48, kStandardTextSize = 12;
// The Boolean settings the defaults button restores, and their values.
constexpr std::pair<OSType, Boolean> kStandardSwitches[] = {
    {FourCC("pDTN"), true},  {FourCC("pDTC"), true},  {FourCC("pDTY"), false},
    {FourCC("pSCT"), false}, {FourCC("pFDT"), false}, {FourCC("pDTB"), false},
    {FourCC("pDTM"), false}, {FourCC("pSTW"), true},  {FourCC("pDTE"), true},
    {FourCC("pDTA"), true},  {FourCC("pDTL"), false},
};

bool IsIconCode(OSType code) {
    return std::find(std::begin(kIcons), std::end(kIcons), code) != std::end(kIcons);
}

// An empty icon family: the system's icon of that kind.
OSStatus SetSystemIcon(OSType code) {
    // The handle belongs to this function and is disposed of whether or not the setter succeeded,
    // so the setter's error is kept first and returned afterwards.
    Handle empty = NewHandle(0);
    if (!empty)
        return memFullErr;
    const OSStatus err = SetIconPref(code, empty, false);
    DisposeHandle(empty);
    return err;
}

} // namespace

TTrashPrefsView::TTrashPrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

void TTrashPrefsView::FinishCreateSelf() {
    // The name position's buttons tell the panel which one was turned on.
    for (const auto& [pane, enumerator] : kNamePositions)
        if (LPane* button = FindPaneByID(pane))
            if (LBroadcaster* broadcaster = button->GetValueBroadcaster())
                broadcaster->AddListener(this);
    TPrefsPanel::FinishCreateSelf();
}

void TTrashPrefsView::UpdateAllControls() {
    if (!InPrefsWindow())
        return;
    for (OSType code : {kShowTrash, kIconSize, kIcons[0], kIcons[1], kIcons[2], kNamePosition,
                        kTrashName, kTextSize})
        UpdatePropertyControl(code);
    TPrefsPanel::UpdateAllControls();
}

void TTrashPrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    if (IsIconCode(code)) {
        IconRef icon = nullptr;
        auto* well = dynamic_cast<TFocusImageWell*>(FindPaneByID(PaneIDT(code)));
        // AcquireTrashIcon hands over a reference, which is released once the well has been given
        // the icon. On failure the well keeps what it showed.
        if (well && AcquireTrashIcon(code, &icon) == noErr && icon) {
            well->SetIconRef(icon);
            ReleaseIconRef(icon);
        }
    } else if (code == kNamePosition) {
        // The stored value is the index into kNamePositions: 2 turns on the pane 'Top '. A value
        // of 4 or more lies past the table and leaves the buttons as they are.
        const UInt8 position = gPrefs.DesktopTrashNamePosition;
        if (position < std::size(kNamePositions))
            SetValueForPaneID(kNamePositions[position].first, 1);
    } else if (code == kTrashName) {
        LPane* field = FindPaneByID(kNamePane);
        if (field && !mTextEdit)
            ShowTextInField(field, CFRef<CFStringRef>(CopyDesktopTrashName()));
    } else if (code == kTextSize) {
        UpdateTextSizeMenu();
    } else {
        TPrefsPanel::UpdatePropertyControl(code);
    }
    // The size's own control was left to the base class above; only the caption is added here,
    // "48x48" for 48.
    if (code == kIconSize) {
        const std::string size = std::to_string(gPrefs.DesktopTrashIconSize);
        if (LPane* caption = FindPaneByID(kSizeCaption))
            caption->SetCFDescriptor(CFRef<CFStringRef>(CFStringCreateWithCString(
                nullptr, (size + "x" + size).c_str(), kCFStringEncodingUTF8)));
    }
    // Shown again, the trash takes its empty icon first: a paste sets it
    // (while the page shows, so that no other page loses its focus).
    if (code == kShowTrash && gPrefs.ShowTrashOnDesktop && IsVisible())
        if (auto* well = dynamic_cast<TFocusImageWell*>(FindPaneByID(PaneIDT(kEmptyIcon))))
            well->TakeKeyboardFocus();
}

// The first item whose text is the size; none leaves the menu as it is.
void TTrashPrefsView::UpdateTextSizeMenu() {
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(PaneIDT(kTextSize)));
    if (!menu)
        return;
    const std::string size = std::to_string(gPrefs.DesktopTrashTextSize);
    // Items are compared as whole text, so 12 finds an item reading "12" but not one reading "12
    // pt".
    for (SInt32 item = 1; item <= menu->GetMaxValue(); ++item)
        if (menu->GetItemText(item) == size) {
            menu->SetValue(item);
            return;
        }
}

OSStatus TTrashPrefsView::ControlChanged(MessageT message, SInt32 value) {
    switch (message) {
    case kIconSize:
        return SetLongPref(kIconSize, SnapIconSize(SInt16(value)), false);
    case kTextSize: {
        auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(PaneIDT(kTextSize)));
        // The value is the item's number, not the size, so the size is read from the item's text.
        // A missing menu or a text without a leading number gives 0, and then nothing is stored.
        const SInt32 size = menu ? std::atoi(menu->GetItemText(value).c_str()) : 0;
        return size > 0 ? SetLongPref(kTextSize, size, false) : noErr;
    }
    case kTrashDefaultsButton:
        return RestoreDefaults();
    default:
        break;
    }
    // A button that reports 0 was turned off and stores nothing; one turned on stores its
    // enumerator, so 'Righ' stores 'Rigt'.
    for (const auto& [pane, enumerator] : kNamePositions)
        if (message == pane)
            return value ? SetEnumPref(kNamePosition, enumerator, false) : noErr;
    return TPrefsPanel::ControlChanged(message, value);
}

OSStatus TTrashPrefsView::ControlMessage(MessageT message, void* ioParam) {
    if (IsIconCode(OSType(message)))
        return IconDropped(OSType(message), ioParam);
    if (message == kNamePane)
        return NameTyped();
    return TPrefsPanel::ControlMessage(message, ioParam);
}

OSStatus TTrashPrefsView::IconDropped(OSType code, void* drop) {
    return TakeDroppedIconFamily(
        drop, [code](Handle family) { return SetIconPref(code, family, false); });
}

OSStatus TTrashPrefsView::NameTyped() {
    LPane* field = FindPaneByID(kNamePane);
    CFRef<CFStringRef> text(field ? field->CopyCFDescriptor() : nullptr);
    if (!text)
        return noErr;
    // Should storing the name lead back to UpdatePropertyControl, the flag keeps the field from
    // being rewritten under the user's typing. It has to be cleared after a failure too, or the
    // field would stop following the setting.
    mTextEdit = true;
    const OSStatus err = SetTextPref(kTrashName, text, false);
    mTextEdit = false;
    return err;
}

OSStatus TTrashPrefsView::RestoreDefaults() {
    // err keeps the first failure and each later step runs only while it is clear. With no early
    // return, EnableScreenUpdates is reached after a failure too and balances this call. Settings
    // changed before the failure keep their new values.
    DisableScreenUpdates();
    OSStatus err = noErr;
    for (OSType code : {FourCC("pFTI"), FourCC("pETI"), FourCC("pEJI")})
        if (!err && FindPaneByID(PaneIDT(code)))
            err = SetSystemIcon(code);
    if (!err)
        err = SetLongPref(kIconSize, kStandardIconSize, false);
    if (!err)
        err = SetLongPref(kTextSize, kStandardTextSize, false);
    if (!err) // the empty name is the standard one
        err = SetTextPref(kTrashName, CFSTR(""), false);
    if (!err)
        err = SetEnumPref(kNamePosition, kNamePositions[0].second, false);
    for (const auto& [code, on] : kStandardSwitches)
        if (!err)
            err = SetBoolPref(code, on, false);
    // The place comes last, so it is reset only when every setting before it was stored.
    if (!err)
        err = ResetDesktopTrashPlacement();
    EnableScreenUpdates();
    return err;
}

// ---- The icon wells and the clipboard ----

OSStatus TTrashPrefsView::CopyIcon(OSType code) {
    // Having no family for the code is not an error; the clipboard then keeps what it had.
    CFRef<CFDataRef> family(CopyTrashIconFamily(code));
    if (!family)
        return noErr;
    // Built with an explicit length, since icon data can hold zero bytes that would end a C string
    // early.
    const std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(family)),
                            size_t(CFDataGetLength(family)));
    return PXPutClipboardOffers({{"image/x-icns", bytes}});
}

Boolean TTrashPrefsView::ObeyPanelCommand(CommandT command, LPane* target) {
    // With no target the code is 0, which is none of the icon codes, so the base class gets the
    // command. The cast below also turns away a pane of another class that has such an ID.
    const OSType code = target ? OSType(target->GetPaneID()) : 0;
    if (!IsIconCode(code) || !dynamic_cast<TFocusImageWell*>(target))
        return TPrefsPanel::ObeyPanelCommand(command, target);
    OSStatus err = noErr;
    switch (command) {
    case ::kCopyCommand:
        err = CopyIcon(code);
        break;
    case ::kCutCommand:
        err = CopyIcon(code);
        // The icon is replaced only when copying reported no error, so a failed copy does not lose
        // it.
        if (!err)
            err = SetSystemIcon(code);
        break;
    case ::kClearCommand:
        err = SetSystemIcon(code);
        break;
    default:
        return TPrefsPanel::ObeyPanelCommand(command, target);
    }
    // The command counts as handled even after an error, which is reported here because the
    // Boolean result cannot carry it.
    REPORT(err);
    return true;
}

Boolean TTrashPrefsView::FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) {
    const OSType code = target ? OSType(target->GetPaneID()) : 0;
    // The three commands tested are the ones ObeyPanelCommand carries out itself; a command added
    // there needs its status here too.
    if (!IsIconCode(code) || !dynamic_cast<TFocusImageWell*>(target) ||
        (command != ::kCutCommand && command != ::kCopyCommand && command != ::kClearCommand))
        return TPrefsPanel::FindPanelCommandStatus(command, target, enabled);
    // The system's icon cannot be taken away.
    *enabled = command == ::kCopyCommand || HasCustomTrashIcon(code);
    return true;
}
