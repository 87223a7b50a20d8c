/*
 * Implements pointer blocks and handles on top of malloc and calloc. A pointer block is a size
 * header followed by the bytes the caller sees; a handle is the address of a small heap record
 * whose first field holds the current block address, so `*h` still finds the block after a move.
 * SetHandleSize is the one place where an existing handle gets a different block, and PtrAndHand,
 * HandAndHand and Munger build on it. They learn the outcome of such nested calls from the shared
 * gMemError, which has to be read before another call overwrites it.
 */
#include "platform/memory/Memory.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

OSErr gMemError = noErr;

// Pointer blocks carry their size in front of the bytes.
struct PtrHeader {
    // The usable bytes, without the header. SetPtrSize lowers it, and the lower value is then the
    // limit for later calls.
    Size size;
    Size pad; // keeps the bytes 16-byte aligned
};

// The master pointer of a handle; a Handle points at its `block` field.
struct Master {
    // Must stay the first field, since `*h` reads it through the cast Handle. Null marks an empty
    // handle, which is not the same as a block of size 0.
    char* block;
    Size size;
    SInt8 state;
};

constexpr SInt8 kLocked = 0x80;

Master* MasterOf(Handle h) {
    return reinterpret_cast<Master*>(h);
}

// The upper bound of 2^40 bytes also keeps the sum of header and size from overflowing.
bool ValidSize(Size size) {
    return size >= 0 && size < (Size(1) << 40);
}

Ptr AllocPtr(Size size, bool clear) {
    if (!ValidSize(size)) {
        gMemError = memFullErr;
        return nullptr;
    }
    void* raw = clear ? calloc(1, sizeof(PtrHeader) + size) : malloc(sizeof(PtrHeader) + size);
    if (!raw) {
        gMemError = memFullErr;
        return nullptr;
    }
    auto* hdr = static_cast<PtrHeader*>(raw);
    hdr->size = size;
    gMemError = noErr;
    // HeaderOf undoes this step, so it may be given only addresses returned from here.
    return reinterpret_cast<Ptr>(hdr + 1);
}

PtrHeader* HeaderOf(Ptr p) {
    return reinterpret_cast<PtrHeader*>(p) - 1;
}

} // namespace

OSErr MemError() {
    return gMemError;
}

Ptr NewPtr(Size size) {
    return AllocPtr(size, false);
}
Ptr NewPtrClear(Size size) {
    return AllocPtr(size, true);
}

void DisposePtr(Ptr p) {
    gMemError = noErr;
    if (p)
        free(HeaderOf(p));
}

Size GetPtrSize(Ptr p) {
    if (!p) {
        gMemError = nilHandleErr;
        return 0;
    }
    gMemError = noErr;
    return HeaderOf(p)->size;
}

void SetPtrSize(Ptr p, Size newSize) {
    if (!p) {
        gMemError = nilHandleErr;
        return;
    }
    PtrHeader* hdr = HeaderOf(p);
    if (!ValidSize(newSize) || newSize > hdr->size) {
        gMemError = memFullErr; // a pointer block never moves, so it cannot grow
        return;
    }
    hdr->size = newSize;
    gMemError = noErr;
}

Handle NewHandleClear(Size size) {
    if (!ValidSize(size)) {
        gMemError = memFullErr;
        return nullptr;
    }
    auto* m = static_cast<Master*>(calloc(1, sizeof(Master)));
    if (!m) {
        gMemError = memFullErr;
        return nullptr;
    }
    // calloc may return null for zero bytes, which would look like a failure, so a size of 0 still
    // gets a one-byte block.
    m->block = static_cast<char*>(calloc(1, size > 0 ? size : 1));
    if (!m->block) {
        free(m);
        gMemError = memFullErr;
        return nullptr;
    }
    m->size = size;
    gMemError = noErr;
    return reinterpret_cast<Handle>(m);
}

Handle NewHandle(Size size) {
    return NewHandleClear(size);
}

Handle NewEmptyHandle() {
    auto* m = static_cast<Master*>(calloc(1, sizeof(Master)));
    gMemError = m ? noErr : memFullErr;
    return reinterpret_cast<Handle>(m);
}

void DisposeHandle(Handle h) {
    if (!h) {
        gMemError = nilHandleErr;
        return;
    }
    Master* m = MasterOf(h);
    free(m->block);
    free(m);
    gMemError = noErr;
}

Size GetHandleSize(Handle h) {
    if (!h || !*h) {
        gMemError = nilHandleErr;
        return 0;
    }
    gMemError = noErr;
    return MasterOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
    if (!h) {
        gMemError = nilHandleErr;
        return;
    }
    Master* m = MasterOf(h);
    if (!ValidSize(newSize)) {
        gMemError = memFullErr;
        return;
    }
    // An empty handle skips this branch even for size 0, and so gets a real block below.
    if (m->block && newSize <= m->size) {
        m->size = newSize; // shrinking stays in place
        gMemError = noErr;
        return;
    }
    if (m->block && (m->state & kLocked)) {
        gMemError = memLockedErr;
        return;
    }
    // Always move a growing block, so that code holding a stale pointer into
    // it is caught by the sanitizers rather than working by luck.
    char* fresh = static_cast<char*>(calloc(1, newSize > 0 ? newSize : 1));
    if (!fresh) {
        gMemError = memFullErr;
        return;
    }
    // Copies only the current size. Bytes cut off by an earlier shrink are left behind, so growing
    // again gives zeros there.
    if (m->block)
        memcpy(fresh, m->block, m->size);
    free(m->block);
    m->block = fresh;
    m->size = newSize;
    gMemError = noErr;
}

// Only the caller's variable changes; the original handle is not disposed, so its owner needs
// another copy of it.
OSErr HandToHand(Handle* h) {
    if (!h || !*h || !**h) {
        return gMemError = nilHandleErr;
    }
    Size size = GetHandleSize(*h);
    Handle copy = NewHandle(size);
    if (!copy)
        return gMemError;
    memcpy(*copy, **h, size);
    *h = copy;
    return gMemError = noErr;
}

OSErr PtrToHand(const void* src, Handle* dst, long size) {
    Handle h = NewHandle(size);
    if (!h)
        return gMemError;
    if (size > 0)
        memcpy(*h, src, size);
    *dst = h;
    return gMemError = noErr;
}

OSErr PtrAndHand(const void* src, Handle dst, long size) {
    Size old = GetHandleSize(dst);
    if (gMemError != noErr)
        return gMemError;
    SetHandleSize(dst, old + size);
    if (gMemError != noErr)
        return gMemError;
    if (size > 0)
        memcpy(*dst + old, src, size);
    return noErr;
}

OSErr HandAndHand(Handle src, Handle dst) {
    Size size = GetHandleSize(src);
    if (gMemError != noErr)
        return gMemError;
    // src may be dst: copy the bytes out first, since growing dst moves it.
    char* tmp = static_cast<char*>(malloc(size > 0 ? size : 1));
    if (!tmp)
        return gMemError = memFullErr;
    memcpy(tmp, *src, size);
    OSErr err = PtrAndHand(tmp, dst, size);
    free(tmp);
    return err;
}

// With 10 bytes, offset 2, len1 3 and len2 5, the size becomes 12, the 5 bytes at offset 5 move to
// 7, the new bytes fill 2 to 6, and 7 is returned.
long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2) {
    Size size = GetHandleSize(h);
    if (gMemError != noErr || offset < 0 || offset > size)
        return -1;
    if (ptr1 != nullptr) {
        gMemError = paramErr; // searching is not offered
        return -1;
    }
    long removed = len1 < 0 ? 0 : (offset + len1 > size ? size - offset : len1);
    long inserted = ptr2 ? len2 : 0;
    Size newSize = size - removed + inserted;
    // Growing comes before the move, so that the tail has room, and shrinking after it, so that
    // the tail is still inside the block.
    if (newSize > size) {
        SetHandleSize(h, newSize);
        if (gMemError != noErr)
            return -1;
    }
    memmove(*h + offset + inserted, *h + offset + removed, size - offset - removed);
    if (inserted > 0)
        memcpy(*h + offset, ptr2, inserted);
    if (newSize < size)
        SetHandleSize(h, newSize);
    return offset + inserted;
}

void HLock(Handle h) {
    if (h)
        MasterOf(h)->state |= kLocked;
}
void HUnlock(Handle h) {
    if (h)
        MasterOf(h)->state &= ~kLocked;
}
void HLockHi(Handle h) {
    HLock(h);
}
SInt8 HGetState(Handle h) {
    return h ? MasterOf(h)->state : 0;
}
void HSetState(Handle h, SInt8 state) {
    if (h)
        MasterOf(h)->state = state;
}
Boolean IsHandleLocked(Handle h) {
    return h && (MasterOf(h)->state & kLocked);
}

Size MaxMem(Size* grow) {
    if (grow)
        *grow = 0;
    // sysconf gives -1 for a value it cannot tell; the result is then 0.
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? Size(pages) * pageSize : 0;
}
