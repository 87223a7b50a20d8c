/*
 * Fills, reads and sets the menus, captions and picture with which a settings view offers themes,
 * font styles, font scaling and font families. The functions keep no state of their own; those
 * given a view find their panes in it by ID, and a missing menu makes them do nothing or return a
 * neutral value. Theme items carry the bundle identifier as their item ID, so BuildThemeMenu has
 * to run before a theme can be found by item or by identifier. The other menus work by item
 * position or item text, with paired functions converting a stored value to its control and back.
 */
#include "settingsui/PXThemeChoices.h"

#include "foundation/PXBundles.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXStrings.h"
#include "platform/bundle/CFBundle.h"
#include "platform/graphics/CGRef.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/ControlWidgets.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemes.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXImageSources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

constexpr PaneIDT kThemeVersionPane = FourCC("TVer");
constexpr PaneIDT kThemeAuthorPane = FourCC("TAut");
constexpr PaneIDT kThemeURLPane = FourCC("TUrl");
constexpr PaneIDT kThemePreviewPane = FourCC("TPrv");
constexpr CGFloat kPreviewCornerRadius = 4;
constexpr SInt32 kPlainItem = 1;
constexpr SInt32 kLastStyleItem = 6;
constexpr SInt32 kSliderSteps = 255;
constexpr UInt8 kLastStoredAppearanceFont = 8;
// The bit each style item after plain toggles.
constexpr UInt8 kStyleItemBits[] = {kFontStyleBold, kFontStyleItalic, kFontStyleUnderline,
                                    kFontStyleCondensed, kFontStyleExtended};

LPopupButton* PopupOf(LView* view, PaneIDT pane) {
    return view ? dynamic_cast<LPopupButton*>(view->FindPaneByID(pane)) : nullptr;
}

CFStringRef CopyLocalized(const char* key) {
    CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    // The key is also passed as the default value, so a missing translation comes back as the key
    // itself, which CopyLocalizedOrDash recognizes by comparing the two.
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), name.get(), name.get(), nullptr);
}

// The localized text of the key; "-" when the lookup gives the key or nothing.
CFStringRef CopyLocalizedOrDash(const char* key) {
    CFRef<CFStringRef> text(CopyLocalized(key));
    // The constant string may be returned where the caller expects to own the result, because
    // releasing a constant string has no effect.
    if (!text || CFStringGetLength(text.get()) == 0 || PXStringUTF8(text.get()) == key)
        return CFSTR("-");
    return text.release();
}

// The bundle's Info.plist value when it is a string with text.
CFStringRef BundleString(CFBundleRef bundle, CFStringRef key) {
    // The value is borrowed from the bundle, so it is good only while the bundle is held; a caller
    // that keeps it longer must retain it.
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (!value || CFGetTypeID(value) != CFStringGetTypeID() ||
        CFStringGetLength(CFStringRef(value)) == 0)
        return nullptr;
    return CFStringRef(value);
}

void SetPaneText(LView* view, PaneIDT id, CFStringRef text) {
    if (LPane* pane = view->FindPaneByID(id))
        pane->SetCFDescriptor(text);
}

// The theme's web address as the link's title and where it leads; without
// one the title is "-" and the link keeps its old address.
void ShowThemeAddress(LView* view, CFStringRef address) {
    SetPaneText(view, kThemeURLPane, address ? address : CFSTR("-"));
    auto* link = dynamic_cast<TURLControl*>(view->FindPaneByID(kThemeURLPane));
    if (link && address)
        link->SetURL(address);
}

} // namespace

std::vector<ThemeMenuEntry> GatherThemeMenuEntries() {
    std::vector<ThemeMenuEntry> entries;
    CFRef<CFArrayRef> bundles(CopyThemeBundles());
    std::set<std::string> taken;
    const CFIndex count = bundles ? CFArrayGetCount(bundles.get()) : 0;
    for (CFIndex n = 0; n < count; n++) {
        auto bundle = CFBundleRef(CFArrayGetValueAtIndex(bundles.get(), n));
        CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
        // The first usable bundle with an identifier wins, and later ones with the same identifier
        // are passed over.
        if (!identifier || CFStringGetLength(identifier) == 0 ||
            taken.count(PXStringUTF8(identifier)))
            continue;
        CFStringRef name = BundleString(bundle, CFSTR("CFBundleName"));
        if (!name)
            continue;
        // The identifier is marked as taken only once a name was found, so a bundle without a name
        // does not keep out a later one that has the same identifier and a name.
        taken.insert(PXStringUTF8(identifier));
        // Name and identifier belong to the bundle, and the bundle array is released on return, so
        // each entry holds its own references.
        entries.push_back(
            {CFRef<CFStringRef>::Retain(name), CFRef<CFStringRef>::Retain(identifier)});
    }
    // A stable sort keeps themes whose names compare equal in the order in which the bundles were
    // listed.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return CFStringCompareForSorting(a.name.get(), b.name.get()) == kCFCompareLessThan;
    });
    return entries;
}

void BuildThemeMenu(LView* view) {
    LPopupButton* menu = PopupOf(view, kThemeMenuPane);
    if (!menu)
        return;
    const std::vector<ThemeMenuEntry> entries = GatherThemeMenuEntries();
    menu->RemoveAllItems();
    CFRef<CFStringRef> none(CopyLocalized("kDefaultDockThemeName"));
    // The entry for no theme comes first because ThemeMenuItemOf falls back to item 1. With the
    // separator as item 2, the sorted themes begin at item 3.
    menu->AppendItemWithID(PXStringUTF8(none.get()), kPXThemeNoneIdentifier);
    menu->AppendSeparator();
    for (const ThemeMenuEntry& entry : entries)
        menu->AppendItemWithID(PXStringUTF8(entry.name.get()),
                               PXStringUTF8(entry.identifier.get()));
}

// An identifier that is null or not in the menu, such as that of a theme since removed, gives item
// 1, the entry for no theme.
SInt32 ThemeMenuItemOf(LView* view, CFStringRef identifier) {
    LPopupButton* menu = PopupOf(view, kThemeMenuPane);
    if (!menu || !identifier)
        return 1;
    const std::string wanted = PXStringUTF8(identifier);
    for (SInt32 item = 1; item <= menu->CountItems(); item++)
        if (menu->GetItemID(item) == wanted)
            return item;
    return 1;
}

// The caller owns the returned string. A missing menu or an item with an empty ID gives null.
CFStringRef CopyThemeMenuItemIdentifier(LView* view, SInt32 item) {
    LPopupButton* menu = PopupOf(view, kThemeMenuPane);
    const std::string id = menu ? menu->GetItemID(item) : std::string();
    return id.empty() ? nullptr
                      : CFStringCreateWithCString(nullptr, id.c_str(), kCFStringEncodingUTF8);
}

void UpdateThemeInfo(LView* view, CFStringRef identifier) {
    if (!view)
        return;
    const bool none = !identifier || CFEqual(identifier, CFSTR(kPXThemeNoneIdentifier));
    CFRef<CFBundleRef> bundle(none ? nullptr : CopyThemeBundleWithIdentifier(identifier));
    // No theme chosen and a theme whose bundle cannot be found are treated alike: both show the
    // program's own version, author and address.
    if (!bundle) {
        SetPaneText(view, kThemeVersionPane, CFSTR(kPXProgramVersionString));
        SetPaneText(view, kThemeAuthorPane,
                    CFRef<CFStringRef>(CopyLocalizedOrDash("kDefaultDockThemeAuthor")));
        CFRef<CFStringRef> address(CopyLocalizedOrDash("kDefaultDockThemeURL"));
        // The dash is turned back into null here, so that it appears as the title but is never set
        // as the link's destination.
        ShowThemeAddress(view, CFEqual(address.get(), CFSTR("-")) ? nullptr : address.get());
        return;
    }
    const auto show = [&](PaneIDT pane, CFStringRef key) {
        CFStringRef value = BundleString(bundle.get(), key);
        SetPaneText(view, pane, value ? value : CFSTR("-"));
    };
    show(kThemeVersionPane, CFSTR("CFBundleVersion"));
    show(kThemeAuthorPane, CFSTR("PXThemeAuthor"));
    ShowThemeAddress(view, BundleString(bundle.get(), CFSTR("PXThemeURL")));
}

void ShowThemePreview(LView* view, CFStringRef identifier) {
    auto* shown =
        view ? dynamic_cast<LPictureControl*>(view->FindPaneByID(kThemePreviewPane)) : nullptr;
    if (!shown)
        return;
    const bool none = !identifier || CFEqual(identifier, CFSTR(kPXThemeNoneIdentifier));
    CFRef<CFBundleRef> bundle(none ? nullptr : CopyThemeBundleWithIdentifier(identifier));
    CFStringRef name = bundle ? BundleString(bundle.get(), CFSTR("PXThemePreview")) : nullptr;
    FSRef file;
    CGRef<CGImageRef> picture;
    if (name && GetParticularBundleResourceFSRef(bundle.get(), name, &file))
        picture.reset(CreateImageFromImageFile(&file));
    CGRef<CGImageRef> rounded(picture ? CreateRoundedCornerImage(picture, kPreviewCornerRadius,
                                                                 true, true, true, true, false)
                                      : nullptr);
    // This runs even when a step above failed, handing over a null image instead of leaving the
    // control with the picture of the theme shown before.
    shown->SetImage(rounded);
}

void ShowStyleMarks(LView* view, PaneIDT pane, UInt8 style) {
    auto* menu = view ? dynamic_cast<LBevelMenuButton*>(view->FindPaneByID(pane)) : nullptr;
    if (!menu)
        return;
    menu->SetItemMarked(kPlainItem, style == 0);
    // Item 1 is plain and has no bit, so the table index is the item less 2: item 2 reads entry 0,
    // bold, and item 6 reads entry 4, extended.
    for (SInt32 item = kPlainItem + 1; item <= kLastStyleItem; item++)
        menu->SetItemMarked(item, (style & kStyleItemBits[item - 2]) != 0);
}

// Plain clears the whole style, an item outside the menu's range leaves it unchanged, and any
// other item toggles its own bit.
UInt8 StyleAfterChoice(UInt8 style, SInt32 item) {
    if (item == kPlainItem)
        return 0;
    if (item <= kPlainItem || item > kLastStyleItem)
        return style;
    const UInt8 bit = kStyleItemBits[item - 2];
    style ^= bit;
    // Condensed and extended exclude each other, but only when one is switched on: choosing item 6
    // on a condensed style sets extended and clears condensed, while choosing item 6 again just
    // clears extended.
    if (bit == kFontStyleCondensed && (style & bit))
        style &= UInt8(~kFontStyleExtended);
    if (bit == kFontStyleExtended && (style & bit))
        style &= UInt8(~kFontStyleCondensed);
    return style;
}

SInt32 FontScalingSliderValue(double scale) {
    const double snapped = SnapFontScaling(scale);
    // Written as a negation so that a value that is not a number is caught along with zero and
    // negative ones, for which the logarithm has no usable result.
    if (!(snapped > 0))
        return 0;
    // The slider is logarithmic, giving halving and doubling equal travel. A snapped scale of 0.5
    // gives 0, 1.0 gives 127.5 cut to 127, and 2.0 gives 255.
    return SInt32(std::trunc(std::log2(2 * snapped) * 0.5 * kSliderSteps));
}

double FontScalingOfSliderValue(SInt32 value) {
    // Snapping also makes up for the fraction lost in the other direction: 127 gives about 0.997
    // before it is snapped.
    return SnapFontScaling(0.5 * std::pow(2.0, 2.0 * value / kSliderSteps));
}

void ShowFontScaling(LView* view, PaneIDT slider, PaneIDT caption, double scale) {
    if (!view)
        return;
    view->SetValueForPaneID(slider, FontScalingSliderValue(scale));
    char text[64];
    std::snprintf(text, sizeof text, "x %.1f", scale);
    SetPaneText(
        view, caption,
        CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)));
}

SInt32 AppearanceFontItem(UInt8 value) {
    // Items are one higher than the stored values, so 1 to 8 show items 2 to 9, and zero or a
    // value above 8 shows item 1.
    return value >= 1 && value <= kLastStoredAppearanceFont ? SInt32(value) + 1 : 1;
}

OSType AppearanceFontEnumOfItem(SInt32 item) {
    // An item outside 1 to 9 counts as value 0, the same as item 1.
    const UInt8 value = item >= 1 && item <= kLastStoredAppearanceFont + 1 ? UInt8(item - 1) : 0;
    OSType enumerator = FourCC("SysF");
    AppearanceFontToEnum(value, &enumerator);
    return enumerator;
}

void FillFontMenu(LView* view, PaneIDT pane) {
    LPopupButton* menu = PopupOf(view, pane);
    if (!menu)
        return;
    const std::vector<std::string> families = PXCopyFontFamilyNames();
    if (families.empty())
        return; // the layout's own list stays
    menu->RemoveAllItems();
    for (const std::string& family : families)
        menu->AppendItem(family);
}

// The text must match exactly, and the first match is selected. When nothing matches, the menu
// keeps its selection and the false result lets the caller deal with it.
Boolean ShowMenuItemWithText(LView* view, PaneIDT pane, CFStringRef text) {
    LPopupButton* menu = PopupOf(view, pane);
    if (!menu || !text)
        return false;
    const std::string wanted = PXStringUTF8(text);
    for (SInt32 item = 1; item <= menu->CountItems(); item++)
        if (menu->GetItemText(item) == wanted) {
            menu->SetValue(item);
            return true;
        }
    return false;
}

Boolean ShowSizeMenuItem(LView* view, PaneIDT pane, SInt32 size) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(size));
    return ShowMenuItemWithText(
        view, pane,
        CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)));
}

CFStringRef CopyMenuItemText(LView* view, PaneIDT pane, SInt32 item) {
    LPopupButton* menu = PopupOf(view, pane);
    if (!menu || item < 1 || item > menu->CountItems())
        return nullptr;
    return CFStringCreateWithCString(nullptr, menu->GetItemText(item).c_str(),
                                     kCFStringEncodingUTF8);
}

SInt32 MenuItemNumber(LView* view, PaneIDT pane, SInt32 item) {
    LPopupButton* menu = PopupOf(view, pane);
    // Reads the leading number of the item's text, so "12" gives 12; a text that does not start
    // with a number gives 0, as does a missing menu.
    return menu ? SInt32(std::strtol(menu->GetItemText(item).c_str(), nullptr, 10)) : 0;
}
