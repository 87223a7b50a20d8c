// A dock as scripts see it: an element of the application holding layers
// and three hot keys, with the dock settings as its properties; and the dock
// save event.
#include "app/DockUndoer.h"
#include "autodocks/PXRunningMarks.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDockFolders.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPropertySchemas.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr OSType kDockHotKeys[] = {FourCC("pBHK"), FourCC("pHHK"), FourCC("pMHK")};
constexpr SInt32 kDockHotKeyCount = 3;

// The dock of a dock token or of a property token of a dock.
OSStatus DockOfToken(const ScriptToken* token, DockHandle* dock) {
    if (token->objectClass != kScriptDockClass)
        return errAEEventNotHandled;
    return TokenDock(token, dock);
}

// A dock token (not one of its properties) whose dock still exists.
OSStatus DockOfElement(const ScriptToken* token, DockHandle* dock, bool classroom) {
    return ElementDock(token, kScriptDockClass, classroom, TokenDock, dock);
}

template <typename Op> OSStatus OnDock(const ScriptToken* token, Op op) {
    return OnElement(token, kScriptDockClass, TokenDock, op);
}

OSStatus GetDockPropertyValue(DockHandle dock, OSType code, AEDesc* value) {
    OSStatus err = noErr;
    switch (DockPropertyType(code)) {
    case kPXTypeBoolean: {
        Boolean b;
        return (err = GetDockBooleanProperty(dock, code, &b)) != noErr ? err
                                                                       : BooleanToDesc(b, value);
    }
    case kPXTypeSInt32: {
        SInt32 n;
        return (err = GetDockLongProperty(dock, code, &n)) != noErr ? err : LongToDesc(n, value);
    }
    case kPXTypeEnum: {
        OSType e;
        return (err = GetDockEnumProperty(dock, code, &e)) != noErr ? err : EnumToDesc(e, value);
    }
    case kPXTypeDouble: {
        double d;
        return (err = GetDockDoubleProperty(dock, code, &d)) != noErr ? err
                                                                      : DoubleToDesc(d, value);
    }
    case kPXTypePoint: {
        Point p;
        return (err = GetDockPointProperty(dock, code, &p)) != noErr ? err : PointToDesc(p, value);
    }
    case kPXTypeText: {
        CFStringRef s = nullptr;
        err = CopyDockStringProperty(dock, code, &s);
        return CopiedStringToDesc(err, s, value);
    }
    case kPXTypeIconData: {
        Handle family = NewHandle(0);
        err = family ? GetDockIconProperty(dock, code, family) : OSStatus(memFullErr);
        if (err == noErr)
            err = IconFamilyToDesc(family, value);
        if (family)
            DisposeHandle(family);
        return err;
    }
    case kPXTypeCFValue: {
        CFArrayRef a = nullptr;
        err = CopyDockArrayProperty(dock, code, &a);
        CFRef<CFArrayRef> array(a);
        return err != noErr ? err : CFValueToDesc(array, value);
    }
    case kPXTypeHotKey:
        return TokenToDesc(MakeDockHotKeyToken((*dock)->serialNumber, code), value);
    default:
        return errAEEventNotHandled;
    }
}

OSStatus DockExists(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    BeginScriptEvent();
    DockHandle dock;
    if (token->kind == kScriptPropertyKind && token->propertyCode == kScriptOptionsWindowProperty &&
        DockOfToken(token, &dock) == noErr)
        return BooleanToDesc((*dock)->optionsWindow != nullptr, result);
    return GenericExistsHandler(token, event, result);
}

// The dock's options window named by the token's property, closed or
// brought to the front; any other property is no object.
OSStatus DockOptionsWindowProperty(const ScriptToken* token, DockHandle dock, bool close) {
    TDockOptionsWindow* window = (*dock)->optionsWindow;
    if (token->propertyCode != kScriptOptionsWindowProperty || !window)
        return errAENoSuchObject;
    close ? CloseDockOptionsWindow(window) : SelectDockOptionsWindow(window);
    return noErr;
}

OSStatus DockClose(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    if (token->kind == kScriptPropertyKind) {
        OSStatus err = DockOfToken(token, &dock);
        return err != noErr ? err : DockOptionsWindowProperty(token, dock, true);
    }
    OSStatus err = DockOfElement(token, &dock, true);
    if (err != noErr)
        return err;
    if (DockNeedsSaving(dock) && !IsDockFileReadOnly(dock) && !IsDockEmpty(dock)) {
        Boolean saved = false;
        err = SaveDock(dock, &saved);
        if (err == noErr && !saved)
            err = ioErr; // the dock stays open with its changes
        if (err != noErr)
            return err;
    }
    err = DisposeDock(dock);
    if (err == noErr)
        PostUndoAction(nullptr);
    return err;
}

OSStatus DockSelect(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = DockOfToken(token, &dock);
    if (err != noErr)
        return err;
    if (token->kind == kScriptPropertyKind)
        return DockOptionsWindowProperty(token, dock, false);
    WindowRef window = (*dock)->window ? GetDockWindowRef((*dock)->window) : nullptr;
    if (window)
        SelectWindow(window);
    return noErr;
}

OSStatus DockDelete(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = DockOfElement(token, &dock, true);
    if (err != noErr)
        return err;
    switch ((*dock)->kind) {
    case kProcessDockType:
        err = SetBoolPref(FourCC("pPDV"), false, true);
        break;
    case kVolumeDockType:
        err = SetBoolPref(FourCC("pVDV"), false, true);
        break;
    case kWindowDockType:
        err = SetBoolPref(FourCC("pWDV"), false, true);
        break;
    default:
        err = DisposeDock(dock);
    }
    PostUndoAction(nullptr);
    return err;
}

OSStatus DockDuplicate(const ScriptToken* token, const AppleEvent*, AEDesc* result) {
    BeginScriptEvent();
    DockHandle dock;
    OSStatus err = DockOfElement(token, &dock, true);
    if (err != noErr)
        return err;
    SaveDockWindowBounds(dock, false);
    CFRef<CFMutableDictionaryRef> dictionary(WriteDockToDictionary(dock, false));
    if (!dictionary)
        return noErr;
    DelayBusyCursor();
    DockHandle copy = nullptr;
    err = NewDockFromPropertyList(dictionary, &copy, false, true, 1, false);
    if (err == noErr && copy) {
        MarkRunningApplicationsInDock(copy);
        SetDockDirty(copy, true);
        if (!(*copy)->hidden)
            ShowDockWindow(copy, true);
        err = CreateDockSpecifier(copy, result);
    }
    return err;
}

OSStatus DockOpen(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    return OpenOptionsWindowOf(
        token, DockOfToken, [](DockHandle dock) { return ShowDockOptionsWindow(dock); },
        [](DockHandle dock) { return (*dock)->optionsWindow != nullptr; });
}

OSStatus DockRotate(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    return OnDock(token, [&](DockHandle dock) { return RotateDock(dock); });
}

OSStatus DockCleanUp(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    return OnDock(
        token, [&](DockHandle dock) { return CleanUpLayerAndDraw(dock, (*dock)->currentLayer); });
}

OSStatus DockSort(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    return OnDock(token, [&](DockHandle dock) {
        return SortLayerForEvent(dock, (*dock)->currentLayer, event);
    });
}

OSStatus SetDockHidden(const ScriptToken* token, Boolean hidden) {
    return OnDock(token, [&](DockHandle dock) {
        return SetDockBooleanProperty(dock, FourCC("pHID"), hidden, true);
    });
}

OSStatus DockHide(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    return SetDockHidden(token, true);
}

OSStatus DockReveal(const ScriptToken* token, const AppleEvent*, AEDesc*) {
    return SetDockHidden(token, false);
}

// ---- The dock save event ----

// A file URL's path (its escapes undone), or a path given as text.
OSStatus ReadPath(const AEDesc* file, std::string* path) {
    AEDesc text = {typeNull, nullptr};
    bool url = file->descriptorType == typeFileURL;
    OSStatus err = url ? AEDuplicateDesc(file, &text) : AECoerceDesc(file, typeUTF8Text, &text);
    if (err != noErr)
        return errAECoercionFail;
    std::string raw(size_t(AEGetDescDataSize(&text)), '\0');
    AEGetDescData(&text, raw.data(), Size(raw.size()));
    AEDisposeDesc(&text);
    if (url && raw.rfind("file://", 0) != 0)
        return errAECoercionFail;
    size_t start = url ? 7 : 0;
    path->clear();
    for (size_t i = start; i < raw.size(); ++i) {
        if (url && raw[i] == '%' && i + 2 < raw.size()) {
            *path += char(std::strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            *path += raw[i];
        }
    }
    return noErr;
}

// Where a script asked to save: an existing folder and a name that cannot
// change the path. A file URL or a path may name a file not made yet.
OSStatus ReadSaveTarget(const AEDesc* file, FSRef* folder, CFStringRef* name) {
    std::string path;
    if (file->descriptorType == typeFSS) {
        FSSpec specRec;
        OSStatus err = DescToFSSpec(file, &specRec);
        if (err != noErr)
            return err;
        err = FSMakeFSRefFromDirID(specRec.vRefNum, UInt32(specRec.parID), nullptr, folder);
        if (err != noErr)
            return err;
        *name = CFStringCreateWithPascalString(nullptr, specRec.name, kCFStringEncodingUTF8);
    } else {
        OSStatus err = ReadPath(file, &path);
        if (err != noErr)
            return err;
        size_t slash = path.find_last_of('/');
        if (path.empty() || path[0] != '/' || slash == std::string::npos)
            return bdNamErr;
        std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        std::string leaf = path.substr(slash + 1);
        if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('\0') != std::string::npos ||
            parent.find('\0') != std::string::npos)
            return bdNamErr;
        err = FSPathMakeRef(reinterpret_cast<const UInt8*>(parent.c_str()), folder, nullptr);
        if (err != noErr)
            return err;
        *name = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(leaf.data()),
                                        CFIndex(leaf.size()), kCFStringEncodingUTF8, false);
    }
    if (!*name)
        return bdNamErr;
    if (CFStringGetLength(*name) == 0 ||
        CFStringFind(*name, CFSTR("/"), 0).location != kCFNotFound ||
        CFStringCompare(*name, CFSTR("."), 0) == kCFCompareEqualTo ||
        CFStringCompare(*name, CFSTR(".."), 0) == kCFCompareEqualTo) {
        const CFRef<CFStringRef> refused(std::exchange(*name, nullptr));
        return bdNamErr;
    }
    return noErr;
}

Boolean FlagParam(const AppleEvent* event, AEKeyword key) {
    Boolean value = false;
    if (AEGetParamPtr(event, key, typeBoolean, nullptr, &value, 1, nullptr) != noErr)
        return false;
    return value;
}

OSStatus SaveDockInPlace(DockHandle dock) {
    Boolean saved = false;
    OSStatus err = SaveDock(dock, &saved);
    return err == noErr && !saved ? OSStatus(ioErr) : err;
}

} // namespace

OSStatus HandleDockSaveEvent(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    BeginScriptEvent();
    if (!token || !event)
        return paramErr;
    if (ScriptChangesLocked())
        return permErr;
    DockHandle dock;
    OSStatus err = DockOfElement(token, &dock, false);
    if (err != noErr)
        return err;
    AEDesc file = {typeNull, nullptr};
    if (AEGetParamDesc(event, FourCC("kfil"), typeWildCard, &file) != noErr)
        return SaveDockInPlace(dock);
    FSRef folder;
    CFStringRef given = nullptr;
    err = ReadSaveTarget(&file, &folder, &given);
    AEDisposeDesc(&file);
    CFRef<CFStringRef> name(given);
    CFStringRef unique = nullptr;
    if (err == noErr)
        err = CopyUniqueFileName(false, &folder, name, &unique);
    CFRef<CFStringRef> freeName(unique);
    if (err != noErr)
        return err;
    if (FlagParam(event, FourCC("kFLD")))
        return SaveDockToFolder(dock, &folder, freeName);
    Boolean xml = FlagParam(event, FourCC("kXML")), copy = FlagParam(event, FourCC("kSAC"));
    FSRef newFile;
    err = SaveDockToNewFile(dock, &folder, freeName, false, xml, &newFile);
    if (err == noErr && !xml && !copy && !IsSpecialDock(dock)) {
        err = SetDockDirty(dock, false);
        if (err == noErr)
            err = SetDockFile(dock, &newFile);
        ReportError(err, "PXAppleEvents", __LINE__);
    }
    return err;
}

// ---- The class row ----

namespace {

// A count of the token's dock; -1728 when the dock is gone.
OSStatus CountInDock(const ScriptToken* token, SInt32* count, SInt32 (*of)(DockHandle)) {
    DockHandle dock;
    OSStatus err = TokenDock(token, &dock);
    if (err == noErr)
        *count = of(dock);
    return err;
}
OSStatus CountLayerElements(const ScriptToken* token, SInt32* count) {
    return CountInDock(token, count, [](DockHandle dock) { return SInt32((*dock)->layerCount); });
}
ScriptToken NthLayer(const ScriptToken* token, SInt32 index) {
    return MakeLayerToken(token->dock, SInt16(index));
}
OSStatus CountHotKeyElements(const ScriptToken* token, SInt32* count) {
    return CountInDock(token, count, [](DockHandle) { return kDockHotKeyCount; });
}
ScriptToken NthDockHotKey(const ScriptToken* token, SInt32 index) {
    return MakeDockHotKeyToken(token->dock, HotKeyAt(kDockHotKeys, index));
}

const ScriptElementKind kDockElements[] = {
    {kScriptLayerClass, CountLayerElements, NthLayer, noErr},
    {kScriptHotKeyClass, CountHotKeyElements, NthDockHotKey, errAENoSuchObject}};
} // namespace

const ScriptElementKinds kDockOwner = {kScriptDockClass, kDockElements, std::size(kDockElements)};

OSStatus DockClassGetProperty(const ScriptToken* token, AEDesc* value) {
    return GetElementProperty(token, value, DockOfToken, [&](DockHandle dock) {
        return GetDockPropertyValue(dock, token->propertyCode, value);
    });
}

OSStatus DockClassSetProperty(const ScriptToken* token, const AEDesc* data) {
    OSStatus err;
    if (!MaySetProperty(token, data, &err))
        return err;
    DockHandle dock;
    if (token->kind != kScriptPropertyKind || DockOfToken(token, &dock) != noErr)
        return errAEEventNotHandled;
    return SetDockPropertyFromDesc(token->propertyCode, dock, data);
}

OSStatus SetDockPropertyFromDesc(OSType code, DockHandle dock, const AEDesc* data) {
    switch (DockPropertyType(code)) {
    case kPXTypeBoolean:
        return ApplyDesc(DescToBoolean, data,
                         [&](Boolean v) { return SetDockBooleanProperty(dock, code, v, true); });
    case kPXTypeSInt32:
        return ApplyDesc(DescToLong, data,
                         [&](SInt32 v) { return SetDockLongProperty(dock, code, v, true); });
    case kPXTypeDouble:
        return ApplyDesc(DescToDouble, data,
                         [&](double v) { return SetDockDoubleProperty(dock, code, v, true); });
    case kPXTypeHotKey:
        return ApplyDesc(DescToHotKey, data, [&](HotKeyChord v) {
            return SetDockHotKeyProperty(dock, code, &v, true, false);
        });
    case kPXTypeEnum:
        return ApplyDesc(DescToEnum, data,
                         [&](OSType v) { return SetDockEnumProperty(dock, code, v, true); });
    case kPXTypePoint:
        return ApplyDesc(DescToPoint, data,
                         [&](Point v) { return SetDockPointProperty(dock, code, v, true); });
    case kPXTypeCFValue:
        return ApplyDescArray(
            data, [&](CFArrayRef v) { return SetDockArrayProperty(dock, code, v, true); });
    case kPXTypeText:
        return ApplyDescString(
            data, [&](CFStringRef v) { return SetDockStringProperty(dock, code, v, true); });
    case kPXTypeIconData:
        return ApplyDescIconFamily(
            data, [&](Handle v) { return SetDockIconProperty(dock, code, v, true); });
    default:
        return errAEEventNotHandled;
    }
}

const ScriptClassHandler kDockHandlers[kScriptEventRowCount] = {GenericCountHandler,
                                                                DockExists,
                                                                GenericGetDataHandler,
                                                                GenericSetDataHandler,
                                                                DockClose,
                                                                nullptr,
                                                                HandleDockSaveEvent,
                                                                DockSelect,
                                                                DockDelete,
                                                                nullptr,
                                                                DockDuplicate,
                                                                DockOpen,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                DockRotate,
                                                                DockCleanUp,
                                                                DockSort,
                                                                DockSort,
                                                                DockSort,
                                                                DockSort,
                                                                DockSort,
                                                                DockSort,
                                                                DockHide,
                                                                DockReveal,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr};
