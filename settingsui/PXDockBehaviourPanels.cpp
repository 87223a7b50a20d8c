/*
 * Connects dock options panels to a dock's properties through constant tables, in which the list
 * that holds a code decides its getter, setter and control. UpdatePropertyControl carries values
 * from the dock to the controls, and ControlChanged carries them back. Check boxes and sliders use
 * the property code as pane number and message, while radio buttons and captions have numbers of
 * their own. The visibility and hot key panels handle the application list and the key chords
 * themselves and leave other codes to the table-driven base. Panels hold their table by reference,
 * so a table must outlive them.
 */
#include "settingsui/PXDockBehaviourPanels.h"

#include "app/DockApp.h"
#include "app/PXDockShadows.h"
#include "app/PXHotKeyDialog.h"
#include "app/PXHotKeys.h"
#include "autodocks/PXAppListDataBrowser.h"
#include "dockwindow/PXShowForApplication.h"
#include "foundation/PXErrors.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/processes/Processes.h"
#include "platform/ui/ControlWidgets.h"
#include "settings/PXHotKeyTexts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

constexpr OSType kVisibilityList = FourCC("pVPL");
constexpr OSType kUseTranslucency = FourCC("pUTR");
constexpr OSType kBackgroundTranslucency = FourCC("pTRN");
constexpr OSType kShowForApplication = FourCC("pSFP");
constexpr OSType kTitleBar = FourCC("pSWT");
constexpr PaneIDT kAddPane = FourCC("Add ");
constexpr PaneIDT kRemovePane = FourCC("Remo");
constexpr OSType kDockHotKeyCodes[] = {FourCC("pHHK"), FourCC("pBHK"), FourCC("pMHK")};
constexpr SInt32 kFullTranslucency = 255;
constexpr double kDrawerSlideSeconds = 2.0;
constexpr SInt16 kSecondsStringIndex = 6;
constexpr SInt16 kChooseVisibilityAppIndex = 252;
constexpr CommandT kClearListCommand = 15;
constexpr CommandT kSelectAllListCommand = 16;
// These three are character codes, compared with the text of a key press and not with key
// positions on the keyboard.
constexpr UInt8 kListDeleteKey = 8;
constexpr UInt8 kListReturnKey = 13;
constexpr UInt8 kListEnterKey = 3;
// The first system versions whose window manager has no desktop overview
// and no window overview of the older kinds.
constexpr UInt32 kSpacesSystem = 0x1050;
// The version is written in hexadecimal digits that read as decimal ones: 0x1050 is 10.5 and
// 0x1060 is 10.6.
constexpr UInt32 kNoOverviewSystem = 0x1060;

// kVisibilityList stands only in the order, not under a kind of control, because the visibility
// panel's own UpdatePropertyControl fills the list.
const PXDockPanelTable kVisibilityTable = {
    {kShowForApplication, kVisibilityList, FourCC("pLCK"), kUseTranslucency, FourCC("pWTR"),
     FourCC("pMWT"), kBackgroundTranslucency, kTitleBar},
    {kUseTranslucency, kTitleBar},
    {{kShowForApplication,
      {{FourCC("pShA"), FourCC("pShA")},
       {FourCC("pShO"), FourCC("pShO")},
       {FourCC("pShN"), FourCC("pShN")},
       {FourCC("pShM"), FourCC("pShM")},
       {FourCC("pShX"), FourCC("pShX")}}}},
    {{FourCC("pWTR"), FourCC("WTRD"), CopyPercentCaption},
     {FourCC("pMWT"), FourCC("MWTD"), CopyPercentCaption},
     {kBackgroundTranslucency, FourCC("TRND"), CopyPercentCaption}},
    "VisibilityDockOptionsView"};

// The three key codes appear only in the order: a full refresh reaches them there, and
// THotKeysDockOptionsView catches them before the base class looks for a kind.
const PXDockPanelTable kHotKeysTable = {
    {FourCC("pUHK"), FourCC("pHHK"), FourCC("pBHK"), FourCC("pMHK")},
    {FourCC("pUHK")},
    {},
    {},
    "HotKeysDockOptionsView"};

// Copies two lists out of kHotKeysTable, so it must stay below that table; objects in one source
// file are initialized from top to bottom.
const PXDockPanelTable kScriptTable = {
    kHotKeysTable.order, kHotKeysTable.booleans, {}, {}, "ScriptDockOptionsView"};

const PXDockPanelTable kExposeTable = {
    {FourCC("pWEB"), FourCC("pDEB"), FourCC("pSAS"), FourCC("pIEX")},
    {FourCC("pSAS"), FourCC("pIEX")},
    {{FourCC("pWEB"),
      {{FourCC("ENor"), FourCC("ENor")},
       {FourCC("EHid"), FourCC("EHid")},
       {FourCC("EAwM"), FourCC("EAwM")},
       {FourCC("EDoM"), FourCC("EDoM")}}},
     {FourCC("pDEB"), {{FourCC("NNor"), FourCC("NNor")}, {FourCC("NDoM"), FourCC("NDoM")}}}},
    {},
    "ExposeDockOptionsView"};

// Unlike in the tables above, a radio pane and its enumerator differ here: the button 'DBot'
// stores 'Botm'. Code that uses a row must not swap the two.
const PXDockPanelTable kDrawerTable = {
    {FourCC("pLCK"), FourCC("pDRW"), FourCC("pDRM"), FourCC("pMOM"), FourCC("pDRS"), FourCC("pDSL"),
     FourCC("pOME"), FourCC("pCSE"), FourCC("pMDO"), FourCC("pMEO")},
    {FourCC("pDRW"), FourCC("pMOM"), FourCC("pDSL"), FourCC("pOME"), FourCC("pCSE"), FourCC("pMDO"),
     FourCC("pMEO")},
    {{FourCC("pDRM"),
      {{FourCC("DBot"), FourCC("Botm")},
       {FourCC("DTop"), FourCC("Top ")},
       {FourCC("DRig"), FourCC("Rigt")},
       {FourCC("DLef"), FourCC("Left")}}}},
    {{FourCC("pDRS"), FourCC("DRSD"), CopyDrawerSpeedCaption}},
    "DrawerDockOptionsView"};

// Gives the end of the rows when nothing matches, so callers compare the result with the same
// table's end before using it.
template <typename Rows, typename Match> auto FindRow(const Rows& rows, Match match) {
    return std::find_if(std::begin(rows), std::end(rows), match);
}

} // namespace

CFStringRef CopyPercentCaption(SInt32 value) {
    // The cast drops the fraction: 128 gives 50.2 and shows 50%, 254 gives 99.6 and shows 99%, so
    // only the full 255 shows 100%.
    const SInt32 percent = SInt32(double(value) / kFullTranslucency * 100);
    return CFStringCreateWithCString(nullptr, (std::to_string(percent) + "%").c_str(),
                                     kCFStringEncodingUTF8);
}

CFStringRef CopyDrawerSpeedCaption(SInt32 speed) {
    // A higher speed means a shorter slide: 0 gives 2.0 seconds, 128 gives 0.996, shown as 1.0,
    // and 255 gives 0.0.
    const double seconds = kDrawerSlideSeconds * (kFullTranslucency - speed) / kFullTranslucency;
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", seconds);
    CFRef<CFStringRef> unit(CopyIndStringAsCFString(128, kSecondsStringIndex));
    // The unit follows the number directly, so a space between them has to be part of the string;
    // without the string the number stands alone.
    const std::string text = number + (unit ? PXStringUTF8(unit.get()) : std::string());
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// ---- The table-driven panel ---------------------------------------------------

void TDockTablePanel::Check(OSStatus err, SInt32 line) const {
    // The report's result decides whether to throw, but the exception carries the original status.
    if (ReportError(err, mTable.source, line) != 0)
        throw ExceptionCode(err);
}

void TDockTablePanel::UpdateAllControls() {
    if (!HasObject())
        return;
    for (OSType code : mTable.order)
        UpdatePropertyControl(code);
    TSettingsPanel::UpdateAllControls();
}

void TDockTablePanel::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    const DockHandle dock = mObject.dock;
    if (std::find(mTable.booleans.begin(), mTable.booleans.end(), code) != mTable.booleans.end()) {
        Boolean flag = false;
        // When the property cannot be read, the check box keeps the value it shows.
        if (GetDockBooleanProperty(dock, code, &flag) == noErr)
            SetValueForPaneID(PaneIDT(code), flag ? 1 : 0);
        return;
    }
    const auto group = FindRow(mTable.radios, [&](const auto& g) { return g.code == code; });
    if (group != mTable.radios.end()) {
        OSType stored = 0;
        if (GetDockEnumProperty(dock, code, &stored) != noErr)
            return;
        // The button turning on first: it turns the one that was on off.
        for (const auto& button : group->buttons)
            if (button.enumerator == stored)
                SetValueForPaneID(button.pane, 1);
        // With 'EHid' stored, the first loop turns on its button and this one turns off 'ENor',
        // 'EAwM' and 'EDoM'. A stored value without a button turns the whole group off.
        for (const auto& button : group->buttons)
            if (button.enumerator != stored)
                SetValueForPaneID(button.pane, 0);
        return;
    }
    const auto slider = FindRow(mTable.sliders, [&](const auto& s) { return s.code == code; });
    SInt32 value = 0;
    // A code of no known kind ends here without an error, as does a slider whose value cannot be
    // read.
    if (slider == mTable.sliders.end() || GetDockLongProperty(dock, code, &value) != noErr)
        return;
    SetValueForPaneID(PaneIDT(code), value);
    CFRef<CFStringRef> caption(slider->captionOf(value));
    if (caption)
        SetCFDescriptorForPaneID(slider->caption, caption.get());
}

OSStatus TDockTablePanel::ControlChanged(MessageT message, SInt32 value) {
    const DockHandle dock = mObject.dock;
    const OSType code = OSType(message);
    if (std::find(mTable.booleans.begin(), mTable.booleans.end(), code) != mTable.booleans.end())
        return SetDockBooleanProperty(dock, code, (value & 0xFF) == 1, false);
    for (const auto& group : mTable.radios)
        for (const auto& button : group.buttons)
            if (button.pane == PaneIDT(message))
                return value != 0 ? SetDockEnumProperty(dock, group.code, button.enumerator, false)
                                  : noErr;
    if (FindRow(mTable.sliders, [&](const auto& s) { return s.code == code; }) !=
        mTable.sliders.end())
        return SetDockLongProperty(dock, code, value, false);
    return noErr;
}

// ---- Visibility ---------------------------------------------------------------

TVisibilityDockOptionsView::TVisibilityDockOptionsView(const PXLayoutObject& object)
    : TDockTablePanel(object, kVisibilityTable) {}

void TVisibilityDockOptionsView::FinishCreateSelf() {
    TDockTablePanel::FinishCreateSelf();
    // A code with a blank cannot be listed among the panes listened to.
    if (LPane* add = FindPaneByID(kAddPane))
        if (LBroadcaster* broadcaster = add->GetValueBroadcaster())
            broadcaster->AddListener(this);
}

TAppListDataBrowser* TVisibilityDockOptionsView::List() {
    // Null when the pane is missing or of another class, so callers test the result before using
    // it.
    return dynamic_cast<TAppListDataBrowser*>(FindPaneByID(PaneIDT(kVisibilityList)));
}

void TVisibilityDockOptionsView::UpdatePropertyControl(OSType code) {
    if (code != kVisibilityList) {
        TDockTablePanel::UpdatePropertyControl(code);
        return;
    }
    TAppListDataBrowser* browser = List();
    if (!HasObject() || !browser)
        return;
    // A dock without a list shows an empty one.
    CFArrayRef list = nullptr;
    // The copied array belongs to this method and is released when it ends; a failed read leaves
    // null here, whatever list holds.
    CFRef<CFArrayRef> held(CopyDockArrayProperty(mObject.dock, code, &list) == noErr ? list
                                                                                     : nullptr);
    browser->SetAppList(held.get());
}

void TVisibilityDockOptionsView::ListenToMessage(MessageT message, void* ioParam) {
    // Past this test the cases can rely on the panel having a dock.
    if (!HasObject() || message == msg_BroadcasterDied) {
        TDockTablePanel::ListenToMessage(message, ioParam);
        return;
    }
    switch (message) {
    case kVisibilityList:
        Check(StoreList(), __LINE__);
        break;
    case kAddPane:
        Check(AddApplication(), __LINE__);
        break;
    case kRemovePane:
        if (TAppListDataBrowser* browser = List())
            browser->RemoveSelectedItems();
        break;
    default:
        TDockTablePanel::ListenToMessage(message, ioParam);
        break;
    }
}

OSStatus TVisibilityDockOptionsView::ControlChanged(MessageT message, SInt32 value) {
    // The new value is stored first, so that the shadow update below works from it.
    OSStatus err = TDockTablePanel::ControlChanged(message, value);
    if (err != noErr || OSType(message) != kBackgroundTranslucency)
        return err;
    // A translucent dock's shadow follows its background.
    Boolean translucent = false;
    // With translucency off, moving the slider only stores the value. A failed shadow update is
    // reported but not returned, since the property itself has been set.
    if (GetDockBooleanProperty(mObject.dock, kUseTranslucency, &translucent) == noErr &&
        translucent)
        ReportError(UpdateDockShadow(mObject.dock), mTable.source, __LINE__);
    return err;
}

OSStatus TVisibilityDockOptionsView::StoreList() {
    TAppListDataBrowser* browser = List();
    if (!browser)
        return noErr;
    CFRef<CFMutableArrayRef> list(browser->CopyAppList());
    // The setter records the list for scripting, marks the dock and posts
    // the undo action; its notice shows the stored list again.
    OSStatus err = SetDockArrayProperty(mObject.dock, kVisibilityList, list.get(), false);
    // The rule is applied only once the new list is stored. If the front process cannot be found,
    // the list stays stored and the result is still noErr.
    if (err != noErr)
        return err;
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) == noErr)
        err = ApplyShowForApplication(mObject.dock, &front);
    return err;
}

OSStatus TVisibilityDockOptionsView::AddApplication() {
    TAppListDataBrowser* browser = List();
    FSRef chosen;
    if (!browser || !ChooseApplication(&chosen, kChooseVisibilityAppIndex))
        return noErr; // cancelled: nothing changes
    UInt8 path[PATH_MAX];
    if (OSStatus err = FSRefMakePath(&chosen, path, sizeof path))
        return err;
    // The list tells its value message when it takes the application, and
    // that stores the list.
    browser->AddApplicationFile(reinterpret_cast<const char*>(path));
    return noErr;
}

Boolean TVisibilityDockOptionsView::ObeyPanelCommand(CommandT command, LPane* target) {
    TAppListDataBrowser* browser = List();
    // Clear and Select All concern the list only while it is the target; with another target they
    // go to the base class and leave the applications alone.
    if (!browser || target != browser || !HasObject())
        return TDockTablePanel::ObeyPanelCommand(command, target);
    if (command == kClearListCommand)
        browser->RemoveSelectedItems();
    else if (command == kSelectAllListCommand)
        browser->SelectAll();
    else
        return false;
    return true;
}

Boolean TVisibilityDockOptionsView::FindPanelCommandStatus(CommandT command, LPane* target,
                                                           Boolean* enabled) {
    TAppListDataBrowser* browser = List();
    if (!browser || target != browser || !HasObject())
        return TDockTablePanel::FindPanelCommandStatus(command, target, enabled);
    if (command == kClearListCommand)
        *enabled = browser->IsEnabled() && browser->CountItems(kDataBrowserItemIsSelected) > 0;
    else if (command == kSelectAllListCommand)
        *enabled = true; // the list has the keyboard focus
    else
        return false;
    return true;
}

Boolean TVisibilityDockOptionsView::HandlePanelKey(const PXWindowInput& key, LPane* target) {
    // ListKey stands last because it can click a button: the tests before it let through only a
    // single ASCII character from a key press on the list.
    return target == List() && key.textLength == 1 && key.text[0] < 0x80 &&
           (key.kind == kPXInputKeyDown || key.kind == kPXInputKeyRepeat) &&
           ListKey(UInt8(key.text[0]), key.kind == kPXInputKeyRepeat);
}

Boolean TVisibilityDockOptionsView::ListKey(UInt8 character, Boolean repeat) {
    if (!HasObject() ||
        (character != kListDeleteKey && character != kListReturnKey && character != kListEnterKey))
        return false;
    // A repeat still counts as handled; passed on, a held Return could reach the window.
    if (repeat)
        return true; // held down, the key does not repeat the click
    // Clicking the real button sends the key down the same path as the mouse: the click's message
    // arrives in ListenToMessage. Delete picks Remove, the other two pick Add.
    auto* button = dynamic_cast<LPushButton*>(
        FindPaneByID(character == kListDeleteKey ? kRemovePane : kAddPane));
    if (button && button->IsEnabled())
        button->SimulateClick();
    // The key counts as handled even when its button is missing or disabled, so it does not go on
    // to the window.
    return true;
}

void TVisibilityDockOptionsView::ShowSelf() {
    TAppListDataBrowser* browser = List();
    // A disabled list is not made the target, and the focus stays where it was.
    if (browser && browser->IsEnabled())
        LCommander::SwitchTarget(browser);
}

// ---- Hot keys -------------------------------------------------------------------

THotKeysDockOptionsView::THotKeysDockOptionsView(const PXLayoutObject& object)
    : TDockTablePanel(object, kHotKeysTable) {}

// Behaves as the hot key panel does; its own table changes only the source name that errors are
// reported under.
TScriptDockOptionsView::TScriptDockOptionsView(const PXLayoutObject& object)
    : THotKeysDockOptionsView(object, kScriptTable) {}

void THotKeysDockOptionsView::UpdatePropertyControl(OSType code) {
    HotKeyChord chord;
    // Codes other than the three keys, such as 'pUHK', go to the base class, and so does a panel
    // without a dock, where the base does nothing.
    if (std::find(std::begin(kDockHotKeyCodes), std::end(kDockHotKeyCodes), code) ==
            std::end(kDockHotKeyCodes) ||
        !HasObject()) {
        TDockTablePanel::UpdatePropertyControl(code);
        return;
    }
    if (GetDockHotKeyProperty(mObject.dock, code, &chord) != noErr)
        return;
    Str255 text;
    GetHotKeyText(chord, text);
    SetDescriptorForPaneID(PaneIDT(code), text);
}

OSStatus THotKeysDockOptionsView::ControlChanged(MessageT message, SInt32 value) {
    // Caught before the base class, which knows no kind for these codes and would return noErr
    // without opening the dialog.
    if (std::find(std::begin(kDockHotKeyCodes), std::end(kDockHotKeyCodes), OSType(message)) !=
        std::end(kDockHotKeyCodes))
        return EnterHotKey(OSType(message));
    return TDockTablePanel::ControlChanged(message, value);
}

OSStatus THotKeysDockOptionsView::EnterHotKey(OSType code) {
    HotKeyChord chord;
    OSStatus err = GetDockHotKeyProperty(mObject.dock, code, &chord);
    // The dialog starts from the key now stored, so it does not open when that key cannot be read.
    if (err != noErr)
        return err;
    const DockHandle dock = mObject.dock; // the window may step on meanwhile
    // The leading :: is needed: the member of the same name hides the free function. A failure to
    // store is not passed back, and the dialog gets noErr in any case.
    return ::EnterHotKey(chord, mWindow->GetMacWindow(), [&](const HotKeyChord& key) {
        SetDockHotKeyProperty(dock, code, &key, false, true); // tells its own failure
        return noErr;
    });
}

// ---- Window manager and drawer -------------------------------------------------------

TExposeDockOptionsView::TExposeDockOptionsView(const PXLayoutObject& object)
    : TDockTablePanel(object, kExposeTable) {}

void TExposeDockOptionsView::FinishCreateSelf() {
    TDockTablePanel::FinishCreateSelf();
    if (!HasObject())
        return;
    // These groups repeat pane numbers from kExposeTable, so a button added to 'pDEB' or 'pWEB'
    // there must be added here too.
    const PaneIDT desktopGroup[] = {FourCC("DNam"), FourCC("NNor"), FourCC("NDoM")};
    const PaneIDT windowGroup[] = {FourCC("WNam"), FourCC("ENor"), FourCC("EHid"), FourCC("EAwM"),
                                   FourCC("EDoM")};
    // The two tests are independent. Before 10.5 both groups stay usable and 'pSAS' and 'pIEX' are
    // disabled; on 10.5 the window group and 'pSAS' stay; from 10.6 on both groups are disabled
    // and the two check boxes stay.
    if (gSystemVersion >= kSpacesSystem)
        for (PaneIDT pane : desktopGroup)
            DisablePane(pane);
    else
        DisablePane(FourCC("pSAS"));
    if (gSystemVersion >= kNoOverviewSystem)
        for (PaneIDT pane : windowGroup)
            DisablePane(pane);
    else
        DisablePane(FourCC("pIEX"));
}

TDrawerDockOptionsView::TDrawerDockOptionsView(const PXLayoutObject& object)
    : TDockTablePanel(object, kDrawerTable) {}

void RegisterDockBehaviourPanels() {
    // A static local is initialized once, so further calls register nothing again. The comma
    // operator works from left to right, which registers the list browser before the visibility
    // panel that looks for one among its panes.
    static const bool registered =
        (RegisterAppListDataBrowser(), PXRegisterPaneClass_<TVisibilityDockOptionsView>(),
         PXRegisterPaneClass_<THotKeysDockOptionsView>(),
         PXRegisterPaneClass_<TScriptDockOptionsView>(),
         PXRegisterPaneClass_<TExposeDockOptionsView>(),
         PXRegisterPaneClass_<TDrawerDockOptionsView>(), true);
    (void)registered;
}
