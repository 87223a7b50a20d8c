// Flattened style-run streams: no crash, and a stream that is accepted
// flattens again to a stream that reads back to the same runs and bytes.
#include "platform/text/StyledText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The input is read into runs and styles, written, read again and written again, and the two
// writings must match byte for byte. The input itself is not compared, since an accepted stream
// may be laid out differently from what the writer makes. A refused input ends the run quietly,
// but a failure after acceptance aborts. Unflattened owns its styles and disposes of them, so pass
// it by reference: a copy would dispose of them twice.
struct Unflattened {
    std::vector<ATSUStyleRunInfo> runs;
    std::vector<ATSUStyle> styles;
    ~Unflattened() {
        for (ATSUStyle style : styles)
            ATSUDisposeStyle(style);
    }
};

bool Read(const std::vector<uint8_t>& bytes, Unflattened* out) {
    ItemCount runs = 0, styles = 0;
    // Zero capacities and null outputs make this a counting pass, whose counts size the arrays for
    // the second.
    if (ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText, 0, bytes.size(),
                                         bytes.data(), 0, 0, nullptr, nullptr, &runs, &styles))
        return false;
    out->runs.resize(runs);
    out->styles.assign(styles, nullptr);
    if (ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText, 0, bytes.size(),
                                         bytes.data(), runs, styles, out->runs.data(),
                                         out->styles.data(), &runs, &styles))
        std::abort(); // the counting pass accepted it
    return true;
}

std::vector<uint8_t> Write(const Unflattened& in) {
    ByteCount size = 0;
    // Measures first, then writes into a buffer of that size.
    if (ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, in.runs.size(),
                                     in.runs.data(), in.styles.size(), in.styles.data(), 0, nullptr,
                                     &size))
        std::abort();
    std::vector<uint8_t> bytes(size);
    if (ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, in.runs.size(),
                                     in.runs.data(), in.styles.size(), in.styles.data(), size,
                                     bytes.data(), &size))
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Unflattened first;
    if (!Read(std::vector<uint8_t>(data, data + size), &first))
        return 0;
    std::vector<uint8_t> written = Write(first);
    Unflattened second;
    // Style references differ between two reads, so the styles are compared through their
    // flattened bytes.
    if (!Read(written, &second) || second.runs.size() != first.runs.size() ||
        Write(second) != written)
        std::abort();
    return 0;
}
