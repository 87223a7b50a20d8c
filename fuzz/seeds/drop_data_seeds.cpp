// One offer of each target a drop reads, the first byte picking the target.
#include "fuzz/support/Seeds.h"

#include "platform/dragdrop/DropData.h"

namespace {

// Offer looks up the target's index in PXDropTargets and puts it before the payload, with bit 7
// carrying the own flag: index 3 with own set gives 0x83. The seed maker calls it once for each
// payload, by name, so the seeds follow the list when its order changes.
PXSeed Offer(const char* target, const std::string& bytes, bool own = false) {
    const std::vector<const char*>& targets = PXDropTargets();
    uint8_t pick = 0;
    // A name the list lacks leaves pick at targets.size(), one past the last index.
    while (pick < targets.size() && std::string(targets[pick]) != target)
        ++pick;
    PXSeed seed{uint8_t(pick | (own ? 0x80 : 0))};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

} // namespace

PX_FUZZ_SEEDS(drop_data) {
    PXSlotTransfer slots;
    slots.dockSerial = 3;
    slots.layer = 1;
    slots.slots = {{0, 0}, {0, 2}};
    // The explicit length keeps the zero bytes, where a plain C string would end: 20 bytes, ten
    // UTF-16 units.
    const std::string mozURL("h\0t\0t\0p\0:\0/\0/\0x\0\n\0X\0", 20);
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0", 29);
    return {Offer(kPXSlotsTarget, PXEncodeSlotTransfer(slots), true),
            Offer(kPXURIListTarget, "# comment\r\nfile:///tmp/a%20b\r\nhttps://example.org/\r\n"),
            Offer(kPXMozURLTarget, mozURL),
            Offer(kPXNetscapeURLTarget, "https://example.net/\nExample"),
            Offer(kPXPNGTarget, png),
            Offer(kPXUTF8TextTarget, "Some text, grüße"),
            Offer(kPXUTF8StringTarget, "line one\nline two"),
            Offer(kPXDesktopEntryTarget, "[Desktop Entry]\nType=Link\nName=Docs\nURL=https://d/\n"),
            Offer("", "{\\rtf1 styled}")};
}
