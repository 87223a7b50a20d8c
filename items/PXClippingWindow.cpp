#include "items/PXClippingWindow.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "items/PXFlavorLists.h"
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
#include "theme/primitives/PXImageSources.h"

#include <algorithm>
#include <vector>

#define REPORT(err) ReportAndPass((err), "ClippingWindow", __LINE__)

namespace {

constexpr ResIDT kClippingLayout = 168;
constexpr PaneIDT kTextPane = FourCC("Text");
constexpr PaneIDT kImagePane = FourCC("Imag");
constexpr PaneIDT kInfoLine = FourCC("Desc");
constexpr PaneIDT kContentsLine = FourCC("Cont");
// String lists and items of the viewer's texts.
constexpr SInt16 kContentsText = 26, kImageSizeText = 47;
constexpr SInt16 kNoTextText = 27, kItemText = 28, kItemsText = 29;
constexpr SInt16 kMakeEditableQuestion = 60, kMakeEditableButton = 61, kClippingCancelButton = 3;

} // namespace

class TClippingWindow : public LLayoutWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("Clip");
    explicit TClippingWindow(const PXLayoutObject& object);
    ~TClippingWindow() override;

    void Place(DockHandle dock, SInt16 layer, SlotPosition position);
    void ListenToMessage(MessageT message, void* parameter) override;
    void AttemptClose() override;
    void UpdateForProperty(OSType code);
    void SetDock(DockHandle dock) { mDock = dock; }
    void SetLayer(SInt16 layer) { mLayer = layer; }
    void SetSlotPosition(SlotPosition position) { mPosition = position; }
    bool ShowsText() const { return mTextLoaded; }
    bool TakesTyping() const { return mEditingEnabled; }
    CFStringRef CopyText() const { return mTextLoaded && mText ? mText->CopyCFText() : nullptr; }
    void LoadContent();
    // Writes a pending edit back to the slot.
    void SaveEdits();
    void AskToMakeEditable();

private:
    SlotRecord* Slot() const { return GetSlotRecord(mDock, mPosition, mLayer); }
    void UpdateEditing();
    void UpdateLines(CFArrayRef lists, CGImageRef image);
    void Retitle();

    DockHandle mDock = nullptr;
    SInt16 mLayer = 0;
    SlotPosition mPosition = 0;
    CMLTEPane* mText = nullptr;
    TCGImageView* mImage = nullptr;
    bool mShowsImage = false, mTextLoaded = false, mEditableKind = false;
    bool mEditingEnabled = false, mSavingOwnEdit = false, mEditPending = false;
};

namespace {

std::vector<TClippingWindow*> sClippingWindows;
TClippingWindow* sMakeEditableRequest = nullptr;

void RegisterClippingWindowClass() {
    if (!PXIsPaneClassRegistered(TClippingWindow::class_ID))
        PXRegisterPaneClass_<TClippingWindow>();
}

void SetLine(LPane* pane, CFStringRef text) {
    if (auto* line = dynamic_cast<CStaticTextControl*>(pane))
        line->SetCFText(text ? text : CFSTR(""));
}

// "n item(s), size".
CFStringRef CopyInfoText(CFArrayRef lists, CGImageRef image) {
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
            CFStringFindAndReplace(size, CFSTR("^1"), height,
                                   CFRangeMake(0, CFStringGetLength(size)), 0);
            CFStringAppend(info, CFSTR(", "));
            CFStringAppend(info, size);
        }
    }
    return info;
}

} // namespace

TClippingWindow::TClippingWindow(const PXLayoutObject& object) : LLayoutWindow(object) {
    sClippingWindows.push_back(this);
}

TClippingWindow::~TClippingWindow() {
    if (SlotRecord* slot = Slot(); slot && slot->clippingWindow == this)
        slot->clippingWindow = nullptr;
    if (sMakeEditableRequest == this)
        sMakeEditableRequest = nullptr;
    sClippingWindows.erase(std::remove(sClippingWindows.begin(), sClippingWindows.end(), this),
                           sClippingWindows.end());
}

void TClippingWindow::Place(DockHandle dock, SInt16 layer, SlotPosition position) {
    mDock = dock, mLayer = layer, mPosition = position;
    mText = dynamic_cast<CMLTEPane*>(FindPaneByID(kTextPane));
    mImage = dynamic_cast<TCGImageView*>(FindPaneByID(kImagePane));
    Retitle();
    LoadContent();
}

void TClippingWindow::Retitle() {
    CFRef<CFStringRef> name;
    if (REPORT(CopySlotDisplayName(mDock, mPosition, mLayer, true, false, name.adopt())) == noErr &&
        name)
        SetCFDescriptor(name);
}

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
    if (image && mImage) {
        mImage->SetImage(image);
        mImage->Show();
        mShowsImage = true;
    } else if (mText) {
        Boolean unicode = false;
        CFRef<CFStringRef> text(CopyTextFromFlavorLists(lists, &unicode));
        // The pane shows plain text only: styled text is shown but not
        // edited, so that writing it back never drops its styles.
        CFRef<CFDataRef> styles(CopyFlavorData(lists, FourCC("ustl")));
        CFRef<CFDataRef> classicStyles(unicode ? nullptr : CopyFlavorData(lists, FourCC("styl")));
        mEditableKind = text && !styles && !classicStyles;
        if (!text)
            text.reset(CopyIndStringAsCFString(kMenuStrings, kNoTextText));
        mText->SetCFText(text);
        mText->Show();
        mTextLoaded = true;
    }
    UpdateLines(lists, mShowsImage ? image.get() : nullptr);
    UpdateEditing();
}

void TClippingWindow::UpdateLines(CFArrayRef lists, CGImageRef image) {
    CFRef<CFStringRef> info(CopyInfoText(lists, image));
    SetLine(FindPaneByID(kInfoLine), info);
    CFRef<CFStringRef> types(CopyFlavorTypesDescription(lists));
    CFRef<CFStringRef> contents(CopyIndStringWithParam(kPXMainStringList, kContentsText, types));
    SetLine(FindPaneByID(kContentsLine), contents);
}

void TClippingWindow::UpdateEditing() {
    const SlotRecord* slot = Slot();
    if (!slot)
        return;
    const bool enabled = mEditableKind && !slot->clippingReadOnly && !IsDockReadOnly(mDock);
    if (mText && mTextLoaded) {
        mText->SetEditable(enabled);
        if (enabled && !mEditingEnabled) {
            mText->Focus();
            mText->SelectAll();
        }
    }
    mEditingEnabled = enabled;
}

void TClippingWindow::UpdateForProperty(OSType code) {
    switch (code) {
    case FourCC("pCLP"):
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
    case FourCC("pROC"):
    case FourCC("pLCK"):
        UpdateEditing();
        break;
    default:
        break;
    }
}

void TClippingWindow::ListenToMessage(MessageT message, void*) {
    if (message == kTextPane && mEditingEnabled) {
        mEditPending = true;
        PXWakeEventLoop();
    } else if (message == kPXTextKeyRefusedMessage && mTextLoaded && mEditableKind &&
               !mEditingEnabled) {
        sMakeEditableRequest = this;
        PXWakeEventLoop();
    }
}

void TClippingWindow::SaveEdits() {
    if (!mEditPending || !mTextLoaded || !mEditingEnabled || !mText || !Slot())
        return;
    mEditPending = false;
    CFRef<CFStringRef> text(mText->CopyCFText());
    TXNObject object = nullptr;
    if (REPORT(TXNCreateTextObject(text, &object)))
        return;
    CFRef<CFArrayRef> lists(CopyFlavorListsFromTextObject(object));
    TXNDeleteObject(object);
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
    if (ShowStandardAlert(kAlertNoteAlert, kMakeEditableQuestion, 0, kMakeEditableButton,
                          kClippingCancelButton, 0, true, named, false) == 1)
        REPORT(SetSlotBooleanProperty(mDock, mPosition, mLayer, FourCC("pROC"), false, false));
}

void TClippingWindow::AttemptClose() {
    SaveEdits();
    REPORT(RecordCloseClipping(mDock, mLayer, mPosition));
    delete this;
}

TClippingWindow* OpenClippingWindow(DockHandle dock, SInt16 layer, SlotPosition position) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !slot->clippingItem)
        return nullptr;
    RegisterClippingWindowClass();
    std::string error;
    auto* window = dynamic_cast<TClippingWindow*>(PXMakeLayoutWindow(kClippingLayout, &error));
    if (!window)
        return nullptr;
    window->Place(dock, layer, position);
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

void DeleteClippingWindow(TClippingWindow* window) {
    delete window;
}

void ReloadTextClippingWindows() {
    for (TClippingWindow* window : std::vector<TClippingWindow*>(sClippingWindows))
        if (window->ShowsText())
            window->LoadContent();
}

Boolean IsClippingWindow(const void* window) {
    return std::find(sClippingWindows.begin(), sClippingWindows.end(), window) !=
           sClippingWindows.end();
}

CFStringRef CopyClippingWindowText(TClippingWindow* window) {
    return window ? window->CopyText() : nullptr;
}

Boolean ClippingWindowTakesTyping(TClippingWindow* window) {
    return window && window->TakesTyping();
}

unsigned long GetClippingWindowXID(TClippingWindow* window) {
    return window ? window->GetXWindowID() : 0;
}

void ServeClippingWindows() {
    for (TClippingWindow* window : std::vector<TClippingWindow*>(sClippingWindows))
        window->SaveEdits();
    if (TClippingWindow* asking = sMakeEditableRequest) {
        sMakeEditableRequest = nullptr;
        asking->AskToMakeEditable();
    }
}
