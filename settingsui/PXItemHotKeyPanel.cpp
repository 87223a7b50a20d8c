/*
 * Ties the check boxes and buttons for an item's hot keys to the properties of the slot that
 * mObject points at. A row pairs the code of a use flag with the code of its key, and each code is
 * also the ID of the pane that shows it. UpdateAllControls fills every row and then lets ShowRows
 * pick the ones that suit the kind of item. ControlChanged stores a check box's value at once,
 * while a button's message opens the key-entry dialog through CaptureKey.
 */
#include "settingsui/PXItemHotKeyPanel.h"

#include "app/PXHotKeyDialog.h"
#include "app/PXHotKeys.h"
#include "model/PXItemInfo.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "settings/PXHotKeyTexts.h"

#include <algorithm>
#include <iterator>

namespace {

// Each hot key's check box (its use flag's code) and button (its key's code).
struct HotKeyRow {
    OSType use;
    OSType key;
};
constexpr HotKeyRow kOpenRow = {FourCC("pUOK"), FourCC("pOHK")};
constexpr HotKeyRow kSelectionRow = {FourCC("pUOF"), FourCC("pOFK")};
constexpr HotKeyRow kClippingRows[] = {{FourCC("pUC2"), FourCC("pC2K")},
                                       {FourCC("pU2C"), FourCC("p2CK")},
                                       {FourCC("pUPH"), FourCC("pPHK")}};

// Stops at the first row for which test is true, so a test that always returns false visits all
// five rows.
template <typename Test> bool AnyRow(Test test) {
    if (test(kOpenRow) || test(kSelectionRow))
        return true;
    return std::any_of(std::begin(kClippingRows), std::end(kClippingRows), test);
}

bool IsUseCode(OSType code) {
    return AnyRow([code](const HotKeyRow& row) { return row.use == code; });
}

bool IsKeyCode(OSType code) {
    return AnyRow([code](const HotKeyRow& row) { return row.key == code; });
}

// Shows or hides both controls of the row, only where that changes them.
void ShowRow(LView* panel, const HotKeyRow& row, bool shown) {
    for (OSType code : {row.use, row.key}) {
        LPane* pane = panel->FindPaneByID(PaneIDT(code));
        // A layout may lack a control; such a row is handled as far as its panes exist.
        if (!pane || bool(pane->IsVisible()) == shown)
            continue;
        if (shown)
            pane->Show();
        else
            pane->Hide();
    }
}

} // namespace

void THotKeyItemOptionsView::UpdateAllControls() {
    OSType creator = 0, type = 0;
    // The creator and type are not used here: the call only makes sure that the slot can be read
    // before any control is touched.
    if (!HasObject() ||
        GetSlotTypeCreator(mObject.dock, mObject.position, mObject.layer, &creator, &type) != noErr)
        return;
    AnyRow([this](const HotKeyRow& row) {
        UpdatePropertyControl(row.use);
        UpdatePropertyControl(row.key);
        // False keeps AnyRow going to the next row.
        return false;
    });
    ShowRows();
    TSettingsPanel::UpdateAllControls();
}

// Every item has the key that opens it; an application the one that opens
// the file manager's selection with it; a clipping the clipping's three.
void THotKeyItemOptionsView::ShowRows() {
    OSType creator = 0, type = 0;
    // The result needs no test, since UpdateAllControls has just made the same call with success.
    // For an application's type, APPL, the selection row is shown below.
    GetSlotTypeCreator(mObject.dock, mObject.position, mObject.layer, &creator, &type);
    ShowRow(this, kOpenRow, true);
    ShowRow(this, kSelectionRow, type == FourCC("APPL"));
    const bool clipping = IsClippingSlot(mObject.dock, mObject.position, mObject.layer);
    for (const HotKeyRow& row : kClippingRows)
        ShowRow(this, row, clipping);
}

// When a property cannot be read, its control keeps what it showed before. Hidden rows are filled
// too, so they are up to date if they are shown later.
void THotKeyItemOptionsView::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    if (IsUseCode(code)) {
        Boolean used = false;
        if (GetSlotBooleanProperty(mObject.dock, mObject.position, mObject.layer, code, &used) ==
            noErr)
            SetValueForPaneID(PaneIDT(code), used ? 1 : 0);
    } else if (IsKeyCode(code)) {
        HotKeyChord chord{};
        if (GetSlotHotKeyProperty(mObject.dock, mObject.position, mObject.layer, code, &chord) !=
            noErr)
            return;
        CFRef<CFStringRef> words(CopyHotKeyDescription(chord, false));
        if (words)
            SetCFDescriptorForPaneID(PaneIDT(code), words);
    }
}

// A message that belongs to no row is answered with noErr and goes no further; it is not passed to
// the base class.
OSStatus THotKeyItemOptionsView::ControlChanged(MessageT message, SInt32 value) {
    const OSType code = OSType(message);
    if (IsUseCode(code))
        return SetSlotBooleanProperty(mObject.dock, mObject.position, mObject.layer, code,
                                      value != 0, false);
    if (IsKeyCode(code))
        return CaptureKey(code);
    return noErr;
}

OSStatus THotKeyItemOptionsView::CaptureKey(OSType code) {
    HotKeyChord chord{};
    // The dialog starts from the present key, so if that cannot be read the error is returned and
    // no dialog opens.
    OSStatus err =
        GetSlotHotKeyProperty(mObject.dock, mObject.position, mObject.layer, code, &chord);
    if (err != noErr)
        return err;
    // The window may be re-pointed while the dialog runs: the key goes to
    // the item it was asked for.
    const PXEditedObject item = mObject;
    // The function captures item and code by reference, so it may run only until CaptureKey
    // returns. The panel must already be in a window.
    return EnterHotKey(chord, mWindow->GetMacWindow(), [&](const HotKeyChord& key) {
        // The setter tells its own failure.
        SetSlotHotKeyProperty(item.dock, item.position, item.layer, code, &key, false, true);
        return noErr;
    });
}

void RegisterItemHotKeyPanel() {
    // A local static is initialised once, so both classes are registered on the first call and
    // later calls do nothing.
    static const bool registered = (PXRegisterPaneClass_<THotKeyItemOptionsView>(),
                                    PXRegisterPaneClass_<TActionItemOptionsView>(), true);
    (void)registered;
}
