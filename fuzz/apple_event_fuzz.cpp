// Apple-Event messages arrive from other processes as flattened frames: any
// bytes must be refused or read into descriptors that flatten back to the
// same frame, and whose items and coercions can be read without harm.
#include "fuzz/support/FuzzSupport.h"

#include "platform/appleevents/AppleEvents.h"

#include <vector>

namespace {

// Deep enough for every item the reader accepts.
constexpr int kVisitDepth = kPXAEMaxNestingDepth + 1;

std::vector<UInt8> Flatten(const AEDesc* desc) {
    std::vector<UInt8> out(size_t(AESizeOfFlattenedDesc(desc)));
    Size written = 0;
    if (AEFlattenDesc(desc, reinterpret_cast<Ptr>(out.data()), Size(out.size()), &written) !=
            noErr ||
        size_t(written) != out.size())
        PXFuzzFail("a read descriptor cannot be flattened again");
    return out;
}

// Coercions read a descriptor's bytes by its type (numbers, text, files).
void Coerce(const AEDesc* desc) {
    for (DescType to : {typeUnicodeText, typeChar, typeSInt32, typeIEEE64BitFloatingPoint,
                        typeBoolean, typeFileURL, typeFSRef, typeAEList}) {
        AEDesc result = {typeNull, nullptr};
        AECoerceDesc(desc, to, &result);
        AEDisposeDesc(&result);
    }
}

void Visit(const AEDesc* desc, int depth) {
    if (depth > kVisitDepth)
        PXFuzzFail("a descriptor nests deeper than the reader allows");
    Coerce(desc);
    long count = 0;
    if (AECountItems(desc, &count) != noErr)
        return;
    for (long i = 1; i <= count; ++i) {
        AEKeyword keyword = 0;
        AEDesc item = {typeNull, nullptr};
        if (AEGetNthDesc(desc, i, typeWildCard, &keyword, &item) != noErr)
            return;
        Visit(&item, depth + 1);
        AEDisposeDesc(&item);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    AEDesc desc = {typeNull, nullptr};
    if (AEUnflattenDesc(data, Size(size), &desc) != noErr)
        return 0;
    std::vector<UInt8> once = Flatten(&desc);
    AEDesc again = {typeNull, nullptr};
    if (AEUnflattenDesc(once.data(), Size(once.size()), &again) != noErr)
        PXFuzzFail("a flattened descriptor cannot be read back");
    if (Flatten(&again) != once)
        PXFuzzFail("a descriptor read back flattens differently");
    Visit(&desc, 0);
    AEDisposeDesc(&again);
    AEDisposeDesc(&desc);
    return 0;
}
