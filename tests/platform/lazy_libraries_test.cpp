// Libraries that few runs need (downloads, sounds and movies, theme sounds,
// the status item) bring dozens of libraries more with them: they are loaded
// when first used, never at start.
#include "platform/network/Downloads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + library) != std::string::npos)
            return true;
    return false;
}

void Ignore(void*, PXDownloadEvent, const UInt8*, size_t) {}

} // namespace

TEST(LazyLibraries, LoadedOnlyWhenFirstUsed) {
    for (const char* library : {"libcurl.so.4", "libgstreamer-1.0.so.0", "libcanberra.so.0",
                                "libayatana-appindicator3.so.1"})
        EXPECT_FALSE(Mapped(library)) << library;
    PXDownloadOptions options;
    options.url = "https://127.0.0.1:9/";
    options.maxBytes = 1;
    PXDownloadRef download = nullptr;
    ASSERT_EQ(PXStartDownload(options, Ignore, nullptr, &download), noErr);
    EXPECT_TRUE(Mapped("libcurl.so.4"));
    PXDisposeDownload(download);
}
