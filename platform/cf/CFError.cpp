// Errors: a domain, a code and a userInfo dictionary with the description.
#include "platform/cf/CFInternal.h"

// The value behind CFErrorRef. It owns one reference each to domain and userInfo, which
// CFErrorCreate fills in after construction and the destructor gives back.
struct __CFError : PXCFObject {
    __CFError() : PXCFObject(kPXTypeIDError) {}
    ~__CFError() override {
        CFRelease(domain);
        CFRelease(userInfo);
    }
    bool Equals(const PXCFObject& other) const override {
        auto& o = static_cast<const __CFError&>(other);
        // The integer codes are compared first, so differing errors often avoid the string and
        // dictionary comparisons.
        return code == o.code && CFEqual(domain, o.domain) && CFEqual(userInfo, o.userInfo);
    }
    // Errors that differ only in domain or userInfo share a hash; Equals separates them.
    CFHashCode Hash() const override { return CFHashCode(code); }
    std::string Describe() const override {
        // Description() hands over a reference, so it is released once the UTF-8 copy is made.
        CFStringRef text = Description();
        std::string utf8 = PXStringUTF8(text);
        CFRelease(text);
        return utf8;
    }
    CFStringRef Description() const;

    CFStringRef domain = nullptr;
    CFIndex code = 0;
    CFDictionaryRef userInfo = nullptr;
};

namespace {

__CFError* Err(CFErrorRef e) {
    return PXAs<__CFError>(e, kPXTypeIDError);
}

} // namespace

const CFErrorDomain kCFErrorDomainPOSIX = CFSTR("NSPOSIXErrorDomain");
const CFErrorDomain kCFErrorDomainOSStatus = CFSTR("NSOSStatusErrorDomain");
const CFErrorDomain kCFErrorDomainCocoa = CFSTR("NSCocoaErrorDomain");
const CFStringRef kCFErrorLocalizedDescriptionKey = CFSTR("NSLocalizedDescription");

// Returns a reference the caller must release on both paths: the stored text is retained, and the
// fallback is newly created.
CFStringRef __CFError::Description() const {
    CFTypeRef text = CFDictionaryGetValue(userInfo, kCFErrorLocalizedDescriptionKey);
    if (CFGetTypeID(text) == CFStringGetTypeID())
        return static_cast<CFStringRef>(CFRetain(text));
    // Code 4 in the Cocoa domain reads "(NSCocoaErrorDomain error 4.)" at the end.
    return CFStringCreateWithFormat(
        nullptr, nullptr, CFSTR("The operation couldn\u2019t be completed. (%@ error %ld.)"),
        domain, long(code));
}

CFTypeID CFErrorGetTypeID() {
    return kPXTypeIDError;
}

CFErrorRef CFErrorCreate(CFAllocatorRef, CFErrorDomain domain, CFIndex code,
                         CFDictionaryRef userInfo) {
    if (!domain)
        return nullptr;
    auto* e = new __CFError();
    // Domain and userInfo are copied, so later changes to mutable originals do not reach the
    // error.
    e->domain = CFStringCreateCopy(nullptr, domain);
    e->code = code;
    // A missing userInfo becomes an empty dictionary, so the methods can use the field without a
    // null test.
    e->userInfo =
        userInfo ? CFDictionaryCreateCopy(nullptr, userInfo)
                 : CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
    return e;
}

// Builds an error in the Cocoa domain whose userInfo holds just the description.
CFErrorRef PXErrorCreate(CFIndex code, std::string_view description) {
    CFStringRef text = PXStringCreateUTF8(description);
    // Malformed UTF-8 gives no string, so a fixed ASCII text takes its place and the dictionary
    // never receives a null value.
    if (!text)
        text = PXStringCreateUTF8("invalid property list");
    const void* keys[] = {kCFErrorLocalizedDescriptionKey};
    const void* values[] = {text};
    CFDictionaryRef info = CFDictionaryCreate(
        nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFErrorRef e = CFErrorCreate(nullptr, kCFErrorDomainCocoa, code, info);
    // The error has its own copy of info, which in turn retains text, so both local references can
    // go.
    CFRelease(info);
    CFRelease(text);
    return e;
}

// The domain still belongs to the error and is not retained for the caller.
CFErrorDomain CFErrorGetDomain(CFErrorRef err) {
    __CFError* e = Err(err);
    return e ? e->domain : nullptr;
}

// A result of 0 can be a real code or mean that err was not an error object.
CFIndex CFErrorGetCode(CFErrorRef err) {
    __CFError* e = Err(err);
    return e ? e->code : 0;
}

// Unlike the domain getter, this adds a reference that the caller must release.
CFDictionaryRef CFErrorCopyUserInfo(CFErrorRef err) {
    __CFError* e = Err(err);
    return e ? static_cast<CFDictionaryRef>(CFRetain(e->userInfo)) : nullptr;
}

CFStringRef CFErrorCopyDescription(CFErrorRef err) {
    __CFError* e = Err(err);
    return e ? e->Description() : nullptr;
}
