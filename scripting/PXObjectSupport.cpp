// The object-support layer: installation, the event handler, dispatch to the
// class handlers, the generic handlers, tokens and the helper routines.
#include "scripting/PXObjectSupport.h"

#include "foundation/PXStrings.h"
#include "scripting/PXAppleEvents.h"

namespace {

// State shared by the routines below, written only in InitObjectSupport and read everywhere else.
// The tables are borrowed, not copied, so the caller's arrays must stay in place. With the
// defaults both counts are 0, so FindClassRow answers -1 and no event row is in range. The error
// text routine has a default because PutErrorText calls it without a null check, while the
// fallback may stay null and is tested before its call.
struct LayerState {
    const ScriptEventEntry* events = nullptr;
    SInt32 eventCount = 0;
    const ScriptClassEntry* classes = nullptr;
    SInt32 classCount = 0;
    ScriptFallbackHandler fallback = nullptr;
    ScriptErrorText errorText = DefaultErrorText;
};

LayerState gLayer;

// Takes the -1 of FindClassRow as well as a real row, so the two can be nested and one null test
// covers an unknown class.
const ScriptClassEntry* ClassAt(SInt32 row) {
    return (row >= 0 && row < gLayer.classCount) ? &gLayer.classes[row] : nullptr;
}

// Reads an optional type code. Only a missing parameter gives the fallback; another error, such as
// a value that can't be coerced to a type, goes back to the caller, and value must not be used
// then.
OSStatus GetTypeParam(const AppleEvent* event, AEKeyword key, OSType fallback, OSType* value) {
    OSStatus err = AEGetParamPtr(event, key, typeType, nullptr, value, sizeof *value, nullptr);
    if (err == errAEDescNotFound) {
        *value = fallback;
        err = noErr;
    }
    return err;
}

void PutErrorText(OSStatus status, AppleEvent* reply) {
    // A Pascal string: the length stands in byte 0 and the characters start at text + 1. An empty
    // text leaves the error string out of the reply.
    Str255 text;
    text[0] = 0;
    gLayer.errorText(status, text);
    if (text[0] > 0)
        AEPutParamPtr(reply, keyErrorString, typeChar, text + 1, text[0]);
}

// Step 6: counting the objects of a list.
OSStatus CountResolvedList(const AppleEvent* event, const AEDesc* list, AEDesc* result) {
    OSType wanted;
    // The class parameter must be read before CheckMissedParameters, which would otherwise report
    // it as missed.
    OSStatus err = GetTypeParam(event, keyAEObjectClass, cObject, &wanted);
    if (err == noErr)
        err = CheckMissedParameters(event);
    long count = 0;
    if (err == noErr)
        err = AECountItems(list, &count);
    // Every item counts as an object, so for cObject the plain item count is the answer and no
    // item has to be looked at.
    if (err != noErr || wanted == cObject)
        return err != noErr ? err : LongToDesc(SInt32(count), result);
    SInt32 matching = 0;
    err = ForEachDescItem(list, [&](AEKeyword, const AEDesc* item) {
        AEDesc checked = {typeNull, nullptr};
        // A token of a table class counts when CheckTokenClass can deliver it as the wanted class,
        // so a class with a coerceToken routine may match more than its own code. Other items must
        // have exactly the wanted type. Of two window tokens and one text, a count of windows
        // gives 2 if the text's class is not in the table.
        if (FindClassRow(item->descriptorType) >= 0)
            matching += CheckTokenClass(item, wanted, &checked) == noErr;
        else
            matching += item->descriptorType == wanted;
        AEDisposeDesc(&checked);
        return OSStatus(noErr);
    });
    return err != noErr ? err : LongToDesc(matching, result);
}

// Step 7: every object of the list, results combined by the row's rule.
OSStatus DispatchEachInList(const AppleEvent* event, SInt32 row, const AEDesc* list,
                            AEDesc* result) {
    // The event row decides how the single results become one. kResultCount does not belong here,
    // since HandleEventRow sends it to CountResolvedList first; here it would end in
    // errAEEventFailed.
    UInt32 rule = gLayer.events[row].resultRule;
    AEDescList results;
    OSStatus err = AECreateList(nullptr, 0, false, &results);
    long count = 0;
    if (err == noErr)
        err = ForEachDescItem(list, [&](AEKeyword, const AEDesc* item) {
            AEDesc one = {typeNull, nullptr};
            // The first object that fails ends the loop and the results gathered so far are
            // dropped, but the handlers already called have done their work; nothing is rolled
            // back.
            OSStatus e = DispatchTokenEvent(event, row, item, &one);
            // Under kResultListWithoutNulls an object without a result leaves no gap in the list;
            // under the other rules its null descriptor is appended, so results stay in step with
            // the objects.
            if (e == noErr && !(one.descriptorType == typeNull && rule == kResultListWithoutNulls))
                e = AEPutDesc(&results, 0, &one);
            AEDisposeDesc(&one);
            return e;
        });
    if (err == noErr && rule == kResultAllTrue) {
        // Starts as true, so an empty list answers true. The loop stops at the first false: for
        // true, false, true it reads two items and returns false.
        Boolean all = true;
        AECountItems(&results, &count);
        for (long i = 1; err == noErr && all && i <= count; ++i)
            err = AEGetNthPtr(&results, i, typeBoolean, nullptr, nullptr, &all, 1, nullptr);
        if (err == noErr)
            err = BooleanToDesc(all, result);
    } else if (err == noErr && rule == kResultList) {
        *result = results;
        // The list now belongs to result. Clearing the local descriptor keeps the AEDisposeDesc
        // below from freeing what the caller is about to use.
        AEInitializeDesc(&results);
    } else if (err == noErr && rule == kResultListWithoutNulls) {
        AECountItems(&results, &count);
        // With nothing left in the list, result stays a null descriptor, which
        // HandleObjectModelEvent recognises under this rule and leaves out of the reply.
        if (count > 0) {
            *result = results;
            AEInitializeDesc(&results);
        }
    } else if (err == noErr) {
        err = errAEEventFailed;
    }
    AEDisposeDesc(&results);
    return err;
}

// Resolves the direct object, then picks one of three ways: a single token, a count over a list,
// or a call for each list item. It may return early without cleaning up, because the three
// descriptors belong to HandleObjectModelEvent, which disposes of them on success and failure
// alike.
OSStatus HandleEventRow(const AppleEvent* event, SInt32 row, AEDesc* direct, AEDesc* resolved,
                        AEDesc* result) {
    OSStatus err = AEGetParamDesc(event, keyDirectObject, typeWildCard, direct);
    // An event without a direct object is no error here: direct stays null, resolved too, and
    // DispatchTokenEvent then applies the row's rule to a null token.
    if (err == errAEDescNotFound)
        err = noErr;
    if (err != noErr)
        return err;
    if (direct->descriptorType != typeNull) {
        err = ResolveDirectObject(direct, resolved);
        // Under this rule a direct object that can't be resolved is treated as if it were absent.
        // Disposing of resolved makes it null again, so the event goes to the application's
        // handler.
        if (err != noErr &&
            gLayer.events[row].directObjectRule == kDirectObjectOptionalIfResolvable) {
            AEDisposeDesc(resolved);
            err = noErr;
        }
        if (err != noErr)
            return err;
    }
    if (resolved->descriptorType != typeAEList)
        return DispatchTokenEvent(event, row, resolved, result);
    if (gLayer.events[row].resultRule == kResultCount)
        return CountResolvedList(event, resolved, result);
    return DispatchEachInList(event, row, resolved, result);
}

// Separates operators that are known but make no sense for objects from unknown ones, so that
// CompareTokens can return a different error for each.
bool IsOrdering(DescType op) {
    return op == kAELessThan || op == kAELessThanEquals || op == kAEGreaterThanEquals ||
           op == kAEGreaterThan;
}

} // namespace

// ---- Installation ----

OSStatus InitObjectSupport(const ScriptEventEntry* eventTable, SInt32 eventCount,
                           const ScriptClassEntry* classTable, SInt32 classCount,
                           ScriptFallbackHandler fallbackHandler, ScriptErrorText errorText) {
    // An empty event table is accepted, an empty class table is not: row 0 must exist, as it
    // serves the null container below.
    if (!eventTable || !classTable || eventCount < 0 || classCount <= 0)
        return paramErr;
    // The tables must be in place before the handlers are installed, because these carry only a
    // row number and look everything else up here.
    gLayer = LayerState{eventTable, eventCount,      classTable,
                        classCount, fallbackHandler, errorText ? errorText : DefaultErrorText};
    // Object support is part of this system's event layer: always present.
    OSStatus err = AEObjectInit();
    // Only comparing and counting are supplied; the token disposal, marking and error callbacks
    // stay null. Tokens hold plain numbers, so disposing of their descriptor is enough.
    if (err == noErr)
        err = AESetObjectCallbacks(CompareObjects, CountObjects, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
    // These cases share one accessor, and the refcon tells it which container it was installed
    // for. Files and aliases have entries of their own for the null container, beside the wildcard
    // entry installed next for other classes.
    const struct {
        DescType desired, container;
        SRefCon refcon;
    } listAccessors[] = {{typeWildCard, typeAEList, -1},
                         {typeWildCard, typeProperty, -2},
                         {cFile, typeNull, -3},
                         {cAlias, typeNull, -3}};
    for (const auto& a : listAccessors)
        if (err == noErr)
            err = AEInstallObjectAccessor(a.desired, a.container, ListPropertyFileAccessor,
                                          a.refcon, false);
    // The null container is the application, hence refcon 0, the first row of the class table. The
    // loop after it installs the same accessor for each class code with that class's own row.
    if (err == noErr)
        err = AEInstallObjectAccessor(typeWildCard, typeNull, ClassContainerAccessor, 0, false);
    for (SInt32 i = 0; err == noErr && i < classCount; ++i)
        err = AEInstallObjectAccessor(typeWildCard, classTable[i].classCode, ClassContainerAccessor,
                                      i, false);
    // The refcon is the event row. The same number later indexes the event table and each class's
    // handlers array, so both must keep the same order. The first error stops the installation;
    // what was installed before it stays.
    for (SInt32 i = 0; err == noErr && i < eventCount; ++i)
        err = AEInstallEventHandler(eventTable[i].eventClass, eventTable[i].eventID,
                                    HandleObjectModelEvent, i, false);
    return err;
}

void DefaultErrorText(OSStatus status, StringPtr text) {
    static const char* const kTexts[] = {
        "kMOSLDirectObjectRequiredErr",       "kMOSLDirectObjectNotAllowedErr",
        "kMOSLUnrecognisedOperatorErr",       "kMOSLCantRelateObjectsErr",
        "kMOSLStringOperatorNotSupported",    "kMOSLClassHasNoElementsOfThisTypeErr",
        "kMOSLBoundaryNotInSameContainerErr", "kMOSLBoundaryMustBeObjectErr",
        "kMOSLBoundaryMustBeCompatibleErr"};
    text[0] = 0;
    // The texts stand in the order of the codes, so the offset from the first code is the index:
    // 5303 - 5300 = 3 gives "kMOSLCantRelateObjectsErr". A new code needs its text at the same
    // place and a new upper bound. Other statuses leave the string empty.
    if (status >= kMOSLDirectObjectRequiredErr && status <= kMOSLBoundaryMustBeCompatibleErr)
        CStringToPString(kTexts[status - kMOSLDirectObjectRequiredErr], text);
}

// ---- The event handler ----

OSErr HandleObjectModelEvent(const AppleEvent* event, AppleEvent* reply, SRefCon refcon) {
    AEDesc direct = {typeNull, nullptr}, resolved = {typeNull, nullptr},
           result = {typeNull, nullptr};
    SInt32 row = SInt32(refcon);
    OSStatus err = errAEEventNotHandled;
    if (row >= 0 && row < gLayer.eventCount)
        err = HandleEventRow(event, row, &direct, &resolved, &result);
    else
        row = 0;
    // When the sender wants no reply, the Apple Event Manager passes a null descriptor, to which
    // no parameters can be added.
    bool realReply = reply && reply->descriptorType != typeNull;
    // A null result is left out only under kResultListWithoutNulls; under the other rules it is
    // written as a null direct object.
    if (realReply && err == noErr &&
        !(gLayer.events && gLayer.events[row].resultRule == kResultListWithoutNulls &&
          result.descriptorType == typeNull))
        err = AEPutParamDesc(reply, keyDirectObject, &result);
    if (err != noErr && realReply)
        PutErrorText(err, reply);
    AEDisposeDesc(&direct);
    AEDisposeDesc(&resolved);
    AEDisposeDesc(&result);
    return OSErr(err);
}

// Sends one resolved object to its class's handler for the event row. A null token stands for the
// application, and a property token goes to the class of the object that owns the property.
OSStatus DispatchTokenEvent(const AppleEvent* event, SInt32 row, const AEDesc* token,
                            AEDesc* result) {
    // Makes result null before any return, so callers can dispose of it whatever the outcome.
    AEInitializeDesc(result);
    if (row < 0 || row >= gLayer.eventCount)
        return errAEEventNotHandled;
    bool isNull = token->descriptorType == typeNull;
    // Only the required and not-allowed rules can refuse here; the two optional ones let null and
    // non-null tokens through.
    UInt32 rule = gLayer.events[row].directObjectRule;
    if (rule == kDirectObjectRequired && isNull)
        return kMOSLDirectObjectRequiredErr;
    if (rule == kDirectObjectNotAllowed && !isNull)
        return kMOSLDirectObjectNotAllowedErr;
    ScriptToken t;
    OSType cls = isNull ? kScriptApplicationClass : token->descriptorType;
    // The descriptor type of a property token says only that it is a property, so the class has to
    // be read from the token's data.
    if (cls == kScriptPropertyKind) {
        OSStatus err = DescToToken(token, &t);
        if (err != noErr)
            return err;
        cls = t.objectClass;
    }
    const ScriptClassEntry* entry = ClassAt(FindClassRow(cls));
    if (!entry) {
        // A value that is no object of the table, such as a plain text, is its own data: get data
        // returns a copy of it. Other events go to the fallback, if there is one.
        if (gLayer.events[row].eventClass == kAECoreSuite &&
            gLayer.events[row].eventID == kAEGetData)
            return AEDuplicateDesc(token, result);
        if (gLayer.fallback)
            return gLayer.fallback(token, event, row, result);
        return errAEEventNotHandled;
    }
    if (!entry->handlers || !entry->handlers[row])
        return errAECantHandleClass;
    // Also turns the null descriptor into an application token, so handlers always receive a
    // filled token.
    OSStatus err = DescToToken(token, &t);
    if (err == noErr)
        err = entry->handlers[row](&t, event, result);
    return err;
}

// ---- Generic class handlers ----

OSStatus GenericCountHandler(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    // A property has no elements to count.
    if (token->kind == kScriptPropertyKind)
        return errAENotAnElement;
    OSType wanted;
    OSStatus err = GetTypeParam(event, keyAEObjectClass, cObject, &wanted);
    if (err == noErr)
        err = CheckMissedParameters(event);
    // Parameters are checked before the class is asked, so an event with an unread required
    // parameter fails before countElements runs.
    if (err != noErr)
        return err;
    const ScriptClassEntry* entry = ClassAt(FindClassRow(token->kind));
    if (!entry || !entry->countElements)
        return errAECantHandleClass;
    SInt32 count = 0;
    err = entry->countElements(token, wanted, &count);
    return err != noErr ? err : LongToDesc(count, result);
}

OSStatus GenericExistsHandler(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    OSStatus err = CheckMissedParameters(event);
    if (err != noErr)
        return err;
    // Other tokens answer true without a look at the model: an object that can't be resolved
    // normally fails before its handler is called.
    Boolean exists = true;
    if (token->kind == kScriptApplicationClass) {
        // The application exists only when asked about itself (a null direct
        // object); a direct object that did not resolve also lands here.
        DescType type = 0;
        Size size = 0;
        exists = AESizeOfParam(event, keyDirectObject, &type, &size) == noErr && type == typeNull;
    }
    return BooleanToDesc(exists, result);
}

OSStatus GenericGetDataHandler(const ScriptToken* token, const AppleEvent* event, AEDesc* result) {
    OSType wanted;
    OSStatus err = GetTypeParam(event, keyAERequestedType, typeWildCard, &wanted);
    if (err == noErr)
        err = CheckMissedParameters(event);
    // Uses objectClass, not kind, so the same code serves an object and a property of that object.
    SInt32 row = FindClassRow(token->objectClass);
    if (err == noErr && row < 0)
        err = errAECantHandleClass;
    AEDesc value = {typeNull, nullptr};
    // Passing false for convert makes GetTokenData replace a value that is itself a token by what
    // its class returns for it, since tokens must not leave the program.
    if (err == noErr)
        err = GetTokenData(row, token, false, &value);
    // Coerces only when a particular type was asked for and the value does not have it yet.
    // Otherwise value is handed over as it is, and result becomes its owner.
    if (err == noErr && wanted != typeWildCard && value.descriptorType != wanted) {
        err = ResolveAndCoerceDesc(&value, wanted, result);
        AEDisposeDesc(&value);
    } else if (err == noErr) {
        *result = value;
    }
    if (err != noErr)
        AEDisposeDesc(result);
    return err;
}

OSStatus GenericSetDataHandler(const ScriptToken* token, const AppleEvent* event, AEDesc*) {
    // An object itself can't be set, only its properties.
    if (token->kind != kScriptPropertyKind)
        return errAENotModifiable;
    AEDesc data = {typeNull, nullptr};
    OSStatus err = AEGetParamDesc(event, keyAEData, typeWildCard, &data);
    if (err == noErr)
        err = CheckMissedParameters(event);
    SInt32 row = FindClassRow(token->objectClass);
    if (err == noErr && row < 0)
        err = errAECantHandleClass;
    // The checks run from general to particular, so the error names the first obstacle: unknown
    // class, then unknown property, then read-only. 'pcls' is found by FindClassProperty even if
    // the class does not list it, but with settable 0, so setting it gives errAENotModifiable.
    const ScriptPropertyFlag* property =
        err == noErr ? FindClassProperty(row, token->propertyCode) : nullptr;
    if (err == noErr && !property)
        err = errAENoSuchObject;
    if (err == noErr && (!property->settable || !ClassAt(row)->setProperty))
        err = errAENotModifiable;
    if (err == noErr)
        err = ClassAt(row)->setProperty(token, &data);
    AEDisposeDesc(&data);
    return err;
}

// ---- Tokens ----

ScriptToken MakeApplicationToken() {
    ScriptToken t = {};
    t.kind = t.objectClass = kScriptApplicationClass;
    return t;
}

// Zeroes the fields the element does not use. CompareTokens compares nearly all fields, so a
// leftover value would make two tokens of the same object unequal.
static ScriptToken ElementToken(OSType cls) {
    ScriptToken t = {};
    t.kind = t.objectClass = cls;
    return t;
}

ScriptToken MakeDockToken(UInt32 dockSerial) {
    ScriptToken t = ElementToken(FourCC("cDCK"));
    t.dock = dockSerial;
    return t;
}

ScriptToken MakeLayerToken(UInt32 dockSerial, SInt16 layer) {
    ScriptToken t = ElementToken(FourCC("cLYR"));
    t.dock = dockSerial;
    t.layer = layer;
    return t;
}

ScriptToken MakeSlotToken(UInt32 dockSerial, UInt32 slotPosition, SInt16 layer) {
    ScriptToken t = ElementToken(FourCC("cSLT"));
    t.dock = dockSerial;
    t.layer = layer;
    // Row and column share one number: row 2, column 3 is 2 * 65536 + 3 = 131075.
    t.slotPosition = slotPosition;
    return t;
}

ScriptToken MakeWindowToken(UInt32 windowID) {
    ScriptToken t = ElementToken(cWindow);
    t.window = windowID;
    return t;
}

ScriptToken MakeColourSetToken(SInt16 index) {
    ScriptToken t = ElementToken(FourCC("cCOL"));
    t.colourSet = index;
    return t;
}

ScriptToken MakeTextureToken(SInt16 index) {
    ScriptToken t = ElementToken(FourCC("cTXT"));
    t.texture = index;
    return t;
}

// The three hot-key makers build on each other, and each overwrites hotKeyOwner. The owner keeps
// hot keys with the same code apart when they belong to the application, a dock or a slot.
ScriptToken MakeApplicationHotKeyToken(OSType hotKey) {
    ScriptToken t = ElementToken(kScriptHotKeyClass);
    t.hotKey = hotKey;
    t.hotKeyOwner = kScriptApplicationClass;
    return t;
}

ScriptToken MakeDockHotKeyToken(UInt32 dockSerial, OSType hotKey) {
    ScriptToken t = MakeApplicationHotKeyToken(hotKey);
    t.hotKeyOwner = FourCC("cDCK");
    t.dock = dockSerial;
    return t;
}

ScriptToken MakeSlotHotKeyToken(UInt32 dockSerial, UInt32 slotPosition, SInt16 layer,
                                OSType hotKey) {
    ScriptToken t = MakeDockHotKeyToken(dockSerial, hotKey);
    t.hotKeyOwner = FourCC("cSLT");
    t.layer = layer;
    t.slotPosition = slotPosition;
    return t;
}

// Copies the whole object and changes only kind and property code. objectClass and the identifying
// numbers remain, which is how DispatchTokenEvent and GetTokenData find the owner again.
ScriptToken MakePropertyToken(const ScriptToken& object, OSType property) {
    ScriptToken t = object;
    t.kind = kScriptPropertyKind;
    t.propertyCode = property;
    return t;
}

// The token's bytes become the data and its kind the descriptor type; DescToToken relies on both
// agreeing.
OSStatus TokenToDesc(const ScriptToken& token, AEDesc* desc) {
    return AECreateDesc(token.kind, &token, sizeof token, desc);
}

OSStatus DescToToken(const AEDesc* desc, ScriptToken* token) {
    if (!desc || !token)
        return paramErr;
    if (desc->descriptorType == typeNull) {
        *token = MakeApplicationToken();
        return noErr;
    }
    // Reads into a local first, so the caller's token stays untouched if a check fails. Size and
    // kind must both fit; a descriptor that merely has a class code as its type is refused.
    ScriptToken t;
    if (AEGetDescDataSize(desc) != Size(sizeof t) || AEGetDescData(desc, &t, sizeof t) != noErr ||
        t.kind != desc->descriptorType)
        return errAEEventNotHandled;
    *token = t;
    return noErr;
}

// ---- Helpers ----

// A specifier whose key is a number: an ID or an index.
static OSStatus CreateNumberSpecifier(OSType desiredClass, AEDesc* container, DescType keyForm,
                                      SInt32 number, Boolean disposeContainer, AEDesc* specifier) {
    AEDesc key = {typeNull, nullptr};
    OSStatus err = LongToDesc(number, &key);
    if (err == noErr)
        err = CreateObjSpecifier(desiredClass, container, keyForm, &key, false, specifier);
    AEDisposeDesc(&key);
    if (disposeContainer && container)
        AEDisposeDesc(container);
    return err;
}

OSStatus CreateIDSpecifier(OSType desiredClass, AEDesc* container, SInt32 id,
                           Boolean disposeContainer, AEDesc* specifier) {
    return CreateNumberSpecifier(desiredClass, container, formUniqueID, id, disposeContainer,
                                 specifier);
}

OSStatus CreateIndexSpecifier(OSType desiredClass, AEDesc* container, SInt32 index,
                              Boolean disposeContainer, AEDesc* specifier) {
    return CreateNumberSpecifier(desiredClass, container, formAbsolutePosition, index,
                                 disposeContainer, specifier);
}

// Tells whether a descriptor is a token of a table class and gives the row, which is -1 when the
// answer is false. An element is recognised by its type alone; a property token must be decoded to
// learn its owner's class.
static bool IsTableToken(const AEDesc* desc, SInt32* row) {
    *row = FindClassRow(desc->descriptorType);
    if (*row >= 0)
        return true;
    ScriptToken t;
    if (desc->descriptorType != kScriptPropertyKind || DescToToken(desc, &t) != noErr)
        return false;
    *row = FindClassRow(t.objectClass);
    return *row >= 0;
}

// Turns a specifier, a token or a plain value into a value of the given type. On success the
// caller owns result.
OSStatus ResolveAndCoerceDesc(const AEDesc* desc, DescType type, AEDesc* result) {
    AEInitializeDesc(result);
    AEDesc resolved = {typeNull, nullptr};
    OSStatus err = AEResolve(desc, kAEIDoMinimum, &resolved);
    // A plain value is no specifier; it is copied so that the steps below can dispose of resolved
    // in either case.
    if (err == errAENotAnObjSpec)
        err = AEDuplicateDesc(desc, &resolved);
    SInt32 row;
    if (err == noErr && IsTableToken(&resolved, &row)) {
        ScriptToken t;
        AEDesc value = {typeNull, nullptr};
        err = DescToToken(&resolved, &t);
        if (err == noErr)
            err = GetTokenData(row, &t, false, &value);
        AEDisposeDesc(&resolved);
        // The token has been freed and its value takes its place. If reading failed, value is null
        // and the final dispose does no harm.
        resolved = value;
    }
    if (err == noErr && type == typeWildCard) {
        *result = resolved;
        return noErr;
    }
    if (err == noErr) {
        // typeNumber names no single format, so a 32-bit integer is asked for. Whatever goes wrong
        // in the coercion, the caller sees errAECoercionFail.
        err = AECoerceDesc(&resolved, type == typeNumber ? typeSInt32 : type, result);
        if (err != noErr)
            err = errAECoercionFail;
    }
    AEDisposeDesc(&resolved);
    return err;
}

OSStatus GetDescAsType(const AEDesc* desc, DescType type, void* buffer, Size size) {
    AEDesc value = {typeNull, nullptr};
    // A Pascal string is fetched as plain characters; the length byte is added below.
    OSStatus err = ResolveAndCoerceDesc(desc, type == typePString ? typeChar : type, &value);
    if (err != noErr)
        return err;
    Size n = AEGetDescDataSize(&value);
    if (type == typePString) {
        // One byte of the buffer goes to the length: a buffer of 32 takes 31 characters, and 32
        // fail. Text that is too long is refused, not cut. The second limit is the most a length
        // byte can hold.
        if (n > size - 1 || n > 255)
            err = errAECoercionFail;
        else {
            static_cast<UInt8*>(buffer)[0] = UInt8(n);
            err = AEGetDescData(&value, static_cast<UInt8*>(buffer) + 1, n);
        }
    } else if (value.descriptorType != type || n > size) {
        err = errAECoercionFail;
    } else {
        err = AEGetDescData(&value, buffer, n);
    }
    AEDisposeDesc(&value);
    return err;
}

// The attribute exists only while a required parameter is still unread, so finding it is the error
// case. Call this after reading the event's parameters and before changing anything.
OSStatus CheckMissedParameters(const AppleEvent* event) {
    DescType type;
    Size size;
    return AESizeOfAttribute(event, keyMissedKeywordAttr, &type, &size) == noErr
               ? OSStatus(errAEParamMissed)
               : OSStatus(noErr);
}

// Reads a property's value, or for an element token what the class returns for the object itself.
// With convert false a value that is a token is converted once more; with convert true it is left
// as a token. On failure value is null.
OSStatus GetTokenData(SInt32 classRow, const ScriptToken* token, Boolean convert, AEDesc* value) {
    AEInitializeDesc(value);
    const ScriptClassEntry* entry = ClassAt(classRow);
    if (!entry || !entry->getProperty)
        return errAEEventNotHandled;
    if (token->kind == kScriptPropertyKind) {
        if (!FindClassProperty(classRow, token->propertyCode))
            return errAENoSuchObject;
        // The class property is answered from the token, so getProperty routines need not handle
        // it.
        if (token->propertyCode == pClass)
            return AECreateDesc(typeType, &token->objectClass, 4, value);
    }
    OSStatus err = entry->getProperty(token, value);
    SInt32 row;
    if (err == noErr && !convert && IsTableToken(value, &row) && ClassAt(row)->getProperty) {
        // Scripts receive object specifiers, never tokens.
        ScriptToken inner;
        AEDesc converted = {typeNull, nullptr};
        err = DescToToken(value, &inner);
        if (err == noErr)
            err = ClassAt(row)->getProperty(&inner, &converted);
        // The token can go only now, after its data has been read into inner and converted.
        AEDisposeDesc(value);
        *value = converted;
    }
    if (err != noErr)
        AEDisposeDesc(value);
    return err;
}

OSStatus CompareTokens(DescType oper, const ScriptToken* a, const ScriptToken* b, Boolean* result) {
    if (IsOrdering(oper))
        return kMOSLCantRelateObjectsErr;
    // Equality is the only relation between tokens. The kind takes no part in it; a property token
    // differs from its object by the property code. On an error result is not written.
    if (oper != kAEEquals)
        return kMOSLUnrecognisedOperatorErr;
    *result = a->objectClass == b->objectClass && a->propertyCode == b->propertyCode &&
              a->dock == b->dock && a->layer == b->layer && a->slotPosition == b->slotPosition &&
              a->window == b->window && a->colourSet == b->colourSet && a->texture == b->texture &&
              a->hotKey == b->hotKey && a->hotKeyOwner == b->hotKeyOwner;
    return noErr;
}

const ScriptPropertyFlag* FindClassProperty(SInt32 classRow, OSType property) {
    // Static because its address is returned. The class's own list is searched first, so an entry
    // for pClass there takes precedence over this one.
    static const ScriptPropertyFlag kClassProperty = {pClass, 0};
    const ScriptClassEntry* entry = ClassAt(classRow);
    if (!entry)
        return nullptr;
    for (const ScriptPropertyFlag* p = entry->properties; p && p->code != kScriptPropertyListEnd;
         ++p)
        if (p->code == property)
            return p;
    return property == pClass ? &kClassProperty : nullptr;
}

const ScriptClassEntry* ScriptClassAt(SInt32 classRow) {
    return ClassAt(classRow);
}

// A linear search in which the first match wins, so a class code that appears twice would only
// ever reach its first row.
SInt32 FindClassRow(OSType classCode) {
    for (SInt32 i = 0; i < gLayer.classCount; ++i)
        if (gLayer.classes[i].classCode == classCode)
            return i;
    return -1;
}

OSStatus CheckTokenClass(const AEDesc* token, OSType desiredClass, AEDesc* result) {
    AEInitializeDesc(result);
    SInt32 row = FindClassRow(token->descriptorType);
    if (row < 0)
        return errAECantHandleClass;
    if (token->descriptorType == desiredClass)
        return AEDuplicateDesc(token, result);
    // A class with its own coerceToken decides about every other class, cObject included; the
    // general rule that each object is a cObject applies only to classes without one.
    if (ClassAt(row)->coerceToken) {
        ScriptToken t, coerced;
        OSStatus err = DescToToken(token, &t);
        if (err == noErr)
            err = ClassAt(row)->coerceToken(&t, desiredClass, &coerced);
        return err != noErr ? err : TokenToDesc(coerced, result);
    }
    if (desiredClass == cObject)
        return AEDuplicateDesc(token, result);
    return errAECoercionFail;
}

// Opens one level only: a list inside the list one is appended as a list. Index 0 means at the
// end.
OSStatus AppendFlattened(AEDescList* list, const AEDesc* one) {
    if (one->descriptorType != typeAEList)
        return AEPutDesc(list, 0, one);
    return ForEachDescItem(
        one, [list](AEKeyword, const AEDesc* item) { return OSStatus(AEPutDesc(list, 0, item)); });
}

// Resolves each item of a list by calling itself and joins the outcomes, so A, {B, C} becomes A,
// B, C. An item that fails makes the whole list fail, and the part already built is freed.
OSStatus ResolveDirectObject(const AEDesc* directObject, AEDesc* resolved) {
    AEInitializeDesc(resolved);
    if (directObject->descriptorType == typeAEList) {
        AEDescList list;
        OSStatus err = AECreateList(nullptr, 0, false, &list);
        if (err == noErr)
            err = ForEachDescItem(directObject, [&list](AEKeyword, const AEDesc* item) {
                AEDesc one = {typeNull, nullptr};
                OSStatus e = ResolveDirectObject(item, &one);
                if (e == noErr)
                    e = AppendFlattened(&list, &one);
                AEDisposeDesc(&one);
                return e;
            });
        if (err != noErr) {
            AEDisposeDesc(&list);
            return err;
        }
        *resolved = list;
        return noErr;
    }
    OSStatus err = AEResolve(directObject, kAEIDoMinimum, resolved);
    if (err != errAENotAnObjSpec)
        return err;
    // A value that is no specifier is taken as it is, except a token: tokens
    // are made by the resolver only, never taken from a sender.
    SInt32 row;
    // The second test also catches property descriptors whose data can't be read as a token, which
    // IsTableToken answers with false.
    if (IsTableToken(directObject, &row) || directObject->descriptorType == kScriptPropertyKind)
        return errAEWrongDataType;
    return AEDuplicateDesc(directObject, resolved);
}
