/*
 * Keeps two pages of dock settings and the dock in step, in both directions. A stored property
 * reaches its control through UpdatePropertyControl, which picks a helper by the four-letter code;
 * UpdateAllControls runs that for the page's codes. A user's change comes back through
 * ControlChanged, where the message is the pane's ID, and is written with the dock's property
 * setters, whose error is returned. Tables tie codes to panes, enumerators and conversions, so
 * both directions read the same rows. The dock's icon takes its own path: drops arrive in
 * ListenToMessage, and copying, cutting and clearing in ObeyPanelCommand.
 */
#include "settingsui/PXDockOptionsPanels.h"

#include "foundation/PXErrors.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXStrings.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/icons/Icons.h"
#include "platform/images/Images.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

constexpr OSType kNameCode = FourCC("pnam");
constexpr OSType kDrawerCode = FourCC("pDRW");
constexpr OSType kIconSizeCode = FourCC("pISZ");
constexpr OSType kTextSizeCode = FourCC("pTXS");
constexpr OSType kIconBorderCode = FourCC("pIBR");
constexpr OSType kTabAlignmentCode = FourCC("pTPS");
constexpr OSType kTabsCode = FourCC("pSLT");
constexpr OSType kOpenActionCode = FourCC("pOAC");
constexpr OSType kTransitionCode = FourCC("pLTR");
constexpr OSType kDirectionCode = FourCC("pTRD");
constexpr OSType kQualityCode = FourCC("pTRQ");
constexpr OSType kSpeedCode = FourCC("pTrS");
constexpr PaneIDT kDockNameCaption = FourCC("SNam");
constexpr PaneIDT kDockIconPane = FourCC("Icon");
constexpr PaneIDT kTabAlignmentCaption = FourCC("TPSD");
constexpr PaneIDT kSpeedCaption = FourCC("TRSD");
constexpr SInt32 kWholeTabAlignment = 10000; // the slider's steps from 0 to 1
constexpr SInt16 kSpeedSecondsText = 6;      // of string list 128
constexpr CommandT kCutIconCommand = 12;
constexpr CommandT kCopyIconCommand = 13;
constexpr CommandT kPasteIconCommand = 14;
constexpr CommandT kClearIconCommand = 15;
const char* const kAppearanceSource = "AppearanceDockOptionsView";
const char* const kMiscSource = "MiscDockOptionsView";

// ---- What both panels share ----

// A button of an enumerated group: on while the property holds enumerator.
struct RadioRow {
    OSType code;
    PaneIDT pane;
    OSType enumerator;
};

Boolean IsAmong(OSType code, std::initializer_list<OSType> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The Booleans a panel shows, each on the check box of its code.
void UpdateBoolean(LView* panel, DockHandle dock, OSType code) {
    // The pane ID is the property code itself, so no table is needed. If the property cannot be
    // read, the box keeps the state it had.
    Boolean flag = false;
    if (GetDockBooleanProperty(dock, code, &flag) == noErr)
        panel->SetValueForPaneID(PaneIDT(code), flag ? 1 : 0);
}

// The group's button of the stored enumerator turns on first, so that the
// group is never left without one; then the others turn off.
template <size_t N>
void UpdateRadioGroup(LView* panel, DockHandle dock, OSType code, const RadioRow (&rows)[N]) {
    OSType stored = 0;
    if (GetDockEnumProperty(dock, code, &stored) != noErr)
        return;
    // Code and enumerator must both match, because 'Top ' stands in four groups: with 'Top '
    // stored for 'pNBP', this turns on 'NTop' and leaves 'TTop', 'LTop' and 'ITop' alone.
    for (const RadioRow& row : rows)
        if (row.code == code && row.enumerator == stored)
            panel->SetValueForPaneID(row.pane, 1);
    for (const RadioRow& row : rows)
        if (row.code == code && row.enumerator != stored)
            panel->SetValueForPaneID(row.pane, 0);
}

// The button's row, or null.
template <size_t N> const RadioRow* RowOfPane(const RadioRow (&rows)[N], PaneIDT pane) {
    // A pane stands in one row of the table, so the row found gives both the property to set and
    // the enumerator to store: 'LRig' gives 'pLTP' and 'Rigt'.
    for (const RadioRow& row : rows)
        if (row.pane == pane)
            return &row;
    return nullptr;
}

void SetCaption(LView* panel, PaneIDT pane, const std::string& text) {
    // CFRef releases the string at the end. The text must be valid UTF-8; otherwise no string is
    // made and the old caption stays.
    CFRef<CFStringRef> caption(
        CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
    if (caption)
        panel->SetCFDescriptorForPaneID(pane, caption);
}

// Sets the control without hearing its message: the control cannot show the
// stored value exactly, so its message would come back as a user's change.
void SetQuietly(TSettingsPanel* panel, PaneIDT pane, SInt32 value) {
    // The former state is put back, not simply turned on, so a panel that was not listening before
    // the call does not listen after it.
    const Boolean listening = panel->IsListening();
    panel->StopListening();
    panel->SetValueForPaneID(pane, value);
    if (listening)
        panel->StartListening();
}

// ---- The appearance panel ----

constexpr OSType kAppearanceBooleans[] = {FourCC("pFDW"), FourCC("pSWT"), kTabsCode, FourCC("pSNB"),
                                          FourCC("pSHN")};

// Rows of one group share a code. A button needs its row here to be both shown and obeyed, since
// UpdateRadioGroup and RowOfPane search this table.
constexpr RadioRow kAppearanceRadios[] = {
    {FourCC("pDFM"), FourCC("pFAL"), FourCC("pFAL")},
    {FourCC("pDFM"), FourCC("pFDI"), FourCC("pFDI")},
    {FourCC("pWTP"), FourCC("TTop"), FourCC("Top ")},
    {FourCC("pWTP"), FourCC("TLef"), FourCC("Left")},
    {FourCC("pLTP"), FourCC("LTop"), FourCC("Top ")},
    {FourCC("pLTP"), FourCC("LBot"), FourCC("Botm")},
    {FourCC("pLTP"), FourCC("LLef"), FourCC("Left")},
    {FourCC("pLTP"), FourCC("LRig"), FourCC("Rigt")},
    {FourCC("pNBP"), FourCC("NBot"), FourCC("Botm")},
    {FourCC("pNBP"), FourCC("NTop"), FourCC("Top ")},
    {FourCC("pNBP"), FourCC("NLef"), FourCC("Left")},
    {FourCC("pNBP"), FourCC("NRig"), FourCC("Rigt")},
    {FourCC("pSNM"), FourCC("ITop"), FourCC("Top ")},
    {FourCC("pSNM"), FourCC("ILef"), FourCC("Left")},
    {FourCC("pSNM"), FourCC("IBot"), FourCC("Botm")},
    {FourCC("pSNM"), FourCC("IRig"), FourCC("Rigt")},
};

// The buttons a drawer cannot use: the title bar and the tab sides.
constexpr PaneIDT kTitleBarPanes[] = {FourCC("pSWT"), FourCC("TTop"), FourCC("TLef")};
constexpr PaneIDT kTabSidePanes[] = {FourCC("LTop"), FourCC("LLef"), FourCC("LBot"),
                                     FourCC("LRig")};

// Each slider's caption, and the value the slider's position stands for.
struct SizeSlider {
    // Also the slider's pane ID.
    OSType code;
    PaneIDT caption;
    // Takes a raw slider position to the size that is stored. It should leave a stored size as it
    // is: UpdateSizeSlider compares the snapped thumb with the stored size, and a mismatch makes
    // it set the slider again.
    SInt16 (*snap)(SInt16);
};

// For a slider whose positions are all stored as they are, so that callers can use snap without
// testing for null.
SInt16 Unsnapped(SInt16 value) {
    return value;
}

constexpr SizeSlider kSizeSliders[] = {{kIconSizeCode, FourCC("ISzD"), SnapIconSize},
                                       {kTextSizeCode, FourCC("TXSD"), SnapTextSize},
                                       {kIconBorderCode, FourCC("IBRD"), Unsnapped}};

const SizeSlider* SizeSliderOf(OSType code) {
    for (const SizeSlider& slider : kSizeSliders)
        if (slider.code == code)
            return &slider;
    return nullptr;
}

// Throws the original error, and just when ReportError answers nonzero; on an answer of 0 the
// caller goes on.
void ThrowOnError(OSStatus err, const char* source, SInt32 line) {
    if (ReportError(err, source, line) != 0)
        throw ExceptionCode(err);
}

} // namespace

// The sliders are set before the base class finishes the panel. A pane that is missing or is no
// LSlider gives null from the cast and is passed over.
void TAppearanceDockOptionsView::FinishCreateSelf() {
    // Chosen once per panel: a change of the preference makes the window anew.
    if (!gPrefs.UseLiveDockResizingInOptionsWindows)
        for (const SizeSlider& slider : kSizeSliders)
            if (auto* control = dynamic_cast<LSlider*>(FindPaneByID(PaneIDT(slider.code))))
                control->SetTracksLive(false);
    TSettingsPanel::FinishCreateSelf();
}

void TAppearanceDockOptionsView::UpdateAllControls() {
    if (!HasObject())
        return;
    // kDrawerCode is not in the list: the tabs code already leads to UpdateDrawerControls.
    for (OSType code :
         {kNameCode, FourCC("pFDW"), FourCC("pDFM"), FourCC("pSWT"), FourCC("pWTP"), kTabsCode,
          FourCC("pLTP"), kTabAlignmentCode, FourCC("pSNB"), FourCC("pNBP"), FourCC("pSHN"),
          FourCC("pSNM"), kIconSizeCode, kTextSizeCode, kIconBorderCode})
        UpdatePropertyControl(code);
    TSettingsPanel::UpdateAllControls(); // the name field and the lock
    // Comes after the base class's update, so that a drawer's disabled buttons have the last word
    // on this page.
    UpdateDrawerControls();
}

void TAppearanceDockOptionsView::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    const DockHandle dock = mObject.dock;
    // Kept apart from the chain below: the tabs code is a Boolean and also leads to the drawer's
    // buttons, so it must pass through both.
    if (std::find(std::begin(kAppearanceBooleans), std::end(kAppearanceBooleans), code) !=
        std::end(kAppearanceBooleans))
        UpdateBoolean(this, dock, code);
    if (code == kTabsCode || code == kDrawerCode)
        UpdateDrawerControls();
    else if (IsAmong(code, {FourCC("pDFM"), FourCC("pWTP"), FourCC("pLTP"), FourCC("pNBP"),
                            FourCC("pSNM")}))
        UpdateRadioGroup(this, dock, code, kAppearanceRadios);
    else if (SizeSliderOf(code))
        UpdateSizeSlider(code);
    else if (code == kTabAlignmentCode)
        UpdateTabAlignment();
    else if (code == kNameCode) {
        LPane* shown = FindPaneByID(kDockNameCaption);
        // Both strings are copies owned here and released by CFRef. A caption that already reads
        // the same is not set again, and without a name the old one stays.
        CFRef<CFStringRef> name(mWindow->CopyObjectName());
        CFRef<CFStringRef> old(shown ? shown->CopyCFDescriptor() : nullptr);
        if (shown && name && !(old && CFStringIsEquivalent(old.get(), name.get())))
            shown->SetCFDescriptor(name);
    }
}

// A thumb inside the snap range of the stored size stays where the user left
// it; any other is moved to the stored size. The caption says the size.
void TAppearanceDockOptionsView::UpdateSizeSlider(OSType code) {
    const SizeSlider* slider = SizeSliderOf(code);
    LPane* control = FindPaneByID(PaneIDT(code));
    SInt32 stored = 0;
    if (!slider || GetDockLongProperty(mObject.dock, code, &stored) != noErr)
        return;
    // The thumb is snapped before the comparison. If the snap function takes 47 to 48 and 48 is
    // stored, a thumb at 47 stays; if 32 is stored, it moves to 32. Comparing the raw position
    // would pull the thumb away from where the user holds it.
    if (control && slider->snap(SInt16(control->GetValue())) != stored)
        SetValueForPaneID(PaneIDT(code), stored);
    // A stored 48 reads "48x48" for the icon size, and plain "48" for the text size or the border.
    const std::string size = std::to_string(stored);
    SetCaption(this, slider->caption, code == kIconSizeCode ? size + "x" + size : size);
}

void TAppearanceDockOptionsView::UpdateTabAlignment() {
    double stored = 0;
    if (GetDockDoubleProperty(mObject.dock, kTabAlignmentCode, &stored) != noErr)
        return;
    // An alignment of 0.25 after snapping reads "25%" and puts the thumb at 2500 of 10000. The
    // casts cut off the fraction, so 0.333 would read "33%".
    const double alignment = SnapTabAlignment(stored);
    SetCaption(this, kTabAlignmentCaption, std::to_string(SInt32(alignment * 100)) + "%");
    // Keeps the thumb between 0 and 10000 even if the alignment lies outside 0 to 1.
    const SInt32 target =
        std::clamp(SInt32(alignment * kWholeTabAlignment), SInt32(0), kWholeTabAlignment);
    SetQuietly(this, PaneIDT(kTabAlignmentCode), target);
}

void TAppearanceDockOptionsView::UpdateDrawerControls() {
    // Reads the dock record directly and leaves the HasObject test to its callers. It enables as
    // well as disables, so the buttons come back when the dock is no drawer or the window turns to
    // one that is not.
    const Boolean drawer = (*mObject.dock)->isDrawer;
    for (PaneIDT pane : kTitleBarPanes)
        drawer ? DisablePane(pane) : EnablePane(pane);
    for (PaneIDT pane : kTabSidePanes)
        drawer ? DisablePane(pane) : EnablePane(pane);
}

// Finds the property by trying the tables in turn, then hands the new value to the matching setter
// and returns its error. A message that nothing here knows changes nothing and returns noErr.
OSStatus TAppearanceDockOptionsView::ControlChanged(MessageT message, SInt32 value) {
    const DockHandle dock = mObject.dock;
    const OSType code = OSType(message);
    // Without live resizing the sizes change once, on release, and are not
    // undone one by one.
    const Boolean sizeNoUndo = !gPrefs.UseLiveDockResizingInOptionsWindows;
    if (std::find(std::begin(kAppearanceBooleans), std::end(kAppearanceBooleans), code) !=
        std::end(kAppearanceBooleans))
        return SetDockBooleanProperty(dock, code, value == 1, false);
    // A button that turns off brings a zero, which is ignored: the button that turns on names the
    // new enumerator.
    if (const RadioRow* row = RowOfPane(kAppearanceRadios, PaneIDT(message)))
        return value ? SetDockEnumProperty(dock, row->code, row->enumerator, false) : noErr;
    // The snapped size is stored, not the raw position, with the same function by which
    // UpdateSizeSlider later judges the thumb. The slider's range has to fit in 16 bits.
    if (const SizeSlider* slider = SizeSliderOf(code))
        return SetDockLongProperty(dock, code, slider->snap(SInt16(value)), sizeNoUndo);
    // The way back from UpdateTabAlignment: position 2500 gives 2500 / 10000 = 0.25, which is then
    // snapped. The cast to double keeps the division from dropping the fraction.
    if (code == kTabAlignmentCode)
        return SetDockDoubleProperty(dock, code,
                                     SnapTabAlignment(double(value) / kWholeTabAlignment), false);
    return noErr;
}

// ---- The miscellaneous panel ----

namespace {

// Being listed here is enough for a check box to be both updated and obeyed, as long as its pane
// ID equals the code.
constexpr OSType kMiscBooleans[] = {
    FourCC("pFIN"), FourCC("pSNT"), FourCC("pSAB"), FourCC("pSCO"), FourCC("pFSC"), FourCC("pMIB"),
    FourCC("pMIF"), FourCC("pDRI"), FourCC("pNSH"), FourCC("pATC"), FourCC("pSVN"), FourCC("pHKN"),
    FourCC("pSCN"), FourCC("pLPS"), FourCC("pSVI"), FourCC("pSHI"), FourCC("pSIP")};

// The after-opening menu: 1 nothing, 3 hide, 4 minimise (2 is nothing too).
constexpr SInt32 kHideItem = 3;
constexpr SInt32 kMinimiseItem = 4;
// The stored numbers run the other way from the menu: minimise is 1 but item 4, hide is 2 but item
// 3. Neither set can be used in place of the other.
constexpr UInt8 kMinimiseAction = 1;
constexpr UInt8 kHideAction = 2;

// A transition menu's stored value and enumerator, both ways.
struct TransitionMenu {
    OSType code;
    // From the stored value to the enumerator that the property calls take; used when the user
    // picks an item.
    OSStatus (*toEnum)(UInt8, OSType*);
    // From the enumerator back to the stored value; used when the menu is brought up to date. The
    // two functions must undo each other, or the menu would show another item than the one picked.
    OSStatus (*toValue)(OSType, UInt8*);
};

constexpr TransitionMenu kTransitionMenus[] = {
    {kTransitionCode, LayerTransitionToEnum, EnumToLayerTransition},
    {kDirectionCode, TransitionDirectionToEnum, EnumToTransitionDirection},
    {kQualityCode, TransitionQualityToEnum, EnumToTransitionQuality}};

const TransitionMenu* TransitionMenuOf(OSType code) {
    for (const TransitionMenu& menu : kTransitionMenus)
        if (menu.code == code)
            return &menu;
    return nullptr;
}

// Action 1 gives item 4, action 2 gives item 3, and any other value falls back to item 1.
SInt32 OpenActionItem(UInt8 action) {
    return action == kMinimiseAction ? kMinimiseItem : action == kHideAction ? kHideItem : 1;
}

// Works from the item to the enumerator, without the stored number in between. Item 2 yields
// 'OADN', just as item 1 does.
OSType OpenActionOfItem(SInt32 item) {
    return item == kMinimiseItem ? FourCC("OAMn")
           : item == kHideItem   ? FourCC("OAHd")
                                 : FourCC("OADN");
}

// The time a whole transition takes at the speed, in words.
std::string SpeedCaption(SInt32 speed) {
    // Falls in a straight line from 1.00 at speed 0 to 0.10 at speed 255. At 128 it is 0.1 + 0.9 *
    // 127 / 255, about 0.548, shown as "0.55".
    const double seconds = 0.1 + 0.9 * double(255 - speed) / 255;
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", seconds);
    // If the unit's string cannot be had, the caption is the bare number.
    CFRef<CFStringRef> unit(CopyIndStringAsCFString(128, kSpeedSecondsText));
    return std::string(number) + (unit ? PXStringUTF8(unit) : std::string());
}

} // namespace

void TMiscDockOptionsView::UpdateAllControls() {
    if (!HasObject())
        return;
    for (OSType code : kMiscBooleans)
        UpdatePropertyControl(code);
    // The cast gives the list one element type, since kDockIconPane is declared as a PaneIDT and
    // the rest as OSType.
    for (OSType code : {OSType(kDockIconPane), kOpenActionCode, kTransitionCode, kDirectionCode,
                        kQualityCode, kSpeedCode})
        UpdatePropertyControl(code);
    TSettingsPanel::UpdateAllControls();
}

void TMiscDockOptionsView::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    const DockHandle dock = mObject.dock;
    // The menus need both of these: the property is read as an enumerator, then turned into the
    // stored number. If either step fails, the menu keeps what it shows.
    OSType enumerator = 0;
    UInt8 stored = 0;
    if (std::find(std::begin(kMiscBooleans), std::end(kMiscBooleans), code) !=
        std::end(kMiscBooleans)) {
        UpdateBoolean(this, dock, code);
    } else if (code == kOpenActionCode) {
        if (GetDockEnumProperty(dock, code, &enumerator) == noErr &&
            EnumToItemOpenAction(enumerator, &stored) == noErr)
            SetValueForPaneID(PaneIDT(code), OpenActionItem(stored));
    } else if (const TransitionMenu* menu = TransitionMenuOf(code)) {
        // Menu items count from 1, hence the + 1; ControlChanged takes the same 1 off before it
        // converts back.
        if (GetDockEnumProperty(dock, code, &enumerator) == noErr &&
            menu->toValue(enumerator, &stored) == noErr)
            SetValueForPaneID(PaneIDT(code), SettingToControlValue(stored) + 1);
    } else if (code == kSpeedCode) {
        SInt32 speed = 0;
        if (GetDockLongProperty(dock, code, &speed) == noErr) {
            SetValueForPaneID(PaneIDT(code), speed);
            SetCaption(this, kSpeedCaption, SpeedCaption(speed));
        }
    } else if (code == OSType(kDockIconPane)) {
        IconRef icon = nullptr;
        // Without a well of the right class the icon is not even fetched, and if fetching fails
        // the well keeps its old picture.
        auto* well = dynamic_cast<TFocusImageWell*>(FindPaneByID(kDockIconPane));
        if (well && GetDockIcon(dock, &icon) == noErr)
            well->SetIconRef(icon);
    }
}

// The way back from UpdatePropertyControl for the check boxes, menus and speed. The icon has no
// branch here because its message is caught earlier, in ListenToMessage.
OSStatus TMiscDockOptionsView::ControlChanged(MessageT message, SInt32 value) {
    const DockHandle dock = mObject.dock;
    const OSType code = OSType(message);
    if (std::find(std::begin(kMiscBooleans), std::end(kMiscBooleans), code) !=
        std::end(kMiscBooleans))
        return SetDockBooleanProperty(dock, code, value == 1, false);
    if (code == kOpenActionCode)
        return SetDockEnumProperty(dock, code, OpenActionOfItem(value), false);
    if (const TransitionMenu* menu = TransitionMenuOf(code)) {
        OSType enumerator = 0;
        // A value that the converter refuses ends here with its error, and the dock keeps its
        // transition.
        const OSStatus err = menu->toEnum(UInt8(ControlValueToSetting(value - 1)), &enumerator);
        return err ? err : SetDockEnumProperty(dock, code, enumerator, false);
    }
    // The speed is stored as the slider gives it, so the slider has to keep to the 0 to 255 that
    // SpeedCaption reckons with.
    if (code == kSpeedCode)
        return SetDockLongProperty(dock, code, value, false);
    return noErr;
}

void TMiscDockOptionsView::ListenToMessage(MessageT message, void* ioParam) {
    // For this message ioParam is the drop itself, not a control's value, so it is kept from the
    // base class. Without an object the drop is ignored.
    if (message == MessageT(kDockIconPane)) {
        if (HasObject())
            ThrowOnError(IconDropped(ioParam), kMiscSource, __LINE__);
        return;
    }
    TSettingsPanel::ListenToMessage(message, ioParam);
}

// The lambda receives the dropped icon as a family handle and stores it with the same setter as
// ClearIcon. The error travels back to ListenToMessage, which reports it and may throw.
OSStatus TMiscDockOptionsView::IconDropped(void* drop) {
    return TakeDroppedIconFamily(drop, [this](Handle family) {
        return SetDockIconProperty(mObject.dock, OSType(kDockIconPane), family, false);
    });
}

OSStatus TMiscDockOptionsView::CopyIcon() {
    IconRef icon = nullptr;
    OSStatus err = GetDockIcon(mObject.dock, &icon);
    Handle family = nullptr;
    if (!err)
        err = IconRefToIconFamily(icon, 0xFFFFFFFF, &family);
    if (err)
        return err;
    PXClipboardOffers offers;
    // The handle is locked while its address is in use, since an unlocked block may move. The
    // string copies the bytes, so the offer outlives the handle.
    HLock(family);
    offers.emplace_back("image/x-icns", std::string(reinterpret_cast<const char*>(*family),
                                                    size_t(GetHandleSize(family))));
    CGRef<CGImageRef> image(
        PXImageCreateFromIconFamilyData(*family, size_t(GetHandleSize(family))));
    HUnlock(family);
    DisposeHandle(family);
    // The picture is an extra: if the image or its PNG data cannot be made, the icon family is
    // still offered alone.
    CFRef<CFDataRef> png(image ? PXCopyImagePNGData(image) : nullptr);
    if (png)
        offers.emplace_back("image/png",
                            std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(png)),
                                        size_t(CFDataGetLength(png))));
    return PXPutClipboardOffers(offers);
}

OSStatus TMiscDockOptionsView::ClearIcon() {
    // The handle remains this method's own and is disposed of whether or not the setter succeeds.
    Handle empty = NewHandle(0);
    const OSStatus err = SetDockIconProperty(mObject.dock, OSType(kDockIconPane), empty, false);
    DisposeHandle(empty);
    return err;
}

Boolean TMiscDockOptionsView::ObeyPanelCommand(CommandT command, LPane* target) {
    // The icon commands are handled just while an image well is the target and there is a dock to
    // edit; otherwise the base class gets the command.
    if (!dynamic_cast<TFocusImageWell*>(target) || !HasObject())
        return TSettingsPanel::ObeyPanelCommand(command, target);
    switch (command) {
    case kCopyIconCommand:
        // True means that the command was taken, not that it worked. Unlike with a drop, the
        // report's answer is not turned into an exception.
        ReportError(CopyIcon(), kMiscSource, __LINE__);
        return true;
    case kCutIconCommand:
        // A failed copy still resets the icon.
        ReportError(CopyIcon(), kMiscSource, __LINE__);
        ReportError(ClearIcon(), kMiscSource, __LINE__);
        return true;
    case kClearIconCommand:
        ReportError(ClearIcon(), kMiscSource, __LINE__);
        return true;
    default:
        return TSettingsPanel::ObeyPanelCommand(command, target);
    }
}

Boolean TMiscDockOptionsView::FindPanelCommandStatus(CommandT command, LPane* target,
                                                     Boolean* enabled) {
    if (!dynamic_cast<TFocusImageWell*>(target) || !HasObject())
        return TSettingsPanel::FindPanelCommandStatus(command, target, enabled);
    // Commands other than these four go on to the base class even while the well is the target.
    if (command != kCutIconCommand && command != kCopyIconCommand && command != kPasteIconCommand &&
        command != kClearIconCommand)
        return TSettingsPanel::FindPanelCommandStatus(command, target, enabled);
    // Nothing is pasted into a dock that takes no edits.
    *enabled = command != kPasteIconCommand || !IsDockReadOnly(mObject.dock);
    return true;
}

void RegisterDockOptionsPanels() {
    // A local static is initialised at the first call, so the classes are registered once here
    // however many windows are opened.
    static const bool registered = (PXRegisterPaneClass_<TAppearanceDockOptionsView>(),
                                    PXRegisterPaneClass_<TMiscDockOptionsView>(), true);
    (void)registered;
}
