/*
 * Shows and edits the properties of one dock layer: its icon, colour, style, texture and
 * arrangement, with its name for display. UpdatePropertyControl carries a stored property to its
 * control, and ControlChanged carries a changed control back to the layer's setters. Several pane
 * IDs equal the property codes; the look panes are matched through a table, and their menu items
 * are converted to stored values and then to enumerators. UpdateLookControls decides which look
 * controls can be used, depending on the dock's theme and the layer's style.
 */
#include "settingsui/PXLayerOptionsPanels.h"

#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXColourSets.h"
#include "theme/PXThemeDictionary.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr PaneIDT kShownNamePane = FourCC("SNam");
constexpr PaneIDT kIconPane = FourCC("Icon");
constexpr PaneIDT kColourPane = FourCC("Colo");
constexpr PaneIDT kColourToAllPane = FourCC("ACol");
constexpr PaneIDT kStylePane = FourCC("Styl");
constexpr PaneIDT kStyleToAllPane = FourCC("ASty");
constexpr PaneIDT kTexturePane = FourCC("Text");
constexpr PaneIDT kTextureModePane = FourCC("pTXM");
constexpr PaneIDT kTextureToAllPane = FourCC("ATxt");
constexpr OSType kLayerColour = FourCC("pCLR");
constexpr OSType kLayerStyle = FourCC("pSTY");
constexpr OSType kLayerTexture = FourCC("pTXT");
constexpr OSType kLayerTextureMode = FourCC("pTXM");
constexpr OSType kLayerArrangeKind = FourCC("pARK");
constexpr OSType kLayerName = FourCC("pnam");
constexpr CommandT kClearWellCommand = 15;
constexpr SInt16 kColourMenuItems = 16;
// The last texture number, not a count: textures 0 to 16 fill 17 menu items.
constexpr SInt16 kLastTexture = 16;
const char* const kGeneralPanelSource = "GeneralLayerOptionsView";

// The layer's Booleans, each shown by the check box of its code.
constexpr OSType kLayerBooleans[] = {FourCC("pDIL"), FourCC("pDTI"), FourCC("pARA"), FourCC("pRAR"),
                                     FourCC("pSOV")};
// The controls an automatic dock leaves alone: it arranges itself.
constexpr PaneIDT kArrangingPanes[] = {FourCC("pARA"), FourCC("pARK"), FourCC("pRAR"),
                                       FourCC("pSOV")};
// The arrange-kind menu's items in order.
constexpr OSType kArrangeItems[] = {FourCC("ArrN"), FourCC("ArrT"), FourCC("ArrC"),
                                    FourCC("ArrK"), FourCC("ArrL"), FourCC("ArrF")};

bool IsBoolean(OSType code) {
    return std::find(std::begin(kLayerBooleans), std::end(kLayerBooleans), code) !=
           std::end(kLayerBooleans);
}

// The item is the place in the table plus one, so 'ArrC', third in the table, is item 3. An
// unknown enumerator shows as item 1.
SInt32 ArrangeItemOf(OSType enumerator) {
    const auto* found = std::find(std::begin(kArrangeItems), std::end(kArrangeItems), enumerator);
    return found == std::end(kArrangeItems) ? 1 : SInt32(found - std::begin(kArrangeItems) + 1);
}

// The reverse of ArrangeItemOf: item 3 gives 'ArrC', while 1 and anything outside the menu, such
// as 0 or 9, give 'ArrN'.
OSType ArrangeEnumOf(SInt32 item) {
    return item >= 2 && item <= SInt32(std::size(kArrangeItems)) ? kArrangeItems[item - 1]
                                                                 : kArrangeItems[0];
}

// The layer's look value of code, 0 when it cannot be read.
UInt8 LookValue(DockHandle dock, SInt16 layer, OSType code) {
    UInt8 value = 0;
    switch (code) {
    case kLayerColour:
        GetLayerColour(dock, layer, &value);
        break;
    case kLayerStyle:
        GetLayerSlotStyle(dock, layer, &value);
        break;
    case kLayerTexture:
        GetLayerTexture(dock, layer, &value);
        break;
    case kLayerTextureMode:
        GetLayerTextureMode(dock, layer, &value);
        break;
    default:
        break;
    }
    return value;
}

// The default branch serves the texture mode, so callers must pass one of the four look codes.
OSType LookEnumerator(OSType code, UInt8 value) {
    switch (code) {
    case kLayerColour:
        return ColourIndexToEnum(value);
    case kLayerStyle:
        return SlotStyleToEnum(value);
    case kLayerTexture:
        return TextureIndexToEnum(value);
    default:
        return TextureModeToEnum(value);
    }
}

// The look value the control's item stands for.
UInt8 LookValueOfItem(OSType code, SInt32 item) {
    // Menu items count from 1 and stored values from 0: item 5 is value 4, and an item of 0 or
    // less is held at value 0. Styles have a mapping of their own.
    return code == kLayerStyle ? MenuItemToSlotStyle(SInt16(item))
                               : UInt8(std::max<SInt32>(item - 1, 0));
}

SInt32 ItemOfLookValue(OSType code, UInt8 value) {
    return code == kLayerStyle ? SlotStyleToMenuItem(value) : SInt32(value) + 1;
}

// The pane showing a look code, and the code a look pane edits.
constexpr std::pair<OSType, PaneIDT> kLookPanes[] = {{kLayerColour, kColourPane},
                                                     {kLayerStyle, kStylePane},
                                                     {kLayerTexture, kTexturePane},
                                                     {kLayerTextureMode, kTextureModePane}};

// 0 means that code is no look property; UpdatePropertyControl relies on this to go on to its
// other cases.
PaneIDT PaneOfLook(OSType code) {
    for (const auto& [look, pane] : kLookPanes)
        if (look == code)
            return pane;
    return 0;
}

// 'Colo' gives 'pCLR', for example; 0 for a pane that edits no look, which sends ControlChanged on
// to its switch.
OSType LookOfPane(PaneIDT id) {
    for (const auto& [look, pane] : kLookPanes)
        if (pane == id)
            return look;
    return 0;
}

// Takes the caller's line so that the report points to the failing call rather than to this
// helper.
void ThrowOnError(OSStatus err, SInt32 line) {
    if (ReportError(err, kGeneralPanelSource, line) != 0)
        throw ExceptionCode(err);
}

} // namespace

TGeneralLayerOptionsView::TGeneralLayerOptionsView(const PXLayoutObject& object)
    : TSettingsPanel(object) {}

// The inherited step comes first, then the panes are looked for. Nothing else in this class
// enables the arranging panes again, so disabling them once is enough.
void TGeneralLayerOptionsView::FinishCreateSelf() {
    TSettingsPanel::FinishCreateSelf();
    if (!HasObject())
        return;
    // An automatic dock arranges itself, for the life of the panel.
    if (IsSpecialDock(mObject.dock))
        for (PaneIDT pane : kArrangingPanes)
            DisablePane(pane);
}

// The look controls are settled last, after the inherited update, so their enabled state follows
// from the values just shown.
void TGeneralLayerOptionsView::UpdateAllControls() {
    if (!HasObject())
        return;
    for (OSType code : {kLayerName, FourCC("pDIL"), OSType(kIconPane), kLayerColour, kLayerStyle,
                        kLayerTexture, kLayerTextureMode, FourCC("pDTI"), FourCC("pARA"),
                        kLayerArrangeKind, FourCC("pRAR"), FourCC("pSOV")})
        UpdatePropertyControl(code);
    TSettingsPanel::UpdateAllControls();
    UpdateLookControls();
}

void TGeneralLayerOptionsView::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    const DockHandle dock = mObject.dock;
    const SInt16 layer = mObject.layer;
    // When the property cannot be read, the check box keeps what it shows; the arrange menu and
    // the icon well below do the same.
    if (IsBoolean(code)) {
        Boolean value = false;
        if (GetLayerBooleanProperty(dock, layer, code, &value) == noErr)
            SetValueForPaneID(PaneIDT(code), value ? 1 : 0);
    } else if (PaneIDT pane = PaneOfLook(code)) {
        SetValueForPaneID(pane, ItemOfLookValue(code, LookValue(dock, layer, code)));
        // The style decides whether the colour and texture controls apply, so they must follow it.
        if (code == kLayerStyle)
            UpdateLookControls();
    } else if (code == kLayerArrangeKind) {
        OSType kind = 0;
        if (GetLayerEnumProperty(dock, layer, code, &kind) == noErr)
            SetValueForPaneID(PaneIDT(code), ArrangeItemOf(kind));
    } else if (code == OSType(kIconPane)) {
        IconRef icon = nullptr;
        auto* well = dynamic_cast<TFocusImageWell*>(FindPaneByID(kIconPane));
        if (well && GetLayerIcon(dock, layer, &icon) == noErr)
            well->SetIconRef(icon);
    } else if (code == kLayerName) {
        LPane* shown = FindPaneByID(kShownNamePane);
        CFRef<CFStringRef> name(mWindow->CopyObjectName());
        CFRef<CFStringRef> old(shown ? shown->CopyCFDescriptor() : nullptr);
        // The text is set only when it differs from what is shown; a pane without text counts as
        // different.
        if (shown && name && !(old && CFStringIsEquivalent(old.get(), name.get())))
            shown->SetCFDescriptor(name);
    } else if (code == FourCC("pCDT") || code == FourCC("pTID")) {
        // These two codes have no control of their own here; they only cause the look controls to
        // be enabled or disabled afresh.
        UpdateLookControls();
    }
}

void TGeneralLayerOptionsView::UpdateLookControls() {
    if (!HasObject())
        return;
    const PaneIDT colours[] = {kColourPane, kColourToAllPane};
    const PaneIDT textures[] = {kTexturePane, kTextureModePane, kTextureToAllPane};
    const PaneIDT styles[] = {kStylePane, kStyleToAllPane};
    const auto enable = [this](const auto& panes, Boolean on) {
        for (PaneIDT pane : panes)
            on ? EnablePane(pane) : DisablePane(pane);
    };
    // A theme takes over style and texture, so those controls go off, the "to all" ones included.
    // Colours stay usable only if the theme supports them; if no theme dictionary can be had, the
    // colour controls keep their present state.
    if (DockHasTheme(mObject.dock)) {
        if (CFRef<CFDictionaryRef> theme = DockThemeIfAny(mObject.dock))
            enable(colours, ThemeSupportsColours(theme.get()));
        enable(styles, false);
        enable(textures, false);
        return;
    }
    enable(styles, true);
    // A system style leaves no use for colours and textures. The style controls stay on, so that
    // another style can still be chosen.
    const Boolean drawsLook =
        !IsSystemSlotStyle(LookValue(mObject.dock, mObject.layer, kLayerStyle));
    enable(colours, drawsLook);
    enable(textures, drawsLook);
}

// Colour set n is named by menu item n, both from 1. An item whose name cannot be read keeps its
// text, and without a popup button in the pane the loop does not run at all.
void TGeneralLayerOptionsView::RebuildColourMenu() {
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(kColourPane));
    for (SInt16 n = 1; menu && n <= kColourMenuItems; n++) {
        CFStringRef name = nullptr; // not retained
        if (GetColourSetName(n, &name) == noErr && name)
            menu->SetItemText(n, PXStringUTF8(name));
    }
}

// Textures count from 0, so texture n is named by item n + 1, the same shift that ItemOfLookValue
// applies: texture 16 sits at item 17.
void TGeneralLayerOptionsView::RebuildTextureMenu() {
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(kTexturePane));
    for (SInt16 n = 0; menu && n <= kLastTexture; n++) {
        CFStringRef name = nullptr; // not retained
        if (GetTextureName(n, &name) == noErr && name)
            menu->SetItemText(n + 1, PXStringUTF8(name));
    }
}

// Without an object only the notice of a dying broadcaster gets through, which the inherited
// method must still handle. An error from a dropped icon is thrown from here, whereas
// ControlChanged returns its errors.
void TGeneralLayerOptionsView::ListenToMessage(MessageT message, void* ioParam) {
    if (!HasObject() && message != msg_BroadcasterDied)
        return;
    if (message == msg_ColoursChanged)
        RebuildColourMenu();
    else if (message == msg_TexturesChanged)
        RebuildTextureMenu();
    else if (message == MessageT(kIconPane))
        ThrowOnError(IconDropped(ioParam), __LINE__);
    else
        TSettingsPanel::ListenToMessage(message, ioParam);
}

// The message is the changed control's pane ID. It is tried first as a Boolean property, then as a
// look pane, and last against the remaining controls; one that matches nothing is no error.
OSStatus TGeneralLayerOptionsView::ControlChanged(MessageT message, SInt32 value) {
    const DockHandle dock = mObject.dock;
    const SInt16 layer = mObject.layer;
    const OSType code = OSType(message);
    // Only the low byte counts: 1 is on, 0 and 0x100 are both off.
    if (IsBoolean(code))
        return SetLayerBooleanProperty(dock, layer, code, (value & 0xFF) != 0, false);
    // The item passes through two conversions: item 3 of the colour menu is value 2, and the
    // setter gets the enumerator that ColourIndexToEnum returns for 2.
    if (OSType look = LookOfPane(PaneIDT(message)))
        return SetLayerEnumProperty(dock, layer, look,
                                    LookEnumerator(look, LookValueOfItem(look, value)), false,
                                    false, true);
    switch (message) {
    case kLayerArrangeKind:
        return SetLayerEnumProperty(dock, layer, kLayerArrangeKind, ArrangeEnumOf(value), false,
                                    false, false);
    case kColourToAllPane:
        return CopyToOtherLayers(kLayerColour);
    case kStyleToAllPane:
        return CopyToOtherLayers(kLayerStyle);
    case kTextureToAllPane: {
        // Texture and mode are separate properties, copied one after the other; if the texture
        // fails, the mode is not copied.
        const OSStatus err = CopyToOtherLayers(kLayerTexture);
        return err != noErr ? err : CopyToOtherLayers(kLayerTextureMode);
    }
    default:
        return noErr;
    }
}

// The value is read once from the panel's layer and written to each other one: with 4 layers and
// the panel on layer 2, layers 1, 3 and 4 are set. The first failure stops the copying, and the
// layers already written keep the new value.
OSStatus TGeneralLayerOptionsView::CopyToOtherLayers(OSType code) {
    OSType value = 0;
    if (const OSStatus err = GetLayerEnumProperty(mObject.dock, mObject.layer, code, &value))
        return err;
    const SInt16 count = (*mObject.dock)->layerCount;
    for (SInt16 n = 1; n <= count; n++) {
        if (n == mObject.layer)
            continue;
        const OSStatus err = SetLayerEnumProperty(mObject.dock, n, code, value, true, false, true);
        if (err != noErr)
            return err;
    }
    return noErr;
}

// The error returned here reaches ListenToMessage, which reports and throws it.
OSStatus TGeneralLayerOptionsView::IconDropped(void* drop) {
    return TakeDroppedIconFamily(drop, [this](Handle family) {
        return SetLayerIconProperty(mObject.dock, mObject.layer, OSType(kIconPane), family, false);
    });
}

// Handles the clear command only when it is aimed at an image well and the panel has an object;
// the rest goes to the inherited method.
Boolean TGeneralLayerOptionsView::ObeyPanelCommand(CommandT command, LPane* target) {
    if (command != kClearWellCommand || !dynamic_cast<TFocusImageWell*>(target) || !HasObject())
        return TSettingsPanel::ObeyPanelCommand(command, target);
    // An empty family gives the layer its default icon back.
    Handle empty = NewHandle(0);
    // The result is held until the handle, which belongs to this method, has been disposed of.
    const OSStatus err =
        SetLayerIconProperty(mObject.dock, mObject.layer, OSType(kIconPane), empty, false);
    DisposeHandle(empty);
    ReportError(err, kGeneralPanelSource, __LINE__);
    // The command counts as handled even when clearing failed; the error has been reported by
    // then.
    return true;
}

// The test matches the one in ObeyPanelCommand and must stay the same, so that the command is
// offered just where it is obeyed. A read-only dock shows it disabled.
Boolean TGeneralLayerOptionsView::FindPanelCommandStatus(CommandT command, LPane* target,
                                                         Boolean* enabled) {
    if (command != kClearWellCommand || !dynamic_cast<TFocusImageWell*>(target) || !HasObject())
        return TSettingsPanel::FindPanelCommandStatus(command, target, enabled);
    *enabled = !IsDockReadOnly(mObject.dock);
    return true;
}

// Registers the pane classes once however often it is called; this must happen before a layout
// containing them is loaded.
void RegisterLayerOptionsPanels() {
    static const bool registered = (PXRegisterPaneClass_<TGeneralLayerOptionsView>(),
                                    PXRegisterPaneClass_<TActionLayerOptionsView>(), true);
    (void)registered;
}
