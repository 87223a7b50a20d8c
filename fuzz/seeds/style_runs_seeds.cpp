// Style-run streams of one plain run, and of several runs in fonts, sizes and
// colours.
#include "fuzz/support/Seeds.h"

#include "platform/menus/Menus.h"
#include "platform/text/StyledText.h"

#include <cstring>

namespace {

// MakeStyle builds a style through ATSU and hands it to the caller; Stream flattens runs and
// styles into the seed's bytes and then disposes of every style it was given, so a style list
// serves one call only. Each run pairs a length with an index into that list: {3, 1} is three
// characters in the second style.
ATSUStyle MakeStyle(const char* font, Fixed size, bool coloured) {
    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr)
        return nullptr;
    Str255 name;
    // A Pascal string: the length byte comes first and no terminator follows, so "Courier" is
    // stored as 7 and seven letters.
    name[0] = UInt8(std::strlen(font));
    std::memcpy(name + 1, font, name[0]);
    SInt16 family = 0;
    GetFNum(name, &family);
    ATSUFontID id = ATSUFontID(family);
    ATSURGBAlphaColor colour{0.2f, 0.4f, 0.6f, 0.8f};
    ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag, kATSURGBAlphaColorTag};
    ByteCount sizes[] = {sizeof id, sizeof size, sizeof colour};
    ATSUAttributeValuePtr values[] = {&id, &size, &colour};
    // The colour stands last in the three parallel arrays, so a count of 2 leaves it out.
    ATSUSetAttributes(style, coloured ? 3 : 2, tags, sizes, values);
    return style;
}

PXSeed Stream(const std::vector<ATSUStyleRunInfo>& runs, const std::vector<ATSUStyle>& styles) {
    ByteCount size = 0;
    PXSeed bytes;
    // With no buffer this call only measures; the second one fills the bytes.
    if (ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, runs.size(), runs.data(),
                                     styles.size(), styles.data(), 0, nullptr, &size) == noErr) {
        bytes.resize(size);
        if (ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, runs.size(),
                                         runs.data(), styles.size(), styles.data(), size,
                                         bytes.data(), &size) != noErr)
            bytes.clear();
    }
    for (ATSUStyle style : styles)
        ATSUDisposeStyle(style);
    return bytes;
}

} // namespace

PX_FUZZ_SEEDS(style_runs) {
    // Sizes are 16.16 fixed point, so 12 << 16 is 12 points.
    return {Stream({{12, 0}}, {MakeStyle("Courier", 12 << 16, false)}),
            Stream({{5, 0}, {3, 1}, {40, 2}},
                   {MakeStyle("Courier", 10 << 16, true), MakeStyle("DejaVu Sans", 14 << 16, false),
                    MakeStyle("Serif", 30 << 16, true)})};
}
