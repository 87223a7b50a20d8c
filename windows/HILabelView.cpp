/*
 * Shows a title, a row of label swatches and a line naming the swatch under the pointer, as the
 * view of a menu item. Create packs its arguments into an event; Initialize unpacks them, installs
 * the pointer handler and inserts the menu item. Pointer moves set mPending, which ApplyHover
 * turns into the drawn mHovered, at once or after a short timer. A simulated hit goes through
 * Pick, which flashes the swatch, and Hit, which stores the choice and sends a value-changed
 * event. Swatches are control parts counted from 1, part 1 meaning no label; colour part n is bit
 * n - 1 of the selected mask, and the calls at the end translate between those bits and Finder
 * labels.
 */
#include "windows/HILabelView.h"

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/services/EventQueue.h"
#include "platform/text/ThemeText.h"
#include "theme/primitives/PXImageSources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr OSType kLabelViewKind = FourCC("LblI");
constexpr EventParamName kParamMenu = FourCC("menu");
constexpr EventParamName kParamMenuToDismiss = FourCC("MenC");
constexpr EventParamName kParamItem = FourCC("item");
constexpr EventParamName kParamParent = FourCC("ctrl");
constexpr EventParamName kParamSmallFont = FourCC("pSCM");
constexpr EventParamType typeMenuItemIndex = FourCC("midx");
// Negative, so it cannot be taken for a swatch, whose parts start at 1.
constexpr ControlPartCode kControlClickableMetaPart = -4;

// Cells are square; a gap sets "none" apart from the colours.
constexpr float kCellSize = 18;
constexpr float kCellSpacing = 1;
// Added once, before the first colour, on top of the normal cell spacing.
constexpr float kNoneGap = 5;
constexpr float kTitleSpacing = 5;
constexpr float kHoverNameHeight = 15;
// The menu's mark column, which the row starts after: this desktop's menus
// draw their own marks inside the items.
constexpr float kLeftInset = 0;
// The pointer between two colours keeps the last name this long, so that
// the name does not blink while the pointer crosses the gap.
constexpr EventTimerInterval kHoverDelay = 0.1;
// Each step of a pick's flash stays this long on the screen.
constexpr UInt32 kFlashTicks = 5;
// The grey of the title while the view is disabled, and of the hover name at all times.
constexpr CGFloat kDimmedGrey = 0.5;

// The swatches, left to right: their Finder labels, names and pictures.
struct Swatch {
    UInt8 label;
    const char* name;
    const char* picture;
};
// The order is binding: entry n - 1 belongs to part n, to bit n - 1 of the mask and to the picture
// at the same index. Labels run in another order, so red, the second entry, is part 2 and bit
// value 2 but label 6.
constexpr Swatch kSwatches[kPXLabelSwatchCount] = {
    {0, "No Label", "none"}, {6, "Red", "red"},   {7, "Orange", "orange"}, {5, "Yellow", "yellow"},
    {2, "Green", "green"},   {4, "Blue", "blue"}, {3, "Purple", "grape"},  {1, "Grey", "grey"}};

// The pictures, loaded together on first use and kept; a missing one is
// not drawn.
struct Pictures {
    CGImageRef swatches[kPXLabelSwatchCount] = {};
    CGImageRef item = nullptr, itemPressed = nullptr;
};

// Null when the name or the picture cannot be had; DrawCentred skips a null picture.
CGImageRef Picture(const char* name) {
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    return s ? CopyImageFromBundle(s) : nullptr;
}

const Pictures& ThePictures() {
    // The function runs once, at the first call, and its object is never freed, so the references
    // handed out stay good for the whole run.
    static const Pictures* pictures = [] {
        auto* p = new Pictures;
        for (UInt16 n = 0; n < kPXLabelSwatchCount; n++)
            p->swatches[n] = Picture(kSwatches[n].picture);
        p->item = Picture("item");
        p->itemPressed = Picture("itempressed");
        return p;
    }();
    return *pictures;
}

// The shared texts, made on first use and kept; a missing one is empty.
CFStringRef LocalizedText(CFStringRef key) {
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), nullptr);
}

CFStringRef Title() {
    static CFStringRef title = LocalizedText(CFSTR("kLeopardLabelTitle"));
    return title;
}

// Takes a part number, so 0 would read before the array; callers check the range first. A name
// that could not be made is tried again at the next call.
CFStringRef SwatchName(UInt16 swatch) {
    static CFStringRef names[kPXLabelSwatchCount] = {};
    CFStringRef& name = names[swatch - 1];
    if (!name)
        name =
            CFStringCreateWithCString(nullptr, kSwatches[swatch - 1].name, kCFStringEncodingUTF8);
    return name;
}

// A colour swatch's name as the line under the row shows it.
CFStringRef HoverName(UInt16 swatch) {
    static CFStringRef format = LocalizedText(CFSTR("HILabelFormat"));
    static CFStringRef names[kPXLabelSwatchCount] = {};
    CFStringRef& name = names[swatch - 1];
    // The format receives one string object, the swatch's name. Without a format the result stays
    // null, which CurrentHoverName turns into an empty text.
    if (!name && format && CFStringGetLength(format) > 0)
        name = CFStringCreateWithFormat(nullptr, nullptr, format, SwatchName(swatch));
    return name;
}

bool IsSwatch(ControlPartCode part) {
    return part >= 1 && part <= ControlPartCode(kPXLabelSwatchCount);
}

// Leaves out part 1, which means no label, and 0, which means no swatch at all.
bool IsColourSwatch(UInt16 swatch) {
    return swatch >= 2 && swatch <= kPXLabelSwatchCount;
}

// The needed size is written in every case, so a call without a buffer just asks for it. The
// buffer must then fit exactly: for a four-byte value, both 2 and 8 are refused. outSize must not
// be null.
template <typename T> OSStatus CopyOut(const T& value, Size size, Size* outSize, void* data) {
    *outSize = sizeof value;
    if (!data)
        return noErr;
    if (size != Size(sizeof value))
        return errDataSizeMismatch;
    *static_cast<T*>(data) = value;
    return noErr;
}

// The picture centred in the swatch's cell.
void DrawCentred(CGContextRef context, CGImageRef picture, const HIRect& cell) {
    if (!picture)
        return;
    // The picture keeps its pixel size and is not scaled to the cell: one 22 wide in an 18 wide
    // cell sticks out by 2 on either side.
    CGFloat w = CGFloat(CGImageGetWidth(picture)), h = CGFloat(CGImageGetHeight(picture));
    CGContextDrawImage(context,
                       CGRectMake(CGRectGetMidX(cell) - w / 2, CGRectGetMidY(cell) - h / 2, w, h),
                       picture);
}

} // namespace

// Drawing depends on the enabled state and the highlighted part, so changes of these redraw the
// view by themselves. Changes of the hover, the flash and the mask must call Invalidate.
HILabelView::HILabelView(HIViewRef view) : TView(view) {
    ChangeAutoInvalidateFlags(
        kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
}

// The handler and the timer both hold a bare pointer to this view and would call into freed memory
// if they outlived it.
HILabelView::~HILabelView() {
    if (mPointerHandler)
        RemoveEventHandler(mPointerHandler);
    if (mHoverTimer)
        RemoveEventLoopTimer(mHoverTimer);
}

TObject* HILabelView::Construct(HIObjectRef object) {
    return new HILabelView(object);
}

OSStatus HILabelView::Create(MenuRef menu, MenuItemIndex index, MenuID menuIDToDismiss,
                             HIViewRef parent, Boolean smallFont, HIViewRef* outView) {
    if (!outView)
        return paramErr;
    *outView = nullptr;
    ApplicationEventRef event = TObject::CreateInitializationEvent();
    if (!event)
        return eventInternalErr;
    // Null and zero arguments are left out of the event. Initialize accepts that: it does not
    // check whether these parameters were there.
    if (menu)
        SetEventParameter(event, kParamMenu, typeMenuRef, sizeof menu, &menu);
    if (menuIDToDismiss)
        SetEventParameter(event, kParamMenuToDismiss, typeSInt16, sizeof menuIDToDismiss,
                          &menuIDToDismiss);
    if (index)
        SetEventParameter(event, kParamItem, typeMenuItemIndex, sizeof index, &index);
    if (parent)
        SetEventParameter(event, kParamParent, typeControlRef, sizeof parent, &parent);
    SetEventParameter(event, kParamSmallFont, typeBoolean, sizeof smallFont, &smallFont);
    // The class is registered once per run; a failed attempt is repeated at the next call, and
    // meanwhile the creation below returns the error.
    static bool registered = false;
    if (!registered)
        registered =
            TObject::RegisterSubclass(kHILabelViewClassID, kHIViewClassID, Construct) == noErr;
    OSStatus err = HIObjectCreate(kHILabelViewClassID, event, outView);
    ReleaseEvent(event);
    return err;
}

// The item's view must be of this class before the pointer stored with the item is read. Null
// stands for any other item, so callers can use this as a test.
HILabelView* HILabelView::FromMenuItem(MenuRef menu, MenuItemIndex item) {
    if (!HIObjectIsOfClass(PXGetMenuItemView(menu, item), kHILabelViewClassID))
        return nullptr;
    HILabelView* view = nullptr;
    if (GetMenuItemProperty(menu, item, kHILabelViewPropertyCreator, kHILabelViewPropertyTag,
                            sizeof view, nullptr, &view) != noErr)
        return nullptr;
    return view;
}

// The item holding the view is made here, at the index the creator asked
// for, and names the view so that its owner finds it.
OSStatus HILabelView::Initialize(TCarbonEvent& event) {
    // The base class must succeed first, since the steps below need the view.
    OSStatus err = TView::Initialize(event);
    if (err)
        return err;
    event.GetParameter(kParamMenu, &mMenu);
    event.GetParameter(kParamMenuToDismiss, typeSInt16, sizeof mMenuIDToDismiss, &mMenuIDToDismiss);
    event.GetParameter(kParamSmallFont, &mSmallFont);
    event.GetParameter(kParamItem, typeMenuItemIndex, sizeof mItem, &mItem);
    event.GetParameter(kParamParent, &mParent);
    static const EventTypeSpec kPointerAndPick[] = {{kEventClassMouse, kEventMouseMoved},
                                                    {kEventClassMouse, kEventMouseDragged},
                                                    {kEventClassControl, kEventControlSimulateHit}};
    // Installed on the view's own target with this as its data; mPointerHandler is kept so that
    // the destructor can remove it.
    err = InstallEventHandler(GetControlEventTarget(GetViewRef()), PointerAndPickHandler,
                              sizeof kPointerAndPick / sizeof kPointerAndPick[0], kPointerAndPick,
                              this, &mPointerHandler);
    if (err)
        return err;
    // Without a menu the view stands alone, and no item is made or marked.
    if (!mMenu)
        return noErr;
    // Insertion is after an item, hence the minus 1: a wanted index of 3 inserts after item 2.
    // Index 0 means the end, and an index past the end is cut back, so 9 in a menu of 4 items
    // gives item 5.
    MenuItemIndex after = mItem > 0 ? MenuItemIndex(mItem - 1) : CountMenuItems(mMenu);
    after = std::min(after, CountMenuItems(mMenu));
    err = PXInsertMenuItemView(mMenu, after, GetViewRef());
    if (err)
        return err;
    // From here on mItem is the real place, which may differ from the index asked for.
    mItem = MenuItemIndex(after + 1);
    // The item stores the pointer itself, and FromMenuItem reads it back with the same creator,
    // tag and size.
    HILabelView* self = this;
    return SetMenuItemProperty(mMenu, mItem, kHILabelViewPropertyCreator, kHILabelViewPropertyTag,
                               sizeof self, &self);
}

OSStatus HILabelView::GetKind(ControlKind* outKind) {
    *outKind = ControlKind{kLabelViewKind, kLabelViewKind};
    return noErr;
}

// Forgets the hover, the pressed swatch, the flash and a waiting timer. It does not ask for a
// redraw.
void HILabelView::ClearTracking() {
    mHovered = mPressed = mFlash = mPending = 0;
    if (mHoverTimer)
        RemoveEventLoopTimer(mHoverTimer);
    mHoverTimer = nullptr;
}

// Shown afresh, nothing is under the pointer yet; hidden, no hover is
// waiting to show.
void HILabelView::VisibilityChanged() {
    if (IsVisible()) {
        ClearTracking();
    } else if (mHoverTimer) {
        RemoveEventLoopTimer(mHoverTimer);
        mHoverTimer = nullptr;
    }
}

// Starts from a clean state and declines the event, so that tracking is left to the next handler.
OSStatus HILabelView::Track(TCarbonEvent&, ControlPartCode*) {
    ClearTracking();
    return eventNotHandledErr;
}

// Several bits may be set, and each colour so marked gets a frame. No event is sent from here;
// that is left to Hit, so an owner setting the value does not hear its own change.
void HILabelView::SetSelectedMask(UInt32 mask) {
    if (mask == mSelectedMask)
        return;
    mSelectedMask = mask;
    Invalidate();
}

// ---- The pointer and the pick ----------------------------------------------------

// The host tells where the pointer is over the view and offers the pick.
OSStatus HILabelView::PointerAndPickHandler(ApplicationEventCallRef, ApplicationEventRef event,
                                            void* self) {
    auto* view = static_cast<HILabelView*>(self);
    // The simulated hit is the one control event the handler is installed for, so the class alone
    // tells it from the mouse events.
    if (GetEventClass(event) == kEventClassControl)
        return view->Pick();
    HIPoint where = {};
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where,
                          nullptr, &where) == noErr)
        view->PointerMoved(where);
    return eventNotHandledErr; // others may want to know too
}

// A swatch under the pointer, or the pointer off the row, shows at once;
// between two colours the last name stays a moment.
void HILabelView::PointerMoved(const HIPoint& where) {
    if (!IsVisible())
        return;
    mPending = UInt16(std::max<ControlPartCode>(HitTest(where), 0));
    // A timer may still be running when the pointer comes back to the swatch already shown; when
    // it fires, ApplyHover finds nothing to change.
    if (mPending == mHovered)
        return;
    // The wider gap after part 1 lies left of swatch 2, so it counts as off the colours and clears
    // the name without waiting.
    if (mPending != 0 || where.x < CGRectGetMinX(SwatchRect(2)) ||
        where.x > CGRectGetMaxX(SwatchRect(kPXLabelSwatchCount))) {
        ApplyHover();
        return;
    }
    // A timer already waiting is pushed back instead of doubled, so the delay counts from the
    // latest move. The interval of 0 makes it fire once.
    if (mHoverTimer)
        SetEventLoopTimerNextFireTime(mHoverTimer, kHoverDelay);
    else if (InstallEventLoopTimer(GetMainEventLoop(), kHoverDelay, 0, HoverTimerFired, this,
                                   &mHoverTimer) != noErr)
        ApplyHover(); // without the moment's wait rather than not at all
}

void HILabelView::HoverTimerFired(EventLoopTimerRef, void* self) {
    static_cast<HILabelView*>(self)->ApplyHover();
}

// Reached from the timer as well as directly. The timer is removed either way, because one that
// has fired still has to be given back, and a null mHoverTimer tells PointerMoved to install a new
// one.
void HILabelView::ApplyHover() {
    if (mHoverTimer)
        RemoveEventLoopTimer(mHoverTimer);
    mHoverTimer = nullptr;
    if (mHovered != mPending) {
        mHovered = mPending;
        Invalidate();
    }
}

// The picked swatch flashes (off, on, off), then takes the pick and shows
// it, each step on the screen for a moment before the menu goes.
OSStatus HILabelView::Pick() {
    // Both must be set: in the gap between two colours the old name is still shown while mPending
    // is 0, and a hit there picks nothing.
    if (!mHovered || !mPending)
        return eventNotHandledErr;
    const UInt16 swatch = mPending;
    // With mHovered at 0 the "off" steps of the flash draw no pressed frame, while mPressed keeps
    // the name on its line.
    mHovered = mPending = 0;
    mPressed = swatch;
    // For swatch 3, mFlash goes 0, 3, 0. With the showing after Hit that makes four pauses of 5
    // ticks, about a third of a second, during which the caller waits.
    for (UInt16 flash : {UInt16(0), swatch, UInt16(0)}) {
        mFlash = flash;
        ShowForAMoment();
    }
    // The mask changes here, so the last showing has the plain frame around the new label.
    Hit(ControlPartCode(swatch), 0);
    ShowForAMoment();
    return noErr;
}

void HILabelView::ShowForAMoment() {
    Invalidate();
    // Rendered at once, because Delay blocks and no ordinary redraw could happen before the next
    // step.
    HIViewRender(GetViewRef());
    Delay(kFlashTicks, nullptr);
}

OSStatus HILabelView::Hit(ControlPartCode part, UInt32) {
    if (!IsSwatch(part))
        return noErr;
    // Part 1 clears the mask instead of setting bit 0; part 2 gives 2 and part 4 gives 8. The new
    // choice replaces whatever combination was set before.
    SetSelectedMask(part == 1 ? 0 : 1u << (part - 1));
    ApplicationEventRef changed = nullptr;
    // Sent to the view's own target even when the mask stays the same, so picking the current
    // label again is still heard. The event carries no value; a listener reads the mask.
    if (CreateEvent(kEventClassControl, kEventControlValueFieldChanged, 0, &changed) == noErr) {
        SendEventToEventTarget(changed, GetControlEventTarget(GetViewRef()));
        ReleaseEvent(changed);
    }
    return noErr;
}

// ---- Geometry -----------------------------------------------------------------

float HILabelView::TitleHeight() const {
    // Zero means not measured yet. A fixed sample is measured, so the row keeps its place even
    // with an empty title. A height of 13.2 becomes 14 + 5 = 19. The value is kept, so mSmallFont
    // has to be set before the first call.
    if (mTitleHeight == 0) {
        HIThemeTextInfo info;
        info.fontID = mSmallFont ? kThemeSmallSystemFont : kThemeMenuItemFont;
        float width = 0, height = 0, baseline = 0;
        HIThemeGetTextDimensions(CFSTR("Sample"), 0, &info, &width, &height, &baseline);
        // Whole pixels keep the pictures under the title sharp.
        mTitleHeight = std::ceil(height) + kTitleSpacing;
    }
    return mTitleHeight;
}

HIRect HILabelView::SwatchRect(UInt16 swatch) const {
    HIRect bounds = Bounds();
    CGImageRef none = ThePictures().swatches[0];
    float noneWidth = none ? float(CGImageGetWidth(none)) : kCellSize;
    // Half the extra width of the "none" picture shifts the whole row so that this picture is not
    // cut off at the left. With an 18 wide picture and bounds at 0 there is no shift: swatch 1
    // starts at 0, swatch 2 at 19 + 5 = 24 and swatch 3 at 43. A 22 wide picture moves them all by
    // 2.
    float x = bounds.origin.x + kLeftInset + (swatch - 1) * (kCellSize + kCellSpacing) +
              (noneWidth - kCellSize) / 2;
    if (swatch > 1)
        x += kNoneGap;
    return CGRectMake(x, bounds.origin.y + TitleHeight(), kCellSize, kCellSize);
}

// Takes whatever height is left below the row, so it grows and shrinks with the view.
HIRect HILabelView::HoverNameRect() const {
    HIRect bounds = Bounds();
    float top = CGRectGetMaxY(SwatchRect(1));
    return CGRectMake(bounds.origin.x, top, bounds.size.width, CGRectGetMaxY(bounds) - top);
}

OSStatus HILabelView::GetOptimalSize(HISize* outSize, float* outBaseline) {
    // The width repeats the left margin on the right and adds a spare cell. With eight swatches
    // and an 18 wide "none" picture, the last one ends at 138 + 18 = 156, and the view is 156 + 0
    // + 18 = 174 wide.
    HIRect first = SwatchRect(1), last = SwatchRect(kPXLabelSwatchCount);
    *outSize = CGSizeMake(CGRectGetMaxX(last) + CGRectGetMinX(first) + kCellSize,
                          CGRectGetMaxY(first) + kHoverNameHeight);
    *outBaseline = 0;
    return noErr;
}

// Smallest and largest size are the same, which keeps a host from stretching the view.
OSStatus HILabelView::GetSizeConstraints(HISize* outMin, HISize* outMax) {
    HISize size = {};
    OSStatus err = GetOptimalSizeFromBestRect(&size, nullptr);
    if (err)
        return err;
    *outMin = *outMax = size;
    return noErr;
}

// The clickable parts together, and each swatch and the hover-name line on
// its own for a host that shows them apart.
OSStatus HILabelView::GetRegion(ControlPartCode part, RgnHandle region) {
    if (region && part == kHILabelViewHoverNamePart) {
        Rect r = ToQDRect(HoverNameRect());
        RectRgn(region, &r);
        return noErr;
    }
    // A null region ends here for the hover-name part too, since the test above needs a region.
    if (!region || (part != kControlClickableMetaPart && !IsSwatch(part)))
        return eventNotHandledErr;
    SetEmptyRgn(region);
    RgnHandle one = NewRgn();
    // The union keeps the gaps between cells out of the clickable region, in step with HitTest.
    // The title and the name line are not part of it either.
    for (UInt16 n = 1; n <= kPXLabelSwatchCount; n++) {
        if (part != kControlClickableMetaPart && part != ControlPartCode(n))
            continue;
        Rect r = ToQDRect(SwatchRect(n));
        RectRgn(one, &r);
        UnionRgn(region, one, region);
    }
    DisposeRgn(one);
    return noErr;
}

// A disabled view has no parts, so it shows no hover and takes no pick. Title, gaps and name line
// give kControlNoPart, which PointerMoved sees as 0.
ControlPartCode HILabelView::HitTest(const HIPoint& where) {
    if (!IsControlEnabled(GetViewRef()) || !CGRectContainsPoint(Bounds(), where))
        return kControlNoPart;
    for (UInt16 n = 1; n <= kPXLabelSwatchCount; n++)
        if (CGRectContainsPoint(SwatchRect(n), where))
            return ControlPartCode(n);
    return kControlNoPart;
}

// ---- Data -----------------------------------------------------------------------

OSStatus HILabelView::GetData(OSType tag, ControlPartCode part, Size size, Size* outSize,
                              void* data) {
    switch (tag) {
    case kHILabelViewSelectedTag:
        return CopyOut(mSelectedMask, size, outSize, data);
    case kPXMenuViewPartCountTag:
        return CopyOut(kPXLabelSwatchCount, size, outSize, data);
    // The texts handed out here and below are the view's kept strings or constants; no reference
    // is added, so the receiver must not release them.
    case kPXMenuViewTitleTag:
        return CopyOut(Title(), size, outSize, data);
    case kPXMenuViewNotePartTag:
        return CopyOut(kHILabelViewHoverNamePart, size, outSize, data);
    case kPXMenuViewPartNameTag:
        // Answers with an empty text, not an error, when no colour is under the pointer.
        if (part == kHILabelViewHoverNamePart)
            return CopyOut(CurrentHoverName(), size, outSize, data);
        if (!IsSwatch(part))
            return eventNotHandledErr;
        return CopyOut(SwatchName(UInt16(part)), size, outSize, data);
    default:
        return TView::GetData(tag, part, size, outSize, data);
    }
}

OSStatus HILabelView::SetData(OSType tag, ControlPartCode part, Size size, const void* data) {
    if (tag != kHILabelViewSelectedTag)
        return TView::SetData(tag, part, size, data);
    // Missing data and a wrong size give the same error, and the mask stays as it was.
    if (!data || size != Size(sizeof(UInt32)))
        return errDataSizeMismatch;
    SetSelectedMask(*static_cast<const UInt32*>(data));
    return noErr;
}

// ---- Drawing ------------------------------------------------------------------

// The rectangle in the upright space that pictures and text are drawn in.
HIRect HILabelView::Upright(const HIRect& r) const {
    // Turns a top-down y into a bottom-up one: in a view 60 high, a rectangle at y 10 with height
    // 18 ends at 28 and lands at 60 - 28 = 32. It is right only inside the flip that Draw sets up.
    return CGRectMake(r.origin.x, Bounds().size.height - CGRectGetMaxY(r), r.size.width,
                      r.size.height);
}

void HILabelView::DrawTitle(CGContextRef context, Boolean enabled) const {
    CFStringRef title = Title();
    if (!title || CFStringGetLength(title) == 0)
        return;
    HIThemeTextInfo info;
    info.fontID = mSmallFont ? kThemeSmallSystemFont : kThemeMenuItemFont;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    const CGFloat grey = enabled ? 0 : kDimmedGrey;
    CGContextSetRGBFillColor(context, grey, grey, grey, 1);
    HIRect box =
        Upright(CGRectMake(kLeftInset, 0, Bounds().size.width - kLeftInset, TitleHeight()));
    HIThemeDrawTextBox(title, &box, &info, context, kHIThemeOrientationNormal);
}

// The swatch the line names: the pressed one, else the one under the
// pointer; only a colour has a name.
CFStringRef HILabelView::CurrentHoverName() const {
    // Pick sets mHovered to 0 before flashing, so without mPressed the name would vanish during
    // the flash.
    UInt16 swatch = mPressed ? mPressed : mHovered;
    if (!IsControlEnabled(GetViewRef()) || !IsColourSwatch(swatch))
        return CFSTR("");
    CFStringRef name = HoverName(swatch);
    return name ? name : CFSTR("");
}

void HILabelView::DrawHoverName(CGContextRef context) const {
    CFStringRef name = CurrentHoverName();
    if (CFStringGetLength(name) == 0)
        return;
    HIThemeTextInfo info;
    info.fontID = kThemeSmallEmphasizedSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.truncationPosition = kHIThemeTextTruncationMiddle;
    CGContextSetRGBFillColor(context, kDimmedGrey, kDimmedGrey, kDimmedGrey, 1);
    HIRect box = Upright(HoverNameRect());
    HIThemeDrawTextBox(name, &box, &info, context, kHIThemeOrientationNormal);
}

// Behind a swatch: the pressed frame while it flashes or is under the
// pointer, else the plain frame while it is a current label.
void HILabelView::DrawSwatch(CGContextRef context, UInt16 swatch, Boolean enabled) const {
    const Pictures& pictures = ThePictures();
    HIRect cell = Upright(SwatchRect(swatch));
    if (enabled) {
        // While mFlash is set it alone decides and the hover is ignored; a swatch highlighted by
        // the control itself counts as pressed as well. A disabled view skips all frames and shows
        // the bare pictures.
        bool pressed = (mFlash ? mFlash == swatch : mHovered == swatch) ||
                       GetControlHilite(GetViewRef()) == ControlPartCode(swatch);
        if (pressed)
            DrawCentred(context, pictures.itemPressed, cell);
        else if (mSelectedMask & (1u << (swatch - 1)))
            DrawCentred(context, pictures.item, cell);
    }
    // Drawn last so that the swatch lies over its frame.
    DrawCentred(context, pictures.swatches[swatch - 1], cell);
}

void HILabelView::Draw(RgnHandle, CGContextRef context) {
    if (!context)
        return;
    const Boolean enabled = IsControlEnabled(GetViewRef());
    // The flip must not reach whatever is drawn in this context afterwards, so the state is saved
    // here and restored at the end.
    CGContextSaveGState(context);
    // Pictures and text are drawn upright, y up from the bottom.
    CGContextTranslateCTM(context, 0, Bounds().size.height);
    CGContextScaleCTM(context, 1, -1);
    DrawTitle(context, enabled);
    DrawHoverName(context);
    for (UInt16 n = 1; n <= kPXLabelSwatchCount; n++)
        DrawSwatch(context, n, enabled);
    CGContextRestoreGState(context);
}

// ---- The owners' calls ----------------------------------------------------------

UInt32 LabelPickerBitOfLabel(UInt8 label) {
    // The search starts at part 2, so label 0 gives 0, as does a label not in the table. Label 6
    // (red, part 2) gives 2, and label 4 (blue, part 6) gives 32.
    for (UInt16 n = 2; n <= kPXLabelSwatchCount; n++)
        if (kSwatches[n - 1].label == label)
            return 1u << (n - 1);
    return 0;
}

UInt8 LabelOfLabelPickerValue(UInt32 value) {
    // The value must be exactly one colour's bit: 32 gives label 4, but 6, red and orange
    // together, gives 0 like an empty mask.
    for (UInt16 n = 2; n <= kPXLabelSwatchCount; n++)
        if (value == 1u << (n - 1))
            return kSwatches[n - 1].label;
    return 0;
}

OSStatus PXInsertLabelPickerMenuItem(MenuRef menu, MenuItemIndex afterItem, UInt32 value) {
    if (!menu)
        return paramErr;
    // The item keeps the view; our own reference goes with the holder.
    CFRef<HIViewRef> view;
    // The limit is applied before adding 1, so a very large afterItem means the end and cannot
    // wrap round. Initialize turns this index back into the same place: after item 2, the index is
    // 3, and the view is inserted after 2.
    MenuItemIndex index = MenuItemIndex(std::min(afterItem, CountMenuItems(menu)) + 1);
    OSStatus err = HILabelView::Create(menu, index, 0, nullptr, false, view.adopt());
    if (err)
        return err;
    // The lookup works because a successful Initialize has stored the view's pointer with the
    // item. Setting the mask sends no event.
    HILabelView::FromMenuItem(menu, index)->SetSelectedMask(value);
    return noErr;
}

// An item without a label view, or a null outValue, gives paramErr, and nothing is written.
OSStatus PXGetLabelPickerValue(MenuRef menu, MenuItemIndex item, UInt32* outValue) {
    HILabelView* view = HILabelView::FromMenuItem(menu, item);
    if (!view || !outValue)
        return paramErr;
    *outValue = view->GetSelectedMask();
    return noErr;
}

OSStatus PXSetLabelPickerValue(MenuRef menu, MenuItemIndex item, UInt32 value) {
    HILabelView* view = HILabelView::FromMenuItem(menu, item);
    if (!view)
        return paramErr;
    view->SetSelectedMask(value);
    return noErr;
}
