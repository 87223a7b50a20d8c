// Dictionaries: keys in insertion order, found through a hash index. Setting
// an existing key keeps its place; removing a key keeps the others' order.
#include "platform/cf/CFInternal.h"

namespace {

// Adapts CFHash to the signature of the hash call-back.
CFHashCode HashCF(const void* v) {
    return CFHash(v);
}
// The retain call-back for copied string keys: the dictionary holds its own copy, so changing a
// mutable string used as a key cannot alter the stored key. Keys of other types are just retained.
const void* CopyStringKey(CFAllocatorRef, const void* v) {
    if (CFGetTypeID(v) == CFStringGetTypeID())
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(v));
    return CFRetain(v);
}

using Dict = __CFDictionary;

Dict* D(CFDictionaryRef d) {
    return PXAs<Dict>(d, kPXTypeIDDictionary);
}

Dict* MutableD(CFMutableDictionaryRef d, const char* fn) {
    Dict* m = D(d);
    return m && PXCFCheckMutable(m->mutableDict, fn) ? m : nullptr;
}

// Without a hash call-back the pointer itself is the hash, which fits KeysEqual comparing by
// address when there is no equal call-back.
CFHashCode KeyHash(const Dict* d, const void* key) {
    return d->keyCallBacks.hash ? d->keyCallBacks.hash(key) : reinterpret_cast<CFHashCode>(key);
}

bool KeysEqual(const Dict* d, const void* a, const void* b) {
    return a == b || (d->keyCallBacks.equal && d->keyCallBacks.equal(a, b));
}

bool ValuesEqual(const Dict* d, const void* a, const void* b) {
    return a == b || (d->valueCallBacks.equal && d->valueCallBacks.equal(a, b));
}

// Up to this many entries a look-up scans them; beyond it they get an index.
constexpr size_t kScanLimit = 8;

// Maps a hash to a starting slot. mask must be a power of two minus one. The slot comes from the
// upper half of the product, where the multiplication has mixed in the lower bits of x.
size_t IndexSlot(CFHashCode h, size_t mask) {
    UInt64 x = UInt64(h);
    x ^= x >> 29; // keys hashed by address have their low bits all zero
    return size_t((x * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

// Linear probing from the entry's home slot, wrapping at the end. There must be a free slot or the
// loop would not end. Position 0 is stored as 1, because 0 marks a free slot.
void IndexPlace(Dict* d, size_t position) {
    const size_t mask = d->index.size() - 1;
    size_t i = IndexSlot(d->entries[position].hash, mask);
    while (d->index[i])
        i = (i + 1) & mask;
    d->index[i] = UInt32(position + 1);
}

// Index of every live entry, at most half full; none for a short dictionary.
void Reindex(Dict* d) {
    d->index.clear();
    if (d->entries.size() <= kScanLimit)
        return;
    size_t size = 32;
    // The table starts at no less than four slots per entry, leaving room to append before the
    // next rebuild. Nine entries need 36, so 32 doubles to 64.
    while (size < d->entries.size() * 4)
        size *= 2;
    d->index.assign(size, 0);
    for (size_t i = 0; i < d->entries.size(); ++i)
        if (d->entries[i].live)
            IndexPlace(d, i);
}

// Called after an entry is appended.
void IndexAppended(Dict* d) {
    const size_t n = d->entries.size();
    if (n <= kScanLimit)
        return;
    // Dead entries count towards n because their slots stay taken. A 64-slot index takes entries
    // up to 32; the 33rd rebuilds it with 256 slots, the first power of two not below 132.
    if (d->index.empty() || n * 2 > d->index.size())
        Reindex(d);
    else
        IndexPlace(d, n - 1);
}

// The stored hash is compared before the equal call-back runs, so most mismatches cost no call.
// Equal keys must therefore hash alike.
bool Holds(const Dict* d, const Dict::Entry& e, const void* key, CFHashCode h) {
    return e.live && e.hash == h && KeysEqual(d, e.key, key);
}

// Index of the live entry holding key, or -1. Removed entries stay in the
// index until the next compaction; they are passed over as dead.
long Find(const Dict* d, const void* key, CFHashCode h) {
    if (d->index.empty()) {
        for (size_t i = 0; i < d->entries.size(); ++i)
            if (Holds(d, d->entries[i], key, h))
                return long(i);
        return -1;
    }
    const size_t mask = d->index.size() - 1;
    // The probe stops at the first free slot, and the half-full limit ensures there is one.
    // Clearing the slot of a removed entry would cut the chain and hide keys placed beyond it,
    // which is why removal only marks the entry dead.
    for (size_t i = IndexSlot(h, mask); d->index[i]; i = (i + 1) & mask) {
        const size_t at = d->index[i] - 1;
        if (Holds(d, d->entries[at], key, h))
            return long(at);
    }
    return -1;
}

void ReleaseEntry(const Dict* d, const void* key, const void* value) {
    if (d->keyCallBacks.release)
        d->keyCallBacks.release(nullptr, key);
    if (d->valueCallBacks.release)
        d->valueCallBacks.release(nullptr, value);
}

// Drops dead entries and keeps the order of the rest. Entries are moved over as plain pointers, so
// no call-back runs and no reference count changes. Positions returned by Find earlier are no
// longer valid afterwards.
void Compact(Dict* d) {
    std::vector<Dict::Entry> live;
    live.reserve(size_t(d->count));
    for (const Dict::Entry& e : d->entries)
        if (e.live)
            live.push_back(e);
    d->entries.swap(live);
    Reindex(d);
}

// Appends without looking for a duplicate, so the caller must already know that key is absent.
void Insert(Dict* d, const void* key, const void* value, CFHashCode h) {
    const void* k = d->keyCallBacks.retain ? d->keyCallBacks.retain(nullptr, key) : key;
    const void* v = d->valueCallBacks.retain ? d->valueCallBacks.retain(nullptr, value) : value;
    // The pointers the retain call-backs returned are stored, not the arguments, since retaining
    // may produce a different object. h was computed from the original key, so a copied key must
    // hash the same.
    d->entries.push_back({k, v, h, true});
    IndexAppended(d);
    ++d->count;
}

void Replace(Dict* d, size_t at, const void* value) {
    // The new value is retained before the old one is released, so setting the same object again
    // cannot free it in between. The slot is also updated first, so a release call-back finds the
    // new value there.
    const void* v = d->valueCallBacks.retain ? d->valueCallBacks.retain(nullptr, value) : value;
    const void* old = d->entries[at].value;
    d->entries[at].value = v;
    if (d->valueCallBacks.release)
        d->valueCallBacks.release(nullptr, old);
}

// Null call-backs leave the zeroed defaults: pointers are stored as they are, compared by address,
// and neither retained nor released.
Dict* Make(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
           bool isMutable) {
    auto* d = new Dict();
    if (keys)
        d->keyCallBacks = *keys;
    if (values)
        d->valueCallBacks = *values;
    d->mutableDict = isMutable;
    return d;
}

Dict* CopyOf(const Dict* src, bool isMutable) {
    Dict* d = Make(&src->keyCallBacks, &src->valueCallBacks, isMutable);
    d->entries.reserve(size_t(src->count));
    // The source's keys are already distinct, so Insert needs no look-up. Dead entries are
    // skipped, and the copy starts compact.
    src->ForEach([&](const void* k, const void* v) { Insert(d, k, v, KeyHash(d, k)); });
    return d;
}

} // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, PXRetainCallBack, PXReleaseCallBack, nullptr, PXEqualCallBack, HashCF};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, CopyStringKey, PXReleaseCallBack, nullptr, PXEqualCallBack, HashCF};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, PXRetainCallBack, PXReleaseCallBack, nullptr, PXEqualCallBack};

// Only live entries are released; a removed entry gave up its references at removal.
__CFDictionary::~__CFDictionary() {
    for (const Entry& e : entries)
        if (e.live)
            ReleaseEntry(this, e.key, e.value);
}

bool __CFDictionary::Equals(const PXCFObject& other) const {
    auto& o = static_cast<const Dict&>(other);
    if (count != o.count)
        return false;
    bool same = true;
    // With equal counts, finding each key of this dictionary in the other is enough, and order
    // plays no part. ForEach cannot stop early, so after a mismatch at stays -1 and the remaining
    // entries skip the look-up.
    ForEach([&](const void* k, const void* v) {
        long at = same ? Find(&o, k, KeyHash(&o, k)) : -1;
        same = at >= 0 && ValuesEqual(this, v, o.entries[size_t(at)].value);
    });
    return same;
}

std::string __CFDictionary::Describe() const {
    std::string out = "{\n";
    // Pointers are described as CF values only when the retain call-back shows that they are;
    // others could point at anything and are not followed.
    bool cfKeys = keyCallBacks.retain == PXRetainCallBack || keyCallBacks.retain == CopyStringKey;
    bool cfValues = valueCallBacks.retain == PXRetainCallBack;
    ForEach([&](const void* k, const void* v) {
        out += "    " + (cfKeys ? PXDescribe(k) : std::string("<pointer>")) + " = " +
               (cfValues ? PXDescribe(v) : std::string("<pointer>")) + ";\n";
    });
    return out + "}";
}

CFTypeID CFDictionaryGetTypeID() {
    return kPXTypeIDDictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    if (numValues < 0 || (numValues > 0 && (!keys || !values)))
        return nullptr;
    // Built as mutable so that CFDictionarySetValue accepts it, then locked. If a key occurs
    // twice, the first key and its place stay and the last value wins: keys a, b, a with values 1,
    // 2, 3 give a = 3, b = 2.
    Dict* d = Make(keyCallBacks, valueCallBacks, true);
    for (CFIndex i = 0; i < numValues; ++i)
        CFDictionarySetValue(d, keys[i], values[i]);
    d->mutableDict = false;
    return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef dict) {
    Dict* src = D(dict);
    return src ? CopyOf(src, false) : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return Make(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex,
                                                     CFDictionaryRef dict) {
    Dict* src = D(dict);
    // No usable source gives an empty dictionary for CF values rather than null.
    if (!src)
        return Make(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, true);
    return CopyOf(src, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dict) {
    Dict* d = D(dict);
    return d ? d->count : 0;
}

// Tells a missing key from one stored with a null value, which CFDictionaryGetValue cannot. The
// value handed out is not retained for the caller.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dict, const void* key, const void** value) {
    Dict* d = D(dict);
    if (!d)
        return false;
    long at = Find(d, key, KeyHash(d, key));
    if (at < 0)
        return false;
    if (value)
        *value = d->entries[size_t(at)].value;
    return true;
}

const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key) {
    const void* v = nullptr;
    return CFDictionaryGetValueIfPresent(dict, key, &v) ? v : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key) {
    return CFDictionaryGetValueIfPresent(dict, key, nullptr);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef dict, const void* value) {
    Dict* d = D(dict);
    bool found = false;
    // Values have no index, so this visits all live entries, though comparing stops after the
    // first match.
    if (d)
        d->ForEach([&](const void*, const void* v) { found = found || ValuesEqual(d, v, value); });
    return found;
}

// Either array may be null to skip it. The others need room for CFDictionaryGetCount elements, and
// the same position in both belongs to one entry.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values) {
    Dict* d = D(dict);
    if (!d)
        return;
    size_t i = 0;
    d->ForEach([&](const void* k, const void* v) {
        if (keys)
            keys[i] = k;
        if (values)
            values[i] = v;
        ++i;
    });
}

void CFDictionaryApplyFunction(CFDictionaryRef dict, CFDictionaryApplierFunction applier,
                               void* context) {
    Dict* d = D(dict);
    if (!d || !applier)
        return;
    if (!d->mutableDict) { // nothing the applier does can change it
        d->ForEach([&](const void* k, const void* v) { applier(k, v, context); });
        return;
    }
    // The applier may change a mutable dictionary, and an insertion could reallocate entries in
    // the middle of ForEach. Walking a snapshot avoids that; keys added meanwhile are not visited.
    std::vector<std::pair<const void*, const void*>> snapshot;
    snapshot.reserve(size_t(d->count));
    d->ForEach([&](const void* k, const void* v) { snapshot.emplace_back(k, v); });
    for (auto& [k, v] : snapshot)
        applier(k, v, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef dict, const void* key, const void* value) {
    Dict* d = MutableD(dict, "CFDictionaryAddValue");
    if (!d)
        return;
    CFHashCode h = KeyHash(d, key);
    // An existing key keeps its old value, whereas CFDictionarySetValue would overwrite it.
    if (Find(d, key, h) < 0)
        Insert(d, key, value, h);
}

void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value) {
    Dict* d = MutableD(dict, "CFDictionarySetValue");
    if (!d)
        return;
    CFHashCode h = KeyHash(d, key);
    long at = Find(d, key, h);
    if (at >= 0)
        Replace(d, size_t(at), value);
    else
        Insert(d, key, value, h);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef dict, const void* key, const void* value) {
    Dict* d = MutableD(dict, "CFDictionaryReplaceValue");
    if (!d)
        return;
    long at = Find(d, key, KeyHash(d, key));
    // An absent key is left absent.
    if (at >= 0)
        Replace(d, size_t(at), value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key) {
    Dict* d = MutableD(dict, "CFDictionaryRemoveValue");
    if (!d)
        return;
    CFHashCode h = KeyHash(d, key);
    long at = Find(d, key, h);
    if (at < 0)
        return;
    // Copied out because Compact may move or drop the entry at this position before its references
    // are released.
    Dict::Entry gone = d->entries[size_t(at)];
    d->entries[size_t(at)].live = false;
    --d->count;
    // Compaction waits until more than half the entries are dead, so its cost is spread over many
    // removals. With 40 entries, 20 live ones leave it alone and 19 trigger it. Up to 32 entries,
    // dead ones are simply kept.
    if (d->entries.size() > 32 && size_t(d->count) * 2 < d->entries.size())
        Compact(d);
    ReleaseEntry(d, gone.key, gone.value); // last: releasing may run arbitrary code
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dict) {
    Dict* d = MutableD(dict, "CFDictionaryRemoveAllValues");
    if (!d)
        return;
    std::vector<Dict::Entry> old;
    // The entries are moved out and the dictionary is emptied before any release, so a call-back
    // that looks at it or adds to it finds a consistent, empty dictionary.
    old.swap(d->entries);
    d->index.clear();
    d->count = 0;
    for (const Dict::Entry& e : old)
        if (e.live)
            ReleaseEntry(d, e.key, e.value);
}
