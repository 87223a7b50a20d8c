// Events as scripts and companions send them: text, numbers, a list, a
// record, a file URL and an object specifier, flattened into frames.
#include "fuzz/support/Seeds.h"

#include "platform/appleevents/AppleEvents.h"

#include <cstring>

namespace {

// The buffer is sized from the descriptor and then cut to the bytes really written; a failure
// gives an empty seed, which fails the whole target in WriteSeeds.
PXSeed Flattened(const AEDesc* desc) {
    PXSeed out(size_t(AESizeOfFlattenedDesc(desc)));
    Size written = 0;
    if (AEFlattenDesc(desc, reinterpret_cast<Ptr>(out.data()), Size(out.size()), &written) != noErr)
        return {};
    out.resize(size_t(written));
    return out;
}

void PutText(AEDesc* into, AEKeyword key, const char* text) {
    AEPutParamPtr(into, key, typeChar, text, Size(std::strlen(text)));
}

} // namespace

PX_FUZZ_SEEDS(apple_event) {
    PXSeeds seeds;
    AppleEvent open = {typeNull, nullptr};
    AECreateAppleEvent(FourCC("aevt"), FourCC("odoc"), nullptr, 0, 0, &open);
    AEDescList files = {typeNull, nullptr};
    AECreateList(nullptr, 0, false, &files);
    const char* url = "file:///usr/share/applications";
    // Index 0 appends, so the list holds the URL first and the number second.
    AEPutPtr(&files, 0, typeFileURL, url, Size(std::strlen(url)));
    SInt32 number = -42;
    AEPutPtr(&files, 0, typeSInt32, &number, sizeof number);
    // The event receives a copy, so files remains ours to dispose of at the end.
    AEPutParamDesc(&open, FourCC("----"), &files);
    seeds.push_back(Flattened(&open));

    AppleEvent get = {typeNull, nullptr};
    AECreateAppleEvent(FourCC("core"), FourCC("getd"), nullptr, 0, 0, &get);
    AERecord record = {typeNull, nullptr};
    // The true argument makes this a record, whose items are put by keyword instead of by index.
    AECreateList(nullptr, 0, true, &record);
    const UniChar name[] = {'D', 'o', 'c', 'k'};
    // The size is in bytes and there is no terminator: four UniChars give 8.
    AEPutKeyPtr(&record, FourCC("pnam"), typeUnicodeText, name, sizeof name);
    double real = 0.5;
    AEPutKeyPtr(&record, FourCC("trns"), typeIEEE64BitFloatingPoint, &real, sizeof real);
    Boolean yes = true;
    AEPutKeyPtr(&record, FourCC("pvis"), typeBoolean, &yes, sizeof yes);
    AEPutParamDesc(&get, FourCC("prdt"), &record);
    PutText(&get, FourCC("----"), "every dock");
    AEDesc container = {typeNull, nullptr}, key = {typeNull, nullptr},
           specifier = {typeNull, nullptr};
    SInt32 index = 1;
    AECreateDesc(typeSInt32, &index, sizeof index, &key);
    // The true argument makes the call dispose of container and key, which is why the clean-up
    // loop leaves them out. The null container stands for the application itself, so the specifier
    // means its "Dock" object at index 1.
    if (CreateObjSpecifier(FourCC("Dock"), &container, FourCC("indx"), &key, true, &specifier) ==
        noErr)
        AEPutParamDesc(&get, FourCC("from"), &specifier);
    seeds.push_back(Flattened(&get));
    // The record also goes out alone, giving a frame whose outermost descriptor is not an event.
    seeds.push_back(Flattened(&record));

    for (AEDesc* d : {&open, &files, &get, &record, &specifier})
        AEDisposeDesc(d);
    return seeds;
}
