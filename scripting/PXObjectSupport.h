// The object-support layer: turns an Apple Event that names objects into
// calls on those objects. It works on two tables handed to it once at start
// (the event table and the class table), installs an event handler for every
// event row and object accessors for every container kind, resolves the
// event's direct object into tokens, calls each token's class handler and
// combines the results into one reply, with an error text for failures. It
// also carries the accessors, the counting and comparison callbacks and the
// default element finders that resolution uses.
//
// A token names one object by numbers only (the dock's serial number, a
// layer number, a slot position, a window ID, an index), never by a pointer:
// class code checks those numbers against the model when they use them.
#pragma once

#include "platform/appleevents/AppleEvents.h"

// The layer's own status codes (their texts come from DefaultErrorText).
enum : OSStatus {
    kMOSLDirectObjectRequiredErr = 5300,
    kMOSLDirectObjectNotAllowedErr = 5301,
    kMOSLUnrecognisedOperatorErr = 5302,
    kMOSLCantRelateObjectsErr = 5303,
    kMOSLStringOperatorNotSupported = 5304,
    kMOSLClassHasNoElementsOfThisTypeErr = 5305,
    kMOSLBoundaryNotInSameContainerErr = 5306,
    kMOSLBoundaryMustBeObjectErr = 5307,
    kMOSLBoundaryMustBeCompatibleErr = 5308,
};

enum : OSType {
    kScriptPropertyKind = FourCC("prop"), // the kind of a property token
    kScriptApplicationClass = FourCC("capp"),
    kScriptHotKeyClass = FourCC("HotK"),
};

// One resolved object, held whole as the data of a descriptor whose type is
// its kind. Tokens live only inside the program and only for one event.
struct ScriptToken {
    OSType kind;         // class code of an element token, or 'prop'
    OSType objectClass;  // the object's class (a property token: its owner's)
    OSType propertyCode; // a property token's property; 0 otherwise
    UInt32 dock;         // the dock's serial number (0: none)
    SInt16 layer;        // layer number from 1
    UInt32 slotPosition; // row in the high half, column in the low half
    UInt32 window;       // the window's ID
    SInt16 colourSet;
    SInt16 texture;
    OSType hotKey;      // the property code naming a hot key ('pBHK')
    OSType hotKeyOwner; // 'capp', 'cDCK' or 'cSLT' for a hot-key token; 0 otherwise
};

// Direct-object rules and result rules of an event row.
enum : UInt32 {
    kDirectObjectOptional = 0,
    kDirectObjectRequired = 1,
    kDirectObjectNotAllowed = 2,
    kDirectObjectOptionalIfResolvable = 3,
};
enum : UInt32 {
    kResultListWithoutNulls = 0,
    kResultList = 1,
    kResultCount = 2,
    kResultAllTrue = 3,
};

struct ScriptEventEntry {
    AEEventClass eventClass;
    AEEventID eventID;
    UInt32 directObjectRule;
    UInt32 resultRule;
};

// A property of a class: {code, settable}; a list ends with kScriptPropertyListEnd.
struct ScriptPropertyFlag {
    OSType code;
    UInt32 settable;
};
constexpr OSType kScriptPropertyListEnd = 0xFFFFFFFFu;

typedef OSStatus (*ScriptClassHandler)(const ScriptToken* token, const AppleEvent* event,
                                       AEDesc* result);
typedef OSStatus (*ScriptCountElements)(const ScriptToken* container, OSType elementClass,
                                        SInt32* count);
typedef OSStatus (*ScriptFindElementByID)(const ScriptToken* container, OSType elementClass,
                                          SInt32 id, ScriptToken* element);
typedef OSStatus (*ScriptGetNthElement)(const ScriptToken* container, OSType elementClass,
                                        SInt32 index, ScriptToken* element);
typedef OSStatus (*ScriptFindElementByName)(const ScriptToken* container, OSType elementClass,
                                            const AEDesc* name, ScriptToken* element);
// A property token gives the property's value; an element token the object's specifier.
typedef OSStatus (*ScriptGetProperty)(const ScriptToken* token, AEDesc* value);
typedef OSStatus (*ScriptSetProperty)(const ScriptToken* token, const AEDesc* data);
typedef OSStatus (*ScriptCoerceToken)(const ScriptToken* token, OSType toClass,
                                      ScriptToken* result);

struct ScriptClassEntry {
    OSType classCode;
    const ScriptPropertyFlag* properties;
    const ScriptClassHandler* handlers; // one per event row; null entries: not handled
    ScriptCountElements countElements;
    ScriptFindElementByID findElementByID;
    ScriptGetNthElement getNthElement;
    ScriptFindElementByName findElementByName;
    ScriptGetProperty getProperty;
    ScriptSetProperty setProperty;
    ScriptCoerceToken coerceToken;
};

// For direct objects that are no object of the class table.
typedef OSStatus (*ScriptFallbackHandler)(const AEDesc* directObject, const AppleEvent* event,
                                          SInt32 row, AEDesc* result);
// The text of a status as a Pascal string; an empty string means none.
typedef void (*ScriptErrorText)(OSStatus status, StringPtr text);

// Installs the handlers and accessors for the tables (which must outlive the
// program). The class table's first row is the application.
OSStatus InitObjectSupport(const ScriptEventEntry* eventTable, SInt32 eventCount,
                           const ScriptClassEntry* classTable, SInt32 classCount,
                           ScriptFallbackHandler fallbackHandler, ScriptErrorText errorText);
void DefaultErrorText(OSStatus status, StringPtr text);

// The Apple Event handler of every event row (refcon: the row).
OSErr HandleObjectModelEvent(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSStatus DispatchTokenEvent(const AppleEvent* event, SInt32 row, const AEDesc* token,
                            AEDesc* result);

OSStatus GenericCountHandler(const ScriptToken* token, const AppleEvent* event, AEDesc* result);
OSStatus GenericExistsHandler(const ScriptToken* token, const AppleEvent* event, AEDesc* result);
OSStatus GenericGetDataHandler(const ScriptToken* token, const AppleEvent* event, AEDesc* result);
OSStatus GenericSetDataHandler(const ScriptToken* token, const AppleEvent* event, AEDesc* result);

// ---- Tokens ----
ScriptToken MakeApplicationToken();
ScriptToken MakeDockToken(UInt32 dockSerial);
ScriptToken MakeLayerToken(UInt32 dockSerial, SInt16 layer);
ScriptToken MakeSlotToken(UInt32 dockSerial, UInt32 slotPosition, SInt16 layer);
ScriptToken MakeWindowToken(UInt32 windowID);
ScriptToken MakeColourSetToken(SInt16 index);
ScriptToken MakeTextureToken(SInt16 index);
ScriptToken MakeApplicationHotKeyToken(OSType hotKey);
ScriptToken MakeDockHotKeyToken(UInt32 dockSerial, OSType hotKey);
ScriptToken MakeSlotHotKeyToken(UInt32 dockSerial, UInt32 slotPosition, SInt16 layer,
                                OSType hotKey);
ScriptToken MakePropertyToken(const ScriptToken& object, OSType property);
OSStatus TokenToDesc(const ScriptToken& token, AEDesc* desc);
// A null descriptor reads as the application token.
OSStatus DescToToken(const AEDesc* desc, ScriptToken* token);

// ---- Routines for the class code ----
OSStatus CreateIDSpecifier(OSType desiredClass, AEDesc* container, SInt32 id,
                           Boolean disposeContainer, AEDesc* specifier);
OSStatus CreateIndexSpecifier(OSType desiredClass, AEDesc* container, SInt32 index,
                              Boolean disposeContainer, AEDesc* specifier);
OSStatus ResolveAndCoerceDesc(const AEDesc* desc, DescType type, AEDesc* result);
OSStatus GetDescAsType(const AEDesc* desc, DescType type, void* buffer, Size size);
OSStatus CheckMissedParameters(const AppleEvent* event);
OSStatus GetTokenData(SInt32 classRow, const ScriptToken* token, Boolean convert, AEDesc* value);
OSStatus CompareTokens(DescType oper, const ScriptToken* a, const ScriptToken* b, Boolean* result);
// The property's {code, settable} pair; every class has 'pcls' (read-only).
const ScriptPropertyFlag* FindClassProperty(SInt32 classRow, OSType property);
// The row of a class code in the class table; -1 when it is not there.
SInt32 FindClassRow(OSType classCode);
// The class table's row; null outside the table.
const ScriptClassEntry* ScriptClassAt(SInt32 classRow);
OSStatus CheckTokenClass(const AEDesc* token, OSType desiredClass, AEDesc* result);
// Lists item by item (nested lists flattened one level into the result).
OSStatus ResolveDirectObject(const AEDesc* directObject, AEDesc* resolved);
// Calls visit(key, item) for every item of a list or record in order, until
// one answers an error, which is returned; each item is disposed after its
// visit (the key of a list's item is of no use).
template <typename Visit> OSStatus ForEachDescItem(const AEDesc* list, Visit visit) {
    long count = 0;
    OSStatus err = AECountItems(list, &count);
    for (long i = 1; err == noErr && i <= count; ++i) {
        AEKeyword key = 0;
        AEDesc item = {typeNull, nullptr};
        err = AEGetNthDesc(list, i, typeWildCard, &key, &item);
        if (err == noErr)
            err = visit(key, &item);
        AEDisposeDesc(&item);
    }
    return err;
}
// Appends one to the list, or each of its items when one is a list itself.
OSStatus AppendFlattened(AEDescList* list, const AEDesc* one);

// ---- Resolution: accessors, callbacks and default finders ----
OSErr ClassContainerAccessor(DescType desiredClass, const AEDesc* container,
                             DescType containerClass, DescType keyForm, const AEDesc* keyData,
                             AEDesc* result, SRefCon refcon);
OSErr ListPropertyFileAccessor(DescType desiredClass, const AEDesc* container,
                               DescType containerClass, DescType keyForm, const AEDesc* keyData,
                               AEDesc* result, SRefCon refcon);
OSErr CountObjects(DescType desiredClass, DescType containerClass, const AEDesc* container,
                   long* count);
OSErr CompareObjects(DescType oper, const AEDesc* object1, const AEDesc* object2, Boolean* result);
OSStatus CompareDescsAsText(DescType oper, const AEDesc* a, const AEDesc* b, Boolean* result);
OSStatus FindElementByProperty(const ScriptToken* container, OSType elementClass,
                               const AEDesc* value, OSType property, ScriptToken* element);
OSStatus FindElementByID(const ScriptToken* container, OSType elementClass, SInt32 id,
                         ScriptToken* element);
OSStatus FindElementByName(const ScriptToken* container, OSType elementClass, const AEDesc* name,
                           ScriptToken* element);
