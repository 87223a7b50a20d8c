// The binary property-list format ("bplist00"), read and written here rather
// than through libplist, whose integer interface cannot tell a negative
// number from a large unsigned one. Reading trusts no size or offset in the
// file: every count, offset and reference is checked against the data, the
// nesting depth is bounded, reference cycles are refused, and the number of
// values made is bounded by the file's size. Leaves that the file refers to
// more than once (dictionary keys above all) are made once and shared, unless
// the caller asks for mutable leaves.
#include "platform/cf/CFPropertyListInternal.h"

#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// The trailer ends the file: six bytes not read here, the offset and reference widths, then object
// count, top object index and table offset as eight-byte numbers.
constexpr size_t kTrailerSize = 32;

// Big-endian, with n at most 8 so that the value fits: the bytes 01 2C give 1 * 256 + 44 = 300.
UInt64 ReadBE(const UInt8* p, size_t n) {
    UInt64 v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

class Reader {
public:
    // The bytes are borrowed, not copied, and must stay valid until Read returns.
    Reader(const UInt8* b, size_t n, CFOptionFlags o) : bytes_(b), size_(n), options_(o) {}
    // Drops the reader's own reference to each shared leaf; containers and callers hold theirs
    // separately, so the result survives the reader.
    ~Reader() {
        for (CFTypeRef leaf : leaves_)
            if (leaf)
                CFRelease(leaf);
    }
    // A copy would hold the same leaves without retaining them, and both destructors would release
    // them.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The trailer must be read first, since it sets up every table and limit that Object uses. The
    // caller owns the result; error is written on failure alone.
    CFPropertyListRef Read(std::string& error) {
        CFPropertyListRef result = nullptr;
        if (ReadTrailer())
            result = Object(top_, 0);
        if (!result)
            error = error_.empty() ? "malformed binary property list" : error_;
        return result;
    }

private:
    bool Fail(const char* why) {
        // The first reason is kept, because it is the closest to the cause. The false result lets
        // callers fail in a single return statement.
        if (error_.empty())
            error_ = why;
        return false;
    }

    bool ReadTrailer() {
        // The size test comes first: below 40 bytes the header and trailer would overlap, or the
        // subtraction that finds the trailer would wrap.
        if (size_ < 8 + kTrailerSize || std::memcmp(bytes_, "bplist00", 8) != 0)
            return Fail("not a binary property list");
        const UInt8* t = bytes_ + size_ - kTrailerSize;
        offsetSize_ = t[6];
        refSize_ = t[7];
        UInt64 count = ReadBE(t + 8, 8), top = ReadBE(t + 16, 8), table = ReadBE(t + 24, 8);
        size_t end = size_ - kTrailerSize;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return Fail("bad sizes in the trailer");
        // Each test protects the next. table is at most end before the subtraction, and dividing
        // instead of multiplying avoids overflow: 10 table bytes with two-byte offsets allow at
        // most 5 objects. The minimum of 9 leaves room for one byte of object after the header.
        if (count == 0 || count > end || top >= count || table < 9 || table > end ||
            count > (end - table) / offsetSize_)
            return Fail("bad object table in the trailer");
        count_ = count;
        top_ = top;
        table_ = table;
        // Containers are rebuilt for each reference, so a chain of arrays that each name the next
        // one twice would double the work at every level. The budget stops that: a 100-byte file
        // allows 1424 visits.
        budget_ = size_ * 4 + 1024;
        // One flag and at most one shared leaf per object: the count is
        // bounded by the data's size, checked above.
        onPath_.assign(size_t(count), false);
        // Left empty when leaves must be mutable; Object takes an empty vector to mean that
        // nothing is shared.
        if (options_ != kCFPropertyListMutableContainersAndLeaves)
            leaves_.assign(size_t(count), nullptr);
        return true;
    }

    // The checked start of object i.
    bool OffsetOf(UInt64 i, size_t& at) {
        // With i below count_, the table read that follows stays inside the table whose size
        // ReadTrailer checked.
        if (i >= count_)
            return Fail("object reference out of range");
        UInt64 off = ReadBE(bytes_ + table_ + i * offsetSize_, offsetSize_);
        // An accepted offset lies after the header and before the table, so the marker byte there
        // can be read without another check.
        if (off < 8 || off >= table_)
            return Fail("object offset out of range");
        at = size_t(off);
        return true;
    }

    // Bytes [at, at + n) must lie inside the object area.
    bool Has(size_t at, UInt64 n) { return n <= table_ && at <= table_ - n; }

    // The element count of a marker; long counts follow as an integer object.
    bool Count(size_t& at, UInt8 marker, UInt64& count) {
        count = marker & 0x0F;
        // On success at ends on the first payload byte. For 5F 10 14 the low nibble 15 announces
        // an integer, whose one byte gives a count of 20, and at moves on by 3.
        ++at;
        if (count != 0x0F)
            return true;
        if (!Has(at, 1) || (bytes_[at] & 0xF0) != 0x10)
            return Fail("bad length");
        // The low nibble can reach 15, making n 32768; sizes above 8 are refused before ReadBE
        // could overflow its result.
        size_t n = size_t(1) << (bytes_[at] & 0x0F);
        if (n > 8 || !Has(at + 1, n))
            return Fail("bad length");
        count = ReadBE(bytes_ + at + 1, n);
        at += 1 + n;
        return true;
    }

    CFTypeRef Integer(size_t at, UInt8 low) {
        // The width is a power of two, from 1 byte for low 0 to 16 for low 4. Here at is still on
        // the marker, so the digits start at at + 1.
        size_t n = size_t(1) << (low & 0x07);
        if (low > 4 || !Has(at + 1, n))
            return Fail("bad integer"), nullptr;
        const UInt8* p = bytes_ + at + 1;
        // Widths below 8 bytes are unsigned: a single FF is 255.
        if (n < 8)
            return PXNumberCreateSigned(SInt64(ReadBE(p, n)));
        // Eight bytes are two's complement: all FF is -1.
        if (n == 8)
            return PXNumberCreateSigned(SInt64(ReadBE(p, 8)));
        // Sixteen bytes carry what the eight-byte form cannot, such as unsigned values of 2^63 and
        // up. The high half must be a plain extension of the low one: zero for unsigned, all ones
        // with the low top bit set for negative.
        UInt64 hi = ReadBE(p, 8), lo = ReadBE(p + 8, 8);
        if (hi == 0)
            return PXNumberCreateUnsigned(lo);
        if (hi == ~UInt64(0) && (lo >> 63))
            return PXNumberCreateSigned(SInt64(lo));
        return Fail("integer too large"), nullptr;
    }

    CFTypeRef Real(size_t at, UInt8 low) {
        if (low == 2 && Has(at + 1, 4)) {
            UInt32 bits = UInt32(ReadBE(bytes_ + at + 1, 4));
            float f;
            // Copying the bits avoids an aliasing cast and reads them as a float unchanged.
            std::memcpy(&f, &bits, 4);
            return CFNumberCreate(nullptr, kCFNumberFloat32Type, &f);
        }
        if (low == 3 && Has(at + 1, 8))
            return PXNumberCreateReal(Double(at + 1));
        return Fail("bad real"), nullptr;
    }

    // Does no bounds check: the caller must have made sure of eight bytes at at.
    double Double(size_t at) {
        UInt64 bits = ReadBE(bytes_ + at, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    CFTypeRef String(size_t at, UInt8 marker, bool wide) {
        UInt64 n = 0;
        if (!Count(at, marker, n))
            return nullptr;
        // n is compared with table_ first so that n * 2 cannot wrap: 2^63 units would double to 0
        // and pass Has.
        if (n > table_ || !Has(at, wide ? n * 2 : n))
            return Fail("string runs past the data"), nullptr;
        // Allocated after the bounds check, so a false count in a short file cannot demand a huge
        // buffer.
        std::u16string chars(size_t(n), u'\0');
        const UInt8* p = bytes_ + at;
        // Wide strings count UTF-16 units, high byte first. In the narrow form each byte becomes
        // one unit of the same value.
        if (wide)
            for (size_t i = 0; i < chars.size(); ++i)
                chars[i] = char16_t((p[2 * i] << 8) | p[2 * i + 1]);
        else
            for (size_t i = 0; i < chars.size(); ++i)
                chars[i] = p[i];
        return PXPListMakeString(std::move(chars), options_);
    }

    CFTypeRef Collection(size_t at, UInt8 marker, int depth, UInt64 self) {
        bool dict = (marker & 0xF0) == 0xD0;
        UInt64 n = 0;
        if (!Count(at, marker, n))
            return nullptr;
        // A dictionary's count is in pairs, so it takes two references for each.
        UInt64 refs = dict ? n * 2 : n;
        if (n > table_ || !Has(at, refs * refSize_))
            return Fail("collection runs past the data"), nullptr;
        // The top object has depth 0. The limit bounds the recursion through Object, Value and
        // Collection, and with it the stack.
        if (depth >= kPXPropertyListMaxDepth)
            return Fail("property list nested too deeply"), nullptr;
        // The flag is set just while the container is being filled. An array that lists itself is
        // met again with the flag on and refused, while one listed twice by its parent is read
        // twice.
        if (onPath_[size_t(self)])
            return Fail("property list refers to itself"), nullptr;
        onPath_[size_t(self)] = true;
        CFTypeRef result = dict ? Dictionary(at, n, depth) : Array(at, n, depth);
        onPath_[size_t(self)] = false;
        // Done after filling, which needs the mutating calls.
        if (result)
            PXPListFinishContainer(result, options_);
        return result;
    }

    // Collection has already checked that all the references lie inside the object area.
    UInt64 Ref(size_t at, UInt64 i) { return ReadBE(bytes_ + at + i * refSize_, refSize_); }

    CFTypeRef Array(size_t at, UInt64 n, int depth) {
        CFMutableArrayRef a = PXPListMakeArray(CFIndex(n));
        for (UInt64 i = 0; i < n; ++i) {
            CFTypeRef v = Object(Ref(at, i), depth + 1);
            // One bad element fails the whole array; no partial result is returned.
            if (!v) {
                CFRelease(a);
                return nullptr;
            }
            CFArrayAppendValue(a, v);
            // Object gave this function a reference of its own, which is no longer needed once the
            // value is appended.
            CFRelease(v);
        }
        return a;
    }

    CFTypeRef Dictionary(size_t at, UInt64 n, int depth) {
        CFMutableDictionaryRef d = PXPListMakeDictionary(CFIndex(n));
        for (UInt64 i = 0; i < n; ++i) {
            // All keys come before all values: with 3 pairs, the key of pair 1 is reference 1 and
            // its value is reference 4.
            CFTypeRef k = Object(Ref(at, i), depth + 1);
            if (k && CFGetTypeID(k) != CFStringGetTypeID()) {
                Fail("dictionary key is not a string");
                CFRelease(k);
                // Clearing k skips the value and leads to the common failure path below, where
                // CFRelease accepts null.
                k = nullptr;
            }
            CFTypeRef v = k ? Object(Ref(at, n + i), depth + 1) : nullptr;
            if (v)
                CFDictionarySetValue(d, k, v);
            CFRelease(k);
            CFRelease(v);
            if (!v) {
                CFRelease(d);
                return nullptr;
            }
        }
        return d;
    }

    static bool IsContainer(UInt8 marker) { return marker >> 4 == 0xA || marker >> 4 == 0xD; }

    CFTypeRef Object(UInt64 index, int depth) {
        size_t at = 0;
        if (!OffsetOf(index, at))
            return nullptr;
        // Each visit costs one unit, even when a shared leaf is returned.
        if (budget_ == 0)
            return Fail("too many values"), nullptr;
        --budget_;
        const UInt8 marker = bytes_[at];
        // Containers go straight to Value, so every reference to one yields a separate object.
        if (leaves_.empty() || IsContainer(marker))
            return Value(index, at, depth);
        // Holding a reference into the vector is sound because reading a leaf never calls Object
        // again or resizes leaves_.
        CFTypeRef& shared = leaves_[size_t(index)];
        if (!shared)
            shared = Value(index, at, depth);
        // The first reference stays with leaves_ and the caller gets another, to release as usual.
        return shared ? CFRetain(shared) : nullptr;
    }

    // Chooses by the marker's high nibble. The result is owned by the caller, or null with a
    // reason recorded by Fail.
    CFTypeRef Value(UInt64 index, size_t at, int depth) {
        UInt8 marker = bytes_[at], low = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            // The Booleans are immortal, so they can be returned without a retain.
            if (marker == 0x08 || marker == 0x09)
                return marker == 0x09 ? kCFBooleanTrue : kCFBooleanFalse;
            return Fail("unsupported value"), nullptr;
        case 0x1:
            return Integer(at, low);
        case 0x2:
            return Real(at, low);
        case 0x3:
            // A date that is no number names no moment: the file is damaged.
            if (marker == 0x33 && Has(at + 1, 8) && std::isfinite(Double(at + 1)))
                return CFDateCreate(nullptr, Double(at + 1));
            return Fail("bad date"), nullptr;
        case 0x4: {
            UInt64 n = 0;
            if (!Count(at, marker, n))
                return nullptr;
            if (!Has(at, n))
                return Fail("data runs past the end"), nullptr;
            return PXPListMakeData(bytes_ + at, size_t(n), options_);
        }
        case 0x5:
            return String(at, marker, false);
        case 0x6:
            return String(at, marker, true);
        case 0xA:
        case 0xD:
            return Collection(at, marker, depth, index);
        default:
            return Fail("unsupported value"), nullptr;
        }
    }

    const UInt8* bytes_;
    size_t size_;
    CFOptionFlags options_;
    size_t offsetSize_ = 0, refSize_ = 0;
    // table_ is also the end of the object area, the limit that Has and OffsetOf check against.
    UInt64 count_ = 0, top_ = 0, table_ = 0;
    size_t budget_ = 0;
    // One flag per object index, set for the containers between the top object and the current
    // one.
    std::vector<bool> onPath_;
    // Owned references by object index, null until the leaf is first read.
    std::vector<CFTypeRef> leaves_;
    std::string error_;
};

// ---- Writing ----

class Writer {
public:
    // Works in two passes: Collect numbers every object, then Emit writes them. The reference
    // width depends on the total number of objects, so no container can be written before the
    // count is known. On failure out is left untouched.
    bool Write(CFPropertyListRef root, std::string& out, std::string& error) {
        if (!Collect(root, 0)) {
            error = error_;
            return false;
        }
        refSize_ = BytesFor(objects_.size());
        out.assign("bplist00");
        std::vector<UInt64> offsets;
        for (const Entry& e : objects_) {
            // Taken before the object is written, so the first offset is 8, just after the header.
            offsets.push_back(out.size());
            Emit(e, out);
        }
        UInt64 table = out.size();
        // The table starts after every object, so a width that holds its offset holds all the
        // others.
        int offsetSize = BytesFor(table);
        for (UInt64 off : offsets)
            Put(out, off, offsetSize);
        // Six zero bytes, two widths and three eight-byte numbers make the 32 bytes that
        // ReadTrailer expects. The top index is 0 because Collect adds the root first.
        out.append(6, '\0');
        out.push_back(char(offsetSize));
        out.push_back(char(refSize_));
        Put(out, objects_.size(), 8);
        Put(out, 0, 8);
        Put(out, table, 8);
        return true;
    }

private:
    struct Entry {
        // Not retained: the property list must stay alive and unchanged until Write returns.
        CFTypeRef value;
        std::vector<UInt64> refs; // arrays: values; dictionaries: keys then values
    };

    static int BytesFor(UInt64 v) {
        int n = 1;
        // 255 needs 1 byte and 256 needs 2; zero still takes 1. Testing n < 8 first also prevents
        // a shift by 64, which is undefined.
        while (n < 8 && (v >> (8 * n)))
            ++n;
        return n;
    }

    static void Put(std::string& out, UInt64 v, int n) {
        for (int i = n - 1; i >= 0; --i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
    }

    // Leaves equal in value and type are written once.
    std::string LeafKey(CFTypeRef v) {
        CFTypeID t = CFGetTypeID(v);
        // The type prefix keeps values of different types apart even when their remaining bytes
        // agree.
        std::string key = std::to_string(t) + ":";
        if (t == CFStringGetTypeID()) {
            const std::u16string& s = PXStringChars(static_cast<CFStringRef>(v));
            key.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
        } else if (t == CFNumberGetTypeID()) {
            auto* n = static_cast<const __CFNumber*>(PXObj(v));
            key.append(reinterpret_cast<const char*>(&n->kind), sizeof n->kind);
            // Kind, type and value all enter the key, so an integer 1 and a real 1.0 remain two
            // objects. The raw bytes of d also separate 0.0 from -0.0.
            key += std::to_string(n->type) + ":" + std::to_string(n->s) + ":" +
                   std::to_string(n->u) + ":";
            key.append(reinterpret_cast<const char*>(&n->d), sizeof n->d);
        } else if (t == CFDataGetTypeID()) {
            key.append(reinterpret_cast<const char*>(CFDataGetBytePtr(static_cast<CFDataRef>(v))),
                       size_t(CFDataGetLength(static_cast<CFDataRef>(v))));
        } else if (t == CFDateGetTypeID()) {
            double d = CFDateGetAbsoluteTime(static_cast<CFDateRef>(v));
            key.append(reinterpret_cast<const char*>(&d), sizeof d);
        } else {
            // Add has refused all other types by now, so this is a Boolean.
            key += v == kCFBooleanTrue ? "1" : "0";
        }
        return key;
    }

    bool Collect(CFTypeRef v, int depth) {
        UInt64 ignored;
        return Add(v, depth, ignored);
    }

    bool Add(CFTypeRef v, int depth, UInt64& index) {
        CFTypeID t = CFGetTypeID(v);
        if (t == CFArrayGetTypeID() || t == CFDictionaryGetTypeID()) {
            // This also ends the walk of a container that holds itself, which would otherwise
            // recurse without limit.
            if (depth >= kPXPropertyListMaxDepth) {
                error_ = "property list nested too deeply";
                return false;
            }
            // The index is claimed before the children are added, so a parent precedes its
            // contents and the root gets 0.
            index = objects_.size();
            objects_.push_back({v, {}});
            // The references are gathered in a local vector: adding children can reallocate
            // objects_, which would invalidate a reference to this entry.
            std::vector<UInt64> refs;
            if (!Children(v, t, depth, refs))
                return false;
            objects_[index].refs = std::move(refs);
            return true;
        }
        if (t != CFStringGetTypeID() && t != CFNumberGetTypeID() && t != CFDataGetTypeID() &&
            t != CFDateGetTypeID() && t != CFBooleanGetTypeID()) {
            error_ = "value of a type property lists cannot hold";
            return false;
        }
        // Leaves alone are shared; an array met twice is written twice.
        std::string key = LeafKey(v);
        auto it = leaves_.find(key);
        if (it != leaves_.end()) {
            index = it->second;
            return true;
        }
        index = objects_.size();
        objects_.push_back({v, {}});
        leaves_.emplace(std::move(key), index);
        return true;
    }

    bool Children(CFTypeRef v, CFTypeID t, int depth, std::vector<UInt64>& refs) {
        if (t == CFArrayGetTypeID()) {
            auto a = static_cast<CFArrayRef>(v);
            for (CFIndex i = 0, n = CFArrayGetCount(a); i < n; ++i) {
                UInt64 r;
                if (!Add(CFArrayGetValueAtIndex(a, i), depth + 1, r))
                    return false;
                refs.push_back(r);
            }
            return true;
        }
        auto* d = PXAs<__CFDictionary>(v, kPXTypeIDDictionary);
        // Values are set aside and appended after the last key, giving the order that
        // Reader::Dictionary expects: k0, k1, v0, v1.
        std::vector<UInt64> values;
        bool ok = true;
        d->ForEach([&](const void* k, const void* val) {
            UInt64 kr = 0, vr = 0;
            // The call-back returns nothing to ForEach, so after a failure the remaining pairs are
            // skipped here and the first error is kept.
            if (!ok)
                return;
            if (CFGetTypeID(k) != CFStringGetTypeID()) {
                error_ = "dictionary key is not a string";
                ok = false;
                return;
            }
            ok = Add(k, depth + 1, kr) && Add(val, depth + 1, vr);
            refs.push_back(kr);
            values.push_back(vr);
        });
        refs.insert(refs.end(), values.begin(), values.end());
        return ok;
    }

    static void Marker(std::string& out, UInt8 kind, UInt64 count) {
        // Counts up to 14 fit in the marker. 15 is the sign that an integer follows, so a string
        // of 15 units starts with 5F 10 0F.
        if (count < 15) {
            out.push_back(char(kind | count));
            return;
        }
        out.push_back(char(kind | 0x0F));
        int n = BytesFor(count);
        // Integer widths are powers of two, so the byte count is rounded up: 70000 needs 3 bytes
        // and is written in 4, after the marker 12.
        int log = n == 1 ? 0 : n == 2 ? 1 : n <= 4 ? 2 : 3;
        out.push_back(char(0x10 | log));
        Put(out, count, 1 << log);
    }

    static void Double(std::string& out, double d) {
        UInt64 bits;
        std::memcpy(&bits, &d, 8);
        Put(out, bits, 8);
    }

    static void Number(std::string& out, const __CFNumber* n) {
        if (n->kind == __CFNumber::kReal) {
            // The narrow form lets Reader::Real give back a Float32 number, not a double.
            if (n->type == kCFNumberFloat32Type) {
                float f = float(n->d);
                UInt32 bits;
                std::memcpy(&bits, &f, 4);
                out.push_back(char(0x22));
                Put(out, bits, 4);
            } else {
                out.push_back(char(0x23));
                Double(out, n->d);
            }
        } else if (n->kind == __CFNumber::kUnsigned) {
            // Sixteen bytes with a zero high half, since Reader::Integer would take an eight-byte
            // value with its top bit set as negative.
            out.push_back(char(0x14));
            Put(out, 0, 8);
            Put(out, n->u, 8);
        } else if (n->s < 0 || n->s > 0xFFFFFFFFLL) {
            out.push_back(char(0x13));
            Put(out, UInt64(n->s), 8);
        } else {
            int bytes = BytesFor(UInt64(n->s));
            // Three or four bytes both take the four-byte form; the branch above has removed
            // anything longer.
            int log = bytes == 1 ? 0 : bytes == 2 ? 1 : 2;
            out.push_back(char(0x10 | log));
            Put(out, UInt64(n->s), 1 << log);
        }
    }

    void Emit(const Entry& e, std::string& out) {
        CFTypeRef v = e.value;
        CFTypeID t = CFGetTypeID(v);
        if (t == CFBooleanGetTypeID()) {
            out.push_back(v == kCFBooleanTrue ? char(0x09) : char(0x08));
        } else if (t == CFNumberGetTypeID()) {
            Number(out, static_cast<const __CFNumber*>(PXObj(v)));
        } else if (t == CFDateGetTypeID()) {
            out.push_back(char(0x33));
            Double(out, CFDateGetAbsoluteTime(static_cast<CFDateRef>(v)));
        } else if (t == CFDataGetTypeID()) {
            auto d = static_cast<CFDataRef>(v);
            Marker(out, 0x40, UInt64(CFDataGetLength(d)));
            out.append(reinterpret_cast<const char*>(CFDataGetBytePtr(d)),
                       size_t(CFDataGetLength(d)));
        } else if (t == CFStringGetTypeID()) {
            const std::u16string& s = PXStringChars(static_cast<CFStringRef>(v));
            bool ascii = true;
            for (char16_t c : s)
                ascii = ascii && c < 0x80;
            // One unit outside ASCII makes the whole string two bytes per unit. The count is in
            // UTF-16 units either way, so a surrogate pair counts as 2.
            Marker(out, ascii ? 0x50 : 0x60, s.size());
            for (char16_t c : s)
                Put(out, c, ascii ? 1 : 2);
        } else {
            bool dict = t == CFDictionaryGetTypeID();
            // refs holds keys and values together, so half its size is the number of pairs.
            Marker(out, dict ? 0xD0 : 0xA0, dict ? e.refs.size() / 2 : e.refs.size());
            for (UInt64 r : e.refs)
                Put(out, r, refSize_);
        }
    }

    // An entry's position is its object index in the file.
    std::vector<Entry> objects_;
    // Maps a LeafKey to the index of the leaf already added under it.
    std::unordered_map<std::string, UInt64> leaves_;
    int refSize_ = 1;
    std::string error_;
};

} // namespace

CFPropertyListRef PXReadBinaryPList(const UInt8* bytes, size_t length, CFOptionFlags options,
                                    std::string& error) {
    return Reader(bytes, length, options).Read(error);
}

// Each call needs a fresh Writer, as objects_ and leaves_ are never cleared.
bool PXWriteBinaryPList(CFPropertyListRef plist, std::string& out, std::string& error) {
    return Writer().Write(plist, out, error);
}
