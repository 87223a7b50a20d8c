// The memory manager: pointers and relocatable handles.
//
// A Handle is a pointer to a master pointer; the block it names may move when
// it is resized, so nobody keeps a pointer into a block across a call that can
// resize it. Every call sets the error that MemError() returns afterwards.
#pragma once

#include "platform/core/Core.h"

OSErr MemError();

Ptr NewPtr(Size size);
Ptr NewPtrClear(Size size);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
// Resizes in place only; a pointer block never moves (memFullErr otherwise).
void SetPtrSize(Ptr p, Size newSize);

// New handles are cleared.
Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
// A handle whose master pointer is null (an empty block).
Handle NewEmptyHandle();
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
// Grows or shrinks the block, moving it when it grows; new bytes are cleared.
// A locked handle that would have to move fails with memLockedErr.
void SetHandleSize(Handle h, Size newSize);
// *dst becomes a new handle with a copy of the block of the handle *dst held.
OSErr HandToHand(Handle* h);
OSErr PtrToHand(const void* src, Handle* dst, long size);
OSErr PtrAndHand(const void* src, Handle dst, long size);
OSErr HandAndHand(Handle src, Handle dst);
// Inserts, deletes or replaces bytes inside a handle; returns the new offset or
// a negative error, as Munger does (only the insertion and deletion forms).
long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2);

void HLock(Handle h);
void HUnlock(Handle h);
void HLockHi(Handle h);
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 state);
Boolean IsHandleLocked(Handle h);

// There is no heap compaction on Linux: this reports the free memory the
// process can reasonably use and does nothing else.
Size MaxMem(Size* grow);
