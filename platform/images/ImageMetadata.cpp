// Picture metadata: the EXIF block of a JPEG file (its APP1 "Exif" segment)
// or of a PNG file (its eXIf chunk), a TIFF structure read entry by entry
// with every offset checked against the block, so that a damaged or hostile
// file gives fewer values, never a read outside it.
#include "platform/images/Images.h"

#include <algorithm>
#include <cstring>

namespace {

// A JPEG segment opens with 0xFF, the marker and a two-byte length. A PNG chunk adds twelve bytes
// to its data: length and type before it, a checksum after it.
constexpr size_t kJPEGMarkerBytes = 4, kPNGSignatureBytes = 8, kPNGChunkOverhead = 12;
constexpr size_t kIFDEntryBytes = 12, kTIFFHeaderBytes = 8;
// The count in the file can reach 65535, so this bounds the work a damaged directory can cause.
constexpr UInt16 kMostIFDEntries = 512;
constexpr char kExifPrefix[] = "Exif\0\0";
constexpr size_t kExifPrefixBytes = 6;
constexpr UInt8 kJPEGStart = 0xD8, kJPEGApp1 = 0xE1, kJPEGScan = 0xDA, kJPEGEnd = 0xD9;
constexpr UInt8 kPNGSignature[kPNGSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

enum : UInt16 {
    kTypeASCII = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
    kTagModel = 0x0110,
    kTagArtist = 0x013B,
    kTagCopyright = 0x8298,
    kTagExifIFD = 0x8769,
    kTagExposureTime = 0x829A,
    kTagISOSpeed = 0x8827,
    kTagDateTimeOriginal = 0x9003,
    kTagDateTimeDigitized = 0x9004,
    kTagApertureValue = 0x9202,
    kTagFocalLength = 0x920A,
    kTagLensModel = 0xA434,
};

// The caller checks that the bytes are there. At most four fit the result: 01 02 gives 0x0102, or
// 258.
UInt32 BigEndian(const UInt8* p, size_t bytes) {
    UInt32 v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The TIFF block of the file's bytes; false when there is none.
bool FindJPEGExif(const std::vector<UInt8>& b, size_t* start, size_t* length) {
    // The scan starts past the two-byte start marker, which the caller has matched. From there
    // each step must land on a 0xFF, or the walk ends.
    size_t at = 2;
    while (at + kJPEGMarkerBytes <= b.size() && b[at] == 0xFF) {
        const UInt8 marker = b[at + 1];
        if (marker == kJPEGScan || marker == kJPEGEnd)
            return false;
        const size_t segment = BigEndian(&b[at + 2], 2);
        // The stated length counts its own two bytes. A value below 2 would wrap the subtractions
        // further down to a huge size.
        if (segment < 2 || at + 2 + segment > b.size())
            return false;
        const UInt8* data = &b[at + kJPEGMarkerBytes];
        if (marker == kJPEGApp1 && segment - 2 > kExifPrefixBytes &&
            std::memcmp(data, kExifPrefix, kExifPrefixBytes) == 0) {
            *start = at + kJPEGMarkerBytes + kExifPrefixBytes;
            *length = segment - 2 - kExifPrefixBytes;
            return true;
        }
        // The 2 covers the 0xFF and marker bytes, which the length leaves out: a segment stating
        // 16 takes 18 bytes.
        at += 2 + segment;
    }
    return false;
}

// Walks the chunks from the first one after the signature and gives up at the pixel data, so a
// block is found only when it stands before the first IDAT.
bool FindPNGExif(const std::vector<UInt8>& b, size_t* start, size_t* length) {
    size_t at = kPNGSignatureBytes;
    while (at + kPNGChunkOverhead <= b.size()) {
        const size_t data = BigEndian(&b[at], 4);
        // The loop condition guarantees that the subtraction cannot wrap, and comparing this way
        // avoids a sum that could overflow with a large stated length.
        if (data > b.size() - at - kPNGChunkOverhead)
            return false;
        if (std::memcmp(&b[at + 4], "eXIf", 4) == 0) {
            *start = at + 8;
            *length = data;
            return true;
        }
        if (std::memcmp(&b[at + 4], "IDAT", 4) == 0)
            return false;
        at += kPNGChunkOverhead + data;
    }
    return false;
}

// ---- Colour: the picture's own header ----

constexpr size_t kPNGHeaderBytes = 13, kPNGDepthAt = 8, kPNGColourTypeAt = 9;
constexpr UInt8 kPNGGrey = 0, kPNGGreyAlpha = 4;
constexpr size_t kICCHeaderBytes = 128, kICCTagBytes = 12, kMostICCTags = 256;
constexpr char kICCSegmentPrefix[] = "ICC_PROFILE";
constexpr size_t kICCSegmentPrefixBytes = 14; // the name, its NUL, sequence and count
constexpr char kSRGBName[] = "sRGB IEC61966-2.1";

// The description ('desc') of an ICC profile: its ASCII text (version 2) or
// its first record (version 4, UTF-16, kept when plain ASCII); empty when
// there is none or it lies outside the bytes.
std::string ICCDescription(const UInt8* b, size_t n) {
    if (n < kICCHeaderBytes + 4)
        return {};
    // The tag count follows the 128-byte header and is capped, then each entry is still checked
    // against the end, since the bytes may hold just the first piece of a profile.
    const UInt32 tags = std::min<UInt32>(BigEndian(b + kICCHeaderBytes, 4), kMostICCTags);
    for (UInt32 i = 0; i < tags; ++i) {
        const size_t entry = kICCHeaderBytes + 4 + i * kICCTagBytes;
        if (entry + kICCTagBytes > n)
            return {};
        if (std::memcmp(b + entry, "desc", 4) != 0)
            continue;
        // An entry holds a signature, an offset from the start of the profile and a size. Twelve
        // bytes are the least that let the type and the count at offset 8 be read below.
        const size_t at = BigEndian(b + entry + 4, 4), size = BigEndian(b + entry + 8, 4);
        if (at > n || size > n - at || size < 12)
            return {};
        const UInt8* d = b + at;
        if (std::memcmp(d, "desc", 4) == 0) {
            const size_t count = BigEndian(d + 8, 4);
            if (count > size - 12)
                return {};
            return std::string(reinterpret_cast<const char*>(d + 12),
                               strnlen(reinterpret_cast<const char*>(d + 12), count));
        }
        // The first record's length and offset lie at 20 and 24, hence the minimum of 28 bytes.
        // The offset counts from the start of this tag's data, not from the profile.
        if (std::memcmp(d, "mluc", 4) == 0 && size >= 28) {
            const size_t length = BigEndian(d + 20, 4), offset = BigEndian(d + 24, 4);
            if (offset > size || length > size - offset)
                return {};
            std::string text;
            // Each character is a big-endian pair, and pairs outside printable ASCII are dropped:
            // 00 73 00 52 gives "sR". An odd last byte is ignored.
            for (size_t k = 0; k + 1 < length; k += 2)
                if (d[offset + k] == 0 && d[offset + k + 1] >= 0x20 && d[offset + k + 1] < 0x7F)
                    text += char(d[offset + k + 1]);
            return text;
        }
        return {};
    }
    return {};
}

// The result tells only whether the header chunk was read. A profile name found on the way stays
// in the output either way, and of several colour chunks the last one wins.
bool ReadPNGColour(const std::vector<UInt8>& b, PXImageMetadata* out) {
    size_t at = kPNGSignatureBytes;
    bool found = false;
    while (at + kPNGChunkOverhead <= b.size()) {
        const size_t data = BigEndian(&b[at], 4);
        if (data > b.size() - at - kPNGChunkOverhead)
            break;
        const UInt8* type = &b[at + 4];
        const UInt8* d = &b[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && data >= kPNGHeaderBytes) {
            const UInt8 colour = d[kPNGColourTypeAt];
            out->colorModel = colour == kPNGGrey || colour == kPNGGreyAlpha ? "Gray" : "RGB";
            out->depth = d[kPNGDepthAt];
            found = true;
        } else if (std::memcmp(type, "iCCP", 4) == 0) {
            // The chunk begins with the profile's name and a NUL. The bounded length keeps the
            // read inside the chunk when the NUL is absent.
            out->profileName.assign(reinterpret_cast<const char*>(d),
                                    strnlen(reinterpret_cast<const char*>(d), data));
        } else if (std::memcmp(type, "sRGB", 4) == 0) {
            out->profileName = kSRGBName;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            break;
        }
        at += kPNGChunkOverhead + data;
    }
    return found;
}

// C4, C8 and CC lie within the range of frame markers but do not start a frame, so their bytes
// must not be read as a frame header.
bool IsJPEGFrameMarker(UInt8 marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The walk goes on after the frame header, because the profile segment may stand on either side of
// it. The prefix comparison includes the NUL, and a name already set is kept.
bool ReadJPEGColour(const std::vector<UInt8>& b, PXImageMetadata* out) {
    constexpr UInt8 kJPEGApp2 = 0xE2;
    constexpr size_t kFrameHeaderBytes = 6; // precision, height, width, components
    size_t at = 2;
    bool found = false;
    while (at + kJPEGMarkerBytes <= b.size() && b[at] == 0xFF) {
        const UInt8 marker = b[at + 1];
        if (marker == kJPEGScan || marker == kJPEGEnd)
            break;
        const size_t segment = BigEndian(&b[at + 2], 2);
        if (segment < 2 || at + 2 + segment > b.size())
            break;
        const UInt8* data = &b[at + kJPEGMarkerBytes];
        const size_t length = segment - 2;
        if (IsJPEGFrameMarker(marker) && length >= kFrameHeaderBytes) {
            const UInt8 components = data[5];
            out->colorModel = components == 1 ? "Gray" : components == 4 ? "CMYK" : "RGB";
            out->depth = data[0];
            found = true;
        } else if (marker == kJPEGApp2 && length > kICCSegmentPrefixBytes &&
                   std::memcmp(data, kICCSegmentPrefix, sizeof kICCSegmentPrefix) == 0 &&
                   out->profileName.empty()) {
            // The first piece of the profile holds its tag table.
            out->profileName =
                ICCDescription(data + kICCSegmentPrefixBytes, length - kICCSegmentPrefixBytes);
        }
        at += 2 + segment;
    }
    return found;
}

// Reads the TIFF structure of one EXIF block.
class TIFFReader {
public:
    // The bytes are borrowed, not copied, so they must outlive the reader.
    TIFFReader(const UInt8* bytes, size_t length) : b_(bytes), n_(length) {}

    bool Read(PXImageMetadata* out) {
        if (n_ < kTIFFHeaderBytes || (b_[0] != b_[1]) || (b_[0] != 'I' && b_[0] != 'M'))
            return false;
        // The byte order must be set before the first U16 or U32, as the check for 42 already
        // depends on it.
        little_ = b_[0] == 'I';
        if (U16(2) != 42)
            return false;
        UInt32 exif = 0;
        // The first directory may name a second one. That one is read with a null pointer, so a
        // further link inside it is not followed and a file whose directories point at each other
        // cannot loop.
        ReadIFD(U32(4), out, &exif);
        if (exif)
            ReadIFD(exif, out, nullptr);
        return true;
    }

private:
    // Comparing with the space left, rather than adding, keeps a huge offset or size from wrapping
    // past the check.
    bool Fits(size_t at, size_t bytes) const { return at <= n_ && bytes <= n_ - at; }
    // Gives 0 for a read outside the block. The bytes 2A 00 make 42 in little-endian order, and 00
    // 2A make 42 in big-endian order.
    UInt32 U(size_t at, size_t bytes) const {
        if (!Fits(at, bytes))
            return 0;
        UInt32 v = 0;
        for (size_t i = 0; i < bytes; ++i)
            v |= UInt32(b_[at + i]) << (8 * (little_ ? i : bytes - 1 - i));
        return v;
    }
    UInt16 U16(size_t at) const { return UInt16(U(at, 2)); }
    UInt32 U32(size_t at) const { return U(at, 4); }

    // Where the entry's value lies: in the entry itself when it fits there.
    size_t ValueAt(size_t entry, size_t bytes) const {
        // Four bytes or fewer sit in the entry's last field, so "ABC" with its NUL is stored
        // there. With five or more, that field holds an offset from the start of the block.
        return bytes <= 4 ? entry + 8 : U32(entry + 8);
    }
    std::string Text(size_t entry) const {
        const size_t count = U32(entry + 4), at = ValueAt(entry, count);
        if (!Fits(at, count))
            return "";
        std::string text(reinterpret_cast<const char*>(b_ + at), count);
        text.resize(std::strlen(text.c_str())); // up to its terminating NUL
        return text;
    }
    // Numerator and denominator are four bytes each, so the value always lies elsewhere: 1 and 125
    // give 0.008. A zero denominator or a value outside the block gives -1.
    double Rational(size_t entry) const {
        const size_t at = ValueAt(entry, 8);
        const UInt32 denominator = U32(at + 4);
        return Fits(at, 8) && denominator ? double(U32(at)) / denominator : -1;
    }
    // A short fills the first two bytes of the field. Reading all four in a big-endian file would
    // turn 100 into 6553600.
    long Whole(size_t entry, UInt16 type) const {
        return type == kTypeShort  ? long(U16(entry + 8))
               : type == kTypeLong ? long(U32(entry + 8))
                                   : -1;
    }

    void ReadIFD(UInt32 at, PXImageMetadata* out, UInt32* exif) const {
        if (!Fits(at, 2))
            return;
        const UInt16 count = std::min(U16(at), kMostIFDEntries);
        for (UInt16 i = 0; i < count; ++i) {
            const size_t entry = at + 2 + size_t(i) * kIFDEntryBytes;
            // A truncated directory ends here, and the values stored from earlier entries are
            // kept.
            if (!Fits(entry, kIFDEntryBytes))
                return;
            const UInt16 tag = U16(entry), type = U16(entry + 2);
            // The entry's type picks the overload of Store, which ignores tags it does not expect
            // in that form.
            if (type == kTypeASCII)
                Store(tag, Text(entry), out);
            else if (type == kTypeRational)
                Store(tag, Rational(entry), out);
            else if (tag == kTagISOSpeed)
                out->isoSpeed = Whole(entry, type);
            else if (tag == kTagExifIFD && exif && type == kTypeLong)
                *exif = U32(entry + 8);
        }
    }
    static void Store(UInt16 tag, std::string text, PXImageMetadata* out) {
        switch (tag) {
        case kTagModel:
            out->cameraModel = std::move(text);
            break;
        case kTagArtist:
            out->artist = std::move(text);
            break;
        case kTagCopyright:
            out->copyright = std::move(text);
            break;
        case kTagDateTimeOriginal:
            out->dateTimeOriginal = std::move(text);
            break;
        case kTagDateTimeDigitized:
            out->dateTimeDigitized = std::move(text);
            break;
        case kTagLensModel:
            out->lensModel = std::move(text);
            break;
        default:
            break;
        }
    }
    static void Store(UInt16 tag, double value, PXImageMetadata* out) {
        if (tag == kTagExposureTime)
            out->exposureTime = value;
        else if (tag == kTagApertureValue)
            out->aperture = value;
        else if (tag == kTagFocalLength)
            out->focalLength = value;
    }

    const UInt8* b_;
    size_t n_;
    bool little_ = true;
};

} // namespace

// Colour values and EXIF values are gathered separately, and either is enough for true. The output
// is not cleared first, so fields the file does not supply keep what the caller put there.
bool PXReadImageMetadata(const char* path, PXImageMetadata* out) {
    std::vector<UInt8> bytes;
    if (!path || !out || !PXReadRegularFile(path, kPXMaxImageBytes, &bytes))
        return false;
    size_t start = 0, length = 0;
    const bool jpeg = bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == kJPEGStart;
    const bool png = bytes.size() > kPNGSignatureBytes &&
                     std::memcmp(bytes.data(), kPNGSignature, kPNGSignatureBytes) == 0;
    const bool coloured =
        (jpeg && ReadJPEGColour(bytes, out)) || (png && ReadPNGColour(bytes, out));
    // The block's bounds are set only by a successful search, so the reader below must not be
    // reached without one.
    if (!(jpeg && FindJPEGExif(bytes, &start, &length)) &&
        !(png && FindPNGExif(bytes, &start, &length)))
        return coloured;
    // Read stands first so that it runs even when the colour is already known; the other way
    // round, the || would skip it.
    return TIFFReader(bytes.data() + start, length).Read(out) || coloured;
}
