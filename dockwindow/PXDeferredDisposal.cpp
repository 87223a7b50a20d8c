#include "dockwindow/PXDeferredDisposal.h"

#include "app/DockApp.h"
#include "platform/memory/Memory.h"

// The list is a handle of handles, in the order they were queued.
OSStatus DisposeHandleAfterEvent(Handle handle) {
    if (!handle)
        return paramErr;
    if (!gDeferredDisposalList) {
        gDeferredDisposalList = NewHandle(0);
        if (!gDeferredDisposalList)
            return memFullErr;
    }
    return PtrAndHand(&handle, gDeferredDisposalList, sizeof(Handle));
}

SInt32 CountDeferredHandles() {
    return gDeferredDisposalList ? SInt32(GetHandleSize(gDeferredDisposalList) / sizeof(Handle))
                                 : 0;
}

void DisposeDeferredHandles() {
    SInt32 count = CountDeferredHandles();
    if (count == 0)
        return;
    // A disposal may queue more: take the list first.
    Handle list = gDeferredDisposalList;
    gDeferredDisposalList = nullptr;
    for (SInt32 i = 0; i < count; ++i)
        DisposeHandle(reinterpret_cast<Handle*>(*list)[i]);
    DisposeHandle(list);
}
