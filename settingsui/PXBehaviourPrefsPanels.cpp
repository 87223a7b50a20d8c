/*
 * Handles the controls of two preference pages that do not match one stored value each, and leaves
 * the others to TPrefsPanel. On the docks page a menu and a box make up one sort order, which is
 * split when shown and joined again when either changes. On the items page a delay is also written
 * out in seconds, and a menu item stands for a way of locating items. Tables tie the panes to the
 * stored codes, and the order of their entries is the order of the menu items. Buttons are
 * recognised by their message and act at once without storing anything here.
 */
#include "settingsui/PXBehaviourPrefsPanels.h"

#include "dockwindow/PXFindMissingItems.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Controls.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXListWindows.h"

#include <iterator>

namespace {

// ---- The automatic docks ---------------------------------------------------

// One dock's sort menu and reverse box: the orders of its menu items, as
// they are stored without and with the reverse box.
struct SortControls {
    OSType code;
    PaneIDT reverse;
    // The same index in forward and reversed is the same menu item. A row of three orders leaves
    // the fourth places zero, and items keeps the loops away from them.
    OSType forward[4];
    OSType reversed[4];
    SInt32 items;
};

const SortControls kSortControls[] = {
    {FourCC("pPDS"),
     FourCC("Reve"),
     {FourCC("STim"), FourCC("SNam"), FourCC("SKin"), FourCC("SRec")},
     {FourCC("SRTi"), FourCC("SRNa"), FourCC("SRKi"), FourCC("SRRe")},
     4},
    {FourCC("pVDS"),
     FourCC("VRev"),
     {FourCC("STim"), FourCC("SNam"), FourCC("SKin")},
     {FourCC("SRTi"), FourCC("SRNa"), FourCC("SRKi")},
     3},
    {FourCC("pWDS"),
     FourCC("WRev"),
     {FourCC("SNam"), FourCC("SApl"), FourCC("SRec")},
     {FourCC("SRNa"), FourCC("SRAp"), FourCC("SRRe")},
     3},
};

// Finds the row by its menu or by its reverse box, since a change of either has to store the
// joined order.
const SortControls* SortControlsOf(OSType code) {
    for (const SortControls& sort : kSortControls)
        if (sort.code == code || OSType(sort.reverse) == code)
            return &sort;
    return nullptr;
}

// The buttons that open the automatic docks' list windows.
struct ListButton {
    PaneIDT button;
    OSStatus (*show)();
};
const ListButton kListButtons[] = {
    {FourCC("Excl"), ShowExclusionListWindow},
    {FourCC("PPer"), ShowProcessDockPermanentItemsWindow},
    {FourCC("VPer"), ShowVolumeDockPermanentItemsWindow},
    {FourCC("WPer"), ShowWindowDockPermanentItemsWindow},
    {FourCC("WExc"), ShowWindowExclusionListWindow},
};

// A pane that is missing or is no control counts as 0, which the caller takes as the first item or
// as a box that is off.
SInt32 ValueOf(LView* view, PaneIDT id) {
    auto* control = dynamic_cast<LControl*>(view->FindPaneByID(id));
    return control ? control->GetValue() : 0;
}

} // namespace

void TDockPrefsView::UpdatePropertyControl(OSType code) {
    const SortControls* sort = SortControlsOf(code);
    // The lookup also answers to the reverse box's ID, which is no preference code of a sort
    // order; such a code goes to the base class.
    if (!sort || sort->code != code) {
        TPrefsPanel::UpdatePropertyControl(code);
        return;
    }
    if (!InPrefsWindow())
        return;
    const OSType stored = GetEnumPrefField(code);
    for (SInt32 item = 0; item < sort->items; ++item)
        if (stored == sort->forward[item] || stored == sort->reversed[item]) {
            // For 'pPDS', a stored 'SRKi' is found at index 2 of reversed, so the menu shows item
            // 3 and the box is on.
            SetValueForPaneID(PaneIDT(code), item + 1);
            SetValueForPaneID(sort->reverse, stored == sort->reversed[item] ? 1 : 0);
        }
}

void TDockPrefsView::UpdateAllControls() {
    // The sort orders are then shown by name, so both parts of each are set whatever the base
    // class does with their codes.
    TPrefsPanel::UpdateAllControls();
    for (const SortControls& sort : kSortControls)
        UpdatePropertyControl(sort.code);
}

OSStatus TDockPrefsView::ControlChanged(MessageT message, SInt32 value) {
    // A button's message is its pane ID. The list windows report their own status, which is passed
    // on.
    for (const ListButton& button : kListButtons)
        if (message == MessageT(button.button))
            return button.show();
    const SortControls* sort = SortControlsOf(OSType(message));
    if (!sort)
        return TPrefsPanel::ControlChanged(message, value);
    // The menu's item and the reverse box together make the order; an item
    // the menu does not hold stands for its first.
    SInt32 item = ValueOf(this, PaneIDT(sort->code));
    if (item < 1 || item > sort->items)
        item = 1;
    const Boolean reversed = ValueOf(this, sort->reverse) == 1;
    // The value of the message is not used, as it tells of one control only; both are read
    // instead. For 'pWDS', item 2 with the box on stores 'SRAp', and with the box off 'SApl'.
    return SetEnumPref(sort->code, (reversed ? sort->reversed : sort->forward)[item - 1], false);
}

// ---- Items ------------------------------------------------------------------

namespace {

constexpr SInt16 kSecondsText = 6; // of string list 128
constexpr double kTicksPerSecond = 60.0;

// The delay sliders and their captions.
struct DelaySlider {
    // The code is both the preference and the slider's pane; the caption is a separate text pane.
    OSType code;
    PaneIDT caption;
};
const DelaySlider kDelaySliders[] = {
    {FourCC("pTTD"), FourCC("TTDD")},
    {FourCC("pCMD"), FourCC("CMDD")},
    {FourCC("pDMD"), FourCC("DMDD")},
    {FourCC("pLSD"), FourCC("LSDD")},
};

// The ways of locating items, in the order of their menu.
constexpr OSType kLocateCode = FourCC("pLIU");
// The index is the item number less 1, so changing the order here without the menu would store the
// wrong way.
const OSType kLocateWays[] = {FourCC("lATP"), FourCC("lPTA"), FourCC("lAlO"), FourCC("lFPO")};
constexpr PaneIDT kSearchButton = FourCC("Sear");

CFStringRef CopySecondsText(SInt32 ticks) {
    // 90 ticks give "1.5" followed by the unit. No space is put between them, so the unit's text
    // has to bring its own; without a unit the number stands alone.
    CFRef<CFStringRef> unit(CopyIndStringAsCFString(128, kSecondsText));
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%.1f%@"), ticks / kTicksPerSecond,
                                    unit ? unit.get() : CFSTR(""));
}

} // namespace

void TItemPrefsView::UpdatePropertyControl(OSType code) {
    // The base class comes first and deals with the plain control; what follows adds the menu item
    // or the caption.
    TPrefsPanel::UpdatePropertyControl(code);
    if (!InPrefsWindow())
        return;
    if (code == kLocateCode) {
        const OSType stored = GetEnumPrefField(code);
        // A stored way that is not in the table leaves the menu as it is.
        for (size_t i = 0; i < std::size(kLocateWays); ++i)
            if (stored == kLocateWays[i])
                SetValueForPaneID(PaneIDT(code), SInt32(i + 1));
        return;
    }
    // The caption is made from the stored ticks, not from the slider's position, and is passed
    // over on a page without that pane.
    for (const DelaySlider& slider : kDelaySliders)
        if (slider.code == code && FindPaneByID(slider.caption))
            SetCFDescriptorForPaneID(slider.caption,
                                     CFRef<CFStringRef>(CopySecondsText(GetLongPrefField(code))));
}

void TItemPrefsView::UpdateAllControls() {
    TPrefsPanel::UpdateAllControls();
    UpdatePropertyControl(kLocateCode);
    for (const DelaySlider& slider : kDelaySliders)
        UpdatePropertyControl(slider.code);
}

OSStatus TItemPrefsView::ControlChanged(MessageT message, SInt32 value) {
    // The search runs at once and its result is returned; no preference is touched.
    if (message == MessageT(kSearchButton))
        return FindMissingItems();
    if (message != MessageT(kLocateCode))
        return TPrefsPanel::ControlChanged(message, value);
    // A value outside 1 to 4 stands for the first way, which also keeps the index within the
    // table. Item 3 stores 'lAlO'.
    const Boolean listed = value >= 1 && value <= SInt32(std::size(kLocateWays));
    return SetEnumPref(kLocateCode, listed ? kLocateWays[value - 1] : kLocateWays[0], false);
}
