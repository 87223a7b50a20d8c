/*
 * Carries out the commands of a dock's window and tells a menu how each should look. A command
 * passes a check of the dock and enters one dispatcher, which first turns away listed changes to a
 * locked dock, then takes the label and icon-size groups, then the single commands. The status
 * side sorts commands into similar groups and fills in the enabled state, mark and name. Both
 * sides say whether they know the command, so a new one needs a case in each. Commands that can be
 * undone post their undo action only after the change has worked.
 */
#include "dockwindow/PXDockWindowCommands.h"

#include "app/DockAction.h"
#include "app/DockUndoer.h"
#include "app/LayerAction.h"
#include "app/PXMenuBar.h"
#include "autodocks/PXAppSwitching.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXNewURLItems.h"
#include "dockwindow/PXSelectionCommands.h"
#include "dockwindow/PXSelectionEdits.h"
#include "dockwindow/PXSelectionOpening.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXFolders.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingCommands.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDockFolders.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/menus/Menus.h"
#include "platform/ui/SaveDialogs.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXRecentItems.h"
#include "settingsui/PXItemOptionsShowing.h"
#include "settingsui/PXSettingsWindows.h"
#include "windows/HILabelView.h"

#define REPORT(err) ReportAndPass((err), "DockWindow", __LINE__)

namespace {

// string list 128
enum : SInt16 {
    kExportPrompt = 240,
    kSaveAsPrompt = 241,
    kSaveCopyPrompt = 242,
    kCloseText = 24,
    kCloseSavingText = 25,
    kCloseClassroomText = 55,
    kShowNamesText = 49,
    kHideNamesText = 50,
    kMaximiseText = 38,
    kMinimiseText = 39,
    kRemoveDockText = 83,
    kRemoveEmptyDockText = 84,
    kKeyString = 28,
};
// string list 131
enum : SInt16 {
    kRevertMessage = 87,
    kRevertExplanation = 88,
    kRevertButton = 89,
};

SInt16 CurrentLayer(DockHandle dock) {
    return (*dock)->currentLayer;
}

bool AnySelected(DockHandle dock) {
    return CountSelectedSlots(dock) > 0;
}

// ---- Saving under a new name ----

CFStringRef CopySuggestedName(DockHandle dock, bool asXML) {
    CFRef<CFStringRef> name;
    CopyDockName(dock, name.adopt());
    CFRef<CFStringRef> extension(CopyIndStringAsCFString(kExtensionStrings, asXML ? 2 : 1));
    // Without an extension string the bare name is offered, and without a name nothing is. The
    // copy gives the caller a reference to release, just as the formatted string does, because
    // name lets its own go on return.
    if (!name || !extension)
        return name ? CFStringCreateCopy(nullptr, name) : nullptr;
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"), name.get(), extension.get());
}

// The Docks folder, where the dialogs open.
void StartInDocksFolder(PXSaveRequest* request) {
    request->hasStartFolder = GetDocksFolder(&request->startFolder);
}

// The dock written into the file it is bound to, which it lets go of for
// the exchange and holds again afterwards (the old file again after a
// failure). A file the dock may not write is left alone: wrPermErr.
OSStatus SaveDockOverOwnFile(DockHandle dock, const FSRef* own, bool appearanceOnly, bool asXML,
                             FSRef* file) {
    if ((*dock)->fileReadOnly)
        return wrPermErr;
    OSStatus err = SetDockFile(dock, nullptr);
    if (err == noErr)
        err = SaveDockOverFile(dock, own, appearanceOnly, asXML, file);
    // Runs whatever came before, so that the dock never leaves here unbound merely because the
    // save failed. The new reference is used after a success, since file is filled only by the
    // save; the save's error outranks one from binding.
    OSStatus bound = SetDockFile(dock, err == noErr ? file : own);
    return err != noErr ? err : bound;
}

// 6 save as, 18 save a copy, FourCC("Expo") export as XML.
OSStatus SaveDockUnderNewName(DockHandle dock, UInt32 command) {
    const bool asXML = command == FourCC("Expo");
    // Passed to the save functions as appearanceOnly, so this one dock is written without its
    // contents under all three commands.
    const bool windowDock = dock == gWindowDock;
    CFRef<CFStringRef> dockName;
    CopyDockName(dock, dockName.adopt());
    SInt16 prompt = asXML                                 ? kExportPrompt
                    : command == kDockWindowSaveAsCommand ? kSaveAsPrompt
                                                          : kSaveCopyPrompt;
    CFRef<CFStringRef> message(CopyIndStringWithParam(128, prompt, dockName));
    CFRef<CFStringRef> suggested(CopySuggestedName(dock, asXML));
    PXSaveRequest request;
    request.message = PXStringUTF8(message);
    request.suggestedName = PXStringUTF8(suggested);
    StartInDocksFolder(&request);
    PXSaveReply reply;
    OSStatus err = RunFileDialog([&] { return PXRunSaveDialog(request, &reply); });
    // Cancelling is an ordinary outcome: it is answered as success, so that the caller reports
    // nothing.
    if (err == userCanceledErr)
        return noErr;
    if (err)
        return err;
    CFRef<CFStringRef> name(
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(reply.name.data()),
                                CFIndex(reply.name.size()), kCFStringEncodingUTF8, false));
    // The reply's bytes must be valid UTF-8; creation gives null for anything else, and the save
    // stops before a file is touched.
    if (!name)
        return bdNamErr;
    FSRef file, existing, own;
    // The file to replace must still be found under that name. If it has gone since the dialog,
    // the save goes on as one to a new file.
    if (reply.replacing && FSMakeFSRefFromCFString(name, &reply.folder, &existing) == noErr) {
        // Picking the file the dock is already bound to needs the path that lets go of it first;
        // any other existing file is free of this dock.
        if (GetDockFileRef(dock, &own) && IsEqualFSRef(&own, &existing))
            err = SaveDockOverOwnFile(dock, &own, windowDock, asXML, &file);
        else // the old file is replaced only by a complete new one
            err = SaveDockOverFile(dock, &existing, windowDock, asXML, &file);
    } else {
        err = SaveDockToNewFile(dock, &reply.folder, name, windowDock, asXML, &file);
    }
    if (err) {
        // Zeroed first, so that a failed query still hands volume 0 to the error report instead of
        // a stray value.
        FSCatalogInfo info{};
        FSGetCatalogInfo(&reply.folder, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr);
        return ReportDockSaveError(dock, info.volume, err);
    }
    // Only a save under a new name moves the dock to the new file and marks it saved. After a copy
    // or an export it stays bound to its old file, with its unsaved changes still counted as
    // unsaved.
    if (command == kDockWindowSaveAsCommand) {
        err = SetDockDirty(dock, false);
        if (err == noErr)
            err = SetDockFile(dock, &file);
    }
    if (err == noErr)
        err = RecordSaveDock(dock, &file, asXML, false, command == kDockWindowSaveCopyCommand);
    if (err == noErr)
        err = RebuildDocksMenu();
    return err;
}

// ---- Reverting ----

// The dock made again from its file. The file is read first; only a dock
// made from it takes the old one's place, so a file that cannot be read
// leaves the open dock as it was.
OSStatus RevertDock(DockHandle dock) {
    FSRef file;
    // A dock that was never saved has nothing to go back to, so the command ends without asking.
    if (!GetDockFileRef(dock, &file))
        return noErr;
    CFRef<CFStringRef> name;
    CopyDockName(dock, name.adopt());
    if (ShowStandardAlert(kAlertCautionAlert, kRevertMessage, kRevertExplanation, kRevertButton,
                          kCancelButton, 0, true, name.get(), true) != kAlertStdAlertOKButton)
        return noErr;
    DelayBusyCursor();
    DockHandle reverted = nullptr;
    OSStatus err = OpenDockFile(&file, false, true, false, 0, true, false, false, &reverted);
    if (err || !reverted)
        return err; // the failure was told; the dock stays open
    // The old handle is dead after this call, so the remaining steps use reverted and the file
    // reference fetched at the start.
    err = DisposeDock(dock);
    if (err == noErr)
        err = SetDockFile(reverted, &file); // the file is free for writing again
    if (err == noErr)
        err = AddToRecentItems(&file);
    return err;
}

// ---- Other commands ----

OSStatus CloseDockOrHideAutomaticDock(DockHandle dock) {
    // The three automatic docks are not closed as such: their preference is set to false instead.
    // Only the other docks go through CloseDock.
    if (dock == gProcessDock)
        return SetBoolPref(FourCC("pPDV"), false, false);
    if (dock == gVolumeDock)
        return SetBoolPref(FourCC("pVDV"), false, false);
    if (dock == gWindowDock)
        return SetBoolPref(FourCC("pWDV"), false, false);
    return CloseDock(dock);
}

OSStatus AddLayer(DockHandle dock) {
    // Taken before the layer is added, and used for the name, the switch, the undo action and the
    // options window alike. With two layers it is 3, which holds as long as new layers are added
    // at the end.
    const SInt16 layer = SInt16((*dock)->layerCount + 1);
    CFRef<CFStringRef> word(CopyIndStringAsCFString(128, 73));
    CFRef<CFStringRef> name(
        word ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %d"), word.get(), int(layer))
             : nullptr);
    if (!name)
        return -4960;
    OSStatus err = RecordNewLayer(dock);
    if (err == noErr)
        err = AddLayerToDock(dock, name);
    if (err == noErr)
        err = DeselectAllSlots(dock, false, nullptr, false, false, false);
    if (err == noErr)
        err = SwitchToLayer(dock, layer, false, true);
    // The tabs are turned on only for a dock that has them off; one that shows them already is not
    // set again.
    if (err == noErr && !(*dock)->layerTabs)
        err = SetDockBooleanProperty(dock, FourCC("pSLT"), true, true);
    // Posted after every earlier step has worked, so a failure on the way leaves no undo action
    // for a layer that was only half set up.
    if (err == noErr)
        err = PostUndoAction(new TNewLayerAction(dock, layer, true));
    if (err == noErr)
        err = ShowLayerOptionsWindow(dock, layer);
    return err;
}

OSStatus DuplicateDock(DockHandle dock, bool withoutItems) {
    // The window dock is copied without its items under either duplicate command.
    withoutItems = withoutItems || dock == gWindowDock;
    // The copy is made by writing the dock to a dictionary and building a new dock from that, so
    // no file is read or written and unsaved changes are carried over.
    CFRef<CFMutableDictionaryRef> dictionary(WriteDockToDictionary(dock, withoutItems));
    if (!dictionary)
        return memFullErr;
    DelayBusyCursor();
    DockHandle made = nullptr;
    OSStatus err = NewDockFromPropertyList(dictionary, &made, false, true, 0, false);
    if (err || !made)
        return err;
    err = SetDockDirty(made, true);
    // The copy of a hidden dock stays hidden; otherwise its window is faded in.
    if (err == noErr && !(*made)->hidden)
        err = ShowDockWindow(made, false);
    return err;
}

OSStatus RemoveDock(DockHandle dock) {
    // Only a dock with items asks first; an empty one is removed without a question.
    if (!IsDockEmpty(dock)) {
        CFRef<CFStringRef> name;
        CopyDockName(dock, name.adopt());
        if (ShowStandardAlert(kAlertCautionAlert, 38, 39, 9, kCancelButton, 0, true, name.get(),
                              true) != kAlertStdAlertOKButton)
            return noErr;
    }
    Boolean saved = false;
    // Saved before it goes, so that the file in the trash holds the dock as it was last seen. When
    // SaveDock reports no error but nothing saved, the dock stays open.
    OSStatus err = SaveDock(dock, &saved);
    if (err || !saved)
        return err;
    FSRef file;
    // The file is looked up while the dock still exists, because the handle cannot be asked after
    // DisposeDock. A dock without a file is simply disposed of.
    bool hadFile = GetDockFileRef(dock, &file);
    err = DisposeDock(dock);
    if (err == noErr && hadFile)
        err = MoveFileToTrash(&file);
    return err;
}

OSStatus InsertLine(DockHandle dock, bool row) {
    // Starts as the number of lines, which means adding at the end, and the selection can only
    // lower it. With 4 rows and items selected in rows 2 and 1, counted from 0, the new row goes
    // in at 1; with nothing selected it goes in at 4.
    SInt16 at = row ? (*dock)->rows : (*dock)->columns;
    // The line of the first selected slot, scanning along the other axis.
    SInt16 best = at;
    ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16) {
        SInt16 line = row ? SlotPositionRow(position) : SlotPositionColumn(position);
        best = std::min(best, line);
        return OSStatus(noErr);
    });
    at = best;
    OSStatus err = row ? InsertDockRow(dock, at) : InsertDockColumn(dock, at);
    if (err == noErr)
        err = PostUndoAction(new TDockAddLineAction(dock, at, row, true));
    return err;
}

// Finder labels of the label commands FourCC("Lbl1") ... FourCC("Lbl7"); FourCC("LblN") is 0.
UInt8 LabelOfCommand(UInt32 command) {
    static constexpr UInt8 kLabels[] = {7, 6, 5, 4, 3, 2, 1};
    // The subtraction is unsigned, so a code below the first one wraps to a huge number and the
    // single test catches both ends. FourCC("Lbl3") gives n = 2 and label 5; FourCC("LblN") gives
    // 29 and so 0.
    UInt32 n = command - FourCC("Lbl1");
    return n < 7 ? kLabels[n] : 0;
}

bool IsLabelCommand(UInt32 command) {
    return command == FourCC("LblN") || (command >= FourCC("Lbl1") && command <= FourCC("Lbl7"));
}

// The icon size each view command sets.
SInt32 IconSizeOfCommand(UInt32 command) {
    switch (command) {
    case FourCC("VASI"):
        return 16;
    case FourCC("VAIc"):
        return 32;
    case FourCC("VALI"):
        return 64;
    default:
        // FourCC("VNam") ends here too: size 0 is the view with names and no icons.
        return 0;
    }
}

bool IsViewSizeCommand(UInt32 command) {
    return command == FourCC("VASI") || command == FourCC("VAIc") || command == FourCC("VALI") ||
           command == FourCC("VNam");
}

OSStatus ToggleLayerFlag(DockHandle dock, OSType code) {
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    OSStatus err =
        GetLayerArrangeSettings(dock, CurrentLayer(dock), &automatic, &kind, &reverse, &byColumn);
    // Without the current settings there is no value to turn over, so nothing is changed and
    // nothing is reported.
    if (err)
        return noErr;
    // The code picks which of the three settings is read, and the same code is then used to write
    // its opposite.
    Boolean now = code == FourCC("pARA") ? automatic : code == FourCC("pRAR") ? reverse : byColumn;
    return SetLayerBooleanProperty(dock, CurrentLayer(dock), code, !now, false);
}

// The first empty slot of the shown layer from the top-left; false when the
// layer is full.
bool FirstEmptySlot(DockHandle dock, SlotPosition* position) {
    return FindEmptySlot(dock, MakeSlotPosition(0, 0), CurrentLayer(dock), position) == noErr;
}

bool IsNewItemCommand(UInt32 command) {
    return command == FourCC("NFil") || command == FourCC("NURL") || command == FourCC("NTra") ||
           command == FourCC("NClp");
}

// Paste, paste as clipping and the new items go into the first empty slot
// of the shown layer; a full layer takes nothing.
OSStatus PutIntoFirstEmptySlot(DockHandle dock, UInt32 command) {
    SlotPosition position = 0;
    if (!FirstEmptySlot(dock, &position))
        return noErr;
    const SInt16 layer = CurrentLayer(dock);
    switch (command) {
    case kDockWindowPasteCommand:
        // The position found above is not handed on here; for this command the search only makes
        // sure that the layer has room.
        return PasteClipboardIntoDock(dock);
    case FourCC("PasC"):
        return PasteClipboardAsClipping(dock, position, layer);
    case FourCC("NFil"):
        return RequestFileForEmptySlot(dock, position, layer);
    case FourCC("NURL"):
        return NewURLItem(dock, position, layer);
    case FourCC("NTra"):
        return AddTrashItemToSlot(dock, position, layer);
    default:
        return AddNewClippingToSlot(dock, position, layer);
    }
}

OSStatus SelectAllItems(DockHandle dock) {
    const SInt16 layer = CurrentLayer(dock);
    for (SInt16 row = 0; row < (*dock)->rows; row++)
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            const SlotPosition position = MakeSlotPosition(row, column);
            if (IsSlotEmpty(dock, position, layer))
                continue;
            // The first failure ends the pass, and the slots selected up to then stay selected.
            if (OSStatus err = SelectSlot(dock, position, layer, false, false, false))
                return err;
        }
    return noErr;
}

// Commands that change a locked dock show its alert instead.
bool RefusedWhenLocked(UInt32 command) {
    if (IsNewItemCommand(command))
        return true;
    switch (command) {
    case kDockWindowPasteCommand:
    case FourCC("PasC"):
    case FourCC("ALyr"):
    case FourCC("Remo"):
    case FourCC("AddC"):
    case FourCC("AddR"):
    case FourCC("SNam"):
    case FourCC("VWin"):
    case FourCC("VDrw"):
        return true;
    default:
        return IsViewSizeCommand(command);
    }
}

OSStatus Perform(DockHandle dock, UInt32 command, Boolean* handled) {
    *handled = true;
    // Comes before every group below, so that no listed command can slip past the lock. The alert
    // counts as handling the command, and handled stays true.
    if (RefusedWhenLocked(command) && IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    if (IsLabelCommand(command))
        return SetLabelOfSelectedSlots(dock, LabelOfCommand(command));
    if (IsViewSizeCommand(command))
        return SetDockLongProperty(dock, FourCC("pISZ"), IconSizeOfCommand(command), false);
    switch (command) {
    case kDockWindowOpenCommand:
        return OpenSelection(dock, false);
    case kDockWindowCloseCommand:
        return CloseDockOrHideAutomaticDock(dock);
    case kDockWindowSaveCommand: {
        Boolean saved = false;
        OSStatus err = SaveDock(dock, &saved);
        // The save is recorded only when the dock was really written; a save that ended without
        // error and without writing answers 0 and records nothing.
        return err || !saved ? err : RecordSaveDockInPlace(dock);
    }
    case kDockWindowSaveAsCommand:
    case kDockWindowSaveCopyCommand:
    case FourCC("Expo"):
        return SaveDockUnderNewName(dock, command);
    case kDockWindowRevertCommand:
        return RevertDock(dock);
    case FourCC("ExpF"): {
        OSStatus err = SaveDockAsFolder(dock);
        return err == userCanceledErr ? noErr : err;
    }
    case kDockWindowCopyCommand:
        return CopySelectionToClipboard(dock);
    case kDockWindowCutCommand:
        return CutSelectedClippings(dock);
    case kDockWindowPasteCommand:
    case FourCC("PasC"):
    case FourCC("NFil"):
    case FourCC("NURL"):
    case FourCC("NTra"):
    case FourCC("NClp"):
        return PutIntoFirstEmptySlot(dock, command);
    case kDockWindowClearCommand:
        return RemoveSelectedSlots(dock);
    case kDockWindowSelectAllCommand:
        return SelectAllItems(dock);
    case FourCC("Tras"):
        // Shift-Delete is the key of emptying the trash, not of this.
        return (GetCurrentKeyModifiers() & shiftKey) ? noErr : MoveSelectedSlotsToTrash(dock);
    case FourCC("ALyr"):
        return AddLayer(dock);
    case FourCC("RLyr"):
        // A dock keeps at least one layer, so with a single one the command does nothing, matching
        // its disabled state in the status.
        return (*dock)->layerCount > 1 ? ConfirmAndDeleteLayer(dock, CurrentLayer(dock), false)
                                       : noErr;
    case FourCC("LOpt"):
        return ShowLayerOptionsWindow(dock, CurrentLayer(dock));
    case FourCC("DOpt"):
        return ShowDockOptionsWindow(dock);
    case FourCC("IOpt"):
        return ShowOptionsForSelectedSlots(dock);
    case FourCC("Info"):
        return ShowSelectionInFileManager(dock, kShowSlotInformation);
    case FourCC("Show"):
        return ShowSelectionInFileManager(dock, kRevealSlot);
    case FourCC("Ejec"):
        return EjectSelection(dock);
    case FourCC("PasI"):
        return PasteSelectedClippingsIntoFrontApplication(dock);
    case FourCC("EClp"):
        return EditSelectedClippings(dock);
    case FourCC("Dupl"):
    case FourCC("DupE"):
        return DuplicateDock(dock, command == FourCC("DupE"));
    case FourCC("Remo"):
        return RemoveDock(dock);
    case FourCC("Rota"): {
        OSStatus err = RotateDock(dock);
        // The undo action is made only once the rotation has worked, so a failed one leaves
        // nothing to undo.
        return err ? err : PostUndoAction(new TDockRotateAction(dock, true));
    }
    case FourCC("AddC"):
    case FourCC("AddR"):
        return InsertLine(dock, command == FourCC("AddR"));
    case FourCC("KArr"):
        return ToggleLayerFlag(dock, FourCC("pARA"));
    case FourCC("RSor"):
        return ToggleLayerFlag(dock, FourCC("pRAR"));
    case FourCC("SorV"):
        return ToggleLayerFlag(dock, FourCC("pSOV"));
    case FourCC("Mini"):
        return SetDockBooleanProperty(dock, FourCC("pMIN"), !(*dock)->minimised, false);
    case FourCC("HidW"):
        // Unlike minimising, this is no toggle: it only ever hides the dock.
        return SetDockBooleanProperty(dock, FourCC("pHID"), true, false);
    case FourCC("SNam"):
        return SetDockBooleanProperty(dock, FourCC("pSHN"), !(*dock)->showName, false);
    case FourCC("VWin"):
    case FourCC("VDrw"):
        return SetDockBooleanProperty(dock, FourCC("pDRW"), command == FourCC("VDrw"), false);
    // The one place where handled becomes false. Every command that is known counts as handled,
    // even when it fails or finds nothing to do.
    default:
        *handled = false;
        return noErr;
    }
}

// ---- State ----

CFStringRef CopyText(SInt16 index) {
    return CopyIndStringAsCFString(128, index);
}

void SetName(PXCommandStatus* status, SInt16 index) {
    // The copied string's reference passes to the status, which releases it when another name
    // takes its place.
    status->name.reset(CopyText(index));
}

// Label marks: none, a check when every selected item has the label, a dash
// when the selection mixes labels.
void LabelStatus(DockHandle dock, UInt32 command, PXCommandStatus* status) {
    UInt32 counts[8] = {};
    SInt32 selected = 0;
    ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer) {
        UInt8 label = 0;
        Boolean stationery = false;
        // The bound keeps the label inside the eight counters. An item whose label cannot be read
        // still counts as selected, so it enables the command without adding to any label.
        if (GetSlotLabel(dock, position, layer, &label, &stationery) == noErr && label < 8)
            counts[label]++;
        selected++;
        return OSStatus(noErr);
    });
    status->enabled = selected > 0;
    if (!selected)
        return;
    status->usesMark = true;
    UInt8 label = LabelOfCommand(command);
    int kinds = 0;
    for (UInt32 c : counts)
        kinds += c != 0;
    // If two items both have label 2, one kind is present and FourCC("Lbl6") gets the check. If
    // they have labels 2 and 5, FourCC("Lbl6") and FourCC("Lbl3") get the dash and the other label
    // commands no mark.
    if (counts[label] == 0)
        status->mark = noMark;
    else
        status->mark = kinds == 1 ? UInt16(checkMark) : UInt16('-');
}

// The menu bar's label picker marks the labels of the selection.
void LabelPickerStatus(DockHandle dock, PXCommandStatus* status) {
    status->enabled = AnySelected(dock);
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // A bar whose Label item holds no picker has nothing to mark.
    if (status->enabled && FindMenuCommand(kLabelPickerCommand, &menu, &item))
        (void)PXSetLabelPickerValue(menu, item, SelectionLabelPickerValue(dock));
}

bool ArrangeFlag(DockHandle dock, UInt32 command) {
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    // Settings that cannot be read show as off, which leaves the item without a check.
    if (GetLayerArrangeSettings(dock, CurrentLayer(dock), &automatic, &kind, &reverse, &byColumn))
        return false;
    return command == FourCC("KArr") ? automatic : command == FourCC("RSor") ? reverse : byColumn;
}

bool ViewSizeChecked(SInt32 size, UInt32 command) {
    // The ranges cover every size from 0 up without overlap, so exactly one view is checked even
    // for a size no command sets. A dock with icons of 48 is checked under FourCC("VALI"), though
    // that command would set 64.
    switch (command) {
    case FourCC("VASI"):
        return size >= 1 && size <= 31;
    case FourCC("VAIc"):
        return size == 32;
    case FourCC("VALI"):
        return size > 32;
    default:
        return size == 0;
    }
}

void CloseStatus(DockHandle dock, PXCommandStatus* status) {
    // Under the classroom lock the item gets its own name and enabled is not set.
    if (gPrefs.ClassroomLockInForce) {
        SetName(status, kCloseClassroomText);
        return;
    }
    status->enabled = true;
    // The name speaks of saving only when closing has something to save: a dock with changes, a
    // writable file and items in it that is not one of the automatic docks. One failed condition
    // gives the plain name.
    bool plain = !DockNeedsSaving(dock) || IsDockFileReadOnly(dock) || IsSpecialDock(dock) ||
                 IsDockEmpty(dock);
    SetName(status, plain ? kCloseText : kCloseSavingText);
}

// Whether a paste or a new item has somewhere to go.
bool TakesNewItems(DockHandle dock) {
    SlotPosition position = 0;
    return !IsSpecialDock(dock) && FirstEmptySlot(dock, &position);
}

Boolean Status(DockHandle dock, UInt32 command, PXCommandStatus* status) {
    const bool automatic = IsSpecialDock(dock);
    const bool classroom = gPrefs.ClassroomLockInForce;
    if (IsNewItemCommand(command)) {
        status->enabled = TakesNewItems(dock);
        return true;
    }
    if (IsLabelCommand(command)) {
        if (!automatic)
            LabelStatus(dock, command, status);
        // True means the command is known, not that it can be used. For an automatic dock the
        // status is left as the caller passed it.
        return true;
    }
    if (command == UInt32(kLabelPickerCommand)) {
        if (!automatic)
            LabelPickerStatus(dock, status);
        return true;
    }
    if (IsViewSizeCommand(command)) {
        status->enabled = status->usesMark = true;
        status->mark = ViewSizeChecked((*dock)->iconSize, command) ? UInt16(checkMark) : 0;
        return true;
    }
    switch (command) {
    case kDockWindowOpenCommand:
    case kDockWindowCopyCommand:
        status->enabled = AnySelected(dock);
        return true;
    case kDockWindowCloseCommand:
        CloseStatus(dock, status);
        return true;
    case kDockWindowCutCommand:
        status->enabled = !classroom && AllSelectedAreClippings(dock);
        return true;
    case kDockWindowPasteCommand:
    case FourCC("PasC"):
        // The clipboard is asked last, and only when the dock has a slot for what it holds.
        status->enabled = !classroom && TakesNewItems(dock) && !IsClipboardEmpty();
        return true;
    case kDockWindowClearCommand:
    case FourCC("Tras"):
        // Removing from the automatic docks quits, ejects or hides: theirs.
        status->enabled = !classroom && !automatic && AnySelected(dock);
        return true;
    case kDockWindowSaveCommand:
        status->enabled = DockNeedsSaving(dock) && !IsDockFileReadOnly(dock) && !automatic;
        return true;
    case kDockWindowSaveAsCommand:
        status->enabled = !automatic;
        return true;
    case kDockWindowRevertCommand:
        // Needs both a file to go back to and changes to drop. The command itself checks only for
        // the file, so the second condition is kept here alone.
        status->enabled = (*dock)->hasFile && DockNeedsSaving(dock);
        return true;
    case kDockWindowSelectAllCommand:
    case kDockWindowSaveCopyCommand:
    case FourCC("Expo"):
    case FourCC("Dupl"):
    case FourCC("DupE"):
    case FourCC("HidW"):
    case FourCC("Rota"):
    case FourCC("DOpt"):
    case FourCC("LOpt"):
        status->enabled = true;
        return true;
    case FourCC("ALyr"):
    case FourCC("AddC"):
    case FourCC("AddR"):
        status->enabled = !automatic;
        return true;
    case FourCC("KArr"):
    case FourCC("RSor"):
    case FourCC("SorV"):
        status->usesMark = true;
        status->enabled = !automatic;
        // For an automatic dock the settings are not even read, and the disabled item carries no
        // check.
        status->mark = !automatic && ArrangeFlag(dock, command) ? UInt16(checkMark) : 0;
        return true;
    case FourCC("VWin"):
    case FourCC("VDrw"):
        status->enabled = status->usesMark = true;
        // The comparison is true for exactly one of the pair: FourCC("VDrw") when the dock is a
        // drawer, FourCC("VWin") when it is not. The conversion to bool makes any nonzero byte
        // count as true.
        status->mark =
            (command == FourCC("VDrw")) == bool((*dock)->isDrawer) ? UInt16(checkMark) : 0;
        return true;
    case FourCC("Ejec"):
        status->enabled = SelectionIsAll(dock, [](const SlotRecord& s) { return s.diskItem; });
        return true;
    case FourCC("PasI"): {
        ProcessSerialNumber previous;
        // Besides clippings, this needs an application to paste into, so it is disabled when no
        // previous one is found.
        status->enabled =
            AllSelectedAreClippings(dock) && GetPreviousApplication(&previous) == noErr;
        return true;
    }
    case FourCC("EClp"):
        status->enabled = AllSelectedAreClippings(dock);
        return true;
    case FourCC("Show"):
    case FourCC("Info"):
        // One unsuitable slot disables the command for the whole selection: each must be filled
        // and be neither a URL item nor a clipping.
        status->enabled = SelectionIsAll(dock, [&](const SlotRecord& s) {
            return s.fileType != kEmptySlotCode && !s.urlItem && !s.clippingItem;
        });
        return true;
    case FourCC("IOpt"):
        status->enabled = !automatic && AnySelected(dock);
        return true;
    case FourCC("ExpF"):
        status->enabled = dock != gWindowDock;
        return true;
    case FourCC("Remo"):
        status->enabled = !automatic;
        // The name follows the same test that decides whether the removal asks first.
        SetName(status, IsDockEmpty(dock) ? kRemoveEmptyDockText : kRemoveDockText);
        return true;
    case FourCC("RLyr"):
        status->enabled = (*dock)->layerCount > 1;
        return true;
    case FourCC("SNam"):
        // Names can always be switched on, but switched off only while icons are shown. At icon
        // size 0 a dock without names would have nothing left to show for its items.
        status->enabled = !(*dock)->showName || (*dock)->iconSize != 0;
        SetName(status, (*dock)->showName ? kHideNamesText : kShowNamesText);
        return true;
    case FourCC("Mini"):
        status->enabled = true;
        SetName(status, (*dock)->minimised ? kMaximiseText : kMinimiseText);
        return true;
    default:
        return false;
    }
}

} // namespace

OSStatus ObeyDockWindowCommand(DockHandle dock, UInt32 command, Boolean* handled) {
    *handled = false;
    if (!DockIsUsable(dock))
        return noErr;
    // Errors from all commands are reported here once and still passed on, so the functions above
    // return theirs without reporting them.
    return REPORT(Perform(dock, command, handled));
}

Boolean FindDockWindowCommandStatus(DockHandle dock, UInt32 command, PXCommandStatus* status) {
    if (!DockIsUsable(dock) || !status)
        return false;
    return Status(dock, command, status);
}

OSStatus ProcessDockWindowCommand(DockHandle dock, UInt32 command) {
    Boolean handled = false;
    OSStatus err = ObeyDockWindowCommand(dock, command, &handled);
    // A command that was not handled comes back with err 0, which would read as success. Both an
    // unusable dock and an unknown command therefore become paramErr.
    return handled ? err : paramErr;
}
