/*
 * Finds system functions and constants by name at run time and wraps several of them as ordinary
 * calls, so the program can run where a symbol is missing. Every lookup goes through Symbol, which
 * first needs a bundle for the framework and then searches by name. The wrappers for windows, tags
 * and constants keep the address they find, while the system Dock calls and the generic getters
 * look it up each time. A missing symbol shows as an error code, null, 0 or false, depending on
 * the wrapper.
 */
#include "foundation/PXLateBoundSymbols.h"

#include "platform/cf/CFRef.h"
#include "platform/services/Services.h"

#include <string>

// ---- Frameworks and late-bound symbols -------------------------------------------

namespace {

const char* const kFrameworks[] = {"Carbon.framework", "ApplicationServices.framework",
                                   "CoreFoundation.framework", "CoreServices.framework"};
// Used as an index into kFrameworks and gFrameworks, so the order here must match the names above.
enum FrameworkIndex { kCarbon, kAppServices, kCoreFoundation, kCoreServices };

// One kept bundle per framework; a failed load is tried again next time.
CFBundleRef gFrameworks[4] = {};

CFBundleRef Framework(FrameworkIndex which) {
    if (!gFrameworks[which]) {
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kFrameworks[which], kCFStringEncodingUTF8));
        // On success the kept bundle holds the reference that LoadFrameworkBundle retained;
        // nothing here releases it. On failure the slot is left null, which makes the next call
        // try again.
        LoadFrameworkBundle(name, false, &gFrameworks[which]);
    }
    return gFrameworks[which];
}

// The symbol in the framework (the running program); null when either is
// missing.
void* Symbol(FrameworkIndex which, const char* name) {
    // The framework only decides whether to search at all; the search itself uses the name alone.
    return Framework(which) ? PXLookUpSymbol(name) : nullptr;
}

// A symbol looked up once and kept (missing stays missing).
struct KeptSymbol {
    FrameworkIndex framework;
    const char* name;
    bool tried = false;
    void* address = nullptr;
    void* Get() {
        if (!tried) {
            address = Symbol(framework, name);
            // A symbol missing from a loaded framework is remembered as missing. If the framework
            // itself did not load, tried stays false and the next call looks again.
            tried = address != nullptr || Framework(framework) != nullptr;
        }
        return address;
    }
};

CFStringRef DataString(KeptSymbol& symbol) {
    void* p = symbol.Get();
    // The symbol is the address of a string variable, so it is read once to get the string. The
    // reference is not retained for the caller.
    return p ? *static_cast<CFStringRef*>(p) : nullptr;
}

} // namespace

OSStatus LoadFrameworkBundle(CFStringRef frameworkName, bool privateFramework,
                             CFBundleRef* outBundle) {
    if (!outBundle)
        return paramErr;
    *outBundle = nullptr;
    if (privateFramework)
        return coreFoundationUnknownErr; // this desktop has no private frameworks
    std::string name = PXStringUTF8(frameworkName);
    // The name must match exactly, including its ".framework" ending. Each known framework is
    // answered with the program's own main bundle.
    for (const char* known : kFrameworks) {
        if (name != known)
            continue;
        CFBundleRef main = CFBundleGetMainBundle();
        if (!main)
            return coreFoundationUnknownErr;
        // CFBundleGetMainBundle gives no ownership, so this retain provides the reference the
        // caller must release.
        CFRetain(main);
        *outBundle = main;
        return noErr;
    }
    return coreFoundationUnknownErr;
}

void* GetCarbonFrameworkFunctionPtr(CFStringRef name) {
    return Symbol(kCarbon, PXStringUTF8(name).c_str());
}

void* GetAppServicesFrameworkFunctionPtr(CFStringRef name) {
    return Symbol(kAppServices, PXStringUTF8(name).c_str());
}

// Gives the address of the constant, not its value; the caller has to read through it, as
// DataString does.
void* GetApplicationServicesData(CFStringRef name) {
    return Symbol(kAppServices, PXStringUTF8(name).c_str());
}

void* GetCoreFoundationData(CFStringRef name) {
    return Symbol(kCoreFoundation, PXStringUTF8(name).c_str());
}

void* GetCoreServicesData(CFStringRef name) {
    return Symbol(kCoreServices, PXStringUTF8(name).c_str());
}

OSStatus SetSystemDockAutoHide(bool on) {
    // Looked up again on every call while missing.
    auto set =
        reinterpret_cast<void (*)(Boolean)>(Symbol(kAppServices, "CoreDockSetAutoHideEnabled"));
    if (!set)
        return cfragNoSymbolErr;
    set(on);
    return noErr;
}

bool GetSystemDockAutoHide() {
    auto get = reinterpret_cast<Boolean (*)()>(Symbol(kAppServices, "CoreDockGetAutoHideEnabled"));
    // A missing function reads the same as auto-hide being off, which both functions at the end of
    // the file rely on.
    return get ? get() != 0 : false;
}

OSStatus SetWindowTransformCompat(WindowRef window, CGAffineTransform transform) {
    // Static, so the address found is shared by later calls.
    static KeptSymbol symbol{kCarbon, "SetWindowTransform"};
    auto f = reinterpret_cast<OSStatus (*)(WindowRef, CGAffineTransform)>(symbol.Get());
    return f ? f(window, transform) : cfragNoSymbolErr;
}

CGSConnection PXGetDefaultConnection() {
    static KeptSymbol symbol{kAppServices, "_CGSDefaultConnection"};
    auto f = reinterpret_cast<CGSConnection (*)()>(symbol.Get());
    return f ? f() : 0;
}

namespace {

typedef OSStatus (*WindowTagsProc)(CGSConnection, CGSWindow, CGSWindowTag*, int);

OSStatus CallTags(KeptSymbol& symbol, CGSConnection c, CGSWindow w, CGSWindowTag* tags, int size) {
    // The cast is unchecked: the three tag functions looked up below must all have the
    // WindowTagsProc signature.
    auto f = reinterpret_cast<WindowTagsProc>(symbol.Get());
    return f ? f(c, w, tags, size) : cfragNoSymbolErr;
}

} // namespace

OSStatus PXClearWindowTags(CGSConnection c, CGSWindow w, CGSWindowTag* tags, int tagSize) {
    static KeptSymbol symbol{kAppServices, "CGSClearWindowTags"};
    return CallTags(symbol, c, w, tags, tagSize);
}

OSStatus PXSetWindowTags(CGSConnection c, CGSWindow w, CGSWindowTag* tags, int tagSize) {
    static KeptSymbol symbol{kAppServices, "CGSSetWindowTags"};
    return CallTags(symbol, c, w, tags, tagSize);
}

OSStatus PXGetWindowTags(CGSConnection c, CGSWindow w, CGSWindowTag* tags, int tagSize) {
    static KeptSymbol symbol{kAppServices, "CGSGetWindowTags"};
    return CallTags(symbol, c, w, tags, tagSize);
}

CFStringRef GetNumberFormatterMaxFractionDigitsKey() {
    static KeptSymbol symbol{kCoreFoundation, "kCFNumberFormatterMaxFractionDigits"};
    return DataString(symbol);
}

CFStringRef GetNumberFormatterMinFractionDigitsKey() {
    static KeptSymbol symbol{kCoreFoundation, "kCFNumberFormatterMinFractionDigits"};
    return DataString(symbol);
}

CFStringRef GetUTTagClassOSType() {
    static KeptSymbol symbol{kAppServices, "kUTTagClassOSType"};
    return DataString(symbol);
}

CFStringRef GetMDItemPathKey() {
    static KeptSymbol symbol{kCoreServices, "kMDItemPath"};
    return DataString(symbol);
}

// ---- System Dock ------------------------------------------------------------------

// The system Dock applies a changed auto-hide when a distributed notification
// tells it so. No system Dock listens on this desktop, and its functions are
// not found here (the set answers -2802), so no announcement is posted.

OSStatus EnableSystemDockAutoHide() {
    // With the getter missing this test fails, so the set is tried and its error reaches the
    // caller.
    if (GetSystemDockAutoHide())
        return noErr;
    return SetSystemDockAutoHide(true);
}

OSStatus DisableSystemDockAutoHide() {
    // Here a missing getter counts as already off, so the answer is noErr and the set is not
    // tried.
    if (!GetSystemDockAutoHide())
        return noErr;
    return SetSystemDockAutoHide(false);
}
