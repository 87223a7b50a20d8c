/*
 * Turns the preferences and drawer files of an earlier dock product into docks of this program.
 * ImportStowlinePreferences reads one options block and a list of aliases, resolves each alias to
 * a drawer file and hands it to ImportStowlineDrawer. That converts the drawer's two forks into a
 * property list, builds a dock from it, refreshes the state shared by the docks and posts an undo
 * action. The conversion changes no dock, so a failure there leaves nothing to take back. Saving
 * and quitting the earlier product happen once, at the end of a preferences import, and not after
 * a single drawer.
 */
#include "settings/PXStowlineImport.h"

#include "app/DockAction.h"
#include "app/DockUndoer.h"
#include "app/PXHotKeys.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXRunningMarks.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXHandles.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXLoginItems.h"
#include "foundation/PXScreens.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/files/FileBytes.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceFork.h"
#include "platform/resources/ResourceManager.h"
#include "platform/screens/Screens.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXColourSets.h"
#include "settings/PXLegacyResources.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsSave.h"
#include "settings/PXPropertySetters.h"
#include "settings/PXStowlineItems.h"
#include "theme/primitives/PXGradients.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

// A macro, so that __LINE__ is the line of the call; its result can be tested, as
// ImportStowlineDrawer does.
#define REPORT(err) ReportError((err), "PXStowlineImport", __LINE__)

namespace {

using Bytes = std::vector<UInt8>;

constexpr OSType kStowlineCreator = LegacyType("SwLn");
constexpr OSType kPreferencesType = LegacyType("pref");
constexpr OSType kDrawerType = LegacyType("Shlf");
constexpr OSType kClipDrawer = LegacyType("Clip");

// The drawer file's header.
constexpr size_t kHeaderSize = 24;
// Compared with the first 16 bytes, word by word. The drawer's kind follows at 16; the last four
// of the 24 bytes are not checked.
constexpr UInt32 kHeader[] = {LegacyType("Stwl"), 2, 1, kDrawerType};
constexpr size_t kKindAt = 16;

// The geometry resource 0 and the options resource 0 have these sizes exactly.
constexpr size_t kGeometrySize = 76;
constexpr size_t kOptsSize = 60;

// The preferences data: the options length, a spare word, then chunks.
constexpr size_t kLengthSize = 4;
// Added to the declared options length: four bytes for the length itself and four for the spare
// word. Options of 292 bytes put the first chunk at 300.
constexpr size_t kChunksAfterOptions = 8;
constexpr size_t kChunkHead = 8;

// The alert after drawers were left out: STR# 131.
constexpr SInt16 kStrDrawersLeftOut = 193;
constexpr SInt16 kStrDrawersLeftOutWhy = 195;
constexpr SInt16 kStrOK = 16;

// Old screen-edge codes of the geometry's byte 2.
constexpr UInt8 kEdgeTop = 1, kEdgeLeft = 4, kEdgeRight = 6;
// Compared with the geometry's byte 0x12; the floating codes below are compared with byte 0x13.
constexpr UInt8 kOffscreenStyle = 7;
constexpr UInt8 kFloatAlways = 1, kFloatAlwaysToo = 4, kFloatWhileDragging = 3;

// The fonts that kept one number on every older system; other numbers were
// given out per machine and name nothing here.
struct ClassicFont {
    SInt16 number;
    const char* name;
};
constexpr ClassicFont kClassicFonts[] = {
    {1, "Geneva"}, {2, "New York"},   {3, "Geneva"},   {4, "Monaco"},
    {20, "Times"}, {21, "Helvetica"}, {22, "Courier"}, {23, "Symbol"},
};

// Zeros except for the fields that StoreOptions reads: the depth reference at 0x118 and the tab
// font's number, size and style from 0x120. ReadStowlinePreferencesData copies the file's bytes
// over the start, so a short options block keeps these values in its tail.
Bytes DefaultOptions() {
    Bytes options(kStowlineOptionsSize, 0);
    LegacyPut16(options, 0x118, 4096);
    LegacyPut16(options, 0x120, 1);
    LegacyPut16(options, 0x122, 9);
    LegacyPut16(options, 0x124, 0);
    return options;
}

// ---- Files ----

bool PathOf(const FSRef* file, std::string* path) {
    UInt8 buffer[PATH_MAX];
    if (!file || FSRefMakePath(file, buffer, sizeof buffer) != noErr)
        return false;
    *path = reinterpret_cast<const char*>(buffer);
    return true;
}

// The Finder information that an older system left in the AppleDouble
// "._name" file beside a file copied from it.
bool AppleDoubleTypeAndCreator(const std::string& path, OSType* type, OSType* creator) {
    // Without a slash, npos + 1 wraps to 0 and the whole path counts as the name. "/a/b" gives
    // "/a/._b".
    size_t slash = path.rfind('/');
    std::string appleDouble = path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
    Bytes bytes;
    std::vector<PXAppleDoubleEntry> entries;
    // The limit leaves a sixteenth more than the largest resource fork for the AppleDouble file's
    // header and other entries.
    if (PXReadFileBytes(appleDouble, kPXMaxResourceForkSize + kPXMaxResourceForkSize / 16, bytes) !=
            noErr ||
        PXParseAppleDouble(bytes.data(), bytes.size(), entries) != noErr)
        return false;
    // Finder information begins with the type and the creator, four bytes each, so a shorter entry
    // cannot answer.
    for (const PXAppleDoubleEntry& e : entries)
        if (e.id == kPXAppleDoubleFinderInfo && e.data.size() >= 8) {
            *type = LegacyU32(e.data, 0);
            *creator = LegacyU32(e.data, 4);
            return true;
        }
    return false;
}

// A file (not a folder) of the type and creator, by its own Finder
// information or by the one its AppleDouble file kept. flags (may be null)
// gives its Finder flags.
bool HasTypeAndCreator(const FSRef* file, OSType type, UInt16* flags = nullptr) {
    FSCatalogInfo info{};
    if (!file ||
        FSGetCatalogInfo(file, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                         nullptr) != noErr ||
        (info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    // Filled before the type is compared, and from the file's own Finder information even when the
    // AppleDouble file supplies the type.
    if (flags)
        *flags = finder.finderFlags;
    if (finder.fileType == type && finder.fileCreator == kStowlineCreator)
        return true;
    std::string path;
    OSType oldType = 0, oldCreator = 0;
    return PathOf(file, &path) && AppleDoubleTypeAndCreator(path, &oldType, &oldCreator) &&
           oldType == type && oldCreator == kStowlineCreator;
}

// The whole data fork, when it is no larger than any file of the earlier
// product.
bool ReadDataFork(const FSRef* file, Bytes* data) {
    std::string path;
    return PathOf(file, &path) && PXReadFileBytes(path, kMaxStowlineFileSize, *data) == noErr;
}

bool ReadResourceFork(const FSRef* file, LegacyResourceFile* resources) {
    std::string path;
    Bytes fork;
    return PathOf(file, &path) && PXReadResourceForkBytes(path.c_str(), fork) == noErr &&
           resources->Load(fork.data(), fork.size()) == noErr;
}

// With clipOnly, a sound header of another kind is refused too. ConvertStowlineDrawerForks passes
// false and converts other kinds as well, but without their 'opts' and 'indx' resources.
bool HeaderSound(const Bytes& data, bool clipOnly) {
    if (data.size() < kHeaderSize)
        return false;
    for (size_t i = 0; i < std::size(kHeader); ++i)
        if (LegacyU32(data, 4 * i) != kHeader[i])
            return false;
    return !clipOnly || LegacyU32(data, kKindAt) == kClipDrawer;
}

// Resolves links; false for a folder or what cannot be resolved.
bool ResolveFile(const FSRef* file, FSRef* resolved) {
    if (!file)
        return false;
    *resolved = *file;
    // The call resolves in place, which is why *resolved starts as a copy; a file that is no alias
    // stays itself. The true follows a chain of aliases to its end.
    Boolean isFolder = false, wasAliased = false;
    return FSResolveAliasFile(resolved, true, &isFolder, &wasAliased) == noErr && !isFolder;
}

// ---- Drawer settings ----

float FloatAt(const Bytes& b, size_t at) {
    // The bits pass through an integer and memcpy because the offset need not be aligned for a
    // float. 0x3F800000 gives 1.0.
    UInt32 bits = LegacyU32(b, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// 255 - 255 x opacity, truncated into 0..255 (0 for what is not a number).
SInt32 Translucency(float opacity) {
    double value = 255.0 - 255.0 * double(opacity);
    // Written as a negated test because a comparison with NaN is false. An opacity of 0.75 gives
    // 63.75 and so 63.
    if (!(value > 0))
        return 0;
    return value >= 255 ? 255 : SInt32(value);
}

// The caller owns the string. Null means that the number is not in the table.
CFStringRef CopyClassicFontName(SInt16 number) {
    for (const ClassicFont& f : kClassicFonts)
        if (f.number == number)
            return CFStringCreateWithCString(nullptr, f.name, kCFStringEncodingUTF8);
    return nullptr;
}

// A font of the earlier product (number, size, style at at) as the dock's
// font settings of the given codes.
void StoreFont(CFMutableDictionaryRef dock, const Bytes& b, size_t at, const OSType codes[5]) {
    // An unlisted number leaves out all five settings, the size and style included, so the dock
    // never gets half a font.
    CFRef<CFStringRef> name(CopyClassicFontName(LegacyS16(b, at)));
    if (!name)
        return;
    SetPropertyString(dock, codes[0], name);
    SetPropertySInt32(dock, codes[1], ConstrainFontSize(LegacyS16(b, at + 2)));
    SetPropertySInt32(dock, codes[2], LegacyS16(b, at + 4));
    SetPropertyBoolean(dock, codes[3], false);
    SetPropertyBoolean(dock, codes[4], true);
}

// Only the closed opacity at 0x44 decides: at 1.0 or more, or NaN, nothing is stored, whatever the
// open opacity at 0x48 says.
void StoreTranslucency(CFMutableDictionaryRef dock, const Bytes& geometry) {
    float closed = FloatAt(geometry, 0x44);
    if (!(closed < 1.0f))
        return;
    SInt32 open = Translucency(FloatAt(geometry, 0x48)), minimised = Translucency(closed);
    SetPropertySInt32(dock, FourCC("pWTR"), open);
    SetPropertySInt32(dock, FourCC("pMWT"), minimised);
    SetPropertySInt32(dock, FourCC("pTRN"), 0);
    SetPropertyBoolean(dock, FourCC("pUTR"), true);
    // Above 230 means an opacity of about 0.094 or less in either state; 0.05 gives 242 and sets
    // this.
    if (open > 230 || minimised > 230)
        SetPropertyBoolean(dock, FourCC("pATC"), true);
}

void StoreOptions(CFMutableDictionaryRef dock, const Bytes& geometry, const Bytes& options) {
    // A zero reference would divide by zero, so the depth setting is then left out; the tab font
    // is still stored.
    SInt16 reference = LegacyS16(options, 0x118);
    if (reference != 0) {
        // A depth of 2048 against a reference of 4096 is a ratio of 0.5 and gives 191. The cap at
        // 2 makes 0 the result for still greater depths.
        double ratio = std::min(double(LegacyS16(geometry, 0x0C)) / reference, 2.0);
        SetPropertySInt32(dock, FourCC("pDRS"), UInt8(SInt32(255 - 127.5 * ratio)));
    }
    static const OSType kTabFont[5] = {FourCC("pTFN"), FourCC("pTSZ"), FourCC("pFTS"),
                                       FourCC("pTAF"), FourCC("pCTF")};
    StoreFont(dock, options, 0x120, kTabFont);
}

// The open drawer's size across and down the screen. StorePlacement swaps length and depth for the
// side edges, and AddStowlineItems needs the result to lay out the items.
struct Placement {
    SInt32 horizontal, vertical;
};

// Stores the edge, the place along it and the tab's alignment, measured on the main screen as it
// is now. The old offsets run clockwise round the screen: rightwards along the top, down the
// right, leftwards along the bottom and up the left. The dock's position is the left or top end
// instead, so the bottom and left rows subtract offset and length from the far end and turn the
// alignment round.
Placement StorePlacement(CFMutableDictionaryRef dock, const Bytes& geometry) {
    Rect screen;
    GetQDGlobalsScreenBitsBounds(&screen);
    SInt32 menuBar = GetMBarHeight();
    SInt32 offset = LegacyS16(geometry, 0x04), length = LegacyS16(geometry, 0x06);
    SInt32 tabOffset = LegacyS16(geometry, 0x08), tabLength = LegacyS16(geometry, 0x0A);
    SInt32 depth = LegacyS16(geometry, 0x0C);
    SInt32 room = length - tabLength;
    // The tab's offset as a share of the room it can slide in. Length 300, tab length 100 and tab
    // offset 50 give 0.25. A tab as long as the drawer leaves no room and gives 0, which also
    // avoids a division by zero.
    double f = room > 0 ? std::clamp(double(tabOffset) / room, 0.0, 1.0) : 0.0;
    struct Row {
        const char *mode, *tabs;
        SInt32 edge, position;
        double alignment;
        Placement extent;
    } row;
    switch (LegacyU8(geometry, 0x02)) {
    case kEdgeTop:
        row = {"Top ", "Botm", screen.top + menuBar, screen.left + offset, f, {length, depth}};
        break;
    case kEdgeLeft:
        // With a screen bottom of 1000, offset 100 and length 300, the drawer's top end is at 600;
        // a share of 0.25 becomes 0.75.
        row = {"Left", "Rigt",         screen.left, screen.bottom - offset - length,
               1 - f,  {depth, length}};
        break;
    case kEdgeRight:
        row = {"Rigt", "Left", screen.right, screen.top + menuBar + offset, f, {depth, length}};
        break;
    // An edge code that is none of the three above counts as the bottom.
    default:
        row = {"Botm", "Top ",         screen.bottom, screen.right - offset - length,
               1 - f,  {length, depth}};
        break;
    }
    SetPropertyEnum(dock, FourCC("pDRM"), LegacyType(row.mode));
    SetPropertySInt32(dock, FourCC("pDSE"), row.edge);
    SetPropertyEnum(dock, FourCC("pLTP"), LegacyType(row.tabs));
    SetPropertySInt32(dock, FourCC("pDPS"), row.position);
    SetPropertyDouble(dock, FourCC("pTPS"), row.alignment);
    return row.extent;
}

void StoreBehaviour(CFMutableDictionaryRef dock, const Bytes& geometry) {
    UInt8 floating = LegacyU8(geometry, 0x13);
    // Two codes mean the same here; a value outside the three leaves both floating settings out.
    if (floating == kFloatAlways || floating == kFloatAlwaysToo ||
        floating == kFloatWhileDragging) {
        SetPropertyEnum(dock, FourCC("pDFM"),
                        floating == kFloatWhileDragging ? FourCC("pFDI") : FourCC("pFAL"));
        SetPropertyBoolean(dock, FourCC("pFDW"), true);
    }
    SetPropertyBoolean(dock, FourCC("pMOM"), LegacyU8(geometry, 0x15) != 0);
    SetPropertyBoolean(dock, FourCC("pOME"), true);
    SetPropertyBoolean(dock, FourCC("pMEO"), true);
    SetPropertyBoolean(dock, FourCC("pCSE"), true);
    SetPropertyEnum(dock, FourCC("pOAC"), FourCC("OAMn"));
    // Replaces the pSLT that ConvertStowlineDrawerForks set to true, so this must run after it.
    if (LegacyU8(geometry, 0x12) == kOffscreenStyle) {
        SetPropertyBoolean(dock, FourCC("pSLT"), false);
        SetPropertyBoolean(dock, FourCC("pMDO"), true);
    }
    // Bytes 0x18 and 0x19 are used only when this switch is on.
    if (LegacyU8(geometry, 0x16)) {
        SetPropertyBoolean(dock, FourCC("pUHK"), true);
        SetPropertyHotKey(dock, FourCC("pMHK"),
                          StowlineHotKey(LegacyU8(geometry, 0x18), LegacyU8(geometry, 0x19)));
    }
}

// The caller owns the dictionary. Its callbacks retain what is stored, so callers may release
// their values afterwards.
CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

// ---- Importing ----

// The drawer listed by one chunk, when its alias resolves to a drawer file.
bool ResolveDrawer(const StowlineDrawerChunk& chunk, FSRef* drawer, Boolean* leftOut) {
    // The Alias Manager takes an alias as a handle, so the chunk's bytes are copied into one,
    // which is disposed of whether or not it resolves.
    CFRef<CFDataRef> data(CFDataCreate(nullptr, chunk.alias.data(), CFIndex(chunk.alias.size())));
    Handle alias = data ? CopyHandleFromCFData(data) : nullptr;
    if (!alias)
        return false;
    Boolean changed = false;
    // Without user interface, a drawer on a server or disk that is not mounted fails here instead
    // of asking the user, and is skipped.
    OSErr err = FSResolveAliasWithMountFlags(nullptr, reinterpret_cast<AliasHandle>(alias), drawer,
                                             &changed, kResolveAliasFileNoUI);
    DisposeHandle(alias);
    return err == noErr && IsStowlineDrawerFile(drawer, leftOut);
}

// Saves what the import made and lets the earlier product go.
void FinishImport(Boolean showDocks) {
    // Each error is reported and the next step still runs. The docks and preferences are saved
    // before the earlier product is told to quit and its login items are removed.
    Boolean allSaved = false;
    REPORT(SaveAllDocks(&allSaved));
    REPORT(SavePreferences());
    ProcessSerialNumber psn;
    if (IsStowlineRunning(&psn))
        REPORT(QuitProcess(&psn, false));
    REPORT(RemoveStowlineLoginItems());
    if (showDocks)
        REPORT(ShowAllDockWindows());
}

} // namespace

Boolean FindStowlinePreferencesFile(FSRef* file) {
    FSRef folder, item;
    // The search creates a missing preferences folder; a missing file gives false.
    if (!file || FSFindFolder(kUserDomain, kPreferencesFolderType, true, &folder) != noErr ||
        FSMakeFSRefFromCFString(CFSTR("Stowline Preferences"), &folder, &item) != noErr ||
        !ResolveFile(&item, file))
        return false;
    return true;
}

Boolean IsStowlinePreferencesFile(const FSRef* file) {
    return HasTypeAndCreator(file, kPreferencesType);
}

Boolean IsStowlineDrawerType(const FSRef* file) {
    return HasTypeAndCreator(file, kDrawerType);
}

Boolean IsStowlineDrawerFile(const FSRef* file, Boolean* leftOut) {
    UInt16 flags = 0;
    // An alias file is refused even when its type matches, so links must be resolved before the
    // call.
    if (!HasTypeAndCreator(file, kDrawerType, &flags) || (flags & kIsAlias))
        return false;
    HFSUniStr255 forkName;
    FSIORefNum fork = 0;
    Bytes header(kHeaderSize, 0);
    UInt32 read = 0;
    FSGetDataForkName(&forkName);
    if (FSOpenFork(file, forkName.length, forkName.unicode, fsRdPerm, &fork) != noErr)
        return false;
    // A file shorter than the header gives an end-of-file error and is refused.
    OSErr err = FSReadFork(fork, fsFromStart, 0, UInt32(kHeaderSize), header.data(), &read);
    FSCloseFork(fork);
    if (err != noErr || read != kHeaderSize || !HeaderSound(header, true))
        return false;
    // Opening the resource fork is spared when the caller does not ask. No fork or no 'opts'
    // resource means not left out; when the function returns false, *leftOut is not written.
    if (leftOut) {
        LegacyResourceFile resources;
        const Bytes* opts =
            ReadResourceFork(file, &resources) ? resources.Find(LegacyType("opts"), 0) : nullptr;
        *leftOut = opts && LegacyU8(*opts, 0) != 0;
    }
    return true;
}

OSStatus ReadStowlinePreferencesData(const UInt8* bytes, size_t length,
                                     StowlinePreferencesData* out) {
    // A length of exactly four is refused too: there must be something after the length word.
    if (!bytes || !out || length <= kLengthSize)
        return ioErr;
    Bytes data(bytes, bytes + length);
    // Kept in 64 bits, so that adding offsets to a huge declared length cannot wrap round.
    UInt64 declared = LegacyU32(data, 0);
    // Options longer than the known block are cut to it, but the chunks are still sought after the
    // full declared length.
    size_t used = size_t(std::min<UInt64>(declared, kStowlineOptionsSize));
    if (length < used + kLengthSize)
        return ioErr;
    out->options = DefaultOptions();
    std::copy_n(data.begin() + kLengthSize, used, out->options.begin());
    out->drawers.clear();
    // Each chunk takes at least its head, so the walk ends with the data.
    for (UInt64 at = declared + kChunksAfterOptions; at + kChunkHead <= length;) {
        OSType tag = LegacyU32(data, size_t(at));
        UInt64 size = LegacyU32(data, size_t(at + 4));
        // The loop condition makes the subtraction safe from going below zero. A chunk that runs
        // past the end stops the walk, and the drawers found before it are kept with noErr.
        if (tag == LegacyType("end!") || size > length - at - kChunkHead)
            break;
        // Chunks with other tags are stepped over by their size. From 300, a chunk of 150 bytes
        // leads to the next one at 458.
        if (tag == LegacyType("show") || tag == LegacyType("hide")) {
            auto start = data.begin() + long(at + kChunkHead);
            out->drawers.push_back({tag == LegacyType("hide"), Bytes(start, start + long(size))});
        }
        at += kChunkHead + size;
    }
    return noErr;
}

OSStatus ImportStowlinePreferences(const FSRef* file, Boolean showDocks) {
    FSRef resolved;
    // Something that is not a preferences file counts as nothing to import, not as an error.
    if (!ResolveFile(file, &resolved) || !IsStowlinePreferencesFile(&resolved))
        return noErr;
    Bytes data;
    StowlinePreferencesData prefs;
    if (!ReadDataFork(&resolved, &data) ||
        ReadStowlinePreferencesData(data.data(), data.size(), &prefs) != noErr) {
        ReportFileReadError(&resolved, ioErr);
        return ioErr;
    }
    bool anyLeftOut = false;
    for (const StowlineDrawerChunk& chunk : prefs.drawers) {
        FSRef drawer;
        Boolean leftOut = false;
        // A drawer that no longer resolves is passed over without an alert.
        if (!ResolveDrawer(chunk, &drawer, &leftOut))
            continue;
        if (leftOut) {
            anyLeftOut = true;
            continue;
        }
        DockHandle dock = nullptr;
        // Not shown here, since FinishImport shows the docks together. A drawer that cannot be
        // read returns noErr, so the loop goes on; another error ends the import before
        // FinishImport, and the earlier product keeps running.
        OSStatus err =
            ImportStowlineDrawer(&drawer, &dock, false, prefs.options.data(), chunk.hidden);
        // Already told by the drawer's import: one alert for one failure.
        if (err != noErr)
            return err;
    }
    // One alert after the loop, however many drawers were left out.
    if (anyLeftOut)
        ShowStandardAlert(kAlertCautionAlert, kStrDrawersLeftOut, kStrDrawersLeftOutWhy, kStrOK, 0,
                          0, false, nullptr, true);
    FinishImport(showDocks);
    return noErr;
}

// A drawer that does not resolve or convert gives noErr with a null *outDock, so callers that need
// the dock must test it as well as the result.
OSStatus ImportStowlineDrawer(const FSRef* drawer, DockHandle* outDock, Boolean show,
                              const void* options, Boolean hidden) {
    if (outDock)
        *outDock = nullptr;
    FSRef resolved;
    if (!ResolveFile(drawer, &resolved))
        return noErr;
    DelayBusyCursor();
    CFRef<CFMutableDictionaryRef> dictionary;
    if (ConvertStowlineDrawer(&resolved, options, hidden, dictionary.adopt()) != noErr ||
        !dictionary) {
        ReportFileReadError(&resolved, ioErr);
        return noErr;
    }
    DockHandle dock = nullptr;
    // From here each step runs only while err is noErr, so the first failure is the one reported
    // and *dock is not touched when no dock was made.
    OSStatus err = NewDockFromPropertyList(dictionary, &dock, false, true, 0, true);
    if (err == noErr)
        err = SetDockDirty(dock, true);
    if (err == noErr && show && !(*dock)->hidden)
        err = ShowDockWindow(dock, true);
    // The new dock changes what holds for the docks together, so running marks, mouse tracking,
    // the offscreen drawer and hot keys are each brought up to date.
    if (err == noErr)
        err = MarkRunningApplicationsInAllDocks();
    if (err == noErr)
        err = UpdateNeedMouseTracking();
    if (err == noErr)
        err = UpdateAnyOffscreenDrawer();
    if (err == noErr)
        err = RegisterHotKeys();
    if (REPORT(err))
        return err;
    UpdatePendingWindows();
    if (outDock)
        *outDock = dock;
    // Posted last, so a failed import leaves no undo action behind.
    PostUndoAction(new TNewDockAction(dock, &resolved, true));
    return noErr;
}

OSStatus ConvertStowlineDrawer(const FSRef* drawer, const void* options, Boolean hidden,
                               CFMutableDictionaryRef* outDock) {
    if (!outDock)
        return paramErr;
    *outDock = nullptr;
    CFStringRef name = nullptr;
    Bytes data, fork;
    std::string path;
    if (LSCopyDisplayNameForRef(drawer, &name) != noErr || !name)
        return ioErr;
    // The copied name belongs to this function; the holder releases it on every return below.
    CFRef<CFStringRef> heldName(name);
    // Both forks are needed: the data fork holds the header and items, the resource fork the
    // geometry.
    if (!ReadDataFork(drawer, &data) || !PathOf(drawer, &path) ||
        PXReadResourceForkBytes(path.c_str(), fork) != noErr)
        return ioErr;
    return ConvertStowlineDrawerForks(data, fork, name, options, hidden, outDock);
}

// Works from bytes already read, with the screen and colour sets as further input. The options,
// when not null, must point to kStowlineOptionsSize bytes.
OSStatus ConvertStowlineDrawerForks(const Bytes& dataFork, const Bytes& resourceFork,
                                    CFStringRef name, const void* options, Boolean hidden,
                                    CFMutableDictionaryRef* outDock) {
    if (!outDock)
        return paramErr;
    *outDock = nullptr;
    LegacyResourceFile resources;
    if (!name || !HeaderSound(dataFork, false) ||
        resources.Load(resourceFork.data(), resourceFork.size()) != noErr)
        return ioErr;
    bool clip = LegacyU32(dataFork, kKindAt) == kClipDrawer;
    const Bytes* geometry = resources.Find(kStowlineGeometryType, 0);
    const Bytes* opts = clip ? resources.Find(LegacyType("opts"), 0) : nullptr;
    const Bytes* index = clip ? resources.Find(LegacyType("indx"), 0) : nullptr;
    // These exact sizes keep the fixed offsets used below in range: the last geometry read is the
    // float at 0x48, which ends at byte 76. A missing 'opts' is allowed and leaves the item font
    // unset.
    if (!geometry || geometry->size() != kGeometrySize || (opts && opts->size() != kOptsSize))
        return ioErr;
    CFRef<CFMutableDictionaryRef> dock(NewDictionary()), layer(NewDictionary());
    if (!dock || !layer)
        return memFullErr;
    SetPropertyBoolean(dock, FourCC("pSLT"), true);
    SetPropertyBoolean(dock, FourCC("pDRW"), true);
    SetPropertyBoolean(dock, FourCC("pMIN"), true);
    StoreTranslucency(dock, *geometry);
    // Without options, as for a drawer imported by itself with none, the depth setting and tab
    // font are left out.
    if (options) {
        const UInt8* block = static_cast<const UInt8*>(options);
        StoreOptions(dock, *geometry, Bytes(block, block + kStowlineOptionsSize));
    }
    Placement extent = StorePlacement(dock, *geometry);
    StoreBehaviour(dock, *geometry);
    if (opts) {
        static const OSType kItemFont[5] = {FourCC("pFNT"), FourCC("pSIZ"), FourCC("pTSt"),
                                            FourCC("pUAF"), FourCC("pCDF")};
        StoreFont(dock, *opts, 0x0C, kItemFont);
    }
    // Whatever the error, the caller sees ioErr, since a drawer whose items cannot be read counts
    // as unreadable.
    OSStatus err =
        AddStowlineItems(dataFork, index, extent.horizontal, extent.vertical, dock, layer);
    if (err != noErr)
        return ioErr;
    CFDictionarySetValue(layer, CFSTR("Name"), name);
    // A value other than 0 leaves the layer without a colour set. The casts restore components
    // above 32767, which LegacyS16 gives as negative: -1 becomes 65535.
    if (LegacyU8(*geometry, 0x2D) == 0) {
        RGBColor colour = {UInt16(LegacyS16(*geometry, 0x20)), UInt16(LegacyS16(*geometry, 0x22)),
                           UInt16(LegacyS16(*geometry, 0x24))};
        SetPropertyEnum(layer, FourCC("pCLR"), NearestColourSetEnum(&colour));
    }
    SetPropertyEnum(layer, FourCC("pSTY"), FourCC("St15"));
    const void* one[] = {layer.get()};
    // The array retains the layer and the dock retains the array, so the local holders can let go
    // at the end.
    CFRef<CFArrayRef> layers(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
    if (!layers)
        return memFullErr;
    CFDictionarySetValue(dock, CFSTR("Layers"), layers.get());
    CFDictionarySetValue(dock, CFSTR("Name"), name);
    if (hidden)
        SetPropertyBoolean(dock, FourCC("pHID"), true);
    SetVersionKey(dock);
    SetOSVersionKey(dock);
    *outDock = dock.release();
    return noErr;
}

// Measures the distance from the wanted colour to each set's main colour in hue, saturation and
// lightness, and gives the closest set.
OSType NearestColourSetEnum(const RGBColor* colour) {
    HSLColor wanted{};
    RGB2HSL(colour, &wanted);
    double best = INFINITY;
    // Set 1 is the answer when no set can be read.
    SInt16 nearest = 1;
    for (SInt16 n = 1; n <= kColourSetCount; ++n) {
        RGBColor main{};
        HSLColor hsl{};
        if (GetColourSet(n, nullptr, &main, nullptr, nullptr) != noErr)
            continue;
        RGB2HSL(&main, &hsl);
        // Hue counts four times: a difference of 100 in hue weighs as much as 400 in lightness.
        double dh = 4.0 * (double(hsl.hue) - wanted.hue);
        double ds = double(hsl.saturation) - wanted.saturation;
        double dl = double(hsl.lightness) - wanted.lightness;
        double distance = std::sqrt(dh * dh + ds * ds + dl * dl);
        // A strict comparison, so of two equally near sets the lower number wins.
        if (distance < best) {
            best = distance;
            nearest = n;
        }
    }
    // Sets are numbered from 1 but the index starts at 0, so set 1 passes 0.
    return ColourIndexToEnum(UInt8(nearest - 1));
}
