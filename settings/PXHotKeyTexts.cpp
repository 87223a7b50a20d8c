/*
 * Builds display texts for key codes and hot keys in two forms. The worded form joins items of the
 * main string list and the result of GetKeyNameText, then becomes a Pascal string. The glyph form
 * takes modifiers from the "Keys" table and the key from CopyKeyCodeName, and stays a CFString
 * throughout. CopyHotKeyDescription chooses between them.
 */
#include "settings/PXHotKeyTexts.h"

#include "foundation/PXKeyNames.h"
#include "foundation/PXStrings.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/resources/StringLists.h"

namespace {

void AppendString(CFMutableStringRef text, SInt16 index) {
    CFRef<CFStringRef> item(CopyIndStringAsCFString(kMainStrings, index));
    if (item)
        CFStringAppend(text, item);
}

void AppendTableString(CFMutableStringRef text, CFStringRef key) {
    CFRef<CFStringRef> item(
        CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), CFSTR("Keys")));
    if (item)
        CFStringAppend(text, item);
}

// The caller owns the result. A part that can't be found is left out, so the text may be short,
// but it is null only when the string itself can't be made.
CFStringRef CopyGlyphDescription(HotKeyChord specRec) {
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (!text)
        return nullptr;
    if (specRec.none) {
        AppendString(text, 204);
        return text;
    }
    const struct {
        Boolean on;
        CFStringRef key;
    } modifiers[] = {{specRec.control, CFSTR("kControlKeyGlyph")},
                     {specRec.option, CFSTR("kOptionKeyGlyph")},
                     {specRec.shift, CFSTR("kShiftKeyGlyph")},
                     {specRec.command, CFSTR("kCommandKeyGlyph")}};
    for (const auto& m : modifiers)
        if (m.on)
            AppendTableString(text, m.key);
    CFRef<CFStringRef> key(CopyKeyCodeName(UInt8(specRec.keyCode)));
    if (key)
        CFStringAppend(text, key);
    return text;
}

} // namespace

void GetKeyNameText(SInt16 keyCode, Str255 text) {
    text[0] = 0;
    if (keyCode < 0)
        return;
    // Item 0 means the key isn't listed, and its name then comes from the keyboard layout below.
    if (SInt16 item = GetListedKeyNameItem(UInt16(keyCode))) {
        GetIndString(text, kMainStrings, item);
        return;
    }
    std::u16string chars = PXTranslateVirtualKey(UInt16(keyCode));
    // Only a single UTF-16 unit is upper-cased; longer output is shown as typed.
    if (chars.size() == 1)
        chars[0] = UppercaseCharacter(chars[0]);
    CFRef<CFStringRef> name(CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(chars.data()),
        CFIndex(chars.size())));
    CFStringToPString(name, text);
}

void GetHotKeyText(HotKeyChord specRec, Str255 text) {
    CFRef<CFMutableStringRef> words(CFStringCreateMutable(kCFAllocatorDefault, 0));
    if (!words) {
        text[0] = 0;
        return;
    }
    if (specRec.none) {
        AppendString(words, 204);
    } else {
        const struct {
            Boolean on;
            SInt16 index;
        } modifiers[] = {{specRec.control, 169},
                         {specRec.option, 167},
                         {specRec.shift, 168},
                         {specRec.command, 166}};
        for (const auto& m : modifiers) {
            if (!m.on)
                continue;
            // The joiner needs something before it: control and command with a key give items 169,
            // 170, 166, 170 and then the key's name.
            if (CFStringGetLength(words) > 0)
                AppendString(words, 170);
            AppendString(words, m.index);
        }
        Str255 key;
        // The cast keeps the code within 0 to 255: a stored -1 becomes 255 rather than being
        // turned away as negative.
        GetKeyNameText(UInt8(specRec.keyCode), key);
        CFRef<CFStringRef> name(CreateCFStringFromPString(key));
        // A key without a name adds no joiner either, so none is left hanging after the modifiers.
        if (name && CFStringGetLength(name) > 0) {
            if (CFStringGetLength(words) > 0)
                AppendString(words, 170);
            CFStringAppend(words, name);
        }
    }
    CFStringToPString(words, text);
}

CFStringRef CopyHotKeyDescription(HotKeyChord specRec, Boolean glyphs) {
    if (glyphs)
        return CopyGlyphDescription(specRec);
    // This form passes through a Str255 and so holds at most 255 bytes; the glyph form has no such
    // limit.
    Str255 text;
    GetHotKeyText(specRec, text);
    return CFStringCreateWithPascalString(kCFAllocatorDefault, text, GetAppTextEncoding());
}
