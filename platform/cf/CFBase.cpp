// The object model shared by every CF value: reference counts, type ids,
// equality, hashing and descriptions; plus the singletons (allocators,
// kCFNull, the Booleans) and dates.
#include "platform/cf/CFInternal.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

struct NullObject : PXCFObject {
    NullObject() : PXCFObject(kPXTypeIDNull, true) {}
    std::string Describe() const override { return "<CFNull>"; }
};

struct BooleanObject : PXCFObject {
    explicit BooleanObject(bool v) : PXCFObject(kPXTypeIDBoolean, true), value(v) {}
    std::string Describe() const override { return value ? "true" : "false"; }
    CFHashCode Hash() const override { return value ? 1 : 0; }
    bool value;
};

// These objects have static storage, so delete must never reach them; CFRetain and CFRelease skip
// the count of an immortal object.
__CFAllocator gDefaultAllocator;
__CFAllocator gNullAllocator;
NullObject gNull;
BooleanObject gTrue(true);
BooleanObject gFalse(false);

} // namespace

// kCFAllocatorDefault is null, as callers pass NULL for it interchangeably.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorNull = &gNullAllocator;
// The static_cast settles the address of the PXCFObject base; the reinterpret_cast then changes
// the pointer's type alone.
const CFNullRef kCFNull = reinterpret_cast<CFNullRef>(static_cast<PXCFObject*>(&gNull));
const CFBooleanRef kCFBooleanTrue =
    reinterpret_cast<CFBooleanRef>(static_cast<PXCFObject*>(&gTrue));
const CFBooleanRef kCFBooleanFalse =
    reinterpret_cast<CFBooleanRef>(static_cast<PXCFObject*>(&gFalse));

CFTypeRef CFRetain(CFTypeRef cf) {
    if (!cf)
        return nullptr;
    const PXCFObject* o = PXObj(cf);
    // Relaxed order is enough, as the caller must already hold a reference that keeps the object
    // alive.
    if (!o->immortal)
        const_cast<PXCFObject*>(o)->refCount.fetch_add(1, std::memory_order_relaxed);
    return cf;
}

void CFRelease(CFTypeRef cf) {
    if (!cf)
        return;
    PXCFObject* o = const_cast<PXCFObject*>(PXObj(cf));
    if (o->immortal)
        return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire and release ordering makes other threads' earlier writes visible before the
    // destructor runs.
    if (o->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete o;
}

// A momentary value: another thread may change it before the caller looks. Immortal objects report
// 0x7fffffff.
CFIndex CFGetRetainCount(CFTypeRef cf) {
    if (!cf)
        return 0;
    const PXCFObject* o = PXObj(cf);
    return o->immortal ? CFIndex(0x7fffffff) : o->refCount.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    return cf ? PXObj(cf)->typeID : 0;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    // Identity also settles the case of two nulls, which count as equal.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const PXCFObject* x = PXObj(a);
    const PXCFObject* y = PXObj(b);
    // The type ids must match before Equals is called, because overrides such as __CFDate::Equals
    // cast the other object without a check.
    return x->typeID == y->typeID && x->Equals(*y);
}

CFHashCode CFHash(CFTypeRef cf) {
    return cf ? PXObj(cf)->Hash() : 0;
}

// Null gets a printable text here, whereas CFCopyDescription returns null for it.
std::string PXDescribe(CFTypeRef cf) {
    return cf ? PXObj(cf)->Describe() : "(null)";
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
    if (!cf)
        return nullptr;
    return PXStringCreateUTF8(PXDescribe(cf));
}

void CFShow(CFTypeRef cf) {
    std::string text = PXDescribe(cf);
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Matches the retain call-back's signature; the allocator is ignored.
const void* PXRetainCallBack(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}

void PXReleaseCallBack(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

Boolean PXEqualCallBack(const void* a, const void* b) {
    return CFEqual(a, b);
}

// Reports the attempt on stderr and returns the flag, leaving it to the caller to stop when it is
// false.
bool PXCFCheckMutable(bool isMutable, const char* function) {
    if (!isMutable)
        std::fprintf(stderr, "%s: attempt to change an immutable value; ignored\n", function);
    return isMutable;
}

CFTypeID CFNullGetTypeID() {
    return kPXTypeIDNull;
}
CFTypeID CFBooleanGetTypeID() {
    return kPXTypeIDBoolean;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    auto* b = PXAs<BooleanObject>(boolean, kPXTypeIDBoolean);
    return b && b->value;
}

// ---- Dates ----

CFTypeID CFDateGetTypeID() {
    return kPXTypeIDDate;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The system clock counts from 1970 and CF time from the start of 2001, hence the subtraction.
    // This is wall-clock time, so it can jump when the clock is set.
    return double(ts.tv_sec) - kCFAbsoluteTimeIntervalSince1970 + double(ts.tv_nsec) * 1e-9;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
    return new __CFDate(at);
}

// A failed cast gives 0, which is also a valid moment, so the result cannot reveal the failure.
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date) {
    auto* d = PXAs<__CFDate>(date, kPXTypeIDDate);
    return d ? d->at : 0;
}

// The unused third parameter gives this the shape of a CFComparatorFunction. A NaN time is neither
// less nor greater, so it compares as equal.
CFComparisonResult CFDateCompare(CFDateRef a, CFDateRef b, void*) {
    double x = CFDateGetAbsoluteTime(a), y = CFDateGetAbsoluteTime(b);
    return x < y ? kCFCompareLessThan : x > y ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

bool __CFDate::Equals(const PXCFObject& other) const {
    return at == static_cast<const __CFDate&>(other).at;
}

CFHashCode __CFDate::Hash() const {
    // Dates within one second share a hash, which is allowed since Equals tells them apart: 1.2
    // and 1.9 both give 1.
    return CFHashCode(SInt64(std::floor(at)));
}

std::string __CFDate::Describe() const {
    // floor keeps moments before 2001 in the right second: -0.5 becomes -1 and prints as
    // 2000-12-31 23:59:59, where truncation would print midnight.
    double whole = std::floor(at);
    time_t t = time_t(whole + kCFAbsoluteTimeIntervalSince1970);
    tm parts{};
    gmtime_r(&t, &parts);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return buf;
}
