// The slot record and the slot store: every cell of a dock grid is one
// SlotRecord inside the dock's block. This area addresses slots (a packed
// row/column point and a 1-based layer), empties, disposes, removes,
// replaces, moves, swaps and copies whole records and offers the one-field
// accessors. The per-item recent-items list is in PXSlotRecentItems, the
// program-wide application lists fed from slots in PXApplicationLists.
//
// A record owns every reference in it. A raw copy of a record moves that
// ownership: afterwards exactly one slot may hold the references, so the
// slot copied from is cleared (ClearSlot releases nothing) or overwritten,
// never disposed.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <type_traits>

struct DockRecord;
typedef DockRecord** DockHandle;

// A slot's hot key: enabled, then the eight bytes of a hot-key record (option,
// control, command, shift, virtual key code, none flag, two spare bytes).
struct ItemHotKey {
    UInt8 enabled;
    UInt8 key[8];
};
constexpr int kHotKeyNoneByte = 5;
constexpr int kItemHotKeyCount = 5;
enum : int {
    kOpenHotKey = 0,
    kOpenFinderSelectionHotKey = 1,
    kCopyToClipboardHotKey = 2,
    kPasteIntoClippingHotKey = 3,
    kPasteHotKey = 4
};

// The creator (and type) of an empty slot.
constexpr OSType kEmptySlotCode = 0xADADADAD;

struct SlotRecord {
    UInt32 serialNumber;
    CFStringRef identifier;
    CFStringRef kind;
    CFStringRef name;
    CFStringRef note;
    CFStringRef url;
    CFStringRef version;
    CFTypeRef openWith; // a string or a file-reference dictionary
    CFMutableArrayRef recentItems;
    IconRef icon;
    AliasHandle alias;
    CFArrayRef unknownKeys;
    CFMutableArrayRef clipping;
    CGImageRef previewImage;
    CFDataRef previewData;
    CFStringRef lastParentPath;
    UInt8 ownColour;
    UInt8 customIcon;
    UInt8 customName;
    UInt8 ownStyle;
    UInt8 ownTexture;
    UInt8 ownTextureMode;
    UInt8 selected;
    UInt8 transientMark;
    UInt8 diskItem;
    UInt8 stationery;
    UInt8 trashItem;
    UInt8 urlItem;
    UInt8 clippingItem;
    UInt8 missing;
    UInt8 clippingReadOnly;
    UInt8 previewTried;
    UInt8 keepSelected;
    UInt8 reserved1[3];
    OSType openMode;
    OSType folderMenuSorting;
    UInt8 colour;
    UInt8 label;
    UInt8 style;
    UInt8 texture;
    UInt8 textureMode;
    UInt8 clippingEndianness;
    UInt8 architecture;
    UInt8 native64BitStatus;
    UInt32 itemInfo;
    OSType fileType;
    OSType creator;
    UInt8 pane;
    UInt8 reserved2;
    Point optionsWindowPosition;
    Point clippingWindowPosition;
    Point clippingWindowSize;
    UInt8 reserved3[2];
    UInt32 usage;
    UInt32 launchDate;
    UInt8 genericIcon;
    UInt8 genericIconIndex;
    ItemHotKey hotKeys[kItemHotKeyCount];
    UInt8 reserved4;
    UInt32 processSerialNumber[2]; // high, low
    SInt16 volume;
    UInt8 reserved5[2];
    AXUIElementRef windowElement;
    AXUIElementRef slotElement;
    TItemOptionsWindow* itemOptionsWindow;
    TClippingWindow* clippingWindow;
    UInt32 reserved6;
    UInt8 highlight2;
    UInt8 highlight1;
    UInt8 windowDockMark;
    UInt8 processItem;
    UInt8 nameLayoutCached;
    UInt8 desktopItem;
    UInt8 networkItem;
    UInt8 homeItem;
    UInt8 windowItem;
    UInt8 live;
    SInt16 cachedNameSize[2]; // width, height
    SInt16 reorderScratch;
    UInt32 badgeCount;
    UTCDateTime creationDate;
    UTCDateTime modificationDate;
    double lastOpenDate; // seconds since 1 January 2001
};
static_assert(std::is_trivially_copyable_v<SlotRecord>);
static_assert(std::is_standard_layout_v<SlotRecord>);

// A slot address: row (high half) and column (low half), both 0-based.
typedef UInt32 SlotPosition;
constexpr SlotPosition MakeSlotPosition(SInt16 row, SInt16 column) {
    return (SlotPosition(UInt16(row)) << 16) | UInt16(column);
}
constexpr SInt16 SlotPositionRow(SlotPosition p) {
    return SInt16(UInt16(p >> 16));
}
constexpr SInt16 SlotPositionColumn(SlotPosition p) {
    return SInt16(UInt16(p & 0xFFFF));
}

// The program-wide slot serial counter (0 before the first slot of a run).
extern UInt32 gSlotSerialCounter;

// ---- Addressing ----
Boolean GetSlotIndex(DockHandle dock, SlotPosition position, SInt16 layer, SInt16* index);
Boolean GetSlotPosition(DockHandle dock, SInt16 index, SlotPosition* position, SInt16* layer);
// The record at an index, or null; valid only until the dock is resized.
SlotRecord* GetSlotRecordAtIndex(DockHandle dock, SInt16 index);
// The record at a position, or null for a position outside the grid; valid
// only until the dock is resized.
SlotRecord* GetSlotRecord(DockHandle dock, SlotPosition position, SInt16 layer);

// ---- Whole records ----
OSStatus ClearSlot(DockHandle dock, SInt16 index, Boolean newSerial);
// Empties a slot whose record was copied elsewhere: releases nothing, keeps
// the slot's appearance, and gives it a new serial number, since the id it
// had now belongs to the item that left it.
OSStatus ClearVacatedSlot(DockHandle dock, SInt16 index);
// An empty slot that still holds the id of the item moved out of it takes a
// new one; any other slot is left alone.
void RenewVacatedSerial(DockHandle dock, SlotPosition position, SInt16 layer, UInt32 itemSerial);
OSStatus ClearSlotAtPosition(DockHandle dock, SlotPosition position, SInt16 layer,
                             Boolean newSerial);
OSStatus DisposeSlotContents(DockHandle dock, SInt16 index, Boolean keepHistory);
OSStatus RemoveSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean keepHistory,
                    Boolean newSerial);
OSStatus RemoveSlotAtIndex(DockHandle dock, SInt16 index, Boolean keepHistory, Boolean newSerial);
// Makes room for a new item at the position: an empty slot is cleared, a
// filled one removed, both keeping the undo history and the serial number;
// -50 for a position outside the grid.
OSStatus EmptySlotForNewItem(DockHandle dock, SlotPosition position, SInt16 layer);
OSStatus ReplaceSlotWithDescription(DockHandle dock, SlotPosition position, SInt16 layer,
                                    const FSRef* file, Boolean markDirty);
OSStatus MoveSlotRecord(DockHandle sourceDock, SInt16 sourceColumn, SInt16 sourceRow,
                        SInt16 sourceLayer, DockHandle targetDock, SInt16 targetColumn,
                        SInt16 targetRow, SInt16 targetLayer, Boolean takeAppearance);
OSStatus SwapSlots(DockHandle dockA, SInt16 columnA, SInt16 rowA, SInt16 layerA, DockHandle dockB,
                   SInt16 columnB, SInt16 rowB, SInt16 layerB, Boolean keepHistory,
                   Boolean appearanceTravels);
OSStatus CopySlotIntoDock(DockHandle sourceDock, SlotPosition sourcePosition, SInt16 sourceLayer,
                          DockHandle targetDock, SlotPosition targetPosition, SInt16 targetLayer);
OSStatus UpdateSlotWindowsLocation(DockHandle dock, SlotPosition position, SInt16 layer);

// ---- One-field accessors ----
OSStatus GetSlotTypeCreator(DockHandle dock, SlotPosition position, SInt16 layer, OSType* creator,
                            OSType* type);
Boolean IsSlotEmpty(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsURLSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsClippingSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsProcessSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsWindowItemSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsDiskSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsTrashSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsHomeSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsDesktopSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsNetworkSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsRunningSlot(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean IsSlotSelected(DockHandle dock, SlotPosition position, SInt16 layer);
Boolean GetSlotWindowElement(DockHandle dock, SlotPosition position, SInt16 layer,
                             AXUIElementRef* element);
OSStatus GetSlotUIElement(DockHandle dock, SlotPosition position, SInt16 layer,
                          AXUIElementRef* element);
// The process serial number as its high and low words.
OSStatus GetSlotProcessSerialNumber(DockHandle dock, SlotPosition position, SInt16 layer,
                                    UInt32* high, UInt32* low);
OSStatus GetSlotVolumeRefNum(DockHandle dock, SlotPosition position, SInt16 layer, SInt16* volume);
OSStatus GetSlotIdentifier(DockHandle dock, SlotPosition position, SInt16 layer,
                           CFStringRef* identifier);
OSStatus GetSlotKindString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* kind);
OSStatus GetSlotClipping(DockHandle dock, SlotPosition position, SInt16 layer,
                         CFArrayRef* clipping);
OSStatus GetSlotNote(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* note);
OSStatus GetSlotVersion(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* version);
OSStatus SetSlotNote(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef note);
OSStatus SetSlotVersion(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef version);
OSStatus CopySlotURLString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* url);
OSStatus CopySlotAliasTargetName(DockHandle dock, SlotPosition position, SInt16 layer,
                                 CFStringRef* name);
CFStringRef CopySlotOpenWithURLString(DockHandle dock, SlotPosition position, SInt16 layer);
// The application chosen to open the slot's item: -50 for a null dock or
// out-parameter, -43 for a bad position, no chosen application or one that
// no longer resolves.
OSStatus GetSlotOpenWithApplication(DockHandle dock, SlotPosition position, SInt16 layer,
                                    FSRef* application);
OSStatus GetSlotLabel(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* label,
                      Boolean* stationery);
OSStatus SetSlotLabel(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 label,
                      Boolean stationery);
OSStatus GetSlotUsage(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* usage);
OSStatus GetSlotFolderMenuSorting(DockHandle dock, SlotPosition position, SInt16 layer,
                                  OSType* sorting);
OSStatus SetSlotFolderMenuSorting(DockHandle dock, SlotPosition position, SInt16 layer,
                                  OSType sorting);
OSStatus GetSlotOpenMode(DockHandle dock, SlotPosition position, SInt16 layer, OSType* mode);
OSStatus SetSlotOpenMode(DockHandle dock, SlotPosition position, SInt16 layer, OSType mode);
OSStatus GetSlotClippingEndianness(DockHandle dock, SlotPosition position, SInt16 layer,
                                   UInt8* value);
OSStatus GetSlotArchitecture(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* value);
OSStatus GetSlot64BitStatus(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* value);
OSStatus SetSlotClippingEndianness(DockHandle dock, SlotPosition position, SInt16 layer,
                                   UInt8 value);
OSStatus SetSlotArchitecture(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value);
OSStatus SetSlot64BitStatus(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value);
OSStatus GetSlotColour(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* value);
OSStatus GetSlotStyle(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* value);
OSStatus GetSlotTexture(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* value);
OSStatus GetSlotTextureMode(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* value);
OSStatus SetSlotColour(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value);
OSStatus SetSlotStyle(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value);
OSStatus SetSlotTexture(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value);
OSStatus SetSlotTextureMode(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value);
OSStatus GetSlotAppearance(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* colour,
                           UInt8* style, UInt8* texture, UInt8* textureMode);
OSStatus GetLayerAppearance(DockHandle dock, SInt16 layer, UInt8* colour, UInt8* style,
                            UInt8* texture, UInt8* textureMode);
OSStatus CopySlotIconFamily(DockHandle dock, SlotPosition position, SInt16 layer, Handle* family);
OSStatus CopySlotDisplayNameAtIndex(DockHandle dock, SInt16 index, Boolean plain,
                                    Boolean stripAppExtension, CFStringRef* name);
OSStatus GetSlotLaunchDate(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* ticks);
Boolean SlotRefersToFile(DockHandle dock, SlotPosition position, SInt16 layer,
                         Boolean includeWindows);

// ---- Other operations ----
OSStatus NoteSlotOpened(DockHandle dock, SlotPosition position, SInt16 layer);
OSStatus ApplyItemOpenAction(DockHandle dock);
// A list of dragged slots: this header, then packed positions (4 bytes each)
// to the end of the handle.
struct DraggedSlotsHeader {
    DockHandle dock;
    UInt32 layer;
    UInt32 spare;
};
Boolean IsSlotInDragList(DockHandle dock, SlotPosition position, SInt16 layer, Handle list);
OSStatus InvalidateDockNameLayouts(DockHandle dock);
OSStatus InvalidateCachedLabels();
Boolean MustOpenThroughFinder(OSType fileType, OSType creator);
Boolean IsSystemSlotStyle(UInt8 style);
