// The theme reader's fuzz target, run over its seed corpus: the target
// builds with the program, and every seed goes through without a fault (the
// sanitizer build checks memory on the way).
#include "fuzz/theme_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(ThemeFuzzTarget, EverySeedRunsThroughTheReaders) {
    int seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PX_SOURCE_DIR) + "/fuzz/corpus/theme")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}
