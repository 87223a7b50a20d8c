// Arrays: ordered values, held through the array's call-backs (kCFType:
// retained and compared with CFEqual; null call-backs: plain pointers).
#include "platform/cf/CFInternal.h"

#include <algorithm>

namespace {

// Entry points below reach the storage through this cast and test its result for null before using
// it.
__CFArray* Arr(CFArrayRef a) {
    return PXAs<__CFArray>(a, kPXTypeIDArray);
}

// Gives null both for an array that fails the cast and for an immutable one, so a mutating
// function needs a single test. PXCFCheckMutable logs fn, the caller's name, in the second case.
__CFArray* MutableArr(CFMutableArrayRef a, const char* fn) {
    __CFArray* m = Arr(a);
    return m && PXCFCheckMutable(m->mutableArray, fn) ? m : nullptr;
}

// Store what this returns, not v itself: a retain call-back may hand back a different pointer.
const void* Hold(const __CFArray* a, const void* v) {
    return a->callBacks.retain ? a->callBacks.retain(nullptr, v) : v;
}

void Drop(const __CFArray* a, const void* v) {
    if (a->callBacks.release)
        a->callBacks.release(nullptr, v);
}

// Identity is tried first, so without an equal call-back two values match just when their pointers
// do.
bool Same(const __CFArray* a, const void* x, const void* y) {
    return x == y || (a->callBacks.equal && a->callBacks.equal(x, y));
}

// The call-backs are copied into the array, so the caller's struct need not outlive this call.
__CFArray* Make(const CFArrayCallBacks* callBacks, bool isMutable) {
    auto* a = new __CFArray();
    if (callBacks)
        a->callBacks = *callBacks;
    a->mutableArray = isMutable;
    return a;
}

} // namespace

// Describe compares the retain slot with PXRetainCallBack to learn that the values are CF objects,
// so replacing that function here would turn descriptions into "<pointer>".
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, PXRetainCallBack, PXReleaseCallBack, nullptr,
                                                PXEqualCallBack};

__CFArray::~__CFArray() {
    // Members are destroyed after this body, so callBacks is still usable by Drop here.
    for (const void* v : values)
        Drop(this, v);
}

// The cast relies on CFEqual having compared the type ids first. This array's call-backs decide,
// not those of the other.
bool __CFArray::Equals(const PXCFObject& other) const {
    auto& o = static_cast<const __CFArray&>(other);
    if (values.size() != o.values.size())
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (!Same(this, values[i], o.values[i]))
            return false;
    return true;
}

std::string __CFArray::Describe() const {
    std::string out = "(\n";
    for (size_t i = 0; i < values.size(); ++i) {
        out += "    ";
        // A value held through other call-backs may not be a CF object at all, so it is never
        // dereferenced.
        out += callBacks.retain == PXRetainCallBack ? PXDescribe(values[i]) : "<pointer>";
        out += i + 1 < values.size() ? ",\n" : "\n";
    }
    return out + ")";
}

CFTypeID CFArrayGetTypeID() {
    return kPXTypeIDArray;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
    // A null values pointer is accepted when numValues is 0, which gives an empty array.
    if (numValues < 0 || (numValues > 0 && !values))
        return nullptr;
    __CFArray* a = Make(callBacks, false);
    for (CFIndex i = 0; i < numValues; ++i)
        a->values.push_back(Hold(a, values[i]));
    return a;
}

// A shallow copy: the new array takes its own hold on each value under the source's call-backs, so
// either array can be released first.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef array) {
    __CFArray* src = Arr(array);
    if (!src)
        return nullptr;
    __CFArray* a = Make(&src->callBacks, false);
    for (const void* v : src->values)
        a->values.push_back(Hold(a, v));
    return a;
}

// The capacity argument is ignored; the array grows as needed.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
    return Make(callBacks, true);
}

// Unlike CFArrayCreateCopy, a null source yields an empty array with the CF call-backs rather than
// null.
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef array) {
    __CFArray* src = Arr(array);
    __CFArray* a = Make(src ? &src->callBacks : &kCFTypeArrayCallBacks, true);
    if (src)
        for (const void* v : src->values)
            a->values.push_back(Hold(a, v));
    return a;
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    __CFArray* a = Arr(array);
    return a ? CFIndex(a->values.size()) : 0;
}

// The value is not retained for the caller. A null result can mean a bad index or a stored null
// pointer.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex idx) {
    __CFArray* a = Arr(array);
    if (!a || idx < 0 || size_t(idx) >= a->values.size())
        return nullptr;
    return a->values[size_t(idx)];
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value) {
    __CFArray* a = Arr(array);
    if (!a || !PXRangeValid(range, a->values.size()))
        return kCFNotFound;
    // The index returned counts from the start of the array, not of the range: {2, 3} tests 2, 3
    // and 4, and a match on the first gives 2.
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        if (Same(a, a->values[size_t(i)], value))
            return i;
    return kCFNotFound;
}

Boolean CFArrayContainsValue(CFArrayRef array, CFRange range, const void* value) {
    return CFArrayGetFirstIndexOfValue(array, range, value) != kCFNotFound;
}

void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier,
                          void* context) {
    __CFArray* a = Arr(array);
    if (!a || !applier || !PXRangeValid(range, a->values.size()))
        return;
    // A snapshot: the applier may not change the array, but must not crash us if it does.
    std::vector<const void*> snapshot(a->values.begin() + range.location,
                                      a->values.begin() + range.location + range.length);
    for (const void* v : snapshot)
        applier(v, context);
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    if (__CFArray* a = MutableArr(array, "CFArrayAppendValue"))
        a->values.push_back(Hold(a, value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex idx, const void* value) {
    __CFArray* a = MutableArr(array, "CFArrayInsertValueAtIndex");
    // An index equal to the count appends. Hold runs after the checks, so a refused index leaves
    // no stray retain behind.
    if (a && idx >= 0 && size_t(idx) <= a->values.size())
        a->values.insert(a->values.begin() + idx, Hold(a, value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex idx, const void* value) {
    __CFArray* a = MutableArr(array, "CFArraySetValueAtIndex");
    if (!a || idx < 0 || size_t(idx) > a->values.size())
        return;
    // The new value is held before the old one is dropped. If both are the same object and the
    // array has its last reference, the reverse order would destroy it before it was stored again.
    const void* held = Hold(a, value);
    // One past the end appends: with 3 values, index 3 adds a fourth and index 4 is ignored.
    if (size_t(idx) == a->values.size()) {
        a->values.push_back(held);
        return;
    }
    const void* old = a->values[size_t(idx)];
    a->values[size_t(idx)] = held;
    Drop(a, old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex idx) {
    __CFArray* a = MutableArr(array, "CFArrayRemoveValueAtIndex");
    if (!a || idx < 0 || size_t(idx) >= a->values.size())
        return;
    // The slot is erased before Drop, since a release call-back can run other code, which must not
    // find the dying value in the array.
    const void* old = a->values[size_t(idx)];
    a->values.erase(a->values.begin() + idx);
    Drop(a, old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef array) {
    __CFArray* a = MutableArr(array, "CFArrayRemoveAllValues");
    if (!a)
        return;
    std::vector<const void*> old;
    // The array is already empty when the first release call-back runs, so code reached from there
    // sees a consistent state.
    old.swap(a->values);
    for (const void* v : old)
        Drop(a, v);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef array, CFIndex idx1, CFIndex idx2) {
    __CFArray* a = MutableArr(array, "CFArrayExchangeValuesAtIndices");
    CFIndex n = a ? CFIndex(a->values.size()) : 0;
    // Both holds stay within the array, so nothing is retained or released. Equal indices change
    // nothing.
    if (a && idx1 >= 0 && idx2 >= 0 && idx1 < n && idx2 < n)
        std::swap(a->values[size_t(idx1)], a->values[size_t(idx2)]);
}

void CFArrayAppendArray(CFMutableArrayRef array, CFArrayRef other, CFRange otherRange) {
    __CFArray* a = MutableArr(array, "CFArrayAppendArray");
    __CFArray* o = Arr(other);
    if (!a || !o || !PXRangeValid(otherRange, o->values.size()))
        return;
    // The pointers are copied out first because other may be the same array, whose iterators
    // push_back can invalidate. Appending [a, b] to itself gives [a, b, a, b].
    std::vector<const void*> add(o->values.begin() + otherRange.location,
                                 o->values.begin() + otherRange.location + otherRange.length);
    for (const void* v : add)
        a->values.push_back(Hold(a, v));
}

void CFArraySortValues(CFMutableArrayRef array, CFRange range, CFComparatorFunction comparator,
                       void* context) {
    __CFArray* a = MutableArr(array, "CFArraySortValues");
    if (!a || !comparator || !PXRangeValid(range, a->values.size()))
        return;
    auto first = a->values.begin() + range.location;
    // The sort moves pointers without touching reference counts. Values that compare equal keep
    // their order, and comparator must rank values consistently, as std::stable_sort requires.
    std::stable_sort(first, first + range.length, [&](const void* x, const void* y) {
        return comparator(x, y, context) == kCFCompareLessThan;
    });
}
