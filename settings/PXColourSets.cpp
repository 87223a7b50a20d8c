// The colour-set and texture tables, their built-in values (from the bundle's
// ColourSets/Defaults.plist and Textures/), their dictionary forms, and the
// texture image cache.
#include "settings/PXColourSets.h"

#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFolders.h"
#include "foundation/PXHandles.h"
#include "foundation/PXPixels.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"
#include "settingsui/PXDockPaintWindow.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Set n is kept at n - 1 in both colour-set tables.
ColourSet gSets[kColourSetCount] = {};
CFRef<CFStringRef> gSetNames[kColourSetCount];
// The stored picture data of texture n, at n - 1. The names below have one entry more and use n
// itself.
CFRef<CFDataRef> gPictures[kTextureCount];
CFRef<CFStringRef> gTextureNames[kTextureCount + 1]; // 0 is "no texture"
// Images drawn from gPictures, made when GetTextureGWorld first needs them and null until then.
// This table owns them, and an image must be dropped when its picture changes, or the old one
// would go on being shown.
GWorldPtr gImages[kTextureCount] = {};

// The built-in pictures, read once from the bundle.
CFDataRef gBuiltInPictures[kTextureCount] = {};
bool gBuiltInPicturesRead = false;
// Built-in values are at most this large (they are the program's own files).
constexpr long kMaxBuiltInFileSize = 8L * 1024 * 1024;

// Public functions that take a set or texture number test it before using n - 1 as an index; with
// n = 0 that index would be -1.
bool SetInRange(SInt16 n) {
    return n >= 1 && n <= kColourSetCount;
}
bool TextureInRange(SInt16 n) {
    return n >= 1 && n <= kTextureCount;
}

// Replaces a held reference: the new one retained, the old one released.
template <typename T> void Replace(CFRef<T>* slot, std::type_identity_t<T> value) {
    *slot = CFRef<T>::Retain(value);
}

// The entries 1 to count, each made by copyEntry; null when one cannot be made.
template <typename F> CFArrayRef CopyNumberedArray(SInt16 count, F copyEntry) {
    // Held in a CFRef so that a failure halfway releases the array with the entries added so far.
    CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, count, &kCFTypeArrayCallBacks));
    if (!array)
        return nullptr;
    for (SInt16 n = 1; n <= count; ++n) {
        CFRef<CFDictionaryRef> entry(copyEntry(n));
        if (!entry)
            return nullptr;
        // The array retains the entry, and the local reference is dropped at the end of the pass.
        CFArrayAppendValue(array, entry);
    }
    return array.release();
}

// Reads a file from the bundle's resources into new data that the caller owns; null when the file
// is missing, unreadable or empty.
CFDataRef ReadBundleFile(const std::string& relativePath) {
    std::string folder = PXGetBundleResourcesPath();
    if (folder.empty())
        return nullptr;
    FILE* file = fopen((folder + "/" + relativePath).c_str(), "rb");
    if (!file)
        return nullptr;
    std::vector<UInt8> bytes;
    UInt8 buffer[65536];
    size_t n;
    // Reads blocks of up to 65536 bytes, 128 of which make up the limit. The loop ends at the end
    // of the file or at a block that would pass the limit, and that block is not added.
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0 &&
           long(bytes.size() + n) <= kMaxBuiltInFileSize)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    if (bytes.empty())
        return nullptr;
    return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
}

// Gives the property list only if its top level is an array. AdoptIfType takes charge of the
// parsed object in either case, and release() hands the reference to the caller.
CFArrayRef CopyBuiltInTable(const char* relativePath) {
    CFRef<CFDataRef> data(ReadBundleFile(relativePath));
    if (!data)
        return nullptr;
    return AdoptIfType<CFArrayRef>(CFPropertyListCreateWithData(
                                       nullptr, data, kCFPropertyListImmutable, nullptr, nullptr),
                                   CFArrayGetTypeID())
        .release();
}

// A built-in name: the string list's item, else the name in the table.
CFStringRef CopyBuiltInName(SInt16 listID, SInt16 n, CFDictionaryRef entry) {
    CFRef<CFStringRef> name(PXCopyIndString(listID, n));
    // The caller receives a reference to release from either source: this one is handed over,
    // while the table's string below is borrowed and must be retained first.
    if (name && CFStringGetLength(name) > 0)
        return name.release();
    CFStringRef fromTable = GetDictionaryString(entry, CFSTR("Name"));
    return fromTable ? CFStringRef(CFRetain(fromTable)) : nullptr;
}

// The default name when name is empty (the string list's item, or fallback
// when the list lacks it); the name retained otherwise.
CFStringRef CopyNameOrDefault(CFStringRef name, SInt16 defaultItem, const char* fallback) {
    if (name && CFStringGetLength(name) > 0)
        return CFStringRef(CFRetain(name));
    return PXCopyStringOrDefault(kMainStrings, defaultItem, fallback);
}

// Reads exactly three numbers from 0 to 65535. The colour is written after the third has passed,
// so a bad array leaves it unchanged.
bool ReadColour(CFArrayRef components, RGBColor* colour) {
    // SInt32 leaves room to notice bad values: 65536 is rejected here, where a 16-bit type would
    // turn it into 0.
    SInt32 values[3];
    if (!components || CFArrayGetCount(components) != 3)
        return false;
    for (CFIndex i = 0; i < 3; ++i) {
        CFTypeRef n = CFArrayGetValueAtIndex(components, i);
        if (!n || CFGetTypeID(n) != CFNumberGetTypeID() ||
            !CFNumberGetValue(CFNumberRef(n), kCFNumberSInt32Type, &values[i]) || values[i] < 0 ||
            values[i] > 65535)
            return false;
    }
    *colour = RGBColor{UInt16(values[0]), UInt16(values[1]), UInt16(values[2])};
    return true;
}

// Stops at the first colour that is missing or bad, so on false the set may be partly filled. The
// caller reads into a local set and stores it after success.
bool ReadBuiltInSet(CFDictionaryRef entry, ColourSet* set) {
    return entry && ReadColour(GetDictionaryArray(entry, CFSTR("Highlight")), &set->highlight) &&
           ReadColour(GetDictionaryArray(entry, CFSTR("Main")), &set->main) &&
           ReadColour(GetDictionaryArray(entry, CFSTR("Shadow")), &set->shadow) &&
           ReadColour(GetDictionaryArray(entry, CFSTR("Text")), &set->text);
}

std::string TextureFileName(SInt16 n) {
    char name[32];
    // Two digits with a leading zero: n = 3 gives "Textures/Texture03.png".
    snprintf(name, sizeof name, "Textures/Texture%02d.png", int(n));
    return name;
}

// Sets the flag after the whole pass, whether or not the files were found. A picture that could
// not be read stays null and is not tried again.
void ReadBuiltInPictures() {
    if (gBuiltInPicturesRead)
        return;
    for (SInt16 n = 1; n <= kTextureCount; ++n)
        gBuiltInPictures[n - 1] = ReadBundleFile(TextureFileName(n));
    gBuiltInPicturesRead = true;
}

// Does no range check, so the caller must have tested n. Clearing the pointer makes a second call
// harmless and lets GetTextureGWorld draw the image afresh.
void DisposeImage(SInt16 n) {
    if (gImages[n - 1]) {
        DisposeGWorld(gImages[n - 1]);
        gImages[n - 1] = nullptr;
    }
}

// A world of depth with the picture drawn on white; null when it cannot be
// had or the picture cannot be drawn.
GWorldPtr DrawPicture(CFDataRef picture, const Rect& bounds, SInt16 depth) {
    GWorldPtr world = nullptr;
    // Temporary memory is tried first and the ordinary heap second. Both attempts pass the same
    // colour table number, 40 at depth 8 and 0 at other depths.
    if (NewGWorld(&world, depth, &bounds, depth == 8 ? 40 : 0, useTempMem) != noErr &&
        NewGWorld(&world, depth, &bounds, depth == 8 ? 40 : 0, 0) != noErr)
        return nullptr;
    // A new world's pixels are not defined, so it is erased before the picture is drawn over it.
    PXEraseGWorld(world);
    if (PXDrawPNGIntoGWorld(picture, world) != noErr) {
        DisposeGWorld(world);
        return nullptr;
    }
    return world;
}

// Turns stored picture data into a drawn world that the caller owns, or null when the data cannot
// be unpacked, measured or drawn.
GWorldPtr MakeTextureImage(CFDataRef stored) {
    Handle handle = CopyHandleFromCFData(stored); // inflates the compressed form
    if (!handle)
        return nullptr;
    // The data is a copy of the handle's bytes, so the handle can go at once, before the tests
    // that may return early.
    CFRef<CFDataRef> picture(CopyCFDataFromHandle(handle));
    DisposeHandle(handle);
    SInt16 width = 0, height = 0;
    if (!picture || !PXGetPNGImageSize(picture, &width, &height))
        return nullptr;
    // A Rect lists top, left, bottom, right, so the height comes before the width.
    Rect bounds = {0, 0, height, width};
    // Draws in 32 bits first, because whether the picture is grey is judged from the drawn pixels.
    // If that world cannot be had, 8 bits is the last try.
    GWorldPtr world = DrawPicture(picture, bounds, 32);
    if (!world)
        return DrawPicture(picture, bounds, 8);
    // A grey picture is drawn again in 8 bits, which takes about a quarter of the memory: 128 by
    // 128 pixels need 16384 bytes instead of 65536. If the smaller world fails, the 32-bit one is
    // kept.
    if (IsGWorldGrayscale(world)) {
        GWorldPtr grey = DrawPicture(picture, bounds, 8);
        if (grey) {
            DisposeGWorld(world);
            world = grey;
        }
    }
    return world;
}

// 'HL01' ... 'TX16': a two-letter prefix and a set number in two digits.
// The windows follow a change of the colour sets (whole: all sets changed).
OSStatus RefreshAfterColourChange(SInt16 n, bool whole) {
    // With whole set, n is not used and callers pass 0. The preferences window then gets one
    // message for the lot instead of one for each colour.
    if (whole)
        TellPrefsWindowColoursChanged();
    if (TDockPaintWindow* palette = GetDockPaintWindow()) {
        palette->UpdateColourSwatches();
        palette->UpdatePreview();
        if (whole)
            palette->UpdateColourName();
    }
    TellLayerOptionsWindowsColoursChanged();
    // For set 3 this sends HL03, MN03, SH03 and TX03, even if one colour changed, because callers
    // store a set as a unit.
    if (!whole)
        for (const char* prefix : {"HL", "MN", "SH", "TX"})
            TellPrefsWindowPropertyChanged(NumberedCode(prefix, n));
    OSStatus err = RedrawAllDocks();
    // The error is reported here as well as returned, so callers pass it on without reporting it
    // again.
    ReportError(err, __FILE__, __LINE__);
    return err;
}

void SetColourKey(CFMutableDictionaryRef dict, CFStringRef key, RGBColor colour) {
    CFRef<CFMutableDictionaryRef> value(CreateColourDictionary(colour));
    // If the colour dictionary cannot be made, the key is left out. ApplyColourKey then finds
    // nothing when the dictionary is read and keeps the colour it has.
    if (value)
        CFDictionarySetValue(dict, key, value);
}

void ApplyColourKey(CFDictionaryRef dict, CFStringRef key, RGBColor* colour) {
    RGBColor read;
    if (GetDictionaryColourIfPresent(dict, key, &read))
        *colour = read;
}

// Marks the texture numbers a dock refers to in its layers, name bars and slots. Flags already set
// stay set, so one array can gather the use of several docks.
void MarkUsedTextures(DockHandle dock, bool used[kTextureCount + 1]) {
    SInt16 layers = (*dock)->layerCount, slots = (*dock)->slotCount;
    for (SInt16 layer = 0; layer < layers; ++layer) {
        UInt8 texture = 0;
        // The number is tested before it is used as an index. The array has kTextureCount + 1
        // places, so 0, "no texture", also has one.
        if (GetLayerTexture(dock, layer, &texture) == noErr && texture <= kTextureCount)
            used[texture] = true;
        if (GetNameBarTexture(dock, layer, &texture) == noErr && texture <= kTextureCount)
            used[texture] = true;
    }
    for (SInt16 i = 0; i < slots; ++i) {
        SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
        // A slot's texture number counts only when ownTexture is set.
        if (slot && slot->ownTexture && slot->texture <= kTextureCount)
            used[slot->texture] = true;
    }
}

} // namespace

// Packs two prefix letters and two decimal digits into a four-character code: "CN" and 7 give
// 'CN07'. The prefix must have at least two characters. Numbers above 99 lose their higher digits,
// so 116 would give the same code as 16.
OSType NumberedCode(const char* prefix, SInt16 n) {
    return (OSType(UInt8(prefix[0])) << 24) | (OSType(UInt8(prefix[1])) << 16) |
           (OSType('0' + n / 10 % 10) << 8) | OSType('0' + n % 10);
}

// Reads the number back from the last two characters, whatever the prefix: 'CN07' gives 7. If
// either is not a digit the result is 0, which is not a valid set or picture number.
SInt16 CodeNumber(OSType code) {
    const int tens = int((code >> 8) & 0xFF) - '0', units = int(code & 0xFF) - '0';
    if (tens < 0 || tens > 9 || units < 0 || units > 9)
        return 0;
    return SInt16(tens * 10 + units);
}

SInt16 CountColourSets() {
    return kColourSetCount;
}
SInt16 CountTextures() {
    return kTextureCount;
}

// ---- Colour sets ----

OSStatus GetColourSet(SInt16 n, RGBColor* highlight, RGBColor* main, RGBColor* shadow,
                      RGBColor* text) {
    if (!SetInRange(n))
        return paramErr;
    // A caller passes null for the colours it does not want.
    const ColourSet& set = gSets[n - 1];
    if (highlight)
        *highlight = set.highlight;
    if (main)
        *main = set.main;
    if (shadow)
        *shadow = set.shadow;
    if (text)
        *text = set.text;
    return noErr;
}

// Stores the set and then refreshes what shows it. An error from the redraw does not undo the
// change: the new colours are already in the table.
OSStatus SetColourSet(SInt16 n, ColourSet set) {
    if (!SetInRange(n))
        return paramErr;
    gSets[n - 1] = set;
    return RefreshAfterColourChange(n, false);
}

// Lends the table's own string: the caller must not release it, and must retain it to keep it past
// the next change of name. A set without a name gives paramErr.
OSStatus GetColourSetName(SInt16 n, CFStringRef* name) {
    if (!SetInRange(n) || !gSetNames[n - 1])
        return paramErr;
    if (name)
        *name = gSetNames[n - 1];
    return noErr;
}

OSStatus SetColourSetName(SInt16 n, CFStringRef name) {
    if (!SetInRange(n))
        return paramErr;
    // A null or unchanged name succeeds at once, which spares the windows a needless update. A set
    // that has no name yet is left without one.
    if (!gSetNames[n - 1] || !name || CFStringIsEquivalent(name, gSetNames[n - 1]))
        return noErr;
    // An empty name is replaced by the default one, so clearing the text does not leave the set
    // nameless.
    CFRef<CFStringRef> named(CopyNameOrDefault(name, kStrDefaultColourSetName, "Colour Set"));
    Replace(&gSetNames[n - 1], named);
    if (TDockPaintWindow* palette = GetDockPaintWindow())
        palette->UpdateColourName();
    TellLayerOptionsWindowsColoursChanged();
    TellPrefsWindowPropertyChanged(NumberedCode("CN", n));
    return noErr;
}

// Fills the tables without telling any window; ResetColourSets adds that step.
OSStatus LoadDefaultColourSets() {
    CFRef<CFArrayRef> table(CopyBuiltInTable("ColourSets/Defaults.plist"));
    for (SInt16 n = 1; n <= kColourSetCount; ++n) {
        CFDictionaryRef entry = table && CFArrayGetCount(table) >= n
                                    ? GetArrayDictionaryAtIndex(table, n - 1)
                                    : nullptr;
        // Read into a local set so that an incomplete entry does not disturb the table. Sets
        // before it are already replaced by then: if entry 5 is bad, sets 1 to 4 are new and the
        // rest are as they were.
        ColourSet set;
        if (!ReadBuiltInSet(entry, &set))
            return resNotFound;
        CFRef<CFStringRef> name(CopyBuiltInName(kColourSetNamesList, n, entry));
        Replace(&gSetNames[n - 1], name);
        gSets[n - 1] = set;
    }
    return noErr;
}

OSStatus ResetColourSets() {
    OSStatus err = LoadDefaultColourSets();
    // ReportError is true for an error, and the windows are then not refreshed.
    if (ReportError(err, __FILE__, __LINE__))
        return err;
    return RefreshAfterColourChange(0, true);
}

// Takes a snapshot of the colours and names. The names are lent, not retained, so a block that
// must outlive a change of names has to be copied with DuplicateColourSetBlock. If a name is
// missing, the block is left partly filled and the result is paramErr.
OSStatus CopyColourSetsToBlock(ColourSetBlock* block) {
    if (!block)
        return paramErr;
    for (SInt16 i = 0; i < kColourSetCount; ++i) {
        if (!gSetNames[i])
            return paramErr;
        block->sets[i] = gSets[i];
        block->names[i] = gSetNames[i];
    }
    return noErr;
}

// Gives the destination its own copies of the names, which its owner later hands to
// ReleaseColourSetNames. Names already in the destination are overwritten without being released,
// so it should hold none.
void DuplicateColourSetBlock(const ColourSetBlock* source, ColourSetBlock* destination) {
    if (!source || !destination)
        return;
    for (SInt16 i = 0; i < kColourSetCount; ++i) {
        destination->sets[i] = source->sets[i];
        destination->names[i] =
            source->names[i] ? CFStringCreateCopy(nullptr, source->names[i]) : nullptr;
    }
}

// For blocks that own their names, such as those made by DuplicateColourSetBlock. A block filled
// by CopyColourSetsToBlock has borrowed names and must not be passed here.
void ReleaseColourSetNames(ColourSetBlock* block) {
    if (!block)
        return;
    // The block is plain memory its owner copies whole.
    for (CFStringRef& name : block->names)
        CFResetField(name);
}

OSStatus RestoreColourSetBlock(const ColourSetBlock* block) {
    if (!block)
        return paramErr;
    for (SInt16 i = 0; i < kColourSetCount; ++i) {
        gSets[i] = block->sets[i];
        // The table retains the name for itself, so the block still owns its references after the
        // restore and must still be released by its owner.
        Replace(&gSetNames[i], block->names[i]);
    }
    return RefreshAfterColourChange(0, true);
}

// The caller owns the result. The keys must match those read by ApplyColourSetsArray, or saved
// sets would not load again.
CFDictionaryRef CopyColourSetDictionary(SInt16 n) {
    if (!SetInRange(n))
        return nullptr;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict)
        return nullptr;
    if (gSetNames[n - 1])
        CFDictionarySetValue(dict, CFSTR("Name"), gSetNames[n - 1]);
    const ColourSet& set = gSets[n - 1];
    SetColourKey(dict, CFSTR("HighlightColour"), set.highlight);
    SetColourKey(dict, CFSTR("MainColour"), set.main);
    SetColourKey(dict, CFSTR("ShadowColour"), set.shadow);
    SetColourKey(dict, CFSTR("TextColour"), set.text);
    return dict;
}

CFArrayRef CopyColourSetsArray() {
    // One set that cannot be turned into a dictionary makes the whole result null, so an array
    // that is returned has an entry for each set and can be read back by position.
    return CopyNumberedArray(kColourSetCount, [](SInt16 n) { return CopyColourSetDictionary(n); });
}

// Takes over saved sets by position. An array of another type or length is ignored without an
// error, and the present sets stay.
OSStatus ApplyColourSetsArray(CFArrayRef array) {
    if (!array || CFGetTypeID(array) != CFArrayGetTypeID() ||
        CFArrayGetCount(array) != kColourSetCount)
        return noErr;
    for (SInt16 i = 0; i < kColourSetCount; ++i) {
        CFDictionaryRef dict = GetArrayDictionaryAtIndex(array, i);
        if (!dict)
            continue;
        // Missing parts keep their present values, so an entry with just a main colour changes
        // that colour alone. No window is told here; that is left to the caller.
        CFStringRef name = GetDictionaryString(dict, CFSTR("Name"));
        if (name)
            Replace(&gSetNames[i], name);
        ApplyColourKey(dict, CFSTR("HighlightColour"), &gSets[i].highlight);
        ApplyColourKey(dict, CFSTR("MainColour"), &gSets[i].main);
        ApplyColourKey(dict, CFSTR("ShadowColour"), &gSets[i].shadow);
        ApplyColourKey(dict, CFSTR("TextColour"), &gSets[i].text);
    }
    return noErr;
}

// Lets go of the names but keeps the colours. Until names are loaded again, GetColourSetName and
// CopyColourSetsToBlock give paramErr.
void PXReleaseColourSetNames() {
    for (CFRef<CFStringRef>& name : gSetNames)
        name.reset();
}

// ---- Textures ----

OSStatus GetTextureName(SInt16 n, CFStringRef* name) {
    // Unlike the picture functions this accepts 0, the entry that names "no texture".
    if (n < 0 || n > kTextureCount || !gTextureNames[n])
        return paramErr;
    if (name)
        *name = gTextureNames[n];
    return noErr;
}

OSStatus SetTextureName(SInt16 n, CFStringRef name) {
    // The range starts at 1 here, so the name of "no texture" cannot be changed through this
    // function.
    if (!TextureInRange(n))
        return paramErr;
    if (!gTextureNames[n] || !name || CFStringIsEquivalent(name, gTextureNames[n]))
        return noErr;
    CFRef<CFStringRef> named(CopyNameOrDefault(name, kStrDefaultTextureName, "Texture"));
    Replace(&gTextureNames[n], named);
    if (TDockPaintWindow* palette = GetDockPaintWindow())
        palette->UpdateTextureName();
    TellLayerOptionsWindowsTexturesChanged();
    TellPrefsWindowPropertyChanged(NumberedCode("TN", n));
    return noErr;
}

// Stores a copy of the handle's bytes; the handle stays the caller's to dispose of.
OSStatus SetTextureData(SInt16 n, Handle picture) {
    if (!TextureInRange(n) || !picture)
        return paramErr;
    CFRef<CFDataRef> data(CopyCFDataFromHandle(picture));
    if (!data)
        return paramErr;
    // The old image goes and the new picture is stored before the windows are told, because their
    // redraws fetch the image and would otherwise find the old one in the cache.
    DisposeImage(n);
    Replace(&gPictures[n - 1], data);
    TellLayerOptionsWindowsTexturesChanged();
    if (TDockPaintWindow* palette = GetDockPaintWindow()) {
        palette->UpdateTextureSwatches();
        palette->UpdatePreview();
    }
    TellPrefsWindowPropertyChanged(NumberedCode("TX", n));
    OSStatus err = RedrawAllDocks();
    ReportError(err, __FILE__, __LINE__);
    return err;
}

// Lends the stored data; a caller that needs it beyond the next change of this texture must retain
// it.
CFDataRef PXGetTextureData(SInt16 n) {
    return TextureInRange(n) ? gPictures[n - 1].get() : nullptr;
}

// Returns the drawn image, making it on first use. The cache keeps ownership: callers must not
// dispose of it, nor hold it across a call that changes, purges or resets textures.
GWorldPtr GetTextureGWorld(SInt16 n, Boolean cachedOnly) {
    if (!TextureInRange(n))
        return nullptr;
    if (gImages[n - 1])
        return gImages[n - 1];
    // With cachedOnly, an image not yet drawn gives null instead of the cost of drawing it.
    if (cachedOnly || !gPictures[n - 1])
        return nullptr;
    // If drawing fails the entry stays null, so the next call tries again.
    gImages[n - 1] = MakeTextureImage(gPictures[n - 1]);
    return gImages[n - 1];
}

void DisposeTextureGWorld(SInt16 n) {
    if (TextureInRange(n))
        DisposeImage(n);
}

// Marks the textures that the docks use, then drops the images of the others. Only drawn images
// go, not picture data, so GetTextureGWorld can make them again.
void PXPurgeUnusedTextureImages() {
    bool used[kTextureCount + 1] = {};
    SInt16 docks = CountDocks();
    // Docks are numbered from 1. One that cannot be had is passed over.
    for (SInt16 i = 1; i <= docks; ++i)
        if (DockHandle dock = GetIndDock(i))
            MarkUsedTextures(dock, used);
    for (SInt16 n = 1; n <= kTextureCount; ++n)
        if (!used[n])
            DisposeImage(n);
}

OSStatus PurgeUnusedTextureGWorlds() {
    PXPurgeUnusedTextureImages();
    return noErr;
}

// Empties the images, pictures and names, including the name of "no texture". The built-in
// pictures stay, so LoadDefaultTextures can fill the tables again without reading those files a
// second time.
void DisposeTextures() {
    for (SInt16 n = 1; n <= kTextureCount; ++n) {
        DisposeImage(n);
        gPictures[n - 1].reset();
    }
    for (CFRef<CFStringRef>& name : gTextureNames)
        name.reset();
}

OSStatus LoadDefaultTextures() {
    CFRef<CFArrayRef> table(CopyBuiltInTable("Textures/Defaults.plist"));
    CFRef<CFStringRef> none(PXCopyIndString(kMainStrings, kStrNoTextureName));
    // Entry 0 is set apart from the loop because it has a name but no picture.
    Replace(&gTextureNames[0], none ? none.get() : CFSTR("None"));
    for (SInt16 n = 1; n <= kTextureCount; ++n) {
        CFDictionaryRef entry = table && CFArrayGetCount(table) >= n
                                    ? GetArrayDictionaryAtIndex(table, n - 1)
                                    : nullptr;
        CFRef<CFStringRef> name(CopyBuiltInName(kTextureNamesList, n, entry));
        Replace(&gTextureNames[n], name);
    }
    ReadBuiltInPictures();
    // A second pass, so the names are in place even if a picture is missing. At the first missing
    // one the function stops with resNotFound, and the pictures from there on are unchanged.
    for (SInt16 n = 1; n <= kTextureCount; ++n) {
        if (!gBuiltInPictures[n - 1])
            return resNotFound;
        CFRef<CFDataRef> copy(CFDataCreateCopy(nullptr, gBuiltInPictures[n - 1]));
        Replace(&gPictures[n - 1], copy);
        // The cached image was drawn from the former picture and must go with it.
        DisposeImage(n);
    }
    return noErr;
}

OSStatus ResetTextures() {
    OSStatus err = LoadDefaultTextures();
    if (!ReportError(err, __FILE__, __LINE__)) {
        TellPrefsWindowTexturesChanged();
        // Done only after the defaults have loaded. If loading or rebuilding fails, the function
        // returns below without updating the other windows or redrawing the docks.
        err = RebuildTextures();
    }
    if (err)
        return err;
    TellDockPaintWindowTexturesChanged();
    TellLayerOptionsWindowsTexturesChanged();
    err = RedrawAllDocks();
    ReportError(err, __FILE__, __LINE__);
    return err;
}

// False also when the number is out of range or when either picture is missing, since there is
// then nothing to compare.
Boolean TextureDiffersFromDefault(SInt16 n) {
    if (!TextureInRange(n) || !gPictures[n - 1])
        return false;
    // Makes sure the built-in pictures have been read, as this may be called before the defaults
    // are loaded.
    ReadBuiltInPictures();
    if (!gBuiltInPictures[n - 1])
        return false;
    return !CFEqual(gBuiltInPictures[n - 1], gPictures[n - 1]);
}

CFDictionaryRef CopyTextureDictionary(SInt16 n, Boolean withData) {
    if (!TextureInRange(n))
        return nullptr;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict)
        return nullptr;
    if (gTextureNames[n])
        CFDictionarySetValue(dict, CFSTR("Name"), gTextureNames[n]);
    // Without withData, a picture is included only if it differs from the built-in one, which
    // keeps the result small. ApplyTexturesArray takes a missing "Texture" key to mean that the
    // present picture stays.
    if (gPictures[n - 1] && (withData || TextureDiffersFromDefault(n)))
        CFDictionarySetValue(dict, CFSTR("Texture"), gPictures[n - 1]);
    return dict;
}

CFArrayRef CopyTexturesArray(Boolean withData) {
    return CopyNumberedArray(kTextureCount,
                             [=](SInt16 n) { return CopyTextureDictionary(n, withData); });
}

// Takes over saved textures by position. An array of another type or length changes nothing and
// still gives noErr. Since entries may lack a picture, the default textures should be in place
// first.
OSStatus ApplyTexturesArray(CFArrayRef array) {
    if (!array || CFGetTypeID(array) != CFArrayGetTypeID() ||
        CFArrayGetCount(array) != kTextureCount)
        return noErr;
    for (SInt16 i = 0; i < kTextureCount; ++i) {
        CFDictionaryRef dict = GetArrayDictionaryAtIndex(array, i);
        if (!dict)
            continue;
        if (CFStringRef name = GetDictionaryString(dict, CFSTR("Name")))
            Replace(&gTextureNames[i + 1], name);
        if (CFDataRef picture = GetDictionaryData(dict, CFSTR("Texture"))) {
            Replace(&gPictures[i], picture);
            // The image is dropped only when a new picture came with the entry; a change of name
            // alone keeps it.
            DisposeImage(SInt16(i + 1));
        }
    }
    return noErr;
}
