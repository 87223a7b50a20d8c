// The scripting tables, their installation, the open-files fallback and the
// helpers every class shares: tokens to docks, object specifiers and the
// list of visible windows.
#include "scripting/PXScriptingTables.h"

#include "app/PXPendingDocuments.h"
#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXGlobals.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXCompanions.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"

// Each row gives an event's class and ID, the rule for its direct object and the shape of its
// result. Handlers are told the row and not the event, as in HandleOpenFilesEvent, which compares
// it with kRowOpen, so the order has to agree with the row constants. Too many rows won't compile,
// but a missing one leaves a zero-filled row at the end.
const ScriptEventEntry kScriptEventTable[kScriptEventRowCount] = {
    {kAECoreSuite, kAECountElements, kDirectObjectOptional, kResultCount},
    {kAECoreSuite, kAEDoObjectsExist, kDirectObjectOptionalIfResolvable, kResultAllTrue},
    {kAECoreSuite, kAEGetData, kDirectObjectRequired, kResultList},
    {kAECoreSuite, kAESetData, kDirectObjectRequired, kResultListWithoutNulls},
    {kAECoreSuite, kAEClose, kDirectObjectRequired, kResultListWithoutNulls},
    {kAECoreSuite, kAECreateElement, kDirectObjectNotAllowed, kResultList},
    {kAECoreSuite, kAESave, kDirectObjectOptional, kResultListWithoutNulls},
    {kAECoreSuite, kAESelect, kDirectObjectRequired, kResultListWithoutNulls},
    {kAECoreSuite, kAEDelete, kDirectObjectRequired, kResultListWithoutNulls},
    {kAECoreSuite, kAEMove, kDirectObjectRequired, kResultListWithoutNulls},
    {kAECoreSuite, kAEClone, kDirectObjectRequired, kResultListWithoutNulls},
    {kCoreEventClass, kAEOpenDocuments, kDirectObjectRequired, kResultListWithoutNulls},
    {kCoreEventClass, kAEOpenApplication, kDirectObjectNotAllowed, kResultListWithoutNulls},
    {kCoreEventClass, kAEReopenApplication, kDirectObjectNotAllowed, kResultListWithoutNulls},
    {kCoreEventClass, kAEQuitApplication, kDirectObjectNotAllowed, kResultListWithoutNulls},
    {kCoreEventClass, kAEShowPreferences, kDirectObjectNotAllowed, kResultListWithoutNulls},
    {kCoreEventClass, kAEPrintDocuments, kDirectObjectRequired, kResultListWithoutNulls},
    {kCoreEventClass, FourCC("cnfg"), kDirectObjectOptional, kResultListWithoutNulls},
    {kCoreEventClass, FourCC("rec1"), kDirectObjectNotAllowed, kResultListWithoutNulls},
    {kCoreEventClass, FourCC("rec0"), kDirectObjectNotAllowed, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("Rota"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("Clea"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("CleN"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("CleT"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("CleC"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("CleK"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("CleL"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("CleF"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("Hide"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("Dock"), FourCC("Reve"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("GURL"), FourCC("GURL"), kDirectObjectRequired, kResultListWithoutNulls},
    {FourCC("appr"), FourCC("thme"), kDirectObjectNotAllowed, kResultListWithoutNulls},
    {kAEMiscStandards, kAECut, kDirectObjectOptional, kResultListWithoutNulls},
    {kAEMiscStandards, kAECopy, kDirectObjectOptional, kResultListWithoutNulls},
    {kAEMiscStandards, kAEPaste, kDirectObjectOptional, kResultListWithoutNulls},
};

namespace {

// Each list holds a property code and whether scripts may set it. The lists carry no length, so
// the entry with kScriptPropertyListEnd has to stay last.
const ScriptPropertyFlag kColourSetProperties[] = {
    {pName, 1},          {FourCC("pHCL"), 1}, {FourCC("pMCL"), 1},
    {FourCC("pSCL"), 1}, {FourCC("pTCL"), 1}, {kScriptPropertyListEnd, 0}};
const ScriptPropertyFlag kTextureProperties[] = {
    {pName, 1}, {FourCC("pIMG"), 1}, {kScriptPropertyListEnd, 0}};
// Window properties can be read but not set: the second value is 0 throughout.
const ScriptPropertyFlag kWindowProperties[] = {
    {pName, 0},          {FourCC("wTyp"), 0}, {FourCC("pidx"), 0},        {FourCC("pDOb"), 0},
    {FourCC("pLOb"), 0}, {FourCC("pSOb"), 0}, {kScriptPropertyListEnd, 0}};
// FourCC("pHKZ") is the one hot key property here that can't be set.
const ScriptPropertyFlag kHotKeyProperties[] = {
    {FourCC("pHKV"), 1}, {FourCC("pHKO"), 1}, {FourCC("pHKR"), 1},
    {FourCC("pHKC"), 1}, {FourCC("pHKS"), 1}, {FourCC("pHKK"), 1},
    {FourCC("pHKD"), 1}, {FourCC("pHKZ"), 0}, {kScriptPropertyListEnd, 0}};

} // namespace

// Not const, because the first four rows start without a property list and
// InstallAppleEventHandlers fills it in. Those rows must keep the order of its builders. The last
// four classes have their lists here and no functions to count or find elements, since they
// contain none.
ScriptClassEntry gScriptClassTable[kScriptClassRowCount] = {
    {kScriptApplicationClass, nullptr, kApplicationHandlers,
     CountElementsOfClass<kApplicationOwner>, FindElementByID, NthElementOfClass<kApplicationOwner>,
     FindElementByName, ApplicationClassGetProperty, ApplicationClassSetProperty, nullptr},
    {kScriptDockClass, nullptr, kDockHandlers, CountElementsOfClass<kDockOwner>, FindElementByID,
     NthElementOfClass<kDockOwner>, FindElementByName, DockClassGetProperty, DockClassSetProperty,
     nullptr},
    {kScriptLayerClass, nullptr, kLayerHandlers, CountElementsOfClass<kLayerOwner>, FindElementByID,
     NthElementOfClass<kLayerOwner>, FindElementByName, LayerClassGetProperty,
     LayerClassSetProperty, nullptr},
    {kScriptSlotClass, nullptr, kSlotHandlers, CountElementsOfClass<kSlotOwner>, FindElementByID,
     NthElementOfClass<kSlotOwner>, FindElementByName, SlotClassGetProperty, SlotClassSetProperty,
     nullptr},
    {kScriptColourSetClass, kColourSetProperties, kGenericOnlyHandlers, nullptr, nullptr, nullptr,
     nullptr, ColourSetClassGetProperty, ColourSetClassSetProperty, nullptr},
    {kScriptTextureClass, kTextureProperties, kGenericOnlyHandlers, nullptr, nullptr, nullptr,
     nullptr, TextureClassGetProperty, TextureClassSetProperty, nullptr},
    {kScriptWindowClass, kWindowProperties, kWindowHandlers, nullptr, nullptr, nullptr, nullptr,
     WindowClassGetProperty, WindowClassSetProperty, nullptr},
    {kScriptHotKeyClass, kHotKeyProperties, kGenericOnlyHandlers, nullptr, nullptr, nullptr,
     nullptr, HotKeyClassGetProperty, HotKeyClassSetProperty, nullptr},
};

namespace {

// The schema's {code, settable} pairs, kept for the life of the program.
const ScriptPropertyFlag* PropertyList(PXPropertyFlag* (*make)()) {
    // The cast below treats one struct as the other, so both must have the same layout. This check
    // only catches a difference in size; a change in the order of the fields would get past it.
    static_assert(sizeof(PXPropertyFlag) == sizeof(ScriptPropertyFlag));
    // A null list is passed on, and InstallAppleEventHandlers turns it into memFullErr.
    return reinterpret_cast<const ScriptPropertyFlag*>(make());
}

} // namespace

// Fills in the missing property lists, then installs the object support, the address handler and
// the companion handlers, and starts listening last. The lists must be complete before
// InitObjectSupport is given the table, and the first error stops the later steps.
OSStatus InstallAppleEventHandlers() {
    // Indexed by the table row, so the order must be application, dock, layer, slot, with the
    // application's row at 0.
    PXPropertyFlag* (*const builders[])() = {NewApplicationPropertyFlags, NewDockPropertyFlags,
                                             NewLayerPropertyFlags, NewItemPropertyFlags};
    for (SInt32 row = kApplicationRow; row <= kSlotRow; ++row) {
        // A list that is already there is kept, so calling this again doesn't build a second one.
        if (!gScriptClassTable[row].properties)
            gScriptClassTable[row].properties = PropertyList(builders[row]);
        if (!gScriptClassTable[row].properties)
            return memFullErr;
    }
    OSStatus err = InitObjectSupport(kScriptEventTable, kScriptEventRowCount, gScriptClassTable,
                                     kScriptClassRowCount, HandleOpenFilesEvent, nullptr);
    if (err == noErr)
        err = AEInstallEventHandler(FourCC("GURL"), FourCC("GURL"), OpenURLEventHandler, 0, false);
    if (err == noErr)
        err = InstallCompanionEventHandlers();
    // A path that isn't empty means listening has already started; err is then noErr and nothing
    // more is done.
    if (err != noErr || PXAEListeningPath()[0])
        return err;
    return PXAEStartListening(nullptr);
}

// Takes an open event by resolving its direct object to a file and adding that file to the pending
// documents. Rows other than kRowOpen are answered with errAEEventNotHandled, before the event is
// marked as begun.
OSStatus HandleOpenFilesEvent(const AEDesc* directObject, const AppleEvent* event, SInt32 row,
                              AEDesc* result) {
    AEInitializeDesc(result);
    if (row != kRowOpen)
        return errAEEventNotHandled;
    BeginScriptEvent();
    // Under the lock the event is dropped without an error, unlike a property change, which
    // MaySetProperty refuses with permErr.
    if (ScriptChangesLocked())
        return noErr;
    // Checked before anything is resolved, so an event with a parameter nobody has read adds no
    // document.
    OSStatus err = CheckMissedParameters(event);
    AEDesc file = {typeNull, nullptr};
    if (err == noErr)
        err = ResolveAndCoerceDesc(directObject, typeFSS, &file);
    // AddPendingDocuments takes a list, so the single file is wrapped in one. Index 0 in AEPutDesc
    // appends.
    AEDescList one = {typeNull, nullptr};
    if (err == noErr)
        err = AECreateList(nullptr, 0, false, &one);
    if (err == noErr)
        err = AEPutDesc(&one, 0, &file);
    if (err == noErr)
        err = AddPendingDocuments(&one);
    // Reached on success and on failure; a descriptor that was never filled is still null and can
    // be disposed of as well.
    AEDisposeDesc(&one);
    AEDisposeDesc(&file);
    return err;
}

// ---- Shared helpers ----

void BeginScriptEvent() {
    // Callers do this before they check the token or the lock, so the flag is also set for an
    // event that is then refused.
    gHandlingAppleEvent = true;
}

Boolean ScriptChangesLocked() {
    return gPrefs.ClassroomLockInForce;
}

// Tokens hold a serial number and not a handle, so a dock that has gone away is noticed here as a
// null result instead of being reached through an old handle. Docks count from 1, and an empty
// handle is skipped.
DockHandle FindDockBySerialNumber(UInt32 serial) {
    for (SInt16 i = 1; i <= CountDocks(); ++i) {
        DockHandle dock = GetIndDock(i);
        if (dock && *dock && (*dock)->serialNumber == serial)
            return dock;
    }
    return nullptr;
}

// A serial number of 0 means that the token has no dock. It gives the same errAENoSuchObject as a
// dock that can't be found, and dock is set to null in both cases.
OSStatus TokenDock(const ScriptToken* token, DockHandle* dock) {
    *dock = token->dock ? FindDockBySerialNumber(token->dock) : nullptr;
    return *dock ? OSStatus(noErr) : OSStatus(errAENoSuchObject);
}

namespace {

// Finds the row for elements of class cls within one kind of container. A null token or one of
// another container class gives paramErr; a proper container without such elements gives
// kMOSLClassHasNoElementsOfThisTypeErr. Callers can rely on err being noErr exactly when the
// result isn't null.
const ScriptElementKind* FindElementKind(const ScriptElementKinds& owner, const ScriptToken* token,
                                         OSType cls, OSStatus* err) {
    BeginScriptEvent();
    *err = paramErr;
    if (!token || token->kind != owner.containerClass)
        return nullptr;
    for (size_t i = 0; i < owner.kindCount; ++i)
        if (owner.kinds[i].elementClass == cls) {
            *err = noErr;
            return &owner.kinds[i];
        }
    *err = kMOSLClassHasNoElementsOfThisTypeErr;
    return nullptr;
}

} // namespace

OSStatus CountElementsOf(const ScriptElementKinds& owner, const ScriptToken* token, OSType cls,
                         SInt32* count) {
    // A null count is caught before the lookup, because the kind's own function writes through it.
    OSStatus err = count ? OSStatus(noErr) : OSStatus(paramErr);
    const ScriptElementKind* kind =
        err == noErr ? FindElementKind(owner, token, cls, &err) : nullptr;
    return kind ? kind->count(token, count) : err;
}

// Finds the kind, counts its elements, checks the index and only then asks for the element. On an
// error, element is left untouched.
OSStatus GetNthElementOf(const ScriptElementKinds& owner, const ScriptToken* token, OSType cls,
                         SInt32 index, ScriptToken* element) {
    OSStatus err = element ? OSStatus(noErr) : OSStatus(paramErr);
    const ScriptElementKind* kind =
        err == noErr ? FindElementKind(owner, token, cls, &err) : nullptr;
    if (!kind)
        return err;
    SInt32 count = 0;
    err = kind->count(token, &count);
    // Indexes count from 1: with three elements, 0 and 4 give the kind's outOfRange error. A kind
    // whose outOfRange is noErr has no check here, so its nth function receives such an index as
    // it is.
    if (err == noErr && kind->outOfRange != noErr && (index < 1 || index > count))
        err = kind->outOfRange;
    if (err == noErr)
        *element = kind->nth(token, index);
    return err;
}

OSStatus WindowOpened(OSStatus shown, bool open) {
    // A window that could not be made is reported by its shower as not
    // built (unimpErr) or as no memory for it.
    const bool notMade = shown == noErr || shown == unimpErr || shown == memFullErr;
    // With open false, noErr, unimpErr and memFullErr become errAENoSuchObject, while another
    // error such as paramErr is passed on. With open true the status comes back unchanged.
    return !open && notMade ? OSStatus(errAENoSuchObject) : shown;
}

// To be asked before a property is changed. When the result is false the caller has its error in
// status: paramErr for a null argument, which is tested first, or permErr under the lock.
bool MaySetProperty(const ScriptToken* token, const AEDesc* data, OSStatus* status) {
    BeginScriptEvent();
    *status = !token || !data         ? OSStatus(paramErr)
              : ScriptChangesLocked() ? OSStatus(permErr)
                                      : OSStatus(noErr);
    return *status == noErr;
}

// Resolves the place given by the event's insertion parameter into a token. An event without one
// returns the error of AEGetParamDesc, with target still null. On success the caller owns target.
OSStatus ResolveInsertionTarget(const AppleEvent* event, AEDesc* target) {
    AEInitializeDesc(target);
    AEDesc where = {typeNull, nullptr};
    OSStatus err = AEGetParamDesc(event, keyAEInsertHere, typeWildCard, &where);
    if (err == noErr)
        err = AEResolve(&where, kAEIDoMinimum, target);
    AEDisposeDesc(&where);
    return err;
}

// Sorts by the criterion that belongs to the event's ID, using the layer's own direction settings,
// and redraws the dock only if the sort succeeded.
OSStatus SortLayerForEvent(DockHandle dock, SInt16 layer, const AppleEvent* event) {
    struct Criterion {
        OSType id;
        SInt16 criterion;
    };
    // These numbers are what SortDockSlots receives and don't run on: "CleF" is 17 and "CleK" 18.
    // "Clea" isn't listed, so it ends as errAEEventNotHandled.
    static const Criterion kCriteria[] = {{FourCC("CleN"), 0},  {FourCC("CleT"), 1},
                                          {FourCC("CleC"), 2},  {FourCC("CleL"), 3},
                                          {FourCC("CleF"), 17}, {FourCC("CleK"), 18}};
    OSType id = 0;
    OSStatus err = AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
    SInt16 criterion = -1;
    for (const Criterion& c : kCriteria)
        if (c.id == id)
            criterion = c.criterion;
    // Testing err first keeps an error from reading the ID from being replaced, since criterion is
    // still -1 in that case too.
    if (err == noErr && criterion < 0)
        err = errAEEventNotHandled;
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    // Only reverse and byColumn are used afterwards; automatic and kind are there because the call
    // fills them as well.
    if (err == noErr)
        err = GetLayerArrangeSettings(dock, layer, &automatic, &kind, &reverse, &byColumn);
    if (err == noErr)
        err = SortDockSlots(dock, layer, criterion, reverse, byColumn, false);
    if (err == noErr)
        err = DrawDockWindow(dock);
    return err;
}

OSStatus CleanUpLayerAndDraw(DockHandle dock, SInt16 layer) {
    OSStatus err = CleanUpLayer(dock, layer);
    return err != noErr ? err : DrawDockWindow(dock);
}

// First step of reading a property. True means that the request is finished and the caller should
// return status: an argument was null, or the token names a whole object and value now holds its
// specifier. False means that a property is wanted, with value initialised and still to be filled.
bool AnswerUnlessProperty(const ScriptToken* token, AEDesc* value, OSStatus* status) {
    BeginScriptEvent();
    *status = noErr;
    // The null test must come first, because the branch after it writes to value before it looks
    // at the token's kind.
    if (!token || !value)
        *status = paramErr;
    else if (AEInitializeDesc(value), token->kind != kScriptPropertyKind)
        *status = CreateTokenSpecifier(token, value);
    else
        return false;
    return true;
}

OSStatus EnumToDesc(OSType value, AEDesc* desc) {
    return AECreateDesc(typeEnumerated, &value, sizeof value, desc);
}

OSStatus DoubleToDesc(double value, AEDesc* desc) {
    return AECreateDesc(typeIEEE64BitFloatingPoint, &value, sizeof value, desc);
}

// Meant to be wrapped around a copy call: copied is that call's status and string its result. The
// CFRef holds the string until the function returns, so callers must not release it themselves.
OSStatus CopiedStringToDesc(OSStatus copied, CFStringRef string, AEDesc* desc) {
    CFRef<CFStringRef> held(string);
    return copied != noErr ? copied : CFStringToDesc(string, desc);
}

// Takes over the icon family and disposes of it whether or not the copy or the conversion worked,
// so the handle must not be used after the call. An error in copied is returned without trying the
// conversion.
OSStatus CopiedIconToDesc(OSStatus copied, Handle family, AEDesc* desc) {
    OSStatus err = copied != noErr ? copied : IconFamilyToDesc(family, desc);
    if (family)
        DisposeHandle(family);
    return err;
}

// ---- Object specifiers ----

OSStatus CreateDockSpecifier(DockHandle dock, AEDesc* specifier) {
    // Done before the check, so a caller can dispose of the specifier even after paramErr.
    AEInitializeDesc(specifier);
    if (!dock || !*dock)
        return paramErr;
    // In an object specifier a null container stands for the application itself, so this is the
    // outermost level.
    AEDesc application = {typeNull, nullptr};
    return CreateIDSpecifier(kScriptDockClass, &application, SInt32((*dock)->serialNumber), false,
                             specifier);
}

// Names the layer by its ID inside the specifier of its dock. The ID is fetched first, so a layer
// that doesn't exist fails before a container is made.
OSStatus CreateLayerSpecifier(DockHandle dock, SInt16 layer, AEDesc* specifier) {
    UInt32 id = 0;
    AEDesc container = {typeNull, nullptr};
    OSStatus err = GetLayerID(dock, layer, &id);
    if (err == noErr)
        err = CreateDockSpecifier(dock, &container);
    if (err == noErr)
        err = CreateIDSpecifier(kScriptLayerClass, &container, SInt32(id), true, specifier);
    AEDisposeDesc(&container);
    return err;
}

// Adds one more level: the slot's ID inside the layer, which is itself inside the dock. A failure
// at any level comes back as the error.
OSStatus CreateSlotSpecifier(DockHandle dock, SInt16 layer, SlotPosition position,
                             AEDesc* specifier) {
    SInt32 id = 0;
    AEDesc container = {typeNull, nullptr};
    OSStatus err = GetSlotLongProperty(dock, position, layer, pID, &id);
    if (err == noErr)
        err = CreateLayerSpecifier(dock, layer, &container);
    if (err == noErr)
        err = CreateIDSpecifier(kScriptSlotClass, &container, id, true, specifier);
    AEDisposeDesc(&container);
    return err;
}

// Windows are named by their place among the visible windows, not by an ID, so the specifier fits
// only as long as that order stays the same.
OSStatus CreateWindowSpecifier(WindowRef window, AEDesc* specifier) {
    return CreateWindowIndexSpecifier(GetVisibleWindowIndex(window), specifier);
}

OSStatus CreateWindowIndexSpecifier(SInt32 index, AEDesc* specifier) {
    AEDesc application = {typeNull, nullptr};
    return CreateIndexSpecifier(kScriptWindowClass, &application, index, false, specifier);
}

OSStatus CreateColourSetSpecifier(SInt16 index, AEDesc* specifier) {
    AEDesc application = {typeNull, nullptr};
    return CreateIndexSpecifier(kScriptColourSetClass, &application, index, false, specifier);
}

OSStatus CreateTextureSpecifier(SInt16 index, AEDesc* specifier) {
    AEDesc application = {typeNull, nullptr};
    return CreateIndexSpecifier(kScriptTextureClass, &application, index, false, specifier);
}

// Takes over container and disposes of it on every path, so the caller must neither use nor
// dispose of it afterwards. The three functions below hand over their containers this way.
OSStatus CreatePropertySpecifier(AEDesc* container, OSType code, AEDesc* specifier) {
    AEDesc key = {typeNull, nullptr};
    OSStatus err = AECreateDesc(typeType, &code, sizeof code, &key);
    // The false leaves key and container to the two calls below, which also cover a failure to
    // make the key.
    if (err == noErr)
        err = CreateObjSpecifier(cProperty, container, formPropertyID, &key, false, specifier);
    AEDisposeDesc(&key);
    AEDisposeDesc(container);
    return err;
}

OSStatus CreateDockPropertySpecifier(DockHandle dock, OSType code, AEDesc* specifier) {
    AEDesc container = {typeNull, nullptr};
    OSStatus err = CreateDockSpecifier(dock, &container);
    // If the dock has no specifier, this one is not touched, so the caller should have initialised
    // it.
    return err != noErr ? err : CreatePropertySpecifier(&container, code, specifier);
}

OSStatus CreateLayerPropertySpecifier(DockHandle dock, SInt16 layer, OSType code,
                                      AEDesc* specifier) {
    AEDesc container = {typeNull, nullptr};
    OSStatus err = CreateLayerSpecifier(dock, layer, &container);
    return err != noErr ? err : CreatePropertySpecifier(&container, code, specifier);
}

OSStatus CreateSlotPropertySpecifier(DockHandle dock, SlotPosition position, SInt16 layer,
                                     OSType code, AEDesc* specifier) {
    AEDesc container = {typeNull, nullptr};
    // The order of layer and position differs from this function's own parameters.
    OSStatus err = CreateSlotSpecifier(dock, layer, position, &container);
    return err != noErr ? err : CreatePropertySpecifier(&container, code, specifier);
}

namespace {

// The index of a hot key in its owner's table.
SInt32 HotKeyIndex(const ScriptToken* token) {
    // The place in the list, counted from 1, is the number used in the specifier, so a new code
    // put in the middle would renumber those after it. The same code can have different numbers:
    // "pBHK" is 2 for the application and 1 for a dock.
    static const OSType kApplication[] = {
        FourCC("pBWF"), FourCC("pBHK"), FourCC("pFHK"), FourCC("pHAK"), FourCC("pHHK"),
        FourCC("pHOK"), FourCC("pXHK"), FourCC("pMHK"), FourCC("pQAA"), FourCC("pSAK"),
        FourCC("pSBK"), FourCC("pSBT"), FourCC("pSFK"), FourCC("pTBA"), FourCC("pTGH"),
        FourCC("pWBK"), FourCC("pWFK")};
    static const OSType kDock[] = {FourCC("pBHK"), FourCC("pHHK"), FourCC("pMHK")};
    static const OSType kSlot[] = {FourCC("pOHK"), FourCC("pOFK"), FourCC("pPHK"), FourCC("pC2K"),
                                   FourCC("p2CK")};
    auto find = [&](const OSType* codes, size_t n) -> SInt32 {
        for (size_t i = 0; i < n; ++i)
            if (codes[i] == token->hotKey)
                return SInt32(i + 1);
        // A code that isn't in the owner's list gives 0, which is no valid place.
        return 0;
    };
    if (token->hotKeyOwner == kScriptDockClass)
        return find(kDock, 3);
    if (token->hotKeyOwner == kScriptSlotClass)
        return find(kSlot, 5);
    // Owners other than a dock or a slot use the application's list. The lengths are given by hand
    // in these three calls and must follow the lists.
    return find(kApplication, 17);
}

// Builds the specifier for the object a token stands for, leaving out a property it may name. The
// dock may be null for classes outside a dock; for a dock itself CreateDockSpecifier answers null
// with paramErr.
OSStatus CreateElementSpecifier(const ScriptToken* token, DockHandle dock, AEDesc* specifier) {
    switch (token->objectClass) {
    case kScriptDockClass:
        return CreateDockSpecifier(dock, specifier);
    case kScriptLayerClass:
        return CreateLayerSpecifier(dock, token->layer, specifier);
    case kScriptSlotClass:
        return CreateSlotSpecifier(dock, token->layer, token->slotPosition, specifier);
    case kScriptWindowClass:
        return CreateWindowIndexSpecifier(SInt32(token->window), specifier);
    case kScriptColourSetClass:
        return CreateColourSetSpecifier(token->colourSet, specifier);
    case kScriptTextureClass:
        return CreateTextureSpecifier(token->texture, specifier);
    default:
        // A null descriptor is the answer for the application, and also serves as the container
        // when a hot key belongs to it.
        AEInitializeDesc(specifier);
        return noErr; // the application
    }
}

} // namespace

// Turns a token back into a specifier: first the object, then, if the token names a property, that
// property around it. The name of a layer thus becomes name, of the layer's ID, of the dock's ID.
// Hot keys need a step of their own, since their container depends on the owner.
OSStatus CreateTokenSpecifier(const ScriptToken* token, AEDesc* specifier) {
    AEInitializeDesc(specifier);
    DockHandle dock = token->dock ? FindDockBySerialNumber(token->dock) : nullptr;
    // Fails only when the token names a dock that is gone; a token with a serial number of 0 goes
    // on without one.
    if (token->dock && !dock)
        return errAENoSuchObject;
    ScriptToken object = *token;
    object.kind = object.objectClass;
    if (object.objectClass == kScriptHotKeyClass) {
        ScriptToken owner = object;
        // The copy now describes the owner, so CreateElementSpecifier returns the dock, layer or
        // slot that holds the hot key, or null for the application.
        owner.objectClass = owner.hotKeyOwner;
        AEDesc container = {typeNull, nullptr};
        OSStatus err = CreateElementSpecifier(&owner, dock, &container);
        if (err == noErr)
            err = CreateIndexSpecifier(kScriptHotKeyClass, &container, HotKeyIndex(&object), true,
                                       specifier);
        AEDisposeDesc(&container);
        // For a token that names the hot key itself the work is done here; a property of it goes
        // on to the shared ending.
        if (err != noErr || token->kind != kScriptPropertyKind)
            return err;
    } else {
        OSStatus err = CreateElementSpecifier(&object, dock, specifier);
        if (err != noErr || token->kind != kScriptPropertyKind)
            return err;
    }
    // The object's specifier moves into container, which CreatePropertySpecifier disposes of.
    // Without the reset on the next line, specifier would still point to that data if the call
    // failed.
    AEDesc container = *specifier;
    AEInitializeDesc(specifier);
    return CreatePropertySpecifier(&container, token->propertyCode, specifier);
}
