// The resources of an old preferences file, held in memory: the fork is
// read, its layout checked by hand, and its resources taken into a list that
// the upgrade changes and the conversion reads. The user's file is never
// opened for writing; every field is read through bounded accessors, so a
// record shorter than its format reads as zeros past its end.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/resources/ResourceFork.h"

#include <list>
#include <set>
#include <string>
#include <vector>

// Where an old dock's slot holds no item, its first fields hold this mark.
constexpr UInt32 kEmptySlotMark = 0xADADADAD;

// The layout rules of a resource fork, checked on its bytes before anything
// trusts them: the header's offsets and lengths inside the fork, data and map
// apart, the type list at map byte 28, an even name list inside the map,
// every type entry, reference list, name and data offset inside its part.
// An empty fork is sound.
Boolean IsResourceForkLayoutSound(const UInt8* bytes, size_t length);

// Reads the file's fork (AppleDouble "._name" or raw) and checks it; sound
// tells the result. A missing fork is sound with nothing in it. The error is
// one of reading the file; sound is then false.
OSErr CheckResourceFork(const FSRef* file, Boolean* sound);

// Hands out ids that no resource of one type has, in increasing order. The
// used ids are gathered once, however many are asked for: an upgrade that
// searched the whole file for each of thousands of records looked hung.
class LegacyUnusedIDs {
public:
    LegacyUnusedIDs(const std::vector<SInt16>& used, SInt16 minimum);
    // The next unused id; 0 once every id up to the largest is used.
    SInt16 Next();
    // An id given to a resource some other way, never to be handed out.
    void MarkUsed(SInt16 id) { used_.insert(id); }

private:
    std::set<SInt16> used_;
    SInt32 next_;
};

class LegacyResourceFile {
public:
    // Takes the resources of a sound fork; mapReadErr for any other.
    OSErr Load(const UInt8* bytes, size_t length);

    std::vector<UInt8>* Find(ResType type, SInt16 id);
    const std::vector<UInt8>* Find(ResType type, SInt16 id) const;
    // The resource's own name (Mac Roman); empty when it has none.
    std::string NameOf(ResType type, SInt16 id) const;
    // Adds the resource or replaces its bytes (its name is then kept).
    void Put(ResType type, SInt16 id, std::vector<UInt8> data, const std::string& name = {});
    void Remove(ResType type, SInt16 id);
    Boolean RemoveNamed(ResType type, const std::string& name);
    // The ids of a type, in the file's order.
    std::vector<SInt16> IdsOf(ResType type) const;
    // Ids of the type that no resource has yet, at least minimum.
    LegacyUnusedIDs UnusedIDs(ResType type, SInt16 minimum) const;
    // The plain resource, or the inflated copy of its compressed form (type
    // beginning with 'z') when that exists and inflates.
    Boolean CopyPreferCompressed(ResType plain, ResType compressed, SInt16 id,
                                 std::vector<UInt8>* out) const;

private:
    // A list, so that the bytes of one resource stay where they are while
    // others are added or removed.
    std::list<PXResourceEntry> entries_;
};

// The four characters of a resource type or code given as text.
constexpr OSType LegacyType(const char* s) {
    return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) |
           OSType(UInt8(s[3]));
}

// Bounded big-endian access: reads past the end give 0, writes past the end
// do nothing.
UInt8 LegacyU8(const std::vector<UInt8>& b, size_t at);
SInt16 LegacyS16(const std::vector<UInt8>& b, size_t at);
UInt32 LegacyU32(const std::vector<UInt8>& b, size_t at);
void LegacyPut8(std::vector<UInt8>& b, size_t at, UInt8 value);
void LegacyPut16(std::vector<UInt8>& b, size_t at, SInt16 value);
void LegacyPut32(std::vector<UInt8>& b, size_t at, UInt32 value);
