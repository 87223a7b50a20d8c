/*
 * Turns a drawer's item index into the slot grid of a dock. AddStowlineItems leads the way: index
 * entries become Items with their flavour data copied out of the data fork, their rectangles are
 * grouped both into rows and into columns, the grid with the smaller sum of width and height is
 * taken, and the filled cells go to the layer as "Slots". Each Item becomes a slot dictionary
 * through CopyStowlineItemDictionary, which needs just the flavours and the item record. The
 * functions after it look through flavour lists by tag. Nothing is kept between calls.
 */
#include "settings/PXStowlineItems.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "settings/PXLegacyResources.h"
#include "settings/PXPropertySetters.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Bytes = std::vector<UInt8>;

// One entry of the item index: 14 bytes of item record, the flavour count,
// the flavours, then the rectangle.
constexpr size_t kRecordHead = 14;
constexpr size_t kFlavourCountAt = 14;
// The record and the 4-byte flavour count, so the first flavour starts here. An entry with 2
// flavours takes 18 + 2 * 12 + 8 = 50 bytes.
constexpr size_t kEntryHead = 18;
// Type, offset into the data fork and length, 4 bytes each.
constexpr size_t kFlavourSize = 12;
constexpr size_t kRectSize = 8;
constexpr size_t kIndexHead = 4;

constexpr OSType kSpecialFlavour = LegacyType("SLsp");
// An item with this flavour is left out, whatever else it holds.
constexpr OSType kSkippedFlavour = LegacyType("SLsc");
constexpr OSType kTrashSpecial = LegacyType("trsh");
// CopyStowlineItemName takes the name's tag from element 0, so 'SLnm' has to stay first.
constexpr OSType kPrivateFlavours[] = {LegacyType("SLnm"), LegacyType("SLpp"), LegacyType("SLic"),
                                       LegacyType("SLds")};

// Grid cells of an empty drawer, and the least item and cell size.
constexpr SInt32 kEmptyCellWidth = 84;
constexpr SInt32 kEmptyCellHeight = 74;
constexpr SInt32 kLeastSize = 16;
// The mean width and height must differ by more than this before names are shown; a difference of
// exactly 16 is not enough.
constexpr SInt32 kNameRoom = 16;
constexpr SInt32 kLargestTextSize = 255;

// The earlier product's modifier bits of a hot key.
constexpr UInt8 kCommandBit = 0x01, kShiftBit = 0x02, kOptionBit = 0x08, kControlBit = 0x10;

// One imported index entry: its flavours as dictionaries with "Type" and "Data", the 22 bytes
// CopyStowlineItemDictionary reads the hot key from, and its rectangle in the drawer.
struct Item {
    CFRef<CFMutableArrayRef> flavours;
    CFRef<CFDataRef> record;
    SInt32 top, left, bottom, right;
};

// An item seen along one axis: its span, which decides the line (row or
// column) it joins, and its extent across, which orders it in its line.
struct Box {
    SInt32 lo, hi, acrossLo, acrossHi;
};
using Lines = std::vector<std::vector<size_t>>;

// 0 stands for a flavour without a type and matches none of the tags compared here.
OSType FlavourType(CFDictionaryRef flavour) {
    CFStringRef type = GetDictionaryString(flavour, CFSTR("Type"));
    return type ? OSTypeFromCFString(type) : 0;
}

// The bytes are copied, so the flavour does not depend on the data fork's buffer. The caller owns
// the result, which is null when any part cannot be made.
CFMutableDictionaryRef NewFlavour(OSType tag, const UInt8* bytes, size_t length) {
    CFRef<CFStringRef> type(CreateCFStringFromOSType(tag));
    CFRef<CFDataRef> data(CFDataCreate(nullptr, bytes, CFIndex(length)));
    CFRef<CFMutableDictionaryRef> flavour(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!flavour || !type || !data)
        return nullptr;
    CFDictionarySetValue(flavour, CFSTR("Type"), type.get());
    CFDictionarySetValue(flavour, CFSTR("Data"), data.get());
    return flavour.release();
}

// The entry's flavours that lie inside the data fork; false when the item is
// one that is not imported. copied counts the bytes taken.
bool ReadFlavours(const Bytes& index, size_t at, UInt32 count, const Bytes& data, Item* item,
                  size_t* copied) {
    // An item that is not imported still has its other flavours read and counted towards copied;
    // only the size limit ends the loop early.
    bool imported = true;
    for (UInt32 f = 0; f < count; ++f) {
        size_t entry = at + kEntryHead + kFlavourSize * f;
        OSType tag = LegacyU32(index, entry);
        // Held in 64 bits so that the sums below cannot wrap: 0xFFFFFFF0 + 0x20 would be 0x10 in
        // 32 bits and pass for an offset inside the fork.
        UInt64 offset = LegacyU32(index, entry + 4), length = LegacyU32(index, entry + 8);
        if ((tag == kSpecialFlavour && offset + 4 <= data.size() &&
             LegacyU32(data, size_t(offset)) != kTrashSpecial) ||
            tag == kSkippedFlavour)
            imported = false;
        // A flavour without data or reaching past the fork is dropped by itself; the item lives on
        // with the others.
        if (length == 0 || offset == 0 || offset + length > data.size())
            continue;
        *copied += size_t(length);
        // Checked before the copy is made. The false returned here looks like that of a skipped
        // item, so the caller tells them apart by copied, which runs on over the whole drawer.
        if (*copied > kMaxStowlineItemBytes)
            return false;
        CFRef<CFMutableDictionaryRef> flavour(NewFlavour(tag, data.data() + offset, length));
        if (flavour)
            CFArrayAppendValue(item->flavours, flavour.get());
    }
    return imported;
}

// The items the index lists, while each entry lies inside it. ioErr when
// they hold more items or data than any drawer had.
OSStatus ReadItems(const Bytes& data, const Bytes& index, std::vector<Item>* items) {
    UInt32 count = LegacyU32(index, 0);
    size_t at = kIndexHead, copied = 0;
    // Each entry takes at least its head and rectangle from the index, so the
    // walk ends with the index whatever count it claims.
    for (UInt32 i = 0; i < count && at + kEntryHead + kRectSize <= index.size(); ++i) {
        UInt32 flavours = LegacyU32(index, at + kFlavourCountAt);
        // Cannot go below zero, as the loop's condition has already found room for the head and
        // the rectangle.
        size_t room = index.size() - at - kEntryHead - kRectSize;
        // Dividing the room keeps an absurd count out of the multiplication below. The walk stops
        // here, but the items read so far are kept.
        if (flavours > room / kFlavourSize)
            break;
        size_t rect = at + kEntryHead + kFlavourSize * flavours;
        Item item{
            CFRef<CFMutableArrayRef>(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)),
            {},
            LegacyS16(index, rect),
            LegacyS16(index, rect + 2),
            LegacyS16(index, rect + 4),
            LegacyS16(index, rect + 6)};
        if (!item.flavours)
            return memFullErr;
        bool imported = ReadFlavours(index, at, flavours, data, &item, &copied);
        // Has to come before imported is looked at, or a drawer over the limit would pass as one
        // with a skipped item.
        if (copied > kMaxStowlineItemBytes)
            return ioErr;
        // An item whose flavours were all dropped has nothing to make a slot from.
        if (imported && CFArrayGetCount(item.flavours) > 0) {
            // The 14 head bytes and the 8 rectangle bytes are joined without the count and
            // flavours that lie between them in the index.
            Bytes record(index.begin() + long(at), index.begin() + long(at + kRecordHead));
            record.insert(record.end(), index.begin() + long(rect),
                          index.begin() + long(rect + kRectSize));
            item.record.reset(CFDataCreate(nullptr, record.data(), CFIndex(record.size())));
            items->push_back(std::move(item));
            if (items->size() > kMaxStowlineItems)
                return ioErr;
        }
        // Skipped items move the walk on too, since the next entry is found only from the end of
        // this one.
        at = rect + kRectSize;
    }
    return noErr;
}

// Lines of items: taken by span size (smallest or largest first), each joins
// the first line whose span holds its own, or starts one. Lines come ordered
// by their start, their items by their position across.
Lines MakeLines(const std::vector<Box>& boxes, bool largestFirst) {
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so items of equal span keep their index order and the same drawer gives the same
    // lines each time.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        SInt32 sa = boxes[a].hi - boxes[a].lo, sb = boxes[b].hi - boxes[b].lo;
        return largestFirst ? sa > sb : sa < sb;
    });
    struct Line {
        SInt32 lo, hi;
        std::vector<size_t> members;
    };
    std::vector<Line> lines;
    for (size_t i : order) {
        // A line keeps the span of the item that started it. Largest first, 0-100 starts a line,
        // 20-60 joins it and 90-130 starts another. Smallest first, a later item is never shorter
        // than the line's span, so it joins only when both spans are identical.
        auto found = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
            return l.lo <= boxes[i].lo && boxes[i].hi <= l.hi;
        });
        if (found == lines.end())
            lines.push_back({boxes[i].lo, boxes[i].hi, {i}});
        else
            found->members.push_back(i);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.lo < b.lo; });
    Lines out;
    for (Line& l : lines) {
        // FillLines hands out cells in this order and never goes back, so the members must be
        // sorted by position.
        std::stable_sort(l.members.begin(), l.members.end(),
                         [&](size_t a, size_t b) { return boxes[a].acrossLo < boxes[b].acrossLo; });
        out.push_back(std::move(l.members));
    }
    return out;
}

size_t LongestLine(const Lines& lines) {
    size_t longest = 0;
    for (const auto& l : lines)
        longest = std::max(longest, l.size());
    return longest;
}

// Cell of each item along its line: spare cells are spent where an item's
// centre lies nearer the next cell than the current one.
template <typename Place>
void FillLines(const Lines& lines, const std::vector<Box>& boxes, size_t cells, Place place) {
    // The extent is taken over all items, not line by line, so that equal positions in different
    // lines are measured against the same cells. boxes must not be empty.
    SInt32 first = boxes[0].acrossLo, last = boxes[0].acrossHi;
    for (const Box& b : boxes) {
        first = std::min(first, b.acrossLo);
        last = std::max(last, b.acrossHi);
    }
    double w = double(last - first) / double(cells);
    for (size_t line = 0; line < lines.size(); ++line) {
        // cells must be at least the longest line's length, or this unsigned difference would
        // wrap. Each item uses one cell and each skip one spare, so k stays below cells.
        size_t spare = cells - lines[line].size(), k = 0;
        for (size_t i : lines[line]) {
            double centre = (double(boxes[i].acrossLo) + boxes[i].acrossHi) / 2.0 - first;
            // With an extent of 0-300 and 3 cells, w is 100 and the cell centres are 50, 150 and
            // 250. Two items centred at 50 and 250 get cells 0 and 2: the second is 100 from cell
            // 1 but 0 from cell 2, which spends the one spare. On a tie the item stays in the
            // nearer-to-start cell.
            while (spare > 0 && std::fabs(centre - (w * double(k) + w / 2)) >
                                    std::fabs(centre - (w * double(k + 1) + w / 2))) {
                --spare;
                ++k;
            }
            place(line, k++, i);
        }
    }
}

SInt32 ClampText(SInt32 value) {
    return std::clamp(value, kLeastSize, kLargestTextSize);
}

// Icon size and names from the items' mean size.
void StoreSizes(CFMutableDictionaryRef dock, const std::vector<Item>& items, SInt32 columns) {
    SInt64 widths = 0, heights = 0;
    SInt32 leftmost = items[0].left, rightmost = items[0].right;
    for (const Item& it : items) {
        widths += SInt64(it.right) - it.left;
        heights += SInt64(it.bottom) - it.top;
        leftmost = std::min(leftmost, it.left);
        rightmost = std::max(rightmost, it.right);
    }
    SInt64 n = SInt64(items.size());
    SInt32 w = SInt32(std::max<SInt64>(kLeastSize, widths / n));
    SInt32 h = SInt32(std::max<SInt64>(kLeastSize, heights / n));
    SInt32 cell = std::max(kLeastSize, (rightmost - leftmost) / columns);
    SInt16 icon = SnapIconSize(SInt16(std::min(w, h)));
    SetPropertySInt32(dock, FourCC("pISZ"), icon);
    bool names = false;
    if (w > h && w > h + kNameRoom) {
        names = true;
        SetPropertyEnum(dock, FourCC("pSNM"), FourCC("Rigt"));
        // Beside the icon, the name gets what the icon leaves of the mean column width: a 130
        // pixel column and a 32 pixel icon give 98.
        SetPropertySInt32(dock, FourCC("pTXS"), ClampText(cell - icon));
    } else if (w < h && h > w + kNameRoom) {
        names = true;
        SetPropertyEnum(dock, FourCC("pSNM"), FourCC("Botm"));
        SetPropertySInt32(dock, FourCC("pTXS"), ClampText(w));
    }
    SetPropertyBoolean(dock, FourCC("pSHN"), names);
}

using Grid = std::vector<std::vector<CFRef<CFMutableDictionaryRef>>>;

// The grid of the items' arrangement: by rows, or by columns when that
// needs fewer lines and cells.
Grid ArrangeItems(CFMutableDictionaryRef dock, const std::vector<Item>& items, OSStatus* err) {
    // Both views keep the order of items, so one index serves for an item, its Box and its place
    // in a line.
    std::vector<Box> asRows, asColumns;
    for (const Item& it : items) {
        asRows.push_back({it.top, it.bottom, it.left, it.right});
        asColumns.push_back({it.left, it.right, it.top, it.bottom});
    }
    Lines rows = MakeLines(asRows, false), columns = MakeLines(asColumns, true);
    size_t c = LongestLine(rows), r = rows.size();
    size_t cc = columns.size(), rr = LongestLine(columns);
    // On a tie the rows win: six items in a regular 2 by 3 grid give 3 + 2 both ways and are laid
    // out by rows.
    bool byColumns = c + r > cc + rr;
    size_t width = byColumns ? cc : c, height = byColumns ? rr : r;
    // Tested before the grid is allocated or any setting is stored.
    if (width * height > size_t(kMaxDockSlots)) {
        *err = ioErr;
        return {};
    }
    SetPropertySInt32(dock, FourCC("pHSL"), SInt32(width));
    SetPropertySInt32(dock, FourCC("pVSL"), SInt32(height));
    StoreSizes(dock, items, SInt32(width));
    Grid grid(height, std::vector<CFRef<CFMutableDictionaryRef>>(width));
    auto place = [&](size_t row, size_t column, size_t i) {
        // A description that cannot be made leaves the cell null, and CopySlotRows then writes an
        // empty slot there.
        if (row < height && column < width)
            grid[row][column].reset(CopyStowlineItemDictionary(items[i].flavours, items[i].record));
    };
    // A line is a column here, so line and cell trade places on their way to the grid.
    if (byColumns)
        FillLines(columns, asColumns, height,
                  [&](size_t line, size_t cell, size_t i) { place(cell, line, i); });
    else
        FillLines(rows, asRows, width,
                  [&](size_t line, size_t cell, size_t i) { place(line, cell, i); });
    *err = noErr;
    return grid;
}

CFMutableArrayRef CopySlotRows(const Grid& grid) {
    CFMutableArrayRef rows = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const auto& cells : grid) {
        CFRef<CFMutableArrayRef> row(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (const auto& cell : cells) {
            CFRef<CFMutableDictionaryRef> empty;
            // An empty cell still needs a dictionary, because a slot's column is its position in
            // the row array; leaving it out would shift the items after it.
            if (!cell)
                empty.reset(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                      &kCFTypeDictionaryValueCallBacks));
            CFTypeRef slot = cell ? cell.get() : empty.get();
            if (row && slot)
                CFArrayAppendValue(row, slot);
        }
        if (rows && row)
            CFArrayAppendValue(rows, row.get());
    }
    return rows;
}

// The Trash of this system as an item.
CFMutableDictionaryRef CopyTrashDescription() {
    FSRef trash;
    if (FindUserFolder(kTrashFolderType, &trash, true) != noErr)
        return nullptr;
    CFMutableDictionaryRef d =
        CopyItemDescriptionForFile(&trash, false, false, false, false, false, false, false);
    if (d)
        SetPropertyBoolean(d, FourCC("pITR"), true);
    return d;
}

} // namespace

HotKeyChord StowlineHotKey(UInt8 modifiers, UInt8 keyCode) {
    HotKeyChord key{};
    key.command = (modifiers & kCommandBit) != 0;
    key.shift = (modifiers & kShiftBit) != 0;
    key.option = (modifiers & kOptionBit) != 0;
    key.control = (modifiers & kControlBit) != 0;
    // Modifier bits without a constant above are ignored: 0x09 gives command and option, and 0x0D
    // gives the same.
    key.keyCode = SInt8(keyCode);
    return key;
}

OSStatus AddStowlineItems(const Bytes& dataFork, const Bytes* index, SInt32 horizontalExtent,
                          SInt32 verticalExtent, CFMutableDictionaryRef dock,
                          CFMutableDictionaryRef layer) {
    std::vector<Item> items;
    if (index) {
        OSStatus err = ReadItems(dataFork, *index, &items);
        if (err != noErr)
            return err;
    }
    // Defaults for a drawer with items. ArrangeItems always replaces the icon size, but text size
    // and name side stay as set here when StoreSizes decides against names.
    SetPropertySInt32(dock, FourCC("pISZ"), 16);
    SetPropertySInt32(dock, FourCC("pTXS"), 128);
    SetPropertyEnum(dock, FourCC("pSNM"), FourCC("Rigt"));
    Grid grid;
    // Also reached when an index exists but none of its entries was imported. An extent of 300 by
    // 200 gives 300 / 84 = 3 columns and 200 / 74 = 2 rows; a smaller extent than one cell still
    // gives one.
    if (items.empty()) {
        size_t width = size_t(std::max<SInt32>(1, horizontalExtent / kEmptyCellWidth));
        size_t height = size_t(std::max<SInt32>(1, verticalExtent / kEmptyCellHeight));
        if (width * height > size_t(kMaxDockSlots))
            return ioErr;
        SetPropertySInt32(dock, FourCC("pHSL"), SInt32(width));
        SetPropertySInt32(dock, FourCC("pVSL"), SInt32(height));
        SetPropertySInt32(dock, FourCC("pISZ"), 48);
        SetPropertySInt32(dock, FourCC("pTXS"), 80);
        SetPropertyEnum(dock, FourCC("pSNM"), FourCC("Botm"));
        grid.assign(height, std::vector<CFRef<CFMutableDictionaryRef>>(width));
    } else {
        OSStatus err = noErr;
        grid = ArrangeItems(dock, items, &err);
        if (err != noErr)
            return err;
    }
    CFRef<CFMutableArrayRef> slots(CopySlotRows(grid));
    if (!slots)
        return memFullErr;
    // Set last, so on any error the layer is untouched, though the dock may already hold some of
    // the settings.
    CFDictionarySetValue(layer, CFSTR("Slots"), slots.get());
    return noErr;
}

CFMutableDictionaryRef CopyStowlineItemDictionary(CFArrayRef flavours, CFDataRef itemRecord) {
    if (!flavours)
        return nullptr;
    CFMutableDictionaryRef d = nullptr;
    if (IsStowlineTrashItem(flavours)) {
        d = CopyTrashDescription();
    } else {
        // The description is made from a list of items, each a list of flavours, so this item's
        // list is wrapped in another.
        const void* one[] = {flavours};
        CFRef<CFArrayRef> lists(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
        d = lists ? CopyItemDescriptionFromFlavors(lists, false, false, true) : nullptr;
    }
    if (!d || !itemRecord)
        return d;
    const UInt8* p = CFDataGetBytePtr(itemRecord);
    Bytes record(p, p + CFDataGetLength(itemRecord));
    SetPropertyEnum(d, FourCC("pCDE"), FourCC("BEnd"));
    // Byte 0 of the record tells whether there is a hot key, byte 2 holds its modifiers and byte 3
    // its key code. A clipping keeps the key and its switch under other properties than the rest
    // of the items.
    if (LegacyU8(record, 0)) {
        bool clipping = CFDictionaryContainsKey(d, CFSTR("Clipping"));
        SetPropertyHotKey(d, clipping ? FourCC("pPHK") : FourCC("pOHK"),
                          StowlineHotKey(LegacyU8(record, 2), LegacyU8(record, 3)));
        SetPropertyBoolean(d, clipping ? FourCC("pUPH") : FourCC("pUOK"), true);
    }
    return d;
}

Boolean IsStowlineTrashItem(CFArrayRef flavours) {
    CFIndex count = flavours ? CFArrayGetCount(flavours) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        CFDictionaryRef flavour = GetArrayDictionaryAtIndex(flavours, i);
        CFDataRef data = flavour ? GetDictionaryData(flavour, CFSTR("Data")) : nullptr;
        if (!data || FlavourType(flavour) != kSpecialFlavour || CFDataGetLength(data) != 4)
            continue;
        const UInt8* p = CFDataGetBytePtr(data);
        // The first flavour that fits decides; later ones are not looked at.
        return Bytes(p, p + 4) == Bytes{'t', 'r', 's', 'h'};
    }
    return false;
}

CFStringRef CopyStowlineItemName(CFArrayRef flavourLists) {
    CFArrayRef list = flavourLists ? GetArrayArrayAtIndex(flavourLists, 0) : nullptr;
    CFIndex count = list ? CFArrayGetCount(list) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        CFDictionaryRef flavour = GetArrayDictionaryAtIndex(list, i);
        CFDataRef data = flavour ? GetDictionaryData(flavour, CFSTR("Data")) : nullptr;
        if (!data || CFDataGetLength(data) == 0 || FlavourType(flavour) != kPrivateFlavours[0])
            continue;
        // A failed conversion gives null without trying a later name flavour. The caller owns the
        // string.
        return CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data),
                                       GetAppTextEncoding(), false);
    }
    return nullptr;
}

CFArrayRef CopyFlavorListWithoutStowlineFlavors(CFArrayRef flavourLists) {
    CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayRef list = flavourLists ? GetArrayArrayAtIndex(flavourLists, 0) : nullptr;
    if (!out || !list)
        return out;
    CFRef<CFMutableArrayRef> kept(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CFIndex i = 0; kept && i < CFArrayGetCount(list); ++i) {
        CFDictionaryRef flavour = GetArrayDictionaryAtIndex(list, i);
        // Flavours without a type are dropped as well, while 'SLsp' and 'SLsc' pass, not being in
        // the private list.
        if (!flavour || !GetDictionaryString(flavour, CFSTR("Type")) ||
            std::count(std::begin(kPrivateFlavours), std::end(kPrivateFlavours),
                       FlavourType(flavour)) > 0)
            continue;
        CFArrayAppendValue(kept, flavour);
    }
    // When nothing was kept the result holds one empty list, unlike the result for a missing first
    // list, which holds none.
    if (kept)
        CFArrayAppendValue(out, kept.get());
    return out;
}
