#include "fuzz/support/FuzzSupport.h"

#include "platform/resources/ResourceFork.h"
#include "platform/resources/ResourceManager.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string gRoot;

// Every alert is dismissed with its cancel item (item 2 where it has none),
// as a user who reads nothing would.
DialogItemIndex Dismiss(const PXAlertRequest& request, void*) {
    return request.cancelItem ? request.cancelItem : 2;
}

} // namespace

void PXFuzzPrepare() {
    if (!gRoot.empty())
        return;
    std::string base = (std::filesystem::temp_directory_path() / "pelorix-fuzz-XXXXXX").string();
    if (!mkdtemp(base.data()))
        PXFuzzFail("cannot make a private folder");
    gRoot = base;
    std::filesystem::path root(gRoot);
    for (const char* name : {"home", "config", "data", "cache", "runtime"})
        std::filesystem::create_directories(root / name);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
#ifdef PX_BUNDLE_DIR
    setenv("PELORIX_BUNDLE", PX_BUNDLE_DIR, 0);
#endif
    unsetenv("DISPLAY");
    // The toolkit's start changes the environment for a moment; it must come
    // before any library starts a thread that reads the environment (the
    // font setup does), so it is tried here, first. Without a display it only
    // finds that there is none.
    PXToolkitInit();
    PXSetAlertResponder(Dismiss, nullptr);
    // The folders go when the target ends, however many inputs it ran.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gRoot, ignored);
    });
}

const std::string& PXFuzzRoot() {
    return gRoot;
}

CFRef<CFDataRef> PXFuzzData(const uint8_t* data, size_t size) {
    return CFRef<CFDataRef>(CFDataCreate(nullptr, data, CFIndex(size)));
}

CFRef<CFPropertyListRef> PXFuzzPropertyList(const uint8_t* data, size_t size,
                                            CFOptionFlags options) {
    CFRef<CFDataRef> bytes = PXFuzzData(data, size);
    return CFRef<CFPropertyListRef>(
        CFPropertyListCreateWithData(nullptr, bytes, options, nullptr, nullptr));
}

CFRef<CFDictionaryRef> PXFuzzDictionary(const uint8_t* data, size_t size) {
    CFRef<CFPropertyListRef> plist = PXFuzzPropertyList(data, size);
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
        return {};
    return CFRef<CFDictionaryRef>::Retain(static_cast<CFDictionaryRef>(plist.get()));
}

void PXFuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

namespace {

void CheckRewrite(CFPropertyListRef plist, CFPropertyListFormat format, bool mustWrite) {
    CFRef<CFDataRef> written(CFPropertyListCreateData(nullptr, plist, format, 0, nullptr));
    if (!written) {
        if (mustWrite)
            PXFuzzFail("a valid property list could not be written");
        return;
    }
    CFRef<CFPropertyListRef> again(
        CFPropertyListCreateWithData(nullptr, written, kCFPropertyListImmutable, nullptr, nullptr));
    if (!again)
        PXFuzzFail("a written property list could not be read back");
    // XML keeps dates to the second, so there the text written again must
    // be the same text; the binary form keeps every value exactly.
    if (format == kCFPropertyListXMLFormat_v1_0) {
        CFRef<CFDataRef> rewritten(CFPropertyListCreateData(nullptr, again, format, 0, nullptr));
        if (!rewritten || !CFEqual(rewritten, written))
            PXFuzzFail("a property list read back from XML writes other XML");
    } else if (!CFEqual(plist, again)) {
        PXFuzzFail("a property list read back differs from what was written");
    }
}

} // namespace

void PXFuzzPropertyListRoundTrip(const uint8_t* data, size_t size) {
    CFRef<CFPropertyListRef> plist = PXFuzzPropertyList(data, size);
    if (!plist)
        return;
    bool valid = CFPropertyListIsValid(plist, kCFPropertyListBinaryFormat_v1_0);
    CheckRewrite(plist, kCFPropertyListBinaryFormat_v1_0, valid);
    CheckRewrite(plist, kCFPropertyListXMLFormat_v1_0, false);
    // The mutable forms are made by other paths of the readers.
    PXFuzzPropertyList(data, size, kCFPropertyListMutableContainersAndLeaves);
}

void PXFuzzResourceForkRoundTrip(const uint8_t* data, size_t size) {
    std::vector<PXResourceEntry> entries;
    UInt16 attributes = 0;
    if (PXParseResourceFork(data, size, entries, &attributes) != noErr)
        return;
    std::vector<UInt8> built;
    if (PXBuildResourceFork(entries, attributes, built) != noErr)
        return; // more than a fork we write may hold
    std::vector<PXResourceEntry> again;
    UInt16 againAttributes = 0;
    if (PXParseResourceFork(built.data(), built.size(), again, &againAttributes) != noErr)
        PXFuzzFail("a built resource fork cannot be read back");
    if (againAttributes != attributes || again.size() != entries.size())
        PXFuzzFail("a resource fork read back has other attributes or another count");
    // A fork we write groups resources by type, so a fork that lists one type
    // twice comes back in another order: compare them by type and id.
    auto byTypeAndId = [](const PXResourceEntry& x, const PXResourceEntry& y) {
        return x.type != y.type ? x.type < y.type : x.id < y.id;
    };
    std::sort(entries.begin(), entries.end(), byTypeAndId);
    std::sort(again.begin(), again.end(), byTypeAndId);
    for (size_t i = 0; i < entries.size(); ++i) {
        const PXResourceEntry& a = entries[i];
        const PXResourceEntry& b = again[i];
        if (a.type != b.type || a.id != b.id)
            PXFuzzFail("a resource read back has another type or id");
        // A written fork never marks a resource changed: that mark is for memory.
        if ((a.attributes & ~resChanged) != b.attributes)
            PXFuzzFail("a resource read back has other attributes");
        if (a.hasName != b.hasName || a.name != b.name)
            PXFuzzFail("a resource read back has another name");
        if (a.data != b.data)
            PXFuzzFail("a resource read back has other data");
    }
}
