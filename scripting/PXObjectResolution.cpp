// Object resolution: the accessors that find elements and properties inside
// containers, the counting and comparison callbacks, and the default element
// finders by ID and by name.
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXObjectSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Produces the token for one element by its one-based position. Callers check beforehand that the
// class has a getNthElement callback. The callback's own error is returned as it is, and out is
// written only after it succeeds.
OSStatus GetNth(const ScriptClassEntry* entry, const ScriptToken* container, OSType cls,
                SInt32 index, AEDesc* out) {
    ScriptToken element;
    OSStatus err = entry->getNthElement(container, cls, index, &element);
    return err != noErr ? err : TokenToDesc(element, out);
}

// 'all ', 'firs', 'last', 'midd' and 'any ', or a number counting from the end when negative.
OSStatus AccessByIndex(const ScriptClassEntry* entry, const ScriptToken* container,
                       DescType desired, const AEDesc* keyData, AEDesc* result) {
    // Both callbacks are needed even for a plain positive number, because the count is fetched
    // before the form of the key is known.
    if (!entry->countElements || !entry->getNthElement)
        return kMOSLClassHasNoElementsOfThisTypeErr;
    SInt32 count = 0;
    OSStatus err = entry->countElements(container, desired, &count);
    if (err != noErr)
        return err;
    SInt32 index = 0;
    if (keyData->descriptorType == typeAbsoluteOrdinal) {
        OSType ordinal = 0;
        // The size test refuses ordinal data that is not exactly four bytes, so a longer value is
        // not accepted on the strength of its first four.
        if (AEGetDescData(keyData, &ordinal, 4) != noErr || AEGetDescDataSize(keyData) != 4)
            return errAECoercionFail;
        // 'All' is the one ordinal that yields a list rather than a single token. With a count of
        // 0 the loop does not run and the result is an empty list, not an error.
        if (ordinal == kAEAll) {
            err = AECreateList(nullptr, 0, false, result);
            for (SInt32 i = 1; err == noErr && i <= count; ++i) {
                // Starts as a null descriptor so that the dispose below is valid even when GetNth
                // fails. AEPutDesc copies into the list, so this copy must be released on each
                // pass.
                AEDesc one = {typeNull, nullptr};
                err = GetNth(entry, container, desired, i, &one);
                if (err == noErr)
                    err = AEPutDesc(result, 0, &one);
                AEDisposeDesc(&one);
            }
            return err;
        }
        // These ordinals become one-based positions. The middle rounds down for even counts: 4
        // elements give (4 + 1) / 2 = 2, and 5 give 3. With no elements, last, middle and any all
        // come out as 0 and are caught by the index < 1 test below.
        if (ordinal == kAEFirst)
            index = 1;
        else if (ordinal == kAELast)
            index = count;
        else if (ordinal == kAEMiddle)
            index = (count + 1) / 2;
        else if (ordinal == kAEAny)
            index = count > 0 ? SInt32(UInt16(GetRandomNumber()) % count) + 1 : 0;
        else
            return errAECoercionFail;
    } else {
        if (DescToLong(keyData, &index) != noErr)
            return errAECoercionFail;
        // Zero has to be refused before the negative case: positions start at 1 and -1 is the last
        // element, so 0 names nothing.
        if (index == 0)
            return errAENoSuchObject;
        // With 5 elements, -1 becomes 5 + -1 + 1 = 5 and -5 becomes 1. An index of -6 becomes 0
        // and is refused below.
        if (index < 0)
            index = count + index + 1;
    }
    if (index < 1) // before the first element (or no elements at all)
        return errAENoSuchObject;
    // A positive index above the count is not tested here; it goes to the class's getNthElement
    // callback, whose error is returned.
    return GetNth(entry, container, desired, index, result);
}

// A range boundary: resolved to a token of a class of the table.
OSStatus ResolveBoundary(const AERecord* range, AEKeyword key, AEDesc* token) {
    AEDesc boundary = {typeNull, nullptr};
    OSStatus err = AEGetKeyDesc(range, key, typeWildCard, &boundary);
    // Resolving can run the object accessors again for the boundary's own specifier, so an
    // accessor may be active more than once on the stack while a range is handled.
    if (err == noErr)
        err = AEResolve(&boundary, kAEIDoMinimum, token);
    AEDisposeDesc(&boundary);
    // Two cases get the same error: a boundary that is a plain value and not a specifier, and one
    // that resolves to something outside the class table, which could not be matched against
    // elements.
    if (err == errAENotAnObjSpec || (err == noErr && FindClassRow(token->descriptorType) < 0))
        err = kMOSLBoundaryMustBeObjectErr;
    // Releasing the token on failure leaves it a null descriptor, so AccessRange can dispose both
    // boundaries whichever step failed.
    if (err != noErr)
        AEDisposeDesc(token);
    return err;
}

// Equality of two descriptors by way of their tokens. A failed conversion or comparison counts as
// "not the same" and is not reported, so WalkRange simply goes on to the next element.
bool SameToken(const AEDesc* a, const AEDesc* b) {
    ScriptToken ta, tb;
    Boolean same = false;
    return DescToToken(a, &ta) == noErr && DescToToken(b, &tb) == noErr &&
           CompareTokens(kAEEquals, &ta, &tb, &same) == noErr && same;
}

// Walks the container's elements from the first, taking those from one
// boundary to the other (in either order).
OSStatus WalkRange(const ScriptClassEntry* entry, const ScriptToken* container, DescType desired,
                   const AEDesc* start, const AEDesc* stop, AEDesc* result) {
    // The walk runs over the class of the boundaries, not the desired class, since positions must
    // be counted in a sequence that contains both boundaries. The desired class serves only as a
    // filter on the elements passed.
    DescType kind = start->descriptorType;
    AEDesc first = {typeNull, nullptr};
    OSStatus err = GetNth(entry, container, desired, 1, &first);
    // The first element of the desired class shows what kind of token this container gives for it.
    // If that differs from the boundaries' kind, the two could not be compared along one sequence.
    if (err == noErr && first.descriptorType != kind)
        err = kMOSLBoundaryMustBeCompatibleErr;
    AEDisposeDesc(&first);
    SInt32 count = 0;
    if (err == noErr)
        err = entry->countElements(container, kind, &count);
    if (err == noErr)
        err = AECreateList(nullptr, 0, false, result);
    bool inside = false, done = false;
    const AEDesc* end = stop;
    // Example: elements A, B, C, D with start D and stop B. At i = 2 B matches stop, so the end
    // becomes start (D); B, C and D are taken and the walk ends at i = 4.
    for (SInt32 i = 1; err == noErr && !done && i <= count; ++i) {
        AEDesc element = {typeNull, nullptr}, checked = {typeNull, nullptr};
        err = GetNth(entry, container, kind, i, &element);
        if (err == noErr && !inside && (SameToken(&element, start) || SameToken(&element, stop))) {
            // Whichever boundary turns up first opens the range and the other closes it, which is
            // what allows them in either order.
            end = SameToken(&element, start) ? stop : start;
            inside = true;
            // When both boundaries are the same element, the range is already complete with that
            // one element. Without this test the walk would look for a second occurrence and end
            // in an error.
            if (SameToken(&element, end))
                done = true;
            // An element that is not of the desired class is skipped without an error, so err
            // stays noErr and the walk continues.
            if (CheckTokenClass(&element, desired, &checked) == noErr)
                err = AEPutDesc(result, 0, &checked);
        } else if (err == noErr && inside) {
            if (CheckTokenClass(&element, desired, &checked) == noErr)
                err = AEPutDesc(result, 0, &checked);
            // Tested after the element was added, so the closing boundary belongs to the range.
            done = SameToken(&element, end);
        }
        AEDisposeDesc(&checked);
        AEDisposeDesc(&element);
    }
    long taken = 0;
    // Reaching the last element with the range still open, or never opened, means that at least
    // one boundary lies outside this container.
    if (err == noErr && !done)
        err = kMOSLBoundaryNotInSameContainerErr;
    // Both boundaries were found, but the class filter rejected everything between them.
    if (err == noErr && AECountItems(result, &taken) == noErr && taken == 0)
        err = errAENoSuchObject;
    if (err != noErr)
        AEDisposeDesc(result);
    return err;
}

// Resolves both boundaries to tokens before any element is visited, then leaves the selection to
// WalkRange. The three descriptors start out null, so the common cleanup works from any failing
// step.
OSStatus AccessRange(const ScriptClassEntry* entry, const ScriptToken* container, DescType desired,
                     const AEDesc* keyData, AEDesc* result) {
    if (!entry->countElements || !entry->getNthElement)
        return kMOSLClassHasNoElementsOfThisTypeErr;
    AERecord range = {typeNull, nullptr};
    AEDesc start = {typeNull, nullptr}, stop = {typeNull, nullptr};
    OSStatus err = AECoerceDesc(keyData, typeAERecord, &range);
    if (err == noErr)
        err = ResolveBoundary(&range, keyAERangeStart, &start);
    if (err == noErr)
        err = ResolveBoundary(&range, keyAERangeStop, &stop);
    // WalkRange takes the class to walk from the start boundary alone, so the two must agree
    // before it is called.
    if (err == noErr && start.descriptorType != stop.descriptorType)
        err = kMOSLBoundaryMustBeCompatibleErr;
    if (err == noErr)
        err = WalkRange(entry, container, desired, &start, &stop, result);
    AEDisposeDesc(&range);
    AEDisposeDesc(&start);
    AEDisposeDesc(&stop);
    return err;
}

} // namespace

// ---- Accessors ----

OSErr ClassContainerAccessor(DescType desiredClass, const AEDesc* container, DescType,
                             DescType keyForm, const AEDesc* keyData, AEDesc* result,
                             SRefCon refcon) {
    // Done before any early return, so the caller gets a null descriptor and not stale data when
    // access fails.
    AEInitializeDesc(result);
    // The refcon is the row of the container's class in the class table; the same row serves for
    // the property lookup below.
    const ScriptClassEntry* entry = ScriptClassAt(SInt32(refcon));
    if (!entry)
        return errAEEventFailed;
    // A property token is not a container of elements here. Elements of a property's value go
    // through AccessInProperty, which fetches the value first.
    if (container->descriptorType == kScriptPropertyKind)
        return errAENotAnElement;
    ScriptToken token, element;
    OSStatus err = DescToToken(container, &token);
    if (err != noErr)
        return OSErr(err);
    switch (keyForm) {
    case formPropertyID: {
        OSType property = 0;
        AEDesc code = {typeNull, nullptr};
        // The key is coerced to a type code first, so a property may be named by any descriptor
        // that Apple events can turn into one.
        err = AECoerceDesc(keyData, typeType, &code);
        if (err == noErr)
            AEGetDescData(&code, &property, 4);
        AEDisposeDesc(&code);
        if (err != noErr)
            return errAECoercionFail;
        // Only checks that the class has the property and builds a token for it. The value is not
        // read at this point, so a property without a value still resolves.
        if (!FindClassProperty(SInt32(refcon), property))
            return errAENoSuchObject;
        return OSErr(TokenToDesc(MakePropertyToken(token, property), result));
    }
    case formAbsolutePosition:
        return OSErr(AccessByIndex(entry, &token, desiredClass, keyData, result));
    case formName:
        // The finder callbacks are optional. A class without one reports the key form as
        // unsupported, which is different from an element that was not found.
        if (!entry->findElementByName)
            return errAEBadKeyForm;
        err = entry->findElementByName(&token, desiredClass, keyData, &element);
        return OSErr(err != noErr ? err : TokenToDesc(element, result));
    case formUniqueID: {
        if (!entry->findElementByID)
            return errAEBadKeyForm;
        SInt32 id = 0;
        if (DescToLong(keyData, &id) != noErr)
            return errAECoercionFail;
        err = entry->findElementByID(&token, desiredClass, id, &element);
        return OSErr(err != noErr ? err : TokenToDesc(element, result));
    }
    case formRange:
        return OSErr(AccessRange(entry, &token, desiredClass, keyData, result));
    case formUserPropertyID:
        return errAENoSuchObject;
    case formWhose:
        // With this code the Apple Event resolver falls back to its own search, which uses the
        // application's counting and comparison callbacks, here CountObjects and CompareObjects.
        return errAEEventNotHandled; // the resolver walks the elements itself
    default:
        return errAEBadKeyForm;
    }
}

// ---- Lists, properties and files ----

namespace {

// Elements of a property's value: the value (kept a token) is the container.
OSErr AccessInProperty(DescType desiredClass, const AEDesc* container, DescType containerClass,
                       DescType keyForm, const AEDesc* keyData, AEDesc* result) {
    // Accepts only property tokens; every other container class is turned away before its data is
    // touched.
    if (containerClass != kScriptPropertyKind)
        return errAENoSuchObject;
    ScriptToken token;
    OSStatus err = DescToToken(container, &token);
    // The row is that of the object owning the property, because GetTokenData needs the class that
    // knows how to read it.
    SInt32 row = err == noErr ? FindClassRow(token.objectClass) : -1;
    if (err == noErr && row < 0)
        err = errAECantHandleClass;
    AEDesc value = {typeNull, nullptr};
    if (err == noErr)
        err = GetTokenData(row, &token, true, &value);
    // Dispatches again on the type of the value just fetched, so a property holding a list ends up
    // in the list accessor and one holding an object in the accessor for that object's class.
    if (err == noErr)
        err = AECallObjectAccessor(desiredClass, &value, value.descriptorType, keyForm, keyData,
                                   result);
    AEDisposeDesc(&value);
    return OSErr(err);
}

// One list item's matches of a whose test: "elements of the item that pass",
// picked by the index when one match is asked for.
OSStatus WhoseInItem(DescType desiredClass, const AEDesc* item, const AEDesc* test,
                     const AEDesc* index, bool single, AEDescList* out) {
    ScriptToken token;
    OSStatus err = DescToToken(item, &token);
    // A property token inside the list is refused, since the test is applied to the elements of an
    // object.
    if (err == noErr && token.kind == kScriptPropertyKind)
        err = errAENotAnElement;
    SInt32 row = err == noErr ? FindClassRow(token.objectClass) : -1;
    if (err == noErr && row < 0)
        err = errAECantHandleClass;
    AEDesc itemSpec = {typeNull, nullptr}, testSpec = {typeNull, nullptr},
           specRec = {typeNull, nullptr}, found = {typeNull, nullptr};
    if (err == noErr)
        err = GetTokenData(row, &token, false, &itemSpec);
    // Passing false keeps ownership of the inputs here. The test is shared by all items of the
    // list, so it must survive this call, and the cleanup below releases only what this function
    // made.
    if (err == noErr)
        err = CreateObjSpecifier(desiredClass, &itemSpec, formTest, const_cast<AEDesc*>(test),
                                 false, &testSpec);
    // One match: picked from the list of matches, whatever its class.
    if (err == noErr && single)
        err = CreateObjSpecifier(cObject, &testSpec, formAbsolutePosition,
                                 const_cast<AEDesc*>(index), false, &specRec);
    if (err == noErr)
        err = ResolveDirectObject(single ? &specRec : &testSpec, &found);
    // Matches are added flat to the shared list, so the caller gets one list of objects and not
    // one list per item.
    if (err == noErr)
        err = AppendFlattened(out, &found);
    AEDisposeDesc(&found);
    AEDisposeDesc(&specRec);
    AEDisposeDesc(&testSpec);
    AEDisposeDesc(&itemSpec);
    return err;
}

// Takes the whose key apart into its test and index and applies them to each item in turn. The
// result holds the matches of the items in list order.
OSErr WhoseInList(DescType desiredClass, const AEDesc* list, const AEDesc* keyData,
                  AEDesc* result) {
    AERecord whose = {typeNull, nullptr};
    AEDesc test = {typeNull, nullptr}, index = {typeNull, nullptr};
    OSStatus err = AECoerceDesc(keyData, typeAERecord, &whose);
    if (err == noErr)
        err = AEGetKeyDesc(&whose, keyAETest, typeWildCard, &test);
    if (err == noErr)
        err = AEGetKeyDesc(&whose, keyAEIndex, typeWildCard, &index);
    // Stays 0 for a numeric index, which differs from kAEAll, so a number asks for a single match
    // just as first, last, middle and any do.
    OSType ordinal = 0;
    if (err == noErr && index.descriptorType == typeAbsoluteOrdinal)
        AEGetDescData(&index, &ordinal, 4);
    // Other index types, such as a range of matches, are refused before the result list is
    // created.
    bool valid = index.descriptorType == typeSInt32 ||
                 (index.descriptorType == typeAbsoluteOrdinal &&
                  (ordinal == kAEAll || ordinal == kAEFirst || ordinal == kAELast ||
                   ordinal == kAEMiddle || ordinal == kAEAny));
    if (err == noErr && !valid)
        err = errAEBadTestKey;
    if (err == noErr)
        err = AECreateList(nullptr, 0, false, result);
    if (err == noErr)
        err = ForEachDescItem(list, [&](AEKeyword, const AEDesc* item) {
            // The lambda captures by reference, which is fine because it runs only during this
            // call. Everything except 'all' means one match per item.
            return WhoseInItem(desiredClass, item, &test, &index, ordinal != kAEAll, result);
        });
    if (err != noErr)
        AEDisposeDesc(result);
    AEDisposeDesc(&whose);
    AEDisposeDesc(&test);
    AEDisposeDesc(&index);
    return OSErr(err);
}

// Any other access: made inside each item; an item that fails gives a missing value.
OSErr AccessInEachItem(DescType desiredClass, const AEDesc* list, DescType keyForm,
                       const AEDesc* keyData, AEDesc* result) {
    long count = 0, failures = 0;
    OSStatus err = AECreateList(nullptr, 0, false, result);
    if (err == noErr)
        err = AECountItems(list, &count);
    if (err == noErr)
        err = ForEachDescItem(list, [&](AEKeyword, const AEDesc* item) {
            AEDesc one = {typeNull, nullptr};
            OSStatus e;
            // The item's own type selects the accessor, so one list may mix objects of different
            // classes.
            if (AECallObjectAccessor(desiredClass, item, item->descriptorType, keyForm, keyData,
                                     &one) != noErr) {
                ++failures;
                OSType missing = cMissingValue;
                // A placeholder keeps the failed item's place in the result. The access error is
                // only counted; e then reports just whether the list could be extended, so one bad
                // item does not end the loop.
                e = AEPutPtr(result, 0, typeType, &missing, 4);
            } else {
                e = AppendFlattened(result, &one);
            }
            AEDisposeDesc(&one);
            return e;
        });
    // Of three items, one failure gives a list with one missing value, while three failures give
    // this error. An empty list has 0 failures and 0 items, which also match.
    if (err == noErr && failures == count)
        err = errAENoSuchObject; // also for an empty list
    if (err != noErr)
        AEDisposeDesc(result);
    return OSErr(err);
}

// Separates access to the list's own items from access inside them. Only a position combined with
// the generic object class picks an item of the list; a position of a specific class is looked up
// in each item.
OSErr AccessInList(DescType desiredClass, const AEDesc* list, DescType keyForm,
                   const AEDesc* keyData, AEDesc* result) {
    if (keyForm == formAbsolutePosition && desiredClass == cObject) {
        SInt32 index = 0;
        if (DescToLong(keyData, &index) != noErr)
            return errAECoercionFail;
        long count = 0;
        AECountItems(list, &count);
        // In a list of 4 items, -1 becomes 4 + -1 + 1 = 4 and -4 becomes 1; -5 becomes 0 and is
        // refused below together with anything above 4.
        if (index < 0)
            index = SInt32(count + index + 1);
        if (index < 1 || index > count)
            return errAENoSuchObject;
        // The wild card returns the item in the type it has in the list, without coercion.
        return AEGetNthDesc(list, index, typeWildCard, nullptr, result);
    }
    // Handled apart from the forms below because the test must be rebuilt as a specifier around
    // each item and not handed on as key data.
    if (keyForm == formWhose)
        return WhoseInList(desiredClass, list, keyData, result);
    if (keyForm == formAbsolutePosition || keyForm == formPropertyID ||
        keyForm == formUserPropertyID || keyForm == formRange)
        return AccessInEachItem(desiredClass, list, keyForm, keyData, result);
    return errAEBadKeyForm;
}

// A 'file' or 'alis' named by its path: the item's FSSpec record,
// which may name an item that does not exist yet in an existing folder.
OSErr FileByName(DescType keyForm, const AEDesc* keyData, AEDesc* result) {
    if (keyForm != formName)
        return errAECoercionFail;
    AEDesc text = {typeNull, nullptr};
    if (AECoerceDesc(keyData, typeUTF8Text, &text) != noErr)
        return errAECoercionFail;
    std::string path(size_t(AEGetDescDataSize(&text)), '\0');
    AEGetDescData(&text, path.data(), Size(path.size()));
    AEDisposeDesc(&text);
    // Only absolute paths are taken. A zero byte inside the text would make the C string calls
    // below see a shorter path than the one given.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return errAECoercionFail;
    FSRef ref;
    FSSpec specRec;
    OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    if (err == noErr) {
        // The item exists, so the catalog supplies its FSSpec directly.
        err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &specRec, nullptr);
    } else {
        // The item itself could not be found, so the path is split: "/Users/new.txt" gives the
        // folder "/Users" and the name "new.txt". For "/new.txt" the slash is at 0 and the folder
        // must be "/" and not an empty string.
        size_t slash = path.find_last_of('/');
        std::string folder = slash == 0 ? "/" : path.substr(0, slash),
                    name = path.substr(slash + 1);
        FSCatalogInfo info;
        Str255 pname;
        // A path ending in a slash leaves an empty name. 255 is the most that the length byte of a
        // Str255 can express, so this has to be checked before the name is copied into pname.
        err = name.empty() || name.size() > 255 ? OSStatus(bdNamErr) : OSStatus(noErr);
        if (err == noErr)
            err = FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr);
        // The volume and the folder's node ID are what FSMakeFSSpec needs to name a child of that
        // folder.
        if (err == noErr)
            err = FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr,
                                   nullptr, nullptr);
        if (err == noErr) {
            CStringToPString(name.c_str(), pname);
            err = FSMakeFSSpec(info.volume, SInt32(info.nodeID), pname, &specRec);
            if (err == fnfErr)
                err = noErr; // an FSSpec may name an item yet to be made
        }
    }
    // All file system errors are folded into one coercion error, so a caller cannot tell a missing
    // folder from a bad name.
    if (err != noErr)
        return errAECoercionFail;
    return AECreateDesc(typeFSS, &specRec, sizeof specRec, result);
}

} // namespace

// One accessor shared by three registrations, told apart by negative refcons. The number chosen at
// installation must match these cases; any other value finds nothing.
OSErr ListPropertyFileAccessor(DescType desiredClass, const AEDesc* container,
                               DescType containerClass, DescType keyForm, const AEDesc* keyData,
                               AEDesc* result, SRefCon refcon) {
    AEInitializeDesc(result);
    switch (refcon) {
    case -2:
        return AccessInProperty(desiredClass, container, containerClass, keyForm, keyData, result);
    case -1:
        return AccessInList(desiredClass, container, keyForm, keyData, result);
    case -3:
        return FileByName(keyForm, keyData, result);
    default:
        return errAENoSuchObject;
    }
}

// ---- Counting and comparison ----

OSErr CountObjects(DescType desiredClass, DescType, const AEDesc* container, long* count) {
    // For a list the desired class is ignored and every item counts.
    if (container->descriptorType == typeAEList)
        return AECountItems(container, count);
    // The null container stands for row 0 of the class table, so the order of that table matters
    // here.
    SInt32 row =
        container->descriptorType == typeNull ? 0 : FindClassRow(container->descriptorType);
    const ScriptClassEntry* entry = ScriptClassAt(row);
    if (!entry)
        return errAECantHandleClass;
    if (!entry->countElements)
        return kMOSLClassHasNoElementsOfThisTypeErr;
    ScriptToken token;
    OSStatus err = DescToToken(container, &token);
    SInt32 n = 0;
    if (err == noErr)
        err = entry->countElements(&token, desiredClass, &n);
    // The caller's count is written only on success.
    if (err == noErr)
        *count = n;
    return OSErr(err);
}

namespace {

// Lets CompareObjects refuse an unknown operator before any property is read or coerced. The
// numeric comparison relies on it, because its last branch is reached by elimination.
bool IsKnownOperator(DescType op) {
    switch (op) {
    case kAEEquals:
    case kAELessThan:
    case kAELessThanEquals:
    case kAEGreaterThanEquals:
    case kAEGreaterThan:
    case kAEBeginsWith:
    case kAEContains:
    case kAEEndsWith:
        return true;
    default:
        return false;
    }
}

// Decides whether CompareValues compares as text. A type missing from this table and from the
// other branches there ends in a coercion error.
bool IsTextType(DescType t) {
    const DescType kTexts[] = {typeChar,          typeCString,           FourCC("ctxt"),
                               typeEncodedString, typeStyledText,        typeIntlText,
                               typePString,       typeStyledUnicodeText, FourCC("tTXT"),
                               typeUnicodeText,   typeUTF8Text};
    for (DescType k : kTexts)
        if (k == t)
            return true;
    return false;
}

// A property an object does not have a value of (the name of an empty slot):
// such an object fails every test instead of ending the whole search.
constexpr OSStatus kPropertyHasNoValue = 1;

// Both sides brought to values of one type (step 1 of the comparison).
OSStatus BringToValues(const AEDesc* o1, const AEDesc* o2, AEDesc* v1, AEDesc* v2, bool* tokens) {
    *tokens = false;
    OSStatus err;
    // A property on the first side is read in its natural type, and that type is then imposed on
    // the other side. If the property holds a long integer, a text "12" on the other side is
    // coerced to an integer.
    if (o1->descriptorType == kScriptPropertyKind) {
        err = ResolveAndCoerceDesc(o1, typeWildCard, v1);
        if (err == paramErr)
            return kPropertyHasNoValue;
        return err != noErr ? err : ResolveAndCoerceDesc(o2, v1->descriptorType, v2);
    }
    if (o2->descriptorType == kScriptPropertyKind) {
        err = ResolveAndCoerceDesc(o2, typeWildCard, v2);
        return err != noErr ? err : ResolveAndCoerceDesc(o1, v2->descriptorType, v1);
    }
    // From here on neither side is a property. A first side outside the class table is a plain
    // value, and its type decides.
    if (FindClassRow(o1->descriptorType) < 0) {
        err = AEDuplicateDesc(o1, v1);
        return err != noErr ? err : ResolveAndCoerceDesc(o2, o1->descriptorType, v2);
    }
    // Two objects are not turned into values at all; v1 and v2 stay null and CompareObjects
    // compares the tokens.
    if (FindClassRow(o2->descriptorType) >= 0) {
        *tokens = true;
        return noErr;
    }
    // An object against a plain value: the object is coerced to the type of the value.
    err = AEDuplicateDesc(o2, v2);
    return err != noErr ? err : ResolveAndCoerceDesc(o1, o2->descriptorType, v1);
}

// Files have no order, so only equality is allowed. Two are equal when volume, parent folder and
// name agree, with case ignored in the name. The files are not opened, so an item yet to be made
// can be compared too.
OSStatus CompareFiles(DescType op, const AEDesc* a, const AEDesc* b, Boolean* result) {
    if (op != kAEEquals)
        return kMOSLCantRelateObjectsErr;
    FSSpec sa, sb;
    if (DescToFSSpec(a, &sa) != noErr || DescToFSSpec(b, &sb) != noErr)
        return errAECoercionFail;
    // If a name cannot be turned into a string the reference is null, and the test on na and nb
    // below makes the files unequal.
    const CFRef<CFStringRef> na(
        CFStringCreateWithPascalString(kCFAllocatorDefault, sa.name, kCFStringEncodingUTF8));
    const CFRef<CFStringRef> nb(
        CFStringCreateWithPascalString(kCFAllocatorDefault, sb.name, kCFStringEncodingUTF8));
    *result = sa.vRefNum == sb.vRefNum && sa.parID == sb.parID && na && nb &&
              CFStringCompare(na, nb, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    return noErr;
}

// Expects both descriptors in the same type, which CompareObjects checks first, so looking at the
// type of a is enough to choose the branch.
OSStatus CompareValues(DescType op, const AEDesc* a, const AEDesc* b, Boolean* result) {
    DescType t = a->descriptorType;
    bool equalsOnly = op == kAEEquals;
    if (t == typeFSS || t == typeAlias || t == cFile)
        return CompareFiles(op, a, b, result);
    if (t == typeBoolean || t == typeTrue || t == typeFalse || t == typeEnumerated ||
        t == typeType) {
        if (!equalsOnly)
            return kMOSLCantRelateObjectsErr;
        if (t == typeEnumerated || t == typeType) {
            auto read = t == typeEnumerated ? DescToEnum : DescToType;
            OSType ca, cb;
            if (read(a, &ca) != noErr || read(b, &cb) != noErr)
                return errAECoercionFail;
            *result = ca == cb;
            return noErr;
        }
        Boolean ba, bb;
        if (DescToBoolean(a, &ba) != noErr || DescToBoolean(b, &bb) != noErr)
            return errAECoercionFail;
        *result = ba == bb;
        return noErr;
    }
    if (t == typeSInt16 || t == typeSInt32) {
        SInt32 na, nb;
        if (DescToLong(a, &na) != noErr || DescToLong(b, &nb) != noErr)
            return errAECoercionFail;
        // Begins, contains and ends have no meaning for numbers. With these three gone, the final
        // branch of the chain below can only be "greater than".
        if (op == kAEBeginsWith || op == kAEContains || op == kAEEndsWith)
            return kMOSLCantRelateObjectsErr;
        *result = op == kAEEquals              ? na == nb
                  : op == kAELessThan          ? na < nb
                  : op == kAELessThanEquals    ? na <= nb
                  : op == kAEGreaterThanEquals ? na >= nb
                                               : na > nb;
        return noErr;
    }
    if (IsTextType(t))
        return CompareDescsAsText(op, a, b, result);
    if (t == typeQDPoint || t == typeQDRectangle || t == typeObjectSpecifier) {
        if (!equalsOnly)
            return kMOSLCantRelateObjectsErr;
        // These types are compared byte by byte in flattened form, so two specifiers that reach
        // the same object by different routes are unequal.
        Size na = AESizeOfFlattenedDesc(a), nb = AESizeOfFlattenedDesc(b);
        std::vector<char> fa(static_cast<size_t>(na)), fb(static_cast<size_t>(nb));
        AEFlattenDesc(a, fa.data(), na, nullptr);
        AEFlattenDesc(b, fb.data(), nb, nullptr);
        *result = fa == fb;
        return noErr;
    }
    return errAECoercionFail;
}

// A string of a text descriptor: UTF-16 kinds directly, others through 'itxt'.
OSStatus CopyDescString(const AEDesc* d, CFStringRef* out) {
    DescType t = d->descriptorType;
    bool unicode = t == typeStyledUnicodeText || t == typeStyledText || t == typeEncodedString ||
                   t == FourCC("tTXT") || t == typeUnicodeText;
    AEDesc c = {typeNull, nullptr};
    if (AECoerceDesc(d, unicode ? typeUnicodeText : typeIntlText, &c) != noErr)
        return errAECoercionFail;
    // The data is copied out so that the coerced descriptor can be released before the string is
    // built.
    std::vector<UInt8> bytes(size_t(AEGetDescDataSize(&c)));
    AEGetDescData(&c, bytes.data(), Size(bytes.size()));
    AEDisposeDesc(&c);
    if (unicode) {
        *out = CFStringCreateWithCharacters(kCFAllocatorDefault,
                                            reinterpret_cast<const UniChar*>(bytes.data()),
                                            CFIndex(bytes.size() / 2));
    } else if (bytes.size() >= 4) {
        // The script code picks the decoding: 0 reads as Mac Roman, anything else as UTF-8. Bytes
        // that do not fit the encoding give a null string and so an error.
        SInt16 script;
        std::memcpy(&script, bytes.data(), 2);
        *out = CFStringCreateWithBytes(
            kCFAllocatorDefault, bytes.data() + 4, CFIndex(bytes.size() - 4),
            script == 0 ? kCFStringEncodingMacRoman : kCFStringEncodingUTF8, false);
    } else {
        *out = nullptr;
    }
    return *out ? OSStatus(noErr) : OSStatus(coreFoundationUnknownErr);
}

} // namespace

// Compares two descriptors as strings for all eight operators. It can be called without going
// through CompareObjects, so it reports an unknown operator itself. The result is left untouched
// on failure.
OSStatus CompareDescsAsText(DescType oper, const AEDesc* a, const AEDesc* b, Boolean* result) {
    CFRef<CFStringRef> sa, sb;
    OSStatus err = CopyDescString(a, sa.adopt());
    if (err == noErr)
        err = CopyDescString(b, sb.adopt());
    // Case and the difference between composed and decomposed characters are ignored for every
    // operator. The localized flag applies to the ordering; the searches below mask it off.
    const CFOptionFlags options =
        kCFCompareCaseInsensitive | kCFCompareNonliteral | kCFCompareLocalized;
    if (err == noErr) {
        CFIndex la = CFStringGetLength(sa), lb = CFStringGetLength(sb);
        CFRange found = {kCFNotFound, 0};
        CFComparisonResult order = CFStringCompare(sa, sb, options);
        switch (oper) {
        case kAEEquals:
            *result = order == kCFCompareEqualTo;
            break;
        case kAELessThan:
            *result = order == kCFCompareLessThan;
            break;
        case kAELessThanEquals:
            *result = order != kCFCompareGreaterThan;
            break;
        case kAEGreaterThanEquals:
            *result = order != kCFCompareLessThan;
            break;
        case kAEGreaterThan:
            *result = order == kCFCompareGreaterThan;
            break;
        case kAEBeginsWith:
            *result = lb == 0 || (CFStringFindWithOptions(sa, sb, CFRangeMake(0, la),
                                                          options & ~kCFCompareLocalized, &found) &&
                                  found.location == 0);
            break;
        case kAEContains:
            *result = lb == 0 || CFStringFindWithOptions(sa, sb, CFRangeMake(0, la),
                                                         options & ~kCFCompareLocalized, &found);
            break;
        case kAEEndsWith:
            *result =
                lb == 0 || (CFStringFindWithOptions(
                                sa, sb, CFRangeMake(0, la),
                                (options & ~kCFCompareLocalized) | kCFCompareBackwards, &found) &&
                            found.location + found.length == la);
            break;
        default:
            err = kMOSLUnrecognisedOperatorErr;
        }
    }
    return err;
}

// Comparison callback in two steps: BringToValues settles a common type, then either the tokens or
// the values are compared. FindElementByProperty uses it as well, so a search by name or ID
// follows the same rules as a test in a script.
OSErr CompareObjects(DescType oper, const AEDesc* object1, const AEDesc* object2, Boolean* result) {
    if (!IsKnownOperator(oper))
        return kMOSLUnrecognisedOperatorErr;
    AEDesc v1 = {typeNull, nullptr}, v2 = {typeNull, nullptr};
    bool tokens = false;
    OSStatus err = BringToValues(object1, object2, &v1, &v2, &tokens);
    // The internal code ends here: it becomes a plain false with noErr, so the search moves on to
    // the next object.
    if (err == kPropertyHasNoValue) {
        *result = false;
        err = noErr;
    } else if (err == noErr && tokens) {
        AEDesc t1 = {typeNull, nullptr}, t2 = {typeNull, nullptr};
        ScriptToken a, b;
        // Both tokens are brought to the generic object class first, so that the type check below
        // compares them on the same footing.
        err = CheckTokenClass(object1, cObject, &t1);
        if (err == noErr)
            err = CheckTokenClass(object2, cObject, &t2);
        if (err == noErr && t1.descriptorType != t2.descriptorType)
            err = errAECoercionFail;
        if (err == noErr && (err = DescToToken(&t1, &a)) == noErr &&
            (err = DescToToken(&t2, &b)) == noErr)
            err = CompareTokens(oper, &a, &b, result);
        AEDisposeDesc(&t1);
        AEDisposeDesc(&t2);
    } else if (err == noErr) {
        // Coercion can return a type other than the one asked for, so equality of types is
        // confirmed before CompareValues relies on it.
        err = v1.descriptorType != v2.descriptorType ? OSStatus(errAECoercionFail)
                                                     : CompareValues(oper, &v1, &v2, result);
    }
    AEDisposeDesc(&v1);
    AEDisposeDesc(&v2);
    return OSErr(err);
}

// ---- Default element finders ----

OSStatus FindElementByProperty(const ScriptToken* container, OSType elementClass,
                               const AEDesc* value, OSType property, ScriptToken* element) {
    // The row comes from the container's class, since its callbacks do the counting and fetching.
    const ScriptClassEntry* entry = ScriptClassAt(FindClassRow(container->objectClass));
    if (!entry)
        return errAECantHandleClass;
    if (!entry->countElements || !entry->getNthElement)
        return kMOSLClassHasNoElementsOfThisTypeErr;
    SInt32 count = 0;
    OSStatus err = entry->countElements(container, elementClass, &count);
    // Walks in element order and stops at the first match, so of several elements with the same
    // name the one with the lowest position wins. Each candidate costs a property read and a
    // comparison.
    for (SInt32 i = 1; err == noErr && i <= count; ++i) {
        ScriptToken candidate;
        err = entry->getNthElement(container, elementClass, i, &candidate);
        SInt32 row = err == noErr ? FindClassRow(candidate.objectClass) : -1;
        if (err == noErr && row < 0)
            err = errAECantHandleClass;
        // The property token names the wanted property of this candidate, while row, taken from
        // the candidate's class, says how to read it.
        ScriptToken propertyToken = MakePropertyToken(candidate, property);
        AEDesc current = {typeNull, nullptr};
        Boolean equal = false;
        if (err == noErr)
            err = GetTokenData(row, &propertyToken, false, &current);
        if (err == noErr)
            err = CompareObjects(kAEEquals, &current, value, &equal);
        AEDisposeDesc(&current);
        // The element is written only for a match and is left alone on every other way out.
        if (err == noErr && equal) {
            *element = candidate;
            return noErr;
        }
    }
    return err != noErr ? err : OSStatus(errAENoSuchObject);
}

// Wraps the number in a descriptor, which holds its own copy, so that the general search can
// compare it with each element's ID property. The descriptor is released whether or not an element
// was found.
OSStatus FindElementByID(const ScriptToken* container, OSType elementClass, SInt32 id,
                         ScriptToken* element) {
    AEDesc value = {typeNull, nullptr};
    OSStatus err = AECreateDesc(typeSInt32, &id, sizeof id, &value);
    if (err == noErr)
        err = FindElementByProperty(container, elementClass, &value, pID, element);
    AEDisposeDesc(&value);
    return err;
}

// The name is passed on in whatever type the script supplied; CompareObjects coerces it to the
// type of each element's name. Where that is a text type, case is ignored, so "report" finds
// "Report".
OSStatus FindElementByName(const ScriptToken* container, OSType elementClass, const AEDesc* name,
                           ScriptToken* element) {
    return FindElementByProperty(container, elementClass, name, pName, element);
}
