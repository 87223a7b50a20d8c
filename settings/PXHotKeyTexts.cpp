// Least form until the hot-key area is built: key names come from the
// keyboard layout (no special-key names of our own yet).
#include "settings/PXHotKeyTexts.h"

#include "foundation/PXKeyNames.h"
#include "foundation/PXStrings.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"

namespace {

constexpr SInt16 kStrings = 128;

void AppendString(CFMutableStringRef text, SInt16 index) {
    CFStringRef item = CopyIndStringAsCFString(kStrings, index);
    if (item) {
        CFStringAppend(text, item);
        CFRelease(item);
    }
}

void AppendTableString(CFMutableStringRef text, CFStringRef key) {
    CFRef<CFStringRef> item(
        CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), CFSTR("Keys")));
    if (item)
        CFStringAppend(text, item);
}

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
    CFStringRef name = keyCode >= 0 ? CopyKeyCodeName(UInt16(keyCode)) : nullptr;
    CFStringToPString(name, text);
    if (name)
        CFRelease(name);
}

void GetHotKeyText(HotKeyChord specRec, Str255 text) {
    CFMutableStringRef words = CFStringCreateMutable(kCFAllocatorDefault, 0);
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
            if (CFStringGetLength(words) > 0)
                AppendString(words, 170);
            AppendString(words, m.index);
        }
        CFStringRef key = CopyKeyCodeName(UInt8(specRec.keyCode));
        if (key) {
            if (CFStringGetLength(words) > 0)
                AppendString(words, 170);
            CFStringAppend(words, key);
            CFRelease(key);
        }
    }
    CFStringToPString(words, text);
    CFRelease(words);
}

CFStringRef CopyHotKeyDescription(HotKeyChord specRec, Boolean glyphs) {
    if (glyphs)
        return CopyGlyphDescription(specRec);
    Str255 text;
    GetHotKeyText(specRec, text);
    return CFStringCreateWithPascalString(kCFAllocatorDefault, text, GetAppTextEncoding());
}
