// The dialogs' modal filters, the dialog that chooses an application, and the
// small event loops that modal waits and mouse tracking use: one event pass
// that keeps other windows drawn, follows the program coming to the front or
// going to the back and swallows clicks; a flush of redraw and activation
// work; and waits on the mouse that tell a click from a drag and a hold.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Dialogs.h"

// Set by the save question of closing a dock while its alert runs: Command-D
// answers the button that closes without saving (item 3).
extern Boolean gCommandDMeansDontSave;
// The dialog resource id RunModalDialog runs (0 when none), when the
// command-key equivalents are to be shown (ticks; 0 when not armed) and
// whether they are shown.
extern SInt16 gDialogKeyDialogID;
extern UInt32 gDialogKeyRevealTime;
extern Boolean gDialogKeysShown;
// True around each event fetch of FlushUpdateAndActivateEvents.
extern Boolean gFlushingEvents;
// True while the program's dialog for choosing a file or an application runs.
extern Boolean gInNavigationDialog;

// The filter of the program's alerts: Command-D answers item 3 while
// gCommandDMeansDontSave is set; every other event goes to the standard
// filter.
Boolean AlertFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
// The filter of dialogs with key equivalents (the dialog's 'DlgK' list, read
// from Dialogs/<id>.DlgK.plist: [{"Item": n, "Key": "c"} ...]): Command with a
// listed key presses its item.
Boolean DialogKeyFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);

// Asks for an application (with the Option key down at the last pass of the
// event loop, any file) with the message of string list 128's item;
// true with the chosen item's FSRef.
constexpr SInt16 kChooseApplicationMessage = 246;
Boolean ChooseApplication(FSRef* outRef, SInt16 messageIndex = kChooseApplicationMessage);

// Holds a program-wide mark set for its life and gives it back as it was on
// every way out, an exception included: a holder nested in another of the
// same mark leaves the outer one's mark set.
class PXMarkHolder {
public:
    explicit PXMarkHolder(Boolean& mark) : mark_(mark), saved_(mark) { mark = true; }
    ~PXMarkHolder() { mark_ = saved_; }
    PXMarkHolder(const PXMarkHolder&) = delete;
    PXMarkHolder& operator=(const PXMarkHolder&) = delete;

private:
    Boolean& mark_;
    Boolean saved_;
};

// Holds gInModalWait set for the life of a modal wait, a failed request and
// a bounded wait that ran out included: hot keys and the quit road stay shut
// only while a wait really runs.
class PXModalWaitHolder : public PXMarkHolder {
public:
    PXModalWaitHolder();
};

// Runs one of the program's file dialogs (run()) with gInNavigationDialog
// held set; its answer.
template <typename Run> auto RunFileDialog(Run run) {
    PXMarkHolder dialog(gInNavigationDialog);
    return run();
}

// One pass of the program's modal waits: waits up to sleepTicks, keeps the
// windows drawn, swallows clicks and follows suspend and resume; 0, or the
// first error of the dock-window calls made on a change of front.
OSErr WaitAndDispatchEvent(UInt32 sleepTicks);
// Runs pending redraw and activation work; 0.
OSErr FlushUpdateAndActivateEvents();

// Waits for the mouse to move or its button to change, without end:
// tracking on the port with the mouse-up left in the queue; the point is
// local to port.
OSStatus PXTrackMouseLocation(GrafPtr port, Point* outPt, MouseTrackingResult* outResult);
// While the button is held: true once the mouse is 3 or more pixels away from
// start (global) on either axis; false when the button is released first.
Boolean PXWaitMouseMoved(Point start);
// The same, also true with timedOut set when the button is held for ticks
// without such a move (click and hold).
Boolean PXWaitMouseMovedWithTimeOut(Point start, UInt32 ticks, Boolean* timedOut);
