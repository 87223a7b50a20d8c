// The program's small windows made from a dialog layout (About, Open
// Location): each exists at most once, stays beside the docks without
// holding the program, takes the menu bar's commands first while it is the
// active window (Close closes it), keeps its place for the next opening, and
// tells a recording script of its opening, selection and closing.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Views.h"

#include <vector>

struct PXCommandStatus;

class TDialogWindow {
public:
    // scriptClass: the application property that names the window in scripts
    // ('cABT'); kind: its window kind ('Abou'); position: where its place is
    // kept between openings.
    TDialogWindow(OSType scriptClass, OSType kind, Point* position);
    virtual ~TDialogWindow();
    TDialogWindow(const TDialogWindow&) = delete;
    TDialogWindow& operator=(const TDialogWindow&) = delete;

    // Makes the dialog, fills it (FillDialog), places it at its kept place
    // (the alert position when that lies on no screen) and shows it. The
    // window deletes itself when it closes. memFullErr when the layout is
    // missing; the window is then gone.
    OSStatus Open(SInt16 dialogID);
    // Brings the window forward; the selection is recorded unless it already
    // is the active window.
    void Select();
    // Hides the window, records the closing and deletes the window.
    void Close();

    // The menu bar's commands while the window is active: Close is its own;
    // false for any other.
    virtual Boolean ObeyCommand(CommandT command);
    virtual Boolean FindCommandStatus(CommandT command, PXCommandStatus* status);

    OSType GetScriptClass() const { return mScriptClass; }
    OSType GetKind() const { return mKind; }
    DialogRef GetDialog() const { return mDialog; }
    Boolean IsVisible() const { return PXDialogIsVisible(mDialog); }
    // Shown and wholly on some screen.
    Boolean IsOnScreen() const;
    // Moves the window to the alert position of the main screen, as the
    // program's list of screens has it (the one its on-screen test uses).
    void PlaceAtAlertPosition();

    // The open window showing the dialog, or null.
    static TDialogWindow* FindByDialog(DialogRef dialog);
    // The open window of the script class, or null.
    static TDialogWindow* Find(OSType scriptClass);
    // The open window that is the active window, or null.
    static TDialogWindow* GetActive();
    // The open windows, the one last made active first.
    static const std::vector<TDialogWindow*>& GetOpenWindows();

protected:
    virtual void FillDialog() {}
    // A press of one of the dialog's items (0: the close box of a dialog
    // without a cancel item).
    virtual void ItemHit(DialogItemIndex item) = 0;

private:
    static void ItemHitProc(DialogRef dialog, DialogItemIndex item, void* context);
    static void ActivatedProc(DialogRef dialog, Boolean active, void* context);
    void PlaceAtKeptPosition();

    OSType mScriptClass, mKind;
    Point* mPosition;
    DialogRef mDialog = nullptr;
};

// Shared by the program's own windows: the theme sound of an opening
// ('wopn') or closing ('wcls') when theme sounds are chosen, and whether a
// kept place lies on a screen.
void PlayProgramWindowSound(ThemeSoundKind kind);
// Unless the user switched them off ('pDZM'), zoom rectangles run between
// origin (global coordinates) and the window's frame in 10 steps: out of the
// origin on opening, speeding up, back into it on closing, slowing down.
void ZoomProgramWindow(WindowRef window, const Rect& origin, Boolean opening);
// Where an item's window zooms out of and back into: the slot's icon in its
// dock's window, in global coordinates. False when the dock has no window.
Boolean GetSlotIconOnScreen(DockHandle dock, SlotPosition position, Rect* icon);
Boolean IsOnSomeScreen(Point topLeft);
// Where windows may be placed on the main screen, as the program's list of
// screens has it (which follows a screen change at once); false without one.
Boolean GetMainScreenArea(Rect* area);

// The Close command's status while one of the program's own windows is
// active: enabled, with its name and (unless command keys are off) its key.
void SetCloseCommandStatus(PXCommandStatus* status);

// The dialog windows' share of the menu bar's commands: the active one's
// own commands first. True when the command was the window's.
Boolean ObeyDialogWindowCommand(CommandT command);
Boolean FindDialogWindowCommandStatus(CommandT command, PXCommandStatus* status);
