/*
 * Shows one slot's clipping in a window, as a picture when its flavours yield one and otherwise as
 * text, and carries edits, menu actions and window geometry back to the slot. LoadContent reads
 * the flavour lists and settles which pane is used; the text lines, the action menu and the
 * editing state follow from that. Changes to the clipping go through the slot's property setters,
 * and UpdateForProperty refreshes the window by property code. Typing just marks an edit as
 * pending, and ServeClippingWindows saves it later. A static list of the open windows serves the
 * functions that look for the active one or act on several.
 */
#include "items/PXClippingWindow.h"

#include "app/PXCommands.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "foundation/PXStyledText.h"
#include "items/PXClippingCommands.h"
#include "items/PXFlavorLists.h"
#include "items/PXSlotClippings.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/graphics/CGRef.h"
#include "platform/text/StyledText.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ClippingPanes.h"
#include "platform/ui/Layouts.h"
#include "scripting/PXPropertyRecording.h"
#include "settingsui/PXDialogWindow.h"
#include "theme/primitives/PXImageSources.h"
#include "windows/PelorixCustomWindow.h"

#include <algorithm>
#include <vector>

#define REPORT(err) ReportAndPass((err), "ClippingWindow", __LINE__)

namespace {

constexpr ResIDT kClippingLayout = 168;
constexpr PaneIDT kTextPane = FourCC("Text");
constexpr PaneIDT kImagePane = FourCC("Imag");
constexpr PaneIDT kInfoLine = FourCC("Desc");
constexpr PaneIDT kContentsLine = FourCC("Cont");
constexpr PaneIDT kActionMenu = FourCC("Actn");
constexpr PaneIDT kEditableButton = FourCC("EdtC");
// The action menu's actions, by their item in the layout (item 1 is the
// menu's title, shown while no action is chosen).
enum ClippingAction : SInt32 {
    // Action n has its title at layout item n + 1: Copy (1) is read from item 2, the read-only
    // action (5) from item 6.
    kActionCopy = 1,
    kActionPlainText,
    kActionMakeURL,
    kActionMakeEditable,
    kActionMakeReadOnly,
    kActionCount = kActionMakeReadOnly
};
// The standard content size of a text viewer; an image viewer's is the
// image's with room for the lines, within these least and greatest sizes.
constexpr SInt16 kTextViewerWidth = 512, kTextViewerHeight = 342;
constexpr SInt32 kImageExtraWidth = 15, kImageExtraHeight = 50;
// 32767 is the largest SInt16, so sizes limited to it survive the narrowing casts.
constexpr SInt32 kImageLeastWidth = 256, kImageLeastHeight = 171, kGreatestSize = 32767;
// String lists and items of the viewer's texts.
constexpr SInt16 kContentsText = 26, kImageSizeText = 47;
constexpr SInt16 kNoTextText = 27, kItemText = 28, kItemsText = 29;
constexpr SInt16 kSelectionLeftText = 58, kSelectionTopText = 59, kSelectionWidthText = 60,
                 kSelectionHeightText = 61;
constexpr SInt16 kMakeEditableQuestion = 60, kMakeEditableButton = 61, kClippingCancelButton = 3;

} // namespace

// The dock, layer and position name the slot shown, and the record itself is looked up for each
// use. They must therefore be updated when the item moves. The window is deleted by its own
// AttemptClose or by DeleteClippingWindow, and its destructor clears the slot's pointer to it.
class TClippingWindow : public LLayoutWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("Clip");
    explicit TClippingWindow(const PXLayoutObject& object);
    ~TClippingWindow() override;

    void Place(DockHandle dock, SInt16 layer, SlotPosition position);
    void ListenToMessage(MessageT message, void* parameter) override;
    void AttemptClose() override;
    // Shown at the viewer's own size, never fitted to its panes.
    void Show() override;
    // Opening: the size and place the slot keeps, else the standard size at
    // the alert position of the dock's screen.
    void PlaceOnOpening();
    // The standard size: the image's (within the screen) for a picture,
    // else 512 by 342; the top-left stays.
    void ResetSize();
    // Back at the standard size on the dock's screen (cascaded).
    void PlaceOnDockScreen();
    Boolean IsOnScreen() const { return IsWindowOnScreen(GetMacWindow()); }
    // Keeps where the user left the window in the slot (no dirty mark, no
    // undo).
    void KeepGeometry();
    // The menu bar's Edit commands and Close, beside the commander's own.
    using LLayoutWindow::FindCommandStatus;
    using LLayoutWindow::ObeyCommand;
    // Without the using declarations these overloads would hide the base class's functions of the
    // same names.
    Boolean ObeyCommand(CommandT command);
    Boolean FindCommandStatus(CommandT command, PXCommandStatus* status);
    void UpdateForProperty(OSType code);
    // The three setters change just the address of the slot; nothing is reloaded or redrawn.
    void SetDock(DockHandle dock) { mDock = dock; }
    void SetLayer(SInt16 layer) { mLayer = layer; }
    void SetSlotPosition(SlotPosition position) { mPosition = position; }
    // Also true while the text pane shows the message for a clipping without text; mEditableKind
    // tells the two cases apart.
    bool ShowsText() const { return mTextLoaded; }
    bool TakesTyping() const { return mEditingEnabled; }
    CFStringRef CopyText() const { return mTextLoaded && mText ? mText->CopyCFText() : nullptr; }
    void LoadContent();
    // Writes a pending edit back to the slot.
    void SaveEdits();
    void Zoom(Boolean opening);
    void AskToMakeEditable();

private:
    // Null when the slot cannot be found, which each caller tests for.
    SlotRecord* Slot() const { return GetSlotRecord(mDock, mPosition, mLayer); }
    LWindow* DockWindow() const;
    void SizeContent(SInt16 width, SInt16 height);
    Boolean ObeyWholeClippingCommand(CommandT command);
    Boolean TextPaneTakes(CommandT command, Boolean* enabled);
    void ReadActionTitles();
    void UpdateActionMenu(CFArrayRef lists);
    void ChooseAction(SInt32 chosen);
    void UpdateEditableButton();
    OSStatus SetReadOnly(Boolean readOnly);
    OSStatus SetClipping(CFArrayRef lists);
    void UpdateEditing();
    // The text in the pane with the styles of the first flavour list: its
    // style runs, else the classic style scrap of classic text, else the
    // clipping style.
    void LoadStyledText(CFArrayRef lists, CFStringRef text, Boolean unicode);
    void UpdateLines(CFArrayRef lists, CGImageRef image);
    // The info line: the info text, and the picture's selection.
    void UpdateDescription();
    Boolean ImagePaneTakes(CommandT command, Boolean* enabled);
    void CopySelectedPicture();
    void Retitle();

    DockHandle mDock = nullptr;
    SInt16 mLayer = 0;
    SlotPosition mPosition = 0;
    CMLTEPane* mText = nullptr;
    TCGImageView* mImage = nullptr;
    // LoadContent clears these and then sets at most one of mShowsImage and mTextLoaded.
    // mEditableKind means that real text was found, whether or not it may be changed at the
    // moment.
    bool mShowsImage = false, mTextLoaded = false, mEditableKind = false;
    // mEditingEnabled adds the read-only flag and the dock's lock to mEditableKind. mSavingOwnEdit
    // is true just while SaveEdits sets the property, mEditPending from typing until the save.
    bool mEditingEnabled = false, mSavingOwnEdit = false, mEditPending = false;
    // While false, KeepGeometry stores nothing, so the sizes and places passed through during
    // opening do not replace the kept ones.
    bool mPlaced = false;
    // The content size last asked for or last left by the user; Show returns to it after fitting
    // the panes.
    SInt16 mWidth = kTextViewerWidth, mHeight = kTextViewerHeight;
    EventHandlerRef mMovedHandler = nullptr;
    CFRef<CFStringRef> mInfoText;
    // The action menu's titles by action, and the action at each of its
    // items now shown (item 1 is the title).
    std::vector<std::string> mActionTitles;
    // Menu item n, from 2 on, stands for mShownActions[n - 2].
    std::vector<SInt32> mShownActions;
    // The answers for the last non-null lists given to UpdateActionMenu, reused when just the
    // editing state changes.
    bool mTextOnlyAction = false, mURLAction = false;
};

namespace {

// The constructor adds a window and the destructor removes it, so loops whose calls might close a
// window go over a copy.
std::vector<TClippingWindow*> sClippingWindows;
// The one window waiting to ask its question; a later request replaces an earlier one. The
// destructor clears it, so it does not outlive its window.
TClippingWindow* sMakeEditableRequest = nullptr;

// Bounds also change when the program moves or sizes the window, so KeepGeometry checks mPlaced
// before storing.
const EventTypeSpec kMovedEvent[] = {{kEventClassWindow, kEventWindowBoundsChanged}};

// Wherever the user leaves the window, and at whatever size, the slot keeps.
OSStatus ClippingWindowMoved(EventHandlerCallRef, EventRef, void* window) {
    static_cast<TClippingWindow*>(window)->KeepGeometry();
    return noErr;
}

void RegisterClippingWindowClass() {
    if (!PXIsPaneClassRegistered(TClippingWindow::class_ID))
        PXRegisterPaneClass_<TClippingWindow>();
}

// A missing pane or one of another class is passed over; null text empties the line.
void SetLine(LPane* pane, CFStringRef text) {
    if (auto* line = dynamic_cast<CStaticTextControl*>(pane))
        line->SetCFText(text ? text : CFSTR(""));
}

// "n item(s), size".
CFStringRef CopyInfoText(CFArrayRef lists, CGImageRef image) {
    // The number is that of the lists, one for each item, not of flavours: two lists of three
    // flavours each count as 2.
    const CFIndex count = CFArrayGetCount(lists);
    CFMutableStringRef info = CFStringCreateMutable(nullptr, 0);
    CFStringAppendFormat(info, nullptr, CFSTR("%ld"), long(count));
    CFRef<CFStringRef> word(
        CopyIndStringAsCFString(kMenuStrings, count == 1 ? kItemText : kItemsText));
    if (word)
        CFStringAppend(info, word);
    CFRef<CFStringRef> bytes(CopyByteSizeAsCFString(GetFlavorListDataSize(lists)));
    if (bytes) {
        CFStringAppend(info, CFSTR(", "));
        CFStringAppend(info, bytes);
    }
    if (image) {
        CFRef<CFStringRef> width(
            CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%zu"), CGImageGetWidth(image)));
        CFRef<CFStringRef> height(
            CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%zu"), CGImageGetHeight(image)));
        CFRef<CFMutableStringRef> size(CFStringCreateMutableCopy(
            nullptr, 0,
            CFRef<CFStringRef>(CopyIndStringAsCFString(kPXMainStringList, kImageSizeText))));
        if (size) {
            CFStringFindAndReplace(size, CFSTR("^0"), width,
                                   CFRangeMake(0, CFStringGetLength(size)), 0);
            // The range is measured again because the first replacement can change the length:
            // "^0" turned into "1024" adds two characters.
            CFStringFindAndReplace(size, CFSTR("^1"), height,
                                   CFRangeMake(0, CFStringGetLength(size)), 0);
            CFStringAppend(info, CFSTR(", "));
            CFStringAppend(info, size);
        }
    }
    return info;
}

// ", (x 10, y 20, width 30, height 40)": the selection in the picture's
// pixels.
void AppendSelection(CFMutableStringRef line, const Rect& selection) {
    // A selection with left 10, top 20, right 40 and bottom 60 gives 10, 20, 30 and 40. The
    // differences are held as SInt32, since the width between two SInt16 edges can exceed an
    // SInt16.
    const std::pair<SInt16, SInt32> parts[] = {
        {kSelectionLeftText, selection.left},
        {kSelectionTopText, selection.top},
        {kSelectionWidthText, selection.right - selection.left},
        {kSelectionHeightText, selection.bottom - selection.top}};
    CFStringAppend(line, CFSTR(", ("));
    for (const auto& [item, number] : parts) {
        if (item != kSelectionLeftText)
            CFStringAppend(line, CFSTR(", "));
        CFRef<CFStringRef> label(CopyIndStringAsCFString(kPXMainStringList, item));
        if (label)
            CFStringAppend(line, label);
        CFRef<CFStringRef> value(NumToCommaSeparatedCFString(number));
        if (value)
            CFStringAppend(line, value);
    }
    CFStringAppend(line, CFSTR(")"));
}

} // namespace

TClippingWindow::TClippingWindow(const PXLayoutObject& object) : LLayoutWindow(object) {
    REPORT(InstallWindowEventHandler(GetMacWindow(), ClippingWindowMoved, 1, kMovedEvent, this,
                                     &mMovedHandler));
    sClippingWindows.push_back(this);
}

TClippingWindow::~TClippingWindow() {
    // The handler holds a bare pointer to this window, so it is removed before the members go.
    PXRemovePelorixWindowHandler(&mMovedHandler);
    // The slot is cleared only if it still names this window; a pointer to another viewer stays.
    if (SlotRecord* slot = Slot(); slot && slot->clippingWindow == this)
        slot->clippingWindow = nullptr;
    if (sMakeEditableRequest == this)
        sMakeEditableRequest = nullptr;
    sClippingWindows.erase(std::remove(sClippingWindows.begin(), sClippingWindows.end(), this),
                           sClippingWindows.end());
}

// The order matters: LoadContent needs the panes, and it rebuilds the action menu, so the titles
// must be read while the menu still has all its items from the layout.
void TClippingWindow::Place(DockHandle dock, SInt16 layer, SlotPosition position) {
    mDock = dock, mLayer = layer, mPosition = position;
    mText = dynamic_cast<CMLTEPane*>(FindPaneByID(kTextPane));
    mImage = dynamic_cast<TCGImageView*>(FindPaneByID(kImagePane));
    ReadActionTitles();
    Retitle();
    LoadContent();
}

// When no name can be had, the window keeps the title it has.
void TClippingWindow::Retitle() {
    CFRef<CFStringRef> name;
    if (REPORT(CopySlotDisplayName(mDock, mPosition, mLayer, true, false, name.adopt())) == noErr &&
        name)
        SetCFDescriptor(name);
}

// Starts from a blank state, so it serves both for opening and for a clipping that has changed.
// The picture is tried first, and text is looked for only when there is no picture or no pane for
// it. UpdateEditing comes last because it depends on the flags set here. If the slot gives no
// lists, both panes stay hidden.
void TClippingWindow::LoadContent() {
    mShowsImage = mTextLoaded = mEditableKind = mEditingEnabled = mEditPending = false;
    if (mText)
        mText->Hide();
    if (mImage)
        mImage->Hide();
    CFArrayRef lists = nullptr;
    if (REPORT(GetSlotClipping(mDock, mPosition, mLayer, &lists)) || !lists)
        return;
    CGRef<CGImageRef> image(CreateImageFromFlavorData(lists));
    // Text has no natural size, so its standard size is the greatest one and does not limit a
    // saved size in PlaceOnOpening. A picture replaces it below.
    mStandardSize = {SInt16(kGreatestSize), SInt16(kGreatestSize)};
    if (image && mImage) {
        mImage->SetImage(image);
        mImage->Show();
        mShowsImage = true;
        // A picture 300 by 100 gives 300 + 15 = 315 for the width and 100 + 50 = 150 for the
        // height, which is raised to 171. The size is cut to 32767 before the conversion to
        // SInt32, so a huge picture cannot overflow the sum.
        const auto fit = [](size_t size, SInt32 extra, SInt32 least) {
            return SInt16(std::clamp(SInt32(std::min<size_t>(size, kGreatestSize)) + extra, least,
                                     kGreatestSize));
        };
        mStandardSize.width = fit(CGImageGetWidth(image), kImageExtraWidth, kImageLeastWidth);
        mStandardSize.height = fit(CGImageGetHeight(image), kImageExtraHeight, kImageLeastHeight);
    } else if (mText) {
        Boolean unicode = false;
        CFRef<CFStringRef> text(CopyTextFromFlavorLists(lists, &unicode));
        // Without text the pane shows a message instead, and this flag keeps that message from
        // being edited and saved as the clipping.
        mEditableKind = text != nullptr;
        if (text)
            LoadStyledText(lists, text, unicode);
        else
            mText->SetCFText(
                CFRef<CFStringRef>(CopyIndStringAsCFString(kMenuStrings, kNoTextText)));
        mText->Show();
        mTextLoaded = true;
    }
    UpdateLines(lists, mShowsImage ? image.get() : nullptr);
    UpdateEditing();
}

// Exactly one source of styles is used. 'ustl' runs come first. The 'styl' scrap is considered
// only for text that is not Unicode, and needs the 'TEXT' bytes it belongs to. With neither, or
// with a scrap that fails to load, the clipping style is set. If no text object can be made, the
// text is shown plain.
void TClippingWindow::LoadStyledText(CFArrayRef lists, CFStringRef text, Boolean unicode) {
    TXNObject object = nullptr;
    if (REPORT(TXNCreateTextObject(text, &object))) {
        mText->SetCFText(text);
        return;
    }
    CFRef<CFDataRef> runs(CopyFlavorData(lists, FourCC("ustl")));
    CFRef<CFDataRef> scrap(unicode || runs ? nullptr : CopyFlavorData(lists, FourCC("styl")));
    CFRef<CFDataRef> classic(scrap ? CopyFlavorData(lists, FourCC("TEXT")) : nullptr);
    if (runs)
        REPORT(ApplyStyleRunsFromData(runs, object));
    else if (!classic || LoadStyledTextIntoTextObject(classic, scrap, object) != noErr)
        SetClippingTextStyle(object); // a damaged scrap is no cause for an alert
    mText->SetTextObject(object);
    TXNDeleteObject(object);
}

// The info text is kept without the selection, so that UpdateDescription can build the line anew
// each time the selection changes.
void TClippingWindow::UpdateLines(CFArrayRef lists, CGImageRef image) {
    mInfoText.reset(CopyInfoText(lists, image));
    UpdateDescription();
    CFRef<CFStringRef> types(CopyFlavorTypesDescription(lists));
    CFRef<CFStringRef> contents(CopyIndStringWithParam(kPXMainStringList, kContentsText, types));
    SetLine(FindPaneByID(kContentsLine), contents);
    UpdateActionMenu(lists);
}

void TClippingWindow::UpdateDescription() {
    // A copy is extended, not mInfoText itself, or each new selection would be added behind the
    // last one.
    CFRef<CFMutableStringRef> line(
        CFStringCreateMutableCopy(nullptr, 0, mInfoText ? mInfoText.get() : CFSTR("")));
    if (line && mShowsImage && mImage && mImage->HasSelection())
        AppendSelection(line, mImage->GetSelection());
    SetLine(FindPaneByID(kInfoLine), line);
}

// Brings the pane, the menu and the button into line with the read-only flag and the dock's lock.
// It may be called repeatedly.
void TClippingWindow::UpdateEditing() {
    const SlotRecord* slot = Slot();
    if (!slot)
        return;
    const bool enabled = mEditableKind && !slot->clippingReadOnly && !IsDockReadOnly(mDock);
    if (mText && mTextLoaded) {
        mText->SetEditable(enabled);
        // Focus and selection are set only on the change to editable. A repeated call while
        // editing is on leaves the insertion point and the selection alone. For this test to work,
        // mEditingEnabled is updated afterwards.
        if (enabled && !mEditingEnabled) {
            mText->Focus();
            mText->SelectAll();
        }
    }
    mEditingEnabled = enabled;
    UpdateActionMenu(nullptr);
    UpdateEditableButton();
}

// ---- The action menu and the editable button ------------------------------

void TClippingWindow::ReadActionTitles() {
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(kActionMenu));
    // Six titles are read, the menu's own and those of five actions. Without a menu the list stays
    // empty, and UpdateActionMenu then does nothing.
    mActionTitles.clear();
    for (SInt32 item = 1; menu && item <= kActionCount + 1; ++item)
        mActionTitles.push_back(menu->GetItemText(item));
}

// The menu offers what the clipping allows: plain text for text with other
// flavours, a URL item for a URL, and the one of editable or read-only the
// clipping is not (neither on a locked dock). Null lists keep the last
// clipping's answers.
void TClippingWindow::UpdateActionMenu(CFArrayRef lists) {
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(kActionMenu));
    const SlotRecord* slot = Slot();
    if (!menu || !slot || mActionTitles.size() != size_t(kActionCount + 1))
        return;
    if (lists) {
        mTextOnlyAction = FlavorListHasTextAndOtherFlavors(lists);
        mURLAction = FlavorListContainsURL(lists);
    }
    const bool changeable = mEditableKind && !IsDockReadOnly(mDock);
    // Indexed by action, so element 0 is unused. An editable clipping of plain text alone, without
    // a URL, offers actions 1 and 5, which become menu items 2 and 3.
    const bool shown[kActionCount + 1] = {false,
                                          true,
                                          mTextOnlyAction,
                                          mURLAction,
                                          changeable && slot->clippingReadOnly,
                                          changeable && !slot->clippingReadOnly};
    std::vector<SInt32> actions;
    for (SInt32 action = kActionCopy; action <= kActionCount; ++action)
        if (shown[action])
            actions.push_back(action);
    // An unchanged menu is not rebuilt.
    if (actions == mShownActions)
        return;
    mShownActions = actions;
    const MessageT message = menu->GetValueMessage();
    // The message is switched off during the rebuild so that setting the value is not taken for a
    // choice by the user.
    menu->SetValueMessage(msg_Nothing);
    menu->RemoveAllItems();
    menu->AppendItem(mActionTitles[0]);
    for (SInt32 action : actions)
        menu->AppendItem(mActionTitles[size_t(action)]);
    menu->SetValue(1);
    menu->SetValueMessage(message);
}

void TClippingWindow::UpdateEditableButton() {
    auto* button = dynamic_cast<LPushButton*>(FindPaneByID(kEditableButton));
    const SlotRecord* slot = Slot();
    if (!button || !slot)
        return;
    // The icon shows whether writing is possible now, so a locked dock gives the same icon as a
    // read-only clipping. The button is enabled by the kind of content alone, and a click on a
    // locked dock brings up the alert.
    button->SetIconFile(slot->clippingReadOnly || IsDockReadOnly(mDock) ? "NoWriteIcon.icns"
                                                                        : "WriteIcon.icns");
    mEditableKind ? button->Enable() : button->Disable();
}

OSStatus TClippingWindow::SetReadOnly(Boolean readOnly) {
    return REPORT(SetSlotBooleanProperty(mDock, mPosition, mLayer, FourCC("pROC"), readOnly, true));
}

OSStatus TClippingWindow::SetClipping(CFArrayRef lists) {
    return REPORT(SetSlotClippingProperty(mDock, mPosition, mLayer, FourCC("pCLP"), lists, true));
}

// The chosen item (counted from the menu's title) names an action; the menu
// shows its title again.
void TClippingWindow::ChooseAction(SInt32 chosen) {
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(kActionMenu));
    // Going back to the title must not count as another choice, so the message is off while the
    // value changes. It is then set to kActionMenu, which ListenToMessage compares with.
    if (menu && chosen != 1) {
        menu->SetValueMessage(msg_Nothing);
        menu->SetValue(1);
        menu->SetValueMessage(kActionMenu);
    }
    // Item 1 is the title and carries no action. With actions 1 and 5 shown, item 3 gives index 1
    // and so action 5, while item 4 would give index 2, which is out of range.
    if (chosen < 2 || size_t(chosen - 2) >= mShownActions.size())
        return;
    if (IsDockReadOnly(mDock)) {
        ShowDockLockedAlert(mDock);
        return;
    }
    CFArrayRef lists = nullptr;
    switch (mShownActions[size_t(chosen - 2)]) {
    case kActionCopy:
        ObeyWholeClippingCommand(kCopyCommand);
        break;
    case kActionPlainText:
        if (GetSlotClipping(mDock, mPosition, mLayer, &lists) == noErr && lists)
            SetClipping(CFRef<CFMutableArrayRef>(CopyTextOnlyFlavorLists(lists)));
        break;
    case kActionMakeURL:
        REPORT(ConvertClippingSlotToURL(mDock, mPosition, mLayer, true));
        break;
    case kActionMakeEditable:
    case kActionMakeReadOnly:
        // One call serves both actions: the argument is true for the read-only action and false
        // for the editable one.
        SetReadOnly(mShownActions[size_t(chosen - 2)] == kActionMakeReadOnly);
        break;
    default:
        break;
    }
}

// ---- The Edit commands ------------------------------------------------------

// The text pane takes the command first: all of them while its text may be
// edited, Copy of a selection while it may not (Cut, Paste and Clear of a
// selection then do nothing); Undo and Redo only when it has typing to undo.
Boolean TClippingWindow::TextPaneTakes(CommandT command, Boolean* enabled) {
    // The result says whether the pane claims the command, and *enabled whether it would do
    // anything. A command not claimed goes on to the picture and then to the whole clipping; one
    // claimed but not enabled ends here.
    if (!mText || !mTextLoaded || mShowsImage)
        return false;
    const Boolean selection = mText->HasSelection();
    switch (command) {
    case kUndoCommand:
        *enabled = mEditingEnabled && mText->CanUndo();
        return *enabled;
    case kRedoCommand:
        *enabled = mEditingEnabled && mText->CanRedo();
        return *enabled;
    case kSelectAllCommand:
        *enabled = true;
        return true;
    case kCopyCommand:
    case kCutCommand:
    case kPasteCommand:
    case kClearCommand:
        // While the text may be edited, these commands never fall through. Otherwise Cut without a
        // selection would remove the whole clipping in the middle of typing.
        if (mEditingEnabled) {
            *enabled = command == kPasteCommand ? !IsClipboardEmpty() : selection;
            return true;
        }
        *enabled = command == kCopyCommand && selection;
        // Read-only text without a selection leaves the command to the whole clipping, so Copy
        // then copies the item with its flavours.
        return selection;
    default:
        return false;
    }
}

// With a selection in the picture, Copy copies the selected part; Cut, Paste
// and Clear do nothing.
Boolean TClippingWindow::ImagePaneTakes(CommandT command, Boolean* enabled) {
    // The range test relies on the codes from kCutCommand to kClearCommand being those of Cut,
    // Copy, Paste and Clear, as does ObeyWholeClippingCommand.
    if (!mShowsImage || !mImage || !mImage->HasSelection() || command < kCutCommand ||
        command > kClearCommand)
        return false;
    *enabled = command == kCopyCommand;
    return true;
}

// Asks the panes in the same order as ObeyCommand, so that what is shown as enabled matches what
// would be carried out.
Boolean TClippingWindow::FindCommandStatus(CommandT command, PXCommandStatus* status) {
    if (TextPaneTakes(command, &status->enabled) || ImagePaneTakes(command, &status->enabled))
        return true;
    switch (command) {
    // These stay enabled on a locked dock too; choosing Cut or Clear there brings up the alert.
    case kCutCommand:
    case kCopyCommand:
    case kClearCommand:
        status->enabled = true;
        return true;
    case kPasteCommand:
        status->enabled = !IsClipboardEmpty();
        return true;
    case cmd_Close:
        SetCloseCommandStatus(status);
        return true;
    default:
        return false;
    }
}

// The text pane comes first, then the picture's selection, then Close, and last the whole
// clipping. False means that the viewer has no use for the command and the caller may pass it on.
Boolean TClippingWindow::ObeyCommand(CommandT command) {
    Boolean enabled = false;
    if (TextPaneTakes(command, &enabled)) {
        // Claimed but not enabled still returns true, or the command would go on to act on the
        // whole clipping.
        if (!enabled)
            return true;
        if (command == kSelectAllCommand) {
            mText->SelectAll();
            return true;
        }
        static const std::pair<CommandT, PXTextEdit> kEdits[] = {
            {kCutCommand, kPXTextCut},     {kCopyCommand, kPXTextCopy},
            {kPasteCommand, kPXTextPaste}, {kClearCommand, kPXTextClear},
            {kUndoCommand, kPXTextUndo},   {kRedoCommand, kPXTextRedo}};
        for (const auto& [code, edit] : kEdits)
            if (code == command)
                mText->Edit(edit);
        return true;
    }
    if (ImagePaneTakes(command, &enabled)) {
        if (enabled)
            CopySelectedPicture();
        return true;
    }
    if (command == cmd_Close) {
        // This deletes the window, so no member may be used after it.
        AttemptClose();
        return true;
    }
    return ObeyWholeClippingCommand(command);
}

void TClippingWindow::CopySelectedPicture() {
    CGRef<CGImageRef> part(mImage->CopySelectedImage());
    // If the selected part cannot be copied, the lists are null and the clipboard keeps what it
    // had.
    CFRef<CFArrayRef> lists(part ? CopyFlavorListsForImage(part) : nullptr);
    if (lists)
        PutOnClipboard(lists);
    LCommander::SetUpdateCommandStatus(true);
}

// Cut, Copy, Paste and Clear of the whole clipping, each change with its
// undo; a locked dock takes only Copy.
Boolean TClippingWindow::ObeyWholeClippingCommand(CommandT command) {
    if (command < kCutCommand || command > kClearCommand)
        return false;
    // Copy changes nothing in the dock, so it is handled before the lock is tested.
    if (command == kCopyCommand) {
        // A clipping without flavours puts nothing on the clipboard.
        CopyClippingToClipboard(mDock, mPosition, mLayer);
        return true;
    }
    if (IsDockReadOnly(mDock)) {
        ShowDockLockedAlert(mDock);
        return true;
    }
    // If the copy fails, Cut ends here and the clipping is not emptied without a copy on the
    // clipboard.
    if (command == kCutCommand && CopyClippingToClipboard(mDock, mPosition, mLayer) != noErr)
        return true;
    if (command == kPasteCommand) {
        CFRef<CFArrayRef> pasted(CopyClipboardFlavorLists(false));
        if (pasted)
            SetClipping(pasted);
        return true;
    }
    // Cut and Clear set an array without lists, not null.
    SetClipping(CFRef<CFMutableArrayRef>(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)));
    return true;
}

// ---- Size and place -----------------------------------------------------------

LWindow* TClippingWindow::DockWindow() const {
    return mDock && *mDock ? (*mDock)->window : nullptr;
}

void TClippingWindow::Show() {
    // Fitting shows the panes; the size it passes through is not the user's.
    const bool placed = mPlaced;
    // Taken before FitToContent, which may change the size, and put back after it. The earlier
    // value of mPlaced is restored rather than true, since the window may not have been placed
    // yet.
    const SInt16 width = mWidth, height = mHeight;
    mPlaced = false;
    FitToContent();
    SizeContent(width, height);
    mPlaced = placed;
    LWindow::Show();
}

void TClippingWindow::SizeContent(SInt16 width, SInt16 height) {
    mWidth = width, mHeight = height;
    ResizeWindowTo(width, height);
}

void TClippingWindow::ResetSize() {
    if (!mShowsImage) {
        SizeContent(kTextViewerWidth, kTextViewerHeight);
        return;
    }
    // A picture with a standard size of 3015 by 2050 on a screen with 1440 by 900 usable pixels is
    // sized 1440 by 900. If the screen cannot be found, the standard size is used as it is.
    Rect bounds, screen;
    GetGlobalBounds(bounds);
    SInt16 width = mStandardSize.width, height = mStandardSize.height;
    if (GetDominantScreenRect(&bounds, &screen, true) == noErr) {
        width = std::min<SInt16>(width, SInt16(screen.right - screen.left));
        height = std::min<SInt16>(height, SInt16(screen.bottom - screen.top));
    }
    SizeContent(width, height);
}

// Runs after Place, which sets the standard size it relies on. FitToContent comes first so that
// the size chosen here has the last word. Zero in both parts of a saved size or place means that
// nothing is kept.
void TClippingWindow::PlaceOnOpening() {
    const SlotRecord* slot = Slot();
    const Point size = slot ? slot->clippingWindowSize : Point{0, 0};
    const Point place = slot ? slot->clippingWindowPosition : Point{0, 0};
    FitToContent();
    if (size.v < 1 && size.h < 1) {
        ResetSize();
    } else {
        // The saved size within the standard size on the dock's screen.
        SInt16 width = std::min(size.h, mStandardSize.width);
        SInt16 height = std::min(size.v, mStandardSize.height);
        Rect dock, screen;
        LWindow* dockWindow = DockWindow();
        if (dockWindow &&
            GetWindowBounds(dockWindow->GetMacWindow(), kWindowStructureRgn, &dock) == noErr &&
            GetDominantScreenRect(&dock, &screen, true) == noErr) {
            width = std::min<SInt16>(width, SInt16(screen.right - screen.left));
            height = std::min<SInt16>(height, SInt16(screen.bottom - screen.top));
        } else {
            // With no dock window or screen to measure against, the standard text viewer size is
            // the limit.
            width = std::min(width, kTextViewerWidth);
            height = std::min(height, kTextViewerHeight);
        }
        // One part of the saved size may be zero, as the test above needs both below 1; it then
        // becomes 1 here.
        SizeContent(std::max<SInt16>(width, 1), std::max<SInt16>(height, 1));
    }
    if (place.h != 0 || place.v != 0)
        MoveWindowTo(place.h, place.v);
    // A saved place that is no longer on a screen, for example after a monitor was removed, is
    // dropped for one near the dock.
    if ((place.h == 0 && place.v == 0) || !IsOnScreen()) {
        if (LWindow* dockWindow = DockWindow())
            PXPlaceOnParentScreen(this, dockWindow, false);
        else
            PXPlaceAtAlertPosition(this);
    }
    PXMoveToFreeCascadePosition(this);
    // Set last: from here on, moves and resizes are stored in the slot.
    mPlaced = true;
}

void TClippingWindow::PlaceOnDockScreen() {
    ResetSize();
    if (LWindow* dockWindow = DockWindow())
        PXPlaceOnParentScreen(this, dockWindow, true);
    else
        PXPlaceAtAlertPosition(this);
}

void TClippingWindow::KeepGeometry() {
    SlotRecord* slot = Slot();
    if (!mPlaced || !slot)
        return;
    ResyncGlobalBounds();
    Rect bounds;
    GetGlobalBounds(bounds);
    slot->clippingWindowPosition = GetGlobalTopLeft();
    // Point takes the vertical part first: bounds of top 100, left 50, bottom 442 and right 562
    // are stored as v 342 and h 512.
    slot->clippingWindowSize =
        Point{SInt16(bounds.bottom - bounds.top), SInt16(bounds.right - bounds.left)};
    mWidth = slot->clippingWindowSize.h, mHeight = slot->clippingWindowSize.v;
}

void TClippingWindow::UpdateForProperty(OSType code) {
    switch (code) {
    case FourCC("pCLP"):
        // After the viewer's own save the pane already holds the text. Reloading would replace it
        // under the user's hands, so just the lines are refreshed. The image is null because edits
        // come from text alone.
        if (mSavingOwnEdit) {
            CFArrayRef lists = nullptr;
            if (GetSlotClipping(mDock, mPosition, mLayer, &lists) == noErr && lists)
                UpdateLines(lists, nullptr);
        } else {
            LoadContent();
        }
        break;
    case FourCC("pnam"):
        Retitle();
        break;
    // The clipping's read-only flag and the lock both decide whether typing is allowed, so both
    // lead to the same update.
    case FourCC("pROC"):
    case FourCC("pLCK"):
        UpdateEditing();
        break;
    default:
        break;
    }
}

void TClippingWindow::ListenToMessage(MessageT message, void* parameter) {
    if (message == kEditableButton) {
        if (IsDockReadOnly(mDock))
            ShowDockLockedAlert(mDock);
        else if (const SlotRecord* slot = Slot())
            SetReadOnly(!slot->clippingReadOnly);
    } else if (message == kPXSelectionMessage) {
        UpdateDescription();
    } else if (message == kActionMenu && parameter) {
        ChooseAction(*static_cast<SInt32*>(parameter));
    } else if (message == kTextPane && mEditingEnabled) {
        // Nothing is saved for the single keystroke. ServeClippingWindows writes the text on its
        // next pass, and waking the event loop keeps that pass from waiting for another event.
        mEditPending = true;
        PXWakeEventLoop();
    } else if (message == kPXTextKeyRefusedMessage && mTextLoaded && mEditableKind &&
               !mEditingEnabled) {
        // The question is left to ServeClippingWindows, so the alert does not open while the pane
        // is still delivering its message.
        sMakeEditableRequest = this;
        PXWakeEventLoop();
    }
}

// Turns the pane's text and styles into new flavour lists and sets them as the clipping. It does
// nothing without a pending edit, so it can be called on each pass.
void TClippingWindow::SaveEdits() {
    if (!mEditPending || !mTextLoaded || !mEditingEnabled || !mText || !Slot())
        return;
    // Cleared before the work, so an edit that fails to convert is not tried again on each pass;
    // the next typing marks it anew.
    mEditPending = false;
    CFRef<CFStringRef> text(mText->CopyCFText());
    TXNObject object = nullptr;
    if (REPORT(TXNCreateTextObject(text, &object)))
        return;
    // Text without a style of its own is in the clipping style.
    if (REPORT(SetClippingTextStyle(object)) || REPORT(mText->ApplyStyleRunsTo(object))) {
        TXNDeleteObject(object);
        return;
    }
    CFRef<CFArrayRef> lists(CopyFlavorListsFromTextObject(object));
    TXNDeleteObject(object);
    // Tells UpdateForProperty that a 'pCLP' change arriving during the call is the viewer's own.
    mSavingOwnEdit = true;
    REPORT(SetSlotClippingProperty(mDock, mPosition, mLayer, FourCC("pCLP"), lists, true));
    mSavingOwnEdit = false;
}

void TClippingWindow::AskToMakeEditable() {
    if (IsDockReadOnly(mDock)) {
        ShowDockLockedAlert(mDock);
        return;
    }
    CFStringRef name = nullptr;
    if (CopySlotDisplayName(mDock, mPosition, mLayer, true, false, &name) != noErr || !name)
        return;
    CFRef<CFStringRef> named(name);
    ComeToFrontForAlert();
    // Only the result 1, the first button, makes the clipping editable; otherwise it stays as it
    // is.
    if (ShowStandardAlert(kAlertNoteAlert, kMakeEditableQuestion, 0, kMakeEditableButton,
                          kClippingCancelButton, 0, true, named, false) == 1)
        REPORT(SetSlotBooleanProperty(mDock, mPosition, mLayer, FourCC("pROC"), false, false));
}

// The edit is saved first, while the pane and the slot can still be reached. The window is hidden
// before it zooms into the icon, and the deletion comes last because the steps before it use the
// members.
void TClippingWindow::AttemptClose() {
    SaveEdits();
    Hide();
    Zoom(false);
    REPORT(RecordCloseClipping(mDock, mLayer, mPosition));
    delete this;
}

// The theme's opening or closing sound, and the zoom out of the slot's icon
// or back into it.
void TClippingWindow::Zoom(Boolean opening) {
    PlayProgramWindowSound(opening ? FourCC("wopn") : FourCC("wcls"));
    Rect icon;
    // When the slot has no icon on the screen, the sound plays without a zoom.
    if (GetSlotIconOnScreen(mDock, mPosition, &icon))
        ZoomProgramWindow(GetMacWindow(), icon, opening);
}

TClippingWindow* OpenClippingWindow(DockHandle dock, SInt16 layer, SlotPosition position) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !slot->clippingItem)
        return nullptr;
    // The class must be registered before the layout is made, since the layout creates the window
    // by its class.
    RegisterClippingWindowClass();
    std::string error;
    auto* window = dynamic_cast<TClippingWindow*>(PXMakeLayoutWindow(kClippingLayout, &error));
    if (!window)
        return nullptr;
    // Place loads the content that PlaceOnOpening takes the size from. The zoom needs the final
    // bounds, so it follows both and runs before the window is shown. The pointer is not stored in
    // the slot here; that is left to the caller.
    window->Place(dock, layer, position);
    window->PlaceOnOpening();
    window->Zoom(true);
    window->Show();
    window->Select();
    REPORT(RecordOpenClipping(dock, layer, position));
    return window;
}

void SelectClippingWindow(TClippingWindow* window) {
    if (window)
        window->Select();
}

void ClippingWindowUpdateForProperty(TClippingWindow* window, OSType code) {
    if (window)
        window->UpdateForProperty(code);
}

void ClippingWindowSetDock(TClippingWindow* window, DockHandle dock) {
    if (window)
        window->SetDock(dock);
}

void ClippingWindowSetLayer(TClippingWindow* window, SInt16 layer) {
    if (window)
        window->SetLayer(layer);
}

void ClippingWindowSetSlotPosition(TClippingWindow* window, SlotPosition position) {
    if (window)
        window->SetSlotPosition(position);
}

void CloseClippingWindow(TClippingWindow* window) {
    if (window)
        window->AttemptClose();
}

// Unlike CloseClippingWindow, this saves no pending edit, records nothing and plays no sound. The
// destructor still clears the slot's pointer.
void DeleteClippingWindow(TClippingWindow* window) {
    delete window;
}

// Reads the text again from the slots, including for viewers that show the no-text message;
// picture viewers are left alone.
void ReloadTextClippingWindows() {
    for (TClippingWindow* window : std::vector<TClippingWindow*>(sClippingWindows))
        if (window->ShowsText())
            window->LoadContent();
}

void PlaceClippingWindowsOnScreen() {
    for (TClippingWindow* window : sClippingWindows)
        if (!window->IsOnScreen())
            window->PlaceOnDockScreen();
}

// Moves all viewers, including those already on a screen, which PlaceClippingWindowsOnScreen
// leaves where they are.
void ResetClippingWindowPlaces() {
    for (TClippingWindow* window : sClippingWindows)
        window->PlaceOnDockScreen();
}

namespace {

// The active viewer, or null.
TClippingWindow* ActiveClippingWindow() {
    for (TClippingWindow* window : sClippingWindows)
        if (IsWindowActive(window->GetMacWindow()))
            return window;
    return nullptr;
}

} // namespace

// False without an active viewer, so the command can be offered elsewhere.
Boolean ObeyClippingWindowCommand(CommandT command) {
    TClippingWindow* window = ActiveClippingWindow();
    return window && window->ObeyCommand(command);
}

Boolean FindClippingWindowCommandStatus(CommandT command, PXCommandStatus* status) {
    TClippingWindow* window = ActiveClippingWindow();
    return window && window->FindCommandStatus(command, status);
}

Boolean IsClippingWindow(const void* window) {
    // Compares addresses without following the pointer, so it also works for a window of another
    // kind or one already deleted.
    return std::find(sClippingWindows.begin(), sClippingWindows.end(), window) !=
           sClippingWindows.end();
}

// The caller owns the copy. Null for a null window and for a viewer that shows a picture.
CFStringRef CopyClippingWindowText(TClippingWindow* window) {
    return window ? window->CopyText() : nullptr;
}

Boolean ClippingWindowTakesTyping(TClippingWindow* window) {
    return window && window->TakesTyping();
}

unsigned long GetClippingWindowXID(TClippingWindow* window) {
    return window ? window->GetXWindowID() : 0;
}

// Does the work that ListenToMessage put off, and so has to be called regularly from the event
// loop. Edits are saved before the question is asked. The loop goes over a copy, because saving
// changes slots and may reach other windows.
void ServeClippingWindows() {
    for (TClippingWindow* window : std::vector<TClippingWindow*>(sClippingWindows))
        window->SaveEdits();
    if (TClippingWindow* asking = sMakeEditableRequest) {
        // Cleared before asking, so that a pass through here while the alert is up does not ask a
        // second time.
        sMakeEditableRequest = nullptr;
        asking->AskToMakeEditable();
    }
}
