// Property lists holding every kind of value, nested.
#include "fuzz/support/Seeds.h"

#include "platform/cf/CFRef.h"

namespace {

// Adds a value made for the dictionary, which keeps it.
void Add(CFMutableDictionaryRef dict, const char* key, CFTypeRef made) {
    // Takes over the caller's reference and releases it on return; the dictionary's value
    // callbacks hold a retain of their own.
    const CFRef<CFTypeRef> value(made);
    CFRef<CFStringRef> k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    CFDictionarySetValue(dict, k, value);
}

CFNumberRef Number(CFNumberType type, const void* value) {
    return CFNumberCreate(nullptr, type, value);
}

} // namespace

PX_FUZZ_SEEDS(plist) {
    CFRef<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // The three integers need different widths: -5 fits one byte, 70000 is beyond 16 bits, and
    // minus 2 to the 40th is beyond 32.
    SInt8 small = -5;
    SInt32 medium = 70000;
    SInt64 large = -(SInt64(1) << 40);
    double real = 2.5;
    Add(dict, "Text",
        CFStringCreateWithCString(nullptr, "Dock \xC3\xA9t\xC3\xA9", kCFStringEncodingUTF8));
    Add(dict, "Small", Number(kCFNumberSInt8Type, &small));
    Add(dict, "Medium", Number(kCFNumberSInt32Type, &medium));
    Add(dict, "Large", Number(kCFNumberSInt64Type, &large));
    Add(dict, "Real", Number(kCFNumberDoubleType, &real));
    // Add gives up one reference, so the shared constant is retained first to keep the count
    // balanced.
    Add(dict, "Flag", CFRetain(kCFBooleanTrue));
    Add(dict, "When", CFDateCreate(nullptr, 600000000.0));
    const UInt8 bytes[] = {0, 1, 2, 0xFF, 'z', 'l', 'i', 'b'};
    Add(dict, "Bytes", CFDataCreate(nullptr, bytes, sizeof bytes));
    // A copy, because the list goes back into dict below: holding dict itself would make a cycle,
    // which no property list can express.
    CFRef<CFMutableDictionaryRef> inner(CFDictionaryCreateMutableCopy(nullptr, 0, dict));
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(list, inner);
    CFArrayAppendValue(list, kCFBooleanFalse);
    Add(dict, "List", CFArrayCreateCopy(nullptr, list));
    PXSeeds seeds;
    PXAddPropertyListSeeds(seeds, dict);
    // The list is also written by itself, giving seeds whose root is an array.
    PXAddPropertyListSeeds(seeds, list);
    return seeds;
}
