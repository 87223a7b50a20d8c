// Object support: object specifiers and their parts, the table of object
// accessors, and the resolver that turns a specifier into a token by calling
// the accessors from the outermost container inwards. Where an accessor
// leaves a test, whose or relative-position form to the platform, the
// resolver walks the container's elements itself with the program's counting
// and comparison callbacks. Specifiers come from outside: their nesting is
// bounded.
#include "platform/appleevents/AEInternal.h"

#include <glib.h>

#include <map>
#include <utility>

namespace {

struct AccessorEntry {
    OSLAccessorUPP accessor;
    SRefCon refcon;
};

struct ObjectSupport {
    std::map<std::pair<DescType, DescType>, AccessorEntry> accessors;
    OSLCompareUPP compare = nullptr;
    OSLCountUPP count = nullptr;
    OSLDisposeTokenUPP disposeToken = nullptr;
    // Resolution state: the containers being accessed (for 'ccnt') and the
    // objects being examined by a test (for 'exmn'), innermost last.
    std::vector<const AEDesc*> containers;
    std::vector<const AEDesc*> examined;
    int depth = 0;
};

ObjectSupport& OSL() {
    static ObjectSupport state;
    return state;
}

constexpr int kMaxResolveDepth = 2 * kPXAEMaxNestingDepth;

// Bounds the recursion of one resolution, across nested AEResolve calls.
struct DepthGuard {
    bool ok;
    DepthGuard() : ok(++OSL().depth <= kMaxResolveDepth) {}
    ~DepthGuard() { --OSL().depth; }
};

template <class T> struct StackGuard {
    std::vector<T>& stack;
    StackGuard(std::vector<T>& s, T v) : stack(s) { stack.push_back(v); }
    ~StackGuard() { stack.pop_back(); }
};

void DisposeTokenDesc(AEDesc* token) {
    if (OSL().disposeToken && !pxae::IsNull(token)) {
        OSL().disposeToken(token);
        AEInitializeDesc(token);
    } else {
        AEDisposeDesc(token);
    }
}

const AccessorEntry* FindAccessor(DescType desired, DescType container) {
    const std::pair<DescType, DescType> keys[] = {{desired, container},
                                                  {desired, typeWildCard},
                                                  {typeWildCard, container},
                                                  {typeWildCard, typeWildCard}};
    for (const auto& key : keys) {
        auto it = OSL().accessors.find(key);
        if (it != OSL().accessors.end())
            return &it->second;
    }
    return nullptr;
}

// An accessor's refusal of a form, which the resolver then takes on itself
// where it can.
bool AccessorDeclined(OSErr err) {
    return err == errAEEventNotHandled || err == errAEBadKeyForm || err == errAEAccessorNotFound;
}

OSErr GetCode(const AERecord* rec, AEKeyword key, DescType type, FourCharCode* code) {
    return AEGetKeyPtr(rec, key, type, nullptr, code, sizeof *code, nullptr);
}

OSErr CallAccessor(DescType desired, const AEDesc* container, DescType containerClass,
                   DescType form, const AEDesc* keyData, AEDesc* token);
OSErr ResolveSpec(const AEDesc* specRec, AEDesc* token);

// Resolves an operand of a test: an object specifier, the examined object,
// or a plain value (duplicated).
OSErr ResolveOperand(const AEDesc* operand, AEDesc* out) {
    if (operand->descriptorType == typeObjectSpecifier)
        return ResolveSpec(operand, out);
    if (operand->descriptorType == typeObjectBeingExamined) {
        if (OSL().examined.empty())
            return errAEBadTestKey;
        return pxae::Duplicate(OSL().examined.back(), out);
    }
    return pxae::Duplicate(operand, out);
}

OSErr EvaluateTest(const AEDesc* test, bool* result);

OSErr EvaluateComparison(const AEDesc* test, bool* result) {
    DescType op;
    OSErr err = GetCode(test, keyAECompOperator, typeEnumerated, &op);
    if (err != noErr)
        return errAEBadTestKey;
    AEDesc raw1, raw2, obj1 = {typeNull, nullptr}, obj2 = {typeNull, nullptr};
    err = AEGetKeyDesc(test, keyAEObject1, typeWildCard, &raw1);
    if (err != noErr)
        return errAEBadTestKey;
    err = AEGetKeyDesc(test, keyAEObject2, typeWildCard, &raw2);
    if (err == noErr)
        err = ResolveOperand(&raw1, &obj1);
    if (err == noErr)
        err = ResolveOperand(&raw2, &obj2);
    AEDisposeDesc(&raw1);
    AEDisposeDesc(&raw2);
    if (err == noErr && !OSL().compare)
        err = errAEEventNotHandled;
    Boolean answer = false;
    if (err == noErr)
        err = OSL().compare(op, &obj1, &obj2, &answer);
    DisposeTokenDesc(&obj1);
    DisposeTokenDesc(&obj2);
    *result = answer != 0;
    return err;
}

OSErr EvaluateLogical(const AEDesc* test, bool* result) {
    DescType op;
    OSErr err = GetCode(test, keyAELogicalOperator, typeEnumerated, &op);
    if (err != noErr)
        return errAEBadTestKey;
    AEDesc terms = {typeNull, nullptr};
    err = AEGetKeyDesc(test, keyAELogicalTerms, typeAEList, &terms);
    if (err != noErr)
        return errAEBadTestKey;
    long count = 0;
    AECountItems(&terms, &count);
    if (op == kAENOT && count != 1)
        err = errAEBadTestKey;
    else if (op != kAENOT && op != kAEAND && op != kAEOR)
        err = errAENoSuchLogical;
    bool value = op == kAEAND;
    for (long i = 1; err == noErr && i <= count; ++i) {
        AEDesc term = {typeNull, nullptr};
        err = AEGetNthDesc(&terms, i, typeWildCard, nullptr, &term);
        bool termValue = false;
        if (err == noErr)
            err = EvaluateTest(&term, &termValue);
        AEDisposeDesc(&term);
        if (err != noErr)
            break;
        if (op == kAENOT)
            value = !termValue;
        else if (op == kAEAND && !termValue)
            value = false, i = count; // decided
        else if (op == kAEOR && termValue)
            value = true, i = count;
    }
    AEDisposeDesc(&terms);
    *result = value;
    return err;
}

OSErr EvaluateTest(const AEDesc* test, bool* result) {
    DepthGuard guard;
    if (!guard.ok)
        return errAECorruptData;
    if (test->descriptorType == typeCompDescriptor && AECheckIsRecord(test))
        return EvaluateComparison(test, result);
    if (test->descriptorType == typeLogicalDescriptor && AECheckIsRecord(test))
        return EvaluateLogical(test, result);
    return errAEBadTestKey;
}

OSErr CountElements(DescType desired, const AEDesc* container, DescType containerClass,
                    long* count) {
    if (!OSL().count)
        return errAEEventNotHandled;
    OSErr err = OSL().count(desired, containerClass, container, count);
    if (err == noErr && *count < 0)
        err = errAENegativeCount;
    return err;
}

OSErr GetElement(DescType desired, const AEDesc* container, DescType containerClass, long index,
                 AEDesc* token) {
    SInt32 i = SInt32(index);
    AEDesc key = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeSInt32, &i, sizeof i, &key);
    if (err == noErr)
        err = CallAccessor(desired, container, containerClass, formAbsolutePosition, &key, token);
    AEDisposeDesc(&key);
    return err;
}

// Every element of the container that passes the test, as a list of tokens.
OSErr CollectMatches(DescType desired, const AEDesc* container, DescType containerClass,
                     const AEDesc* test, AEDescList* matches) {
    long count = 0;
    OSErr err = CountElements(desired, container, containerClass, &count);
    if (err == noErr)
        err = AECreateList(nullptr, 0, false, matches);
    for (long i = 1; err == noErr && i <= count; ++i) {
        AEDesc element = {typeNull, nullptr};
        err = GetElement(desired, container, containerClass, i, &element);
        if (err != noErr)
            break;
        bool pass = false;
        {
            StackGuard<const AEDesc*> examining(OSL().examined, &element);
            err = EvaluateTest(test, &pass);
        }
        if (err == noErr && pass)
            err = AEPutDesc(matches, 0, &element);
        else if (err == noErr)
            DisposeTokenDesc(&element); // tokens of the list are disposed with it
        AEDisposeDesc(&element);
    }
    if (err != noErr)
        AEDisposeDesc(matches);
    return err;
}

// The index of a whose specifier applied to the matches: one of them, or all.
OSErr PickMatch(AEDescList* matches, const AEDesc* index, AEDesc* token) {
    long count = 0;
    AECountItems(matches, &count);
    long pick = 0;
    if (index->descriptorType == typeAbsoluteOrdinal) {
        FourCharCode ordinal = 0;
        AEGetDescData(index, &ordinal, sizeof ordinal);
        if (ordinal == kAEAll) {
            *token = *matches;
            AEInitializeDesc(matches);
            return noErr;
        }
        if (ordinal == kAEFirst)
            pick = 1;
        else if (ordinal == kAELast)
            pick = count;
        else if (ordinal == kAEMiddle)
            pick = (count + 1) / 2;
        else if (ordinal == kAEAny)
            pick = count > 0 ? long(g_random_int_range(1, int(count) + 1)) : 0;
        else
            return errAECoercionFail;
    } else {
        SInt32 n = 0;
        if (AEGetDescData(index, &n, sizeof n) != noErr || AEGetDescDataSize(index) != 4 ||
            index->descriptorType != typeSInt32)
            return errAEBadTestKey;
        pick = n < 0 ? count + n + 1 : n;
    }
    if (pick < 1 || pick > count)
        return errAENoSuchObject;
    return AEGetNthDesc(matches, pick, typeWildCard, nullptr, token);
}

OSErr ResolveTestForm(DescType desired, const AEDesc* container, DescType containerClass,
                      DescType form, const AEDesc* keyData, AEDesc* token) {
    AEDesc test = {typeNull, nullptr}, index = {typeNull, nullptr};
    OSErr err = noErr;
    if (form == formTest) {
        err = pxae::Duplicate(keyData, &test);
        FourCharCode all = kAEAll;
        if (err == noErr)
            err = AECreateDesc(typeAbsoluteOrdinal, &all, sizeof all, &index);
    } else {
        if (!AECheckIsRecord(keyData))
            return errAEBadTestKey;
        err = AEGetKeyDesc(keyData, keyAETest, typeWildCard, &test);
        if (err == noErr)
            err = AEGetKeyDesc(keyData, keyAEIndex, typeWildCard, &index);
        if (err != noErr)
            err = errAEBadTestKey;
        else if (index.descriptorType != typeAbsoluteOrdinal) {
            AEDesc asLong = {typeNull, nullptr};
            if (AECoerceDesc(&index, typeSInt32, &asLong) != noErr)
                err = errAEBadTestKey;
            AEDisposeDesc(&index);
            index = asLong;
        }
    }
    AEDesc matches = {typeNull, nullptr};
    if (err == noErr)
        err = CollectMatches(desired, container, containerClass, &test, &matches);
    if (err == noErr)
        err = PickMatch(&matches, &index, token);
    AEDisposeDesc(&matches);
    AEDisposeDesc(&test);
    AEDisposeDesc(&index);
    return err;
}

OSErr CallAccessor(DescType desired, const AEDesc* container, DescType containerClass,
                   DescType form, const AEDesc* keyData, AEDesc* token) {
    AEInitializeDesc(token);
    DepthGuard guard;
    if (!guard.ok)
        return errAECorruptData;
    const AccessorEntry* entry = FindAccessor(desired, containerClass);
    OSErr err = errAEAccessorNotFound;
    if (entry) {
        StackGuard<const AEDesc*> inside(OSL().containers, container);
        err = entry->accessor(desired, container, containerClass, form, keyData, token,
                              entry->refcon);
    }
    if (AccessorDeclined(err) && (form == formTest || form == formWhose)) {
        AEDisposeDesc(token);
        err = ResolveTestForm(desired, container, containerClass, form, keyData, token);
    }
    if (err != noErr)
        AEDisposeDesc(token);
    return err;
}

// Resolves the container part of a specifier into a token.
OSErr ResolveContainer(const AEDesc* from, AEDesc* token) {
    switch (from->descriptorType) {
    case typeObjectSpecifier:
        return ResolveSpec(from, token);
    case typeCurrentContainer:
        if (OSL().containers.empty())
            return errAENoSuchObject;
        return pxae::Duplicate(OSL().containers.back(), token);
    case typeObjectBeingExamined:
        if (OSL().examined.empty())
            return errAEBadTestKey;
        return pxae::Duplicate(OSL().examined.back(), token);
    default:
        return pxae::Duplicate(from, token); // the null container, or a token given directly
    }
}

// "the element after (before) X": X's place among the elements of its own container.
OSErr ResolveRelative(DescType desired, const AEDesc* from, const AEDesc* fromToken,
                      const AEDesc* keyData, AEDesc* token) {
    FourCharCode which = 0;
    if (AEGetDescData(keyData, &which, sizeof which) != noErr ||
        (which != kAENext && which != kAEPrevious))
        return errAECoercionFail;
    if (from->descriptorType != typeObjectSpecifier || !OSL().compare)
        return errAEBadKeyForm;
    AEDesc outerSpec, outer = {typeNull, nullptr};
    OSErr err = AEGetKeyDesc(from, keyAEContainer, typeWildCard, &outerSpec);
    if (err == noErr)
        err = ResolveContainer(&outerSpec, &outer);
    AEDisposeDesc(&outerSpec);
    long count = 0, found = 0;
    if (err == noErr)
        err = CountElements(desired, &outer, outer.descriptorType, &count);
    for (long i = 1; err == noErr && found == 0 && i <= count; ++i) {
        AEDesc element = {typeNull, nullptr};
        err = GetElement(desired, &outer, outer.descriptorType, i, &element);
        Boolean same = false;
        if (err == noErr)
            err = OSL().compare(kAEEquals, &element, fromToken, &same);
        DisposeTokenDesc(&element);
        if (err == errAECoercionFail) // an element of another kind is not X
            err = noErr;
        if (same)
            found = i;
    }
    long target = which == kAENext ? found + 1 : found - 1;
    if (err == noErr && (found == 0 || target < 1 || target > count))
        err = errAENoSuchObject;
    if (err == noErr)
        err = GetElement(desired, &outer, outer.descriptorType, target, token);
    DisposeTokenDesc(&outer);
    return err;
}

OSErr ResolveSpec(const AEDesc* specRec, AEDesc* token) {
    AEInitializeDesc(token);
    DepthGuard guard;
    if (!guard.ok)
        return errAECorruptData;
    if (specRec->descriptorType != typeObjectSpecifier || !AECheckIsRecord(specRec))
        return errAENotAnObjSpec;
    DescType desired, form;
    AEDesc from, keyData;
    if (GetCode(specRec, keyAEDesiredClass, typeType, &desired) != noErr ||
        GetCode(specRec, keyAEKeyForm, typeEnumerated, &form) != noErr)
        return errAENotAnObjSpec;
    if (AEGetKeyDesc(specRec, keyAEContainer, typeWildCard, &from) != noErr)
        return errAENotAnObjSpec;
    if (AEGetKeyDesc(specRec, keyAEKeyData, typeWildCard, &keyData) != noErr) {
        AEDisposeDesc(&from);
        return errAENotAnObjSpec;
    }
    AEDesc container = {typeNull, nullptr};
    OSErr err = ResolveContainer(&from, &container);
    if (err == noErr) {
        err = CallAccessor(desired, &container, container.descriptorType, form, &keyData, token);
        if (AccessorDeclined(err) && form == formRelativePosition)
            err = ResolveRelative(desired, &from, &container, &keyData, token);
        DisposeTokenDesc(&container);
    }
    AEDisposeDesc(&from);
    AEDisposeDesc(&keyData);
    return err;
}

} // namespace

OSErr AEObjectInit() {
    return noErr;
}

OSErr AESetObjectCallbacks(OSLCompareUPP compareProc, OSLCountUPP countProc,
                           OSLDisposeTokenUPP disposeTokenProc, OSLGetMarkTokenUPP, OSLMarkUPP,
                           OSLAdjustMarksUPP, OSLGetErrDescUPP) {
    OSL().compare = compareProc;
    OSL().count = countProc;
    OSL().disposeToken = disposeTokenProc;
    return noErr;
}

OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType,
                              OSLAccessorUPP accessor, SRefCon refcon, Boolean) {
    if (!accessor)
        return paramErr;
    OSL().accessors[{desiredClass, containerType}] = AccessorEntry{accessor, refcon};
    return noErr;
}

OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP accessor,
                             Boolean) {
    auto it = OSL().accessors.find({desiredClass, containerType});
    if (it == OSL().accessors.end() || (accessor && it->second.accessor != accessor))
        return errAEAccessorNotFound;
    OSL().accessors.erase(it);
    return noErr;
}

OSErr AEResolve(const AEDesc* objectSpecifier, SInt16, AEDesc* theToken) {
    if (!objectSpecifier || !theToken)
        return paramErr;
    return ResolveSpec(objectSpecifier, theToken);
}

OSErr AECallObjectAccessor(DescType desiredClass, const AEDesc* containerToken,
                           DescType containerClass, DescType keyForm, const AEDesc* keyData,
                           AEDesc* token) {
    if (!containerToken || !keyData || !token)
        return paramErr;
    return CallAccessor(desiredClass, containerToken, containerClass, keyForm, keyData, token);
}

OSErr AEDisposeToken(AEDesc* theToken) {
    if (!theToken)
        return paramErr;
    DisposeTokenDesc(theToken);
    return noErr;
}

// ---- Building specifiers ----

namespace {

void DisposeInputs(bool dispose, AEDesc* a, AEDesc* b) {
    if (!dispose)
        return;
    if (a)
        AEDisposeDesc(a);
    if (b)
        AEDisposeDesc(b);
}

// A record of the given type with up to three keyed items.
OSErr MakeRecord(DescType type, AEKeyword k1, const AEDesc* d1, AEKeyword k2, const AEDesc* d2,
                 AEKeyword k3, const AEDesc* d3, AEDesc* out) {
    AEInitializeDesc(out);
    AERecord rec = {typeNull, nullptr};
    OSErr err = AECreateList(nullptr, 0, true, &rec);
    if (err == noErr && d1)
        err = AEPutKeyDesc(&rec, k1, d1);
    if (err == noErr && d2)
        err = AEPutKeyDesc(&rec, k2, d2);
    if (err == noErr && d3)
        err = AEPutKeyDesc(&rec, k3, d3);
    if (err != noErr) {
        AEDisposeDesc(&rec);
        return err;
    }
    rec.descriptorType = type;
    *out = rec;
    return noErr;
}

} // namespace

OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm,
                         AEDesc* keyData, Boolean disposeInputs, AEDesc* objSpecifier) {
    if (!objSpecifier || !keyData) {
        DisposeInputs(disposeInputs, theContainer, keyData);
        return paramErr;
    }
    AEDesc want, form, nullDesc = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeType, &desiredClass, 4, &want);
    if (err == noErr)
        err = AECreateDesc(typeEnumerated, &keyForm, 4, &form);
    if (err == noErr)
        err =
            MakeRecord(typeObjectSpecifier, keyAEDesiredClass, &want, keyAEContainer,
                       theContainer ? theContainer : &nullDesc, keyAEKeyForm, &form, objSpecifier);
    if (err == noErr)
        err = AEPutKeyDesc(objSpecifier, keyAEKeyData, keyData);
    if (err != noErr)
        AEDisposeDesc(objSpecifier);
    AEDisposeDesc(&want);
    AEDisposeDesc(&form);
    DisposeInputs(disposeInputs, theContainer, keyData);
    return err;
}

OSErr CreateOffsetDescriptor(long theOffset, AEDesc* theDescriptor) {
    SInt32 offset = SInt32(theOffset);
    return AECreateDesc(typeSInt32, &offset, sizeof offset, theDescriptor);
}

OSErr CreateCompDescriptor(DescType comparisonOperator, AEDesc* operand1, AEDesc* operand2,
                           Boolean disposeInputs, AEDesc* theDescriptor) {
    OSErr err = paramErr;
    if (theDescriptor && operand1 && operand2) {
        AEDesc op = {typeNull, nullptr};
        err = AECreateDesc(typeEnumerated, &comparisonOperator, 4, &op);
        if (err == noErr)
            err = MakeRecord(typeCompDescriptor, keyAECompOperator, &op, keyAEObject1, operand1,
                             keyAEObject2, operand2, theDescriptor);
        AEDisposeDesc(&op);
    }
    DisposeInputs(disposeInputs, operand1, operand2);
    return err;
}

OSErr CreateLogicalDescriptor(AEDescList* theLogicalTerms, DescType theLogicOperator,
                              Boolean disposeInputs, AEDesc* theDescriptor) {
    OSErr err = paramErr;
    if (theDescriptor && theLogicalTerms) {
        AEDesc op = {typeNull, nullptr};
        err = AECreateDesc(typeEnumerated, &theLogicOperator, 4, &op);
        if (err == noErr)
            err = MakeRecord(typeLogicalDescriptor, keyAELogicalOperator, &op, keyAELogicalTerms,
                             theLogicalTerms, 0, nullptr, theDescriptor);
        AEDisposeDesc(&op);
    }
    DisposeInputs(disposeInputs, theLogicalTerms, nullptr);
    return err;
}

OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs,
                            AEDesc* theDescriptor) {
    OSErr err = paramErr;
    if (theDescriptor && rangeStart && rangeStop)
        err = MakeRecord(typeRangeDescriptor, keyAERangeStart, rangeStart, keyAERangeStop,
                         rangeStop, 0, nullptr, theDescriptor);
    DisposeInputs(disposeInputs, rangeStart, rangeStop);
    return err;
}
