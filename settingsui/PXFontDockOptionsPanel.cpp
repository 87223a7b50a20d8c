/*
 * Shows a dock's theme and font settings in the panel's controls and stores the user's changes in
 * the dock. One four-character code names both a property and the control that shows it, so the
 * same code leads from the dock to the control and back. Values go out from UpdateAllControls
 * through UpdatePropertyControl to ShowProperty, and changes come in at ControlChanged. Both
 * directions share mShowing, which keeps a value that is only being shown from being stored as a
 * change.
 */
#include "settingsui/PXFontDockOptionsPanel.h"

#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "platform/cf/CFRef.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settingsui/PXThemeChoices.h"

#include <algorithm>
#include <iterator>

namespace {

// The dock's flags, each shown by the check box of its code.
constexpr OSType kBooleanCodes[] = {FourCC("pCDT"), FourCC("pIRF"), FourCC("pCDF"), FourCC("pUAF"),
                                    FourCC("pUFS"), FourCC("pCTF"), FourCC("pTAF"), FourCC("pTSM")};
// The label font's and the tab font's controls: appearance font, font name,
// size, style, scaling and its caption.
struct FontCodes {
    // These five are property codes that double as pane IDs. The caption is only a pane, so FontOf
    // does not look for it.
    OSType appearanceFont, name, size, style, scaling;
    PaneIDT scalingCaption;
};
// No code stands in both entries, so the entry FontOf finds also tells the label font from the tab
// font.
constexpr FontCodes kFonts[] = {
    {FourCC("pAPF"), FourCC("pFNT"), FourCC("pSIZ"), FourCC("pTSt"), FourCC("pAFS"),
     FourCC("SAFI")},
    {FourCC("pATF"), FourCC("pTFN"), FourCC("pTSZ"), FourCC("pFTS"), FourCC("pTFS"),
     FourCC("TAFI")},
};
// Every code the panel shows, in the order it shows them.
constexpr OSType kFontPanelCodes[] = {
    FourCC("pCDT"), FourCC("pIRF"), kThemeIDCode,   FourCC("pCDF"), FourCC("pAPF"),
    FourCC("pFNT"), FourCC("pSIZ"), FourCC("pTSt"), FourCC("pAFS"), FourCC("pUAF"),
    FourCC("pUFS"), FourCC("pCTF"), FourCC("pATF"), FourCC("pTFN"), FourCC("pTSZ"),
    FourCC("pFTS"), FourCC("pTFS"), FourCC("pTAF"), FourCC("pTSM")};

bool IsDockFlag(OSType code) {
    return std::find(std::begin(kBooleanCodes), std::end(kBooleanCodes), code) !=
           std::end(kBooleanCodes);
}

// The font whose control the code is, and which control it is.
const FontCodes* FontOf(OSType code) {
    for (const FontCodes& font : kFonts)
        if (code == font.appearanceFont || code == font.name || code == font.size ||
            code == font.style || code == font.scaling)
            return &font;
    return nullptr;
}

} // namespace

void TFontDockOptionsView::FinishCreateSelf() {
    // Names and themes are shown by finding their menu item, so the menus need their items before
    // any value is shown.
    for (const FontCodes& font : kFonts)
        FillFontMenu(this, PaneIDT(font.name));
    BuildThemeMenu(this);
    TSettingsPanel::FinishCreateSelf();
}

void TFontDockOptionsView::UpdateAllControls() {
    if (!HasObject())
        return;
    // Each code raises and lowers mShowing by itself, so the base class's turn below runs with the
    // flag off.
    for (OSType code : kFontPanelCodes)
        UpdatePropertyControl(code);
    TSettingsPanel::UpdateAllControls();
}

void TFontDockOptionsView::UpdatePropertyControl(OSType code) {
    if (!HasObject())
        return;
    // Setting a control can make it send its message. ControlChanged does nothing while this flag
    // is on; without it, filling the panel would write values back to the dock.
    mShowing = true;
    ShowProperty(code);
    mShowing = false;
}

// Reads the property with the getter for its type. When a flag, number or enumerator cannot be
// read, the control keeps what it showed.
void TFontDockOptionsView::ShowProperty(OSType code) {
    const DockHandle dock = mObject.dock;
    const FontCodes* font = FontOf(code);
    if (IsDockFlag(code)) {
        Boolean flag = false;
        if (GetDockBooleanProperty(dock, code, &flag) == noErr)
            SetValueForPaneID(PaneIDT(code), flag ? 1 : 0);
    } else if (code == kThemeIDCode || (font && code == font->name)) {
        CFStringRef text = nullptr;
        CopyDockStringProperty(dock, code, &text);
        // Owns the copied string to the end of this branch, since the theme's menu and its preview
        // both use it.
        CFRef<CFStringRef> held(text);
        if (code == kThemeIDCode) {
            SetValueForPaneID(PaneIDT(code), ThemeMenuItemOf(this, text));
            ShowThemePreview(this, text);
        } else
            ShowMenuItemWithText(this, PaneIDT(code), text);
    } else if (font && code == font->appearanceFont) {
        OSType enumerator = 0;
        UInt8 value = 0;
        // Two steps lead to the menu item: the scripting enumerator becomes an appearance font
        // value, and that value becomes an item number.
        if (GetDockEnumProperty(dock, code, &enumerator) == noErr &&
            EnumToAppearanceFont(enumerator, &value) == noErr)
            SetValueForPaneID(PaneIDT(code), AppearanceFontItem(value));
    } else if (font && (code == font->size || code == font->style)) {
        SInt32 value = 0;
        if (GetDockLongProperty(dock, code, &value) != noErr)
            return;
        if (code == font->size)
            ShowSizeMenuItem(this, PaneIDT(code), value);
        else
            ShowStyleMarks(this, PaneIDT(code), UInt8(value));
    } else if (font && code == font->scaling) {
        double scale = 1.0;
        if (GetDockDoubleProperty(dock, code, &scale) == noErr)
            ShowFontScaling(this, PaneIDT(code), font->scalingCaption, scale);
    }
}

void TFontDockOptionsView::ListenToMessage(MessageT message, void* ioParam) {
    if (message == msg_ThemesChanged) {
        if (HasObject()) {
            // The new menu may have the dock's theme at another place, so the theme is shown again
            // after the rebuild.
            BuildThemeMenu(this);
            UpdatePropertyControl(kThemeIDCode);
        }
        return;
    }
    TSettingsPanel::ListenToMessage(message, ioParam);
}

// What value means depends on the code: 1 for a checked box, an item number for a menu, a position
// for a slider. A code the panel does not know changes nothing.
OSStatus TFontDockOptionsView::ControlChanged(MessageT message, SInt32 value) {
    const OSType code = OSType(message);
    const FontCodes* font = FontOf(code);
    const DockHandle dock = mObject.dock;
    if (mShowing)
        return noErr;
    if (IsDockFlag(code))
        return SetDockBooleanProperty(dock, code, value == 1, false);
    if (code == kThemeIDCode) {
        CFRef<CFStringRef> identifier(CopyThemeMenuItemIdentifier(this, value));
        // An item without an identifier stores nothing and is no error.
        return identifier ? SetDockStringProperty(dock, code, identifier.get(), false) : noErr;
    }
    if (!font)
        return noErr;
    if (code == font->appearanceFont)
        return SetDockEnumProperty(dock, code, AppearanceFontEnumOfItem(value), false);
    if (code == font->name) {
        CFRef<CFStringRef> name(CopyMenuItemText(this, PaneIDT(code), value));
        return name ? SetDockStringProperty(dock, code, name.get(), false) : noErr;
    }
    if (code == font->size)
        return SetDockLongProperty(dock, code, MenuItemNumber(this, PaneIDT(code), value), false);
    if (code == font->scaling)
        return SetDockDoubleProperty(dock, code, FontScalingOfSliderValue(value), false);
    // Only the style is left here. The choice alters the present style rather than replacing it,
    // so that is read first, and a failed read stores nothing.
    SInt32 style = 0;
    if (const OSStatus err = GetDockLongProperty(dock, code, &style))
        return err;
    return SetDockLongProperty(dock, code, StyleAfterChoice(UInt8(style), value), false);
}

void RegisterFontDockOptionsPanel() {
    // The static is initialised once, so further calls register nothing. The comma turns the
    // registration into the true it needs.
    static const bool registered = (PXRegisterPaneClass_<TFontDockOptionsView>(), true);
    (void)registered;
}
