#include "scripting/PXStartupScriptingServices.h"

#include "app/DockApp.h"
#include "app/PXPendingDocuments.h"
#include "model/PXDocks.h"
#include "platform/appleevents/AppleEvents.h"
#include "scripting/PXCompanions.h"

namespace {

OSErr HandleOpenApplication(const AppleEvent*, AppleEvent*, SRefCon) {
    return noErr;
}

// The documents are opened later by the idle task, outside this handler.
OSErr HandleOpenDocuments(const AppleEvent* event, AppleEvent*, SRefCon) {
    AEDescList documents;
    AEInitializeDesc(&documents);
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &documents);
    if (!err)
        err = OSErr(AddPendingDocuments(&documents));
    AEDisposeDesc(&documents);
    return err;
}

OSErr HandleReopenApplication(const AppleEvent*, AppleEvent*, SRefCon) {
    return OSErr(ShowAllDockWindowsAndProcess());
}

OSErr HandleQuitApplication(const AppleEvent*, AppleEvent*, SRefCon) {
    RequestQuit();
    return noErr;
}
} // namespace

OSStatus InstallAppleEventHandlers() {
    struct Row {
        AEEventID id;
        AEEventHandlerProcPtr handler;
    };
    for (const Row& row : {Row{kAEOpenApplication, HandleOpenApplication},
                           Row{kAEOpenDocuments, HandleOpenDocuments},
                           Row{kAEReopenApplication, HandleReopenApplication},
                           Row{kAEQuitApplication, HandleQuitApplication}}) {
        OSErr err = AEInstallEventHandler(kCoreEventClass, row.id, row.handler, 0, false);
        if (err != noErr)
            return err;
    }
    if (OSStatus err = InstallCompanionEventHandlers(); err != noErr)
        return err;
    if (PXAEListeningPath()[0])
        return noErr;
    return PXAEStartListening(nullptr);
}

OSStatus SendTrashInit() {
    return procNotFound;
}

OSStatus GetNthSlotPosition(DockHandle dock, SInt16 layer, SInt16 n, SlotPosition* position) {
    if (!dock || !*dock || !position)
        return paramErr;
    SInt16 columns = (*dock)->columns, rows = (*dock)->rows;
    if (layer < 1 || layer > (*dock)->layerCount || n < 1 || columns < 1 || n > columns * rows)
        return paramErr;
    *position = MakeSlotPosition(SInt16((n - 1) / columns), SInt16((n - 1) % columns));
    return noErr;
}
