/*
 * Turns the bytes a drop offers under a target into files, flavor lists, dock slots or a layer in
 * a PXDropData, and encodes the same kinds of data for drags going out. PXReadDropTarget picks a
 * reader by target name; a reader either adds its result and returns noErr, or goes through
 * Refuse, which leaves a reason in the data. Addresses from the different link formats meet in
 * ReadURLAndTitle, which passes file addresses on to ReadURIList. The slot and layer encoders
 * write the byte layout that ReadSlots and ReadLayer check, so each pair must change together.
 */
#include "platform/dragdrop/DropData.h"

#include "platform/core/ByteOrder.h"

#include <glib.h>

#include <cstring>
#include <unistd.h>

namespace {

constexpr char kSlotsMagic[4] = {'P', 'X', 'S', 'L'};
constexpr char kLayerMagic[4] = {'P', 'X', 'L', 'Y'};
// Magic, process id, dock serial and layer number: 14 bytes, with no padding.
constexpr size_t kLayerBytes = 4 + 4 + 4 + 2;
// Magic, process id and dock serial, then layer, anchor row, anchor column and slot count in two
// bytes each: 20 bytes. Four bytes for each slot follow.
constexpr size_t kSlotsHeaderBytes = 4 + 4 + 4 + 2 + 2 + 2 + 2;
constexpr const char kFlavorTargetPrefix[] = "application/x-pelorix-flavor-";
constexpr size_t kPNGHeaderBytes = 24; // signature, IHDR length and type, width, height
constexpr UInt8 kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kMaxFileNameBytes = 255;

// Returns the error as well as keeping the reason, so a reader can refuse in one return statement.
OSStatus Refuse(PXDropData* data, std::string why) {
    data->refusal = std::move(why);
    return paramErr;
}

// Highest byte first, whatever the machine's own order: 0x00012345 is written as 00 01 23 45.
// PXGetBig32 reads it back.
void PutBig32(std::string* out, UInt32 v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(char((v >> shift) & 0xFF));
}
void PutBig16(std::string* out, UInt16 v) {
    out->push_back(char(v >> 8));
    out->push_back(char(v & 0xFF));
}

CFDataRef NewData(const std::string& bytes) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                        CFIndex(bytes.size()));
}

// The text as UTF-16 code units in host order, as 'utxt' holds it.
std::string UTF16Bytes(const std::string& utf8) {
    // The input must be valid UTF-8, because the conversion gives null otherwise and the result is
    // used unchecked. Callers validate their text first. The units are counted without the closing
    // zero, so "ab" gives 4 bytes.
    glong units = 0;
    gunichar2* text = g_utf8_to_utf16(utf8.data(), glong(utf8.size()), nullptr, &units, nullptr);
    std::string out(reinterpret_cast<const char*>(text), size_t(units) * sizeof(gunichar2));
    g_free(text);
    return out;
}

// Adds one dictionary with the flavor's four-character type and its bytes. The dictionary and the
// array retain what is put into them, so the local references can go at the end.
void AddFlavor(CFMutableArrayRef list, const char* type, const std::string& bytes) {
    CFRef<CFStringRef> t(CFStringCreateWithCString(nullptr, type, kCFStringEncodingMacRoman));
    CFRef<CFDataRef> d(NewData(bytes));
    const void* keys[] = {CFSTR("Type"), CFSTR("Data")};
    const void* values[] = {t.get(), d.get()};
    CFRef<CFDictionaryRef> flavor(CFDictionaryCreate(nullptr, keys, values, 2,
                                                     &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
    if (flavor)
        CFArrayAppendValue(list, flavor.get());
}

// Each list stands for one dropped item and may hold several flavors of it. The outer array is
// copied, extended and put in place of the old one; an empty list adds no item.
void AppendList(PXDropData* data, CFArrayRef list) {
    if (CFArrayGetCount(list) == 0)
        return;
    CFRef<CFMutableArrayRef> lists(
        data->flavorLists ? CFArrayCreateMutableCopy(nullptr, 0, data->flavorLists.get())
                          : CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(lists, list);
    data->flavorLists.reset(lists.release());
}

// One list holding a URL with its title (either may be empty).
void AddURLList(PXDropData* data, const std::string& url, const std::string& title) {
    // The address is stored twice, as the raw bytes of 'url ' and as UTF-16 text for readers that
    // take only text. A title adds 'urln' in front; without one that flavor is left out.
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!title.empty())
        AddFlavor(list, "urln", title);
    AddFlavor(list, "url ", url);
    AddFlavor(list, "utxt", UTF16Bytes(url));
    AppendList(data, list);
}

bool HasControlCharacters(const std::string& s) {
    // The bytes must be taken as unsigned: as signed char, the bytes of a non-ASCII UTF-8
    // character would be negative and count as below 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Lines of a URI list: CR LF or LF ended, comments and blank lines left out.
std::vector<std::string> URIListLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool IsThisHost(const char* host) {
    return !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0 ||
           g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

OSStatus ReadURIList(const std::string& text, PXDropData* data) {
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        return Refuse(data, "the list of dropped items is not UTF-8 text");
    const std::vector<std::string> lines = URIListLines(text);
    if (lines.size() > kPXMaxDroppedItems)
        return Refuse(data, "the drop holds " + std::to_string(lines.size()) + " items; at most " +
                                std::to_string(kPXMaxDroppedItems) + " are taken at once");
    // Items are gathered here first and handed over only after the last line has passed, so a
    // refusal halfway through adds nothing to the caller's data.
    PXDropData read;
    for (const std::string& uri : lines) {
        if (HasControlCharacters(uri))
            return Refuse(data, "a dropped address holds control characters");
        gchar* scheme = g_uri_parse_scheme(uri.c_str());
        const bool isFile = scheme && g_ascii_strcasecmp(scheme, "file") == 0;
        const bool isURI = scheme != nullptr;
        g_free(scheme);
        if (!isURI)
            return Refuse(data, "a dropped item is not an address: " + uri);
        // An address of another scheme becomes a list of its own, without a title, since a URI
        // list carries none.
        if (!isFile) {
            AddURLList(&read, uri, {});
            continue;
        }
        gchar* host = nullptr;
        gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
        // An address that cannot be turned into a path is treated like one on another host; either
        // refuses the whole drop, not just this line.
        const bool local = path && IsThisHost(host);
        if (local)
            read.files.emplace_back(path);
        g_free(path);
        g_free(host);
        if (!local)
            return Refuse(data, "a dropped file is not on this computer: " + uri);
    }
    // Results are added to what the data holds already, so several targets can be read into the
    // same PXDropData.
    for (std::string& file : read.files)
        data->files.push_back(std::move(file));
    if (read.flavorLists)
        for (CFIndex i = 0; i < CFArrayGetCount(read.flavorLists.get()); ++i)
            AppendList(data,
                       static_cast<CFArrayRef>(CFArrayGetValueAtIndex(read.flavorLists.get(), i)));
    return noErr;
}

// "address\ntitle", the form of both browser URL targets.
OSStatus ReadURLAndTitle(const std::string& text, PXDropData* data) {
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        return Refuse(data, "the dropped address is not UTF-8 text");
    const size_t newline = text.find('\n');
    std::string url = text.substr(0, newline);
    std::string title = newline == std::string::npos ? "" : text.substr(newline + 1);
    if (const size_t second = title.find('\n'); second != std::string::npos)
        title.resize(second);
    while (!url.empty() && url.back() == '\r')
        url.pop_back();
    while (!title.empty() && title.back() == '\r')
        title.pop_back();
    // Checked after the line ends are cut off, as a trailing CR would otherwise count as a control
    // character.
    gchar* scheme = g_uri_parse_scheme(url.c_str());
    const bool isURI = scheme != nullptr;
    g_free(scheme);
    if (!isURI || HasControlCharacters(url) || HasControlCharacters(title))
        return Refuse(data, "the dropped address is not one");
    // A file address is a file, as in a URI list.
    if (g_str_has_prefix(url.c_str(), "file:"))
        return ReadURIList(url, data);
    AddURLList(data, url, title);
    return noErr;
}

// Mozilla's target is UTF-16 (host order); some programs send UTF-8.
OSStatus ReadMozURL(const UInt8* bytes, size_t length, PXDropData* data) {
    // ASCII characters in UTF-16 have a zero byte each, and an address holds some, while UTF-8
    // text has none. So an even length with a zero byte anywhere is read as UTF-16, the rest as
    // UTF-8.
    const bool wide = length >= 2 && length % 2 == 0 && memchr(bytes, 0, length);
    if (!wide)
        return ReadURLAndTitle(std::string(reinterpret_cast<const char*>(bytes), length), data);
    // Copied into real 16-bit units because the incoming bytes need not be aligned for them.
    std::vector<gunichar2> units(length / 2);
    memcpy(units.data(), bytes, units.size() * 2);
    gchar* utf8 = g_utf16_to_utf8(units.data(), glong(units.size()), nullptr, nullptr, nullptr);
    if (!utf8)
        return Refuse(data, "the dropped address is not UTF-16 text");
    std::string text(utf8);
    g_free(utf8);
    return ReadURLAndTitle(text, data);
}

OSStatus ReadText(const std::string& text, PXDropData* data) {
    // The size is tested before validation and conversion, so oversized text costs no work.
    // Shifting by 20 turns the limit from bytes into megabytes for the message.
    if (text.size() > kPXMaxDroppedTextBytes)
        return Refuse(data, "the dropped text is larger than " +
                                std::to_string(kPXMaxDroppedTextBytes >> 20) + " MB");
    if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        return Refuse(data, "the dropped text is not UTF-8 text");
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    AddFlavor(list, "utxt", UTF16Bytes(text));
    AppendList(data, list);
    return noErr;
}

// A desktop entry of Type=Link is its address; other entries name no file
// here and are left to the URI list that comes with them.
OSStatus ReadDesktopEntry(const std::string& text, PXDropData* data) {
    if (text.size() > kPXMaxDroppedTextBytes || !g_utf8_validate(text.data(), -1, nullptr))
        return Refuse(data, "the dropped desktop entry is not UTF-8 text");
    GKeyFile* file = g_key_file_new();
    std::string url, name;
    // An entry that fails to parse leaves the address empty, and so do one of another type and one
    // without a URL; a single test below refuses them all.
    if (g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
        gchar* type = g_key_file_get_string(file, "Desktop Entry", "Type", nullptr);
        gchar* u = g_key_file_get_string(file, "Desktop Entry", "URL", nullptr);
        gchar* n = g_key_file_get_locale_string(file, "Desktop Entry", "Name", nullptr, nullptr);
        if (type && strcmp(type, "Link") == 0 && u)
            url = u, name = n ? n : "";
        g_free(type), g_free(u), g_free(n);
    }
    g_key_file_free(file);
    if (url.empty())
        return Refuse(data, "the dropped desktop entry is not a link");
    // Joined into the form of the browser targets, so the entry's address and name go through the
    // same checks as theirs.
    return ReadURLAndTitle(url + "\n" + name, data);
}

OSStatus ReadPNG(const UInt8* bytes, size_t length, PXDropData* data) {
    if (length > kPXMaxDroppedImageBytes)
        return Refuse(data, "the dropped picture is larger than " +
                                std::to_string(kPXMaxDroppedImageBytes >> 20) + " MB");
    // The eight signature bytes are followed by a four-byte length, the type at offset 12, the
    // width at 16 and the height at 20. The 24 bytes demanded here cover the reads below.
    if (length < kPNGHeaderBytes || memcmp(bytes, kPNGSignature, sizeof kPNGSignature) != 0 ||
        memcmp(bytes + 12, "IHDR", 4) != 0)
        return Refuse(data, "the dropped picture is not a PNG picture");
    // Only the header is looked at, so a picture with too large a side is refused without decoding
    // a pixel. 8192 by 8192 still passes; 8193 by 1 does not.
    const UInt32 width = PXGetBig32(bytes + 16), height = PXGetBig32(bytes + 20);
    constexpr UInt32 kMaxSide = 8192;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return Refuse(data, "the dropped picture is " + std::to_string(width) + " by " +
                                std::to_string(height) + " pixels; at most " +
                                std::to_string(kMaxSide) + " a side are taken");
    // The file is kept whole and undecoded as a 'PNGf' flavor.
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    AddFlavor(list, "PNGf", std::string(reinterpret_cast<const char*>(bytes), length));
    AppendList(data, list);
    return noErr;
}

OSStatus ReadSlots(const UInt8* bytes, size_t length, bool fromOwnProcess, PXDropData* data) {
    // Slots name places in a dock of this process and mean nothing elsewhere. The caller's word is
    // taken first, then the process id inside the bytes must agree as well.
    if (!fromOwnProcess)
        return Refuse(data, "dock items offered by another program are not taken");
    if (length < kSlotsHeaderBytes || memcmp(bytes, kSlotsMagic, 4) != 0)
        return Refuse(data, "the dragged dock items are damaged");
    if (PXGetBig32(bytes + 4) != UInt32(getpid()))
        return Refuse(data, "dock items offered by another program are not taken");
    PXSlotTransfer t;
    t.dockSerial = PXGetBig32(bytes + 8);
    t.layer = SInt16(PXGetBig16(bytes + 12));
    t.anchorRow = SInt16(PXGetBig16(bytes + 14));
    t.anchorColumn = SInt16(PXGetBig16(bytes + 16));
    const size_t count = PXGetBig16(bytes + 18);
    // The length must match the count exactly, neither short nor long: three slots need 20 + 4 * 3
    // = 32 bytes. This also keeps the loop below inside the buffer.
    if (count == 0 || length != kSlotsHeaderBytes + 4 * count)
        return Refuse(data, "the dragged dock items are damaged");
    for (size_t i = 0; i < count; ++i) {
        const UInt8* p = bytes + kSlotsHeaderBytes + 4 * i;
        const SInt16 row = SInt16(PXGetBig16(p)), column = SInt16(PXGetBig16(p + 2));
        // Values from 0x8000 up turn negative in the cast to SInt16, so this test refuses them
        // too; 0xFFFF, for instance, reads as -1.
        if (row < 0 || column < 0)
            return Refuse(data, "the dragged dock items are damaged");
        t.slots.emplace_back(row, column);
    }
    // Reached only when every slot was good, so a damaged transfer leaves the data's earlier slots
    // as they were.
    data->slots = std::move(t);
    data->hasSlots = true;
    return noErr;
}

OSStatus ReadLayer(const UInt8* bytes, size_t length, bool fromOwnProcess, PXDropData* data) {
    if (!fromOwnProcess)
        return Refuse(data, "dock layers offered by another program are not taken");
    // A layer transfer has no variable part, so its length must be exactly 14 bytes. Once that
    // holds, the fixed offsets below need no further checks.
    if (length != kLayerBytes || memcmp(bytes, kLayerMagic, 4) != 0)
        return Refuse(data, "the dragged layer is damaged");
    if (PXGetBig32(bytes + 4) != UInt32(getpid()))
        return Refuse(data, "dock layers offered by another program are not taken");
    const SInt16 layer = SInt16(PXGetBig16(bytes + 12));
    // Numbers 1 to 32767 pass; 0 is refused, and so is anything that turns negative as SInt16.
    if (layer < 1)
        return Refuse(data, "the dragged layer is damaged");
    data->layer = PXLayerTransfer{PXGetBig32(bytes + 8), layer};
    data->hasLayer = true;
    return noErr;
}

} // namespace

const std::vector<const char*>& PXDropTargets() {
    // Built on the first call and kept, so the reference stays valid. Flavor targets are read by
    // PXReadDropTarget but not listed here, as their names depend on the type.
    static const std::vector<const char*> targets = {
        kPXLayerTarget,    kPXSlotsTarget,       kPXURIListTarget,
        kPXMozURLTarget,   kPXNetscapeURLTarget, kPXPNGTarget,
        kPXUTF8TextTarget, kPXUTF8StringTarget,  kPXDesktopEntryTarget};
    return targets;
}

const std::vector<const char*>& PXTitleTargets() {
    static const std::vector<const char*> targets = {kPXMozURLTarget, kPXNetscapeURLTarget};
    return targets;
}

bool PXDroppedAddress(const PXDropData& data, std::string* address) {
    // The answer is yes only for a drop that is one single item and nothing else: a file, slots, a
    // layer or a second list beside it makes it false.
    if (!data.files.empty() || data.hasSlots || data.hasLayer || !data.flavorLists ||
        CFArrayGetCount(data.flavorLists.get()) != 1)
        return false;
    const auto list = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(data.flavorLists.get(), 0));
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        const auto flavor = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
        const auto type = static_cast<CFStringRef>(CFDictionaryGetValue(flavor, CFSTR("Type")));
        const auto bytes = static_cast<CFDataRef>(CFDictionaryGetValue(flavor, CFSTR("Data")));
        // The first 'url ' flavor wins. A list without one, such as plain dropped text, ends in
        // false, and the caller's address is left unchanged.
        if (type && bytes && CFStringCompare(type, CFSTR("url "), 0) == kCFCompareEqualTo) {
            address->assign(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)),
                            size_t(CFDataGetLength(bytes)));
            return true;
        }
    }
    return false;
}

OSStatus PXReadDropTarget(const std::string& target, const UInt8* bytes, size_t length,
                          bool fromOwnProcess, PXDropData* data) {
    // Null bytes are accepted only together with length 0.
    if (!data || (!bytes && length))
        return paramErr;
    // A reason from an earlier target must not outlive this call; files and lists read before
    // stay.
    data->refusal.clear();
    const std::string text(reinterpret_cast<const char*>(bytes), length);
    if (target == kPXSlotsTarget)
        return ReadSlots(bytes, length, fromOwnProcess, data);
    if (target == kPXLayerTarget)
        return ReadLayer(bytes, length, fromOwnProcess, data);
    // The limit for pictures is the outer bound for the targets tested below; the readers for text
    // and desktop entries also apply the text limit.
    if (length > kPXMaxDroppedImageBytes)
        return Refuse(data, "the offer is larger than " +
                                std::to_string(kPXMaxDroppedImageBytes >> 20) + " MB");
    if (target == kPXURIListTarget)
        return ReadURIList(text, data);
    if (target == kPXMozURLTarget)
        return ReadMozURL(bytes, length, data);
    if (target == kPXNetscapeURLTarget)
        return ReadURLAndTitle(text, data);
    if (target == kPXDesktopEntryTarget)
        return ReadDesktopEntry(text, data);
    if (target == kPXPNGTarget)
        return ReadPNG(bytes, length, data);
    if (target == kPXUTF8TextTarget || target == kPXUTF8StringTarget)
        return ReadText(text, data);
    // Comes after the fixed names; 0 means the target is no flavor target. The bytes are stored as
    // they came under the type spelled in the name, without a look at their content.
    if (const OSType type = PXFlavorTypeOfTarget(target)) {
        CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        const char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
        AddFlavor(list, code, text);
        AppendList(data, list);
        return noErr;
    }
    return Refuse(data, "the offer is in a form the program does not read: " + target);
}

std::string PXEncodeSlotTransfer(const PXSlotTransfer& t) {
    // Two slots give 20 + 2 * 4 = 28 bytes. The process id lets ReadSlots recognize a transfer of
    // this same process. An empty slot list still encodes, with a count of 0, which ReadSlots
    // refuses.
    std::string out(kSlotsMagic, 4);
    PutBig32(&out, UInt32(getpid()));
    PutBig32(&out, t.dockSerial);
    PutBig16(&out, UInt16(t.layer));
    PutBig16(&out, UInt16(t.anchorRow));
    PutBig16(&out, UInt16(t.anchorColumn));
    // The number written is the one after the cap, so it agrees with the pairs that follow, as the
    // exact length test in ReadSlots demands.
    const size_t count = std::min(t.slots.size(), kPXMaxDroppedSlots);
    PutBig16(&out, UInt16(count));
    for (size_t i = 0; i < count; ++i) {
        PutBig16(&out, UInt16(t.slots[i].first));
        PutBig16(&out, UInt16(t.slots[i].second));
    }
    return out;
}

std::string PXEncodeLayerTransfer(const PXLayerTransfer& t) {
    // The field order must stay that of ReadLayer: the serial is read at offset 8 and the layer at
    // 12.
    std::string out(kLayerMagic, 4);
    PutBig32(&out, UInt32(getpid()));
    PutBig32(&out, t.dockSerial);
    PutBig16(&out, UInt16(t.layer));
    return out;
}

std::string PXEncodeURIList(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& path : paths) {
        // Fails for a path that is not absolute; such a path is left out and the others still go
        // into the list.
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        if (!uri)
            continue;
        out += uri;
        out += "\r\n";
        g_free(uri);
    }
    return out;
}

bool PXFlavorToTarget(OSType type, CFDataRef data, std::string* target, std::string* bytes) {
    // The outputs count only when the answer is true. Three types get a common format other
    // programs know; others travel under a target name made from the type itself.
    if (!data || !target || !bytes)
        return false;
    const auto* p = reinterpret_cast<const char*>(CFDataGetBytePtr(data));
    const size_t n = size_t(CFDataGetLength(data));
    if (type == FourCC("utxt")) {
        // Two bytes make a unit, so an odd last byte is dropped: 5 bytes give 2 units.
        std::vector<gunichar2> units(n / 2);
        if (!units.empty())
            memcpy(units.data(), p, units.size() * 2);
        gchar* utf8 = g_utf16_to_utf8(units.data(), glong(units.size()), nullptr, nullptr, nullptr);
        if (!utf8)
            return false;
        *target = kPXUTF8StringTarget;
        *bytes = utf8;
        g_free(utf8);
        return true;
    }
    if (type == FourCC("url ") && n > 0) {
        *target = kPXURIListTarget;
        *bytes = std::string(p, n) + "\r\n";
        return g_utf8_validate(p, gssize(n), nullptr);
    }
    if (type == FourCC("PNGf")) {
        *target = kPXPNGTarget;
        *bytes = std::string(p, n);
        return true;
    }
    // The characters become part of a target name, so only ASCII letters, digits and spaces are
    // let through; a type with an underscore is refused, as the underscore stands for a space.
    const char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    for (int i = 0; i < 4; ++i)
        if (!g_ascii_isalnum(code[i]) && code[i] != ' ')
            return false;
    // The type 'ab c' ends the name as "ab_c", and PXFlavorTypeOfTarget turns it back.
    std::string name(code);
    for (char& c : name)
        if (c == ' ')
            c = '_';
    *target = kFlavorTargetPrefix + name;
    *bytes = std::string(p, n);
    return true;
}

OSType PXFlavorTypeOfTarget(const std::string& target) {
    const size_t prefix = sizeof kFlavorTargetPrefix - 1;
    // Exactly four characters must follow the prefix. Its length is taken without the closing zero
    // of the array.
    if (target.size() != prefix + 4 || target.compare(0, prefix, kFlavorTargetPrefix) != 0)
        return 0;
    OSType type = 0;
    for (size_t i = prefix; i < target.size(); ++i) {
        const char c = target[i] == '_' ? ' ' : target[i];
        if (!g_ascii_isalnum(c) && c != ' ')
            return 0;
        // Each character moves the earlier ones up by eight bits, so "TEXT" ends as 0x54455854,
        // the first character in the highest byte.
        type = type << 8 | UInt8(c);
    }
    return type;
}

bool PXIsOneFileName(const std::string& name, std::string* why) {
    // A slash, "." or ".." would lead out of the folder the name is joined to, and a NUL would cut
    // the path short in system calls. The limit of 255 counts bytes, not characters, so a name in
    // a non-Latin script reaches it sooner.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name.size() > kMaxFileNameBytes ||
        !g_utf8_validate(name.data(), gssize(name.size()), nullptr)) {
        if (why)
            *why = "the name \"" + name + "\" is not one file name";
        return false;
    }
    return true;
}
