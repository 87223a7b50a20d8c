// Inside the Apple Event layer: the storage behind a descriptor and the
// helpers the layer's files share. Nothing outside platform/appleevents
// includes this.
#pragma once

#include "platform/appleevents/AppleEvents.h"

#include <string>
#include <vector>

// The shape of a descriptor's storage; the type alone does not say it, since
// a record coerced to 'obj ' or 'rang' keeps its items.
enum class AEShape : UInt8 { kData = 0, kList = 1, kRecord = 2, kEvent = 3 };

struct AEItem {
    AEKeyword key;
    AEDesc desc;
    bool accessed; // a parameter the handler has read (for 'miss')
};

struct OpaqueAEDataStorageType {
    AEShape shape = AEShape::kData;
    std::vector<UInt8> bytes;  // data
    std::vector<AEItem> items; // list items, record fields, event parameters
    std::vector<AEItem> attrs; // event attributes

    ~OpaqueAEDataStorageType();
};

namespace pxae {

inline AEShape ShapeOf(const AEDesc* d) {
    return d->dataHandle ? d->dataHandle->shape : AEShape::kData;
}
inline bool IsNull(const AEDesc* d) {
    return d->descriptorType == typeNull && d->dataHandle == nullptr;
}
// A new empty storage of the shape, owned by desc (which must be null or disposed).
OSErr MakeStorage(DescType type, AEShape shape, AEDesc* desc);
// Deep copy.
OSErr Duplicate(const AEDesc* src, AEDesc* dst);
// Data bytes of a plain descriptor (null for other shapes or no data).
const UInt8* DataPtr(const AEDesc* d);
Size DataSize(const AEDesc* d);

// The flattened form (header and body) into a vector.
OSStatus FlattenToVector(const AEDesc* d, std::vector<UInt8>* out);
// The flattened form's header: "PXAE", the version, 16 reserved bits and the
// body's length; a reader needs all of it before it knows how much follows.
constexpr Size kFlatHeaderSize = 12;
bool HasFlatMagic(const UInt8* header);
// The body length the header declares.
UInt32 FlatBodyLength(const UInt8* header);

// Four-character code as text, for messages and the text notation.
std::string CodeText(FourCharCode code);

// Text helpers: UTF-8 <-> UTF-16.
bool Utf8ToUtf16(const UInt8* bytes, size_t length, std::vector<UInt16>* out);
bool Utf16ToUtf8(const UInt16* units, size_t count, std::string* out);

// Dispatch helpers shared by sending and receiving.
OSErr MakeReplyEvent(const AppleEvent* event, AppleEvent* reply);
// Dispatches a received event and fills in the reply's error number.
OSErr DispatchWithReply(const AppleEvent* event, AppleEvent* reply);

} // namespace pxae
