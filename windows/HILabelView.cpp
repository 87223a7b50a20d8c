#include "windows/HILabelView.h"

#include "platform/cf/CFRef.h"
#include "platform/text/ThemeText.h"

#include <algorithm>

namespace {

constexpr OSType kLabelViewKind = FourCC("LblI");
constexpr EventParamName kParamMenu = FourCC("menu");
constexpr EventParamName kParamMenuToDismiss = FourCC("MenC");
constexpr EventParamName kParamItem = FourCC("item");
constexpr EventParamName kParamParent = FourCC("ctrl");
constexpr EventParamName kParamSmallFont = FourCC("pSCM");
constexpr EventParamType typeMenuItemIndex = FourCC("midx");
constexpr ControlPartCode kControlClickableMetaPart = -4;

// Cells are square; a gap sets "none" apart from the colours.
constexpr float kCellSize = 18;
constexpr float kCellSpacing = 1;
constexpr float kNoneGap = 5;
constexpr float kTitleSpacing = 5;
constexpr float kHoverNameHeight = 15;
// The menu's mark column, which the row starts after: this desktop's menus
// draw their own marks inside the items.
constexpr float kLeftInset = 0;

// The swatches' colours and names, left to right, with their Finder labels.
struct Swatch {
    double red, green, blue;
    const char* name;
};
constexpr Swatch kSwatches[kPXLabelSwatchCount] = {
    {1, 1, 1, "No Label"},        {0.98, 0.36, 0.34, "Red"},   {0.97, 0.65, 0.25, "Orange"},
    {0.96, 0.86, 0.30, "Yellow"}, {0.69, 0.86, 0.33, "Green"}, {0.40, 0.66, 0.98, "Blue"},
    {0.77, 0.52, 0.86, "Purple"}, {0.66, 0.66, 0.66, "Grey"}};

// The shared texts, made on first use and kept.
CFStringRef Title() {
    static CFStringRef title = CFSTR("Label:");
    return title;
}

CFStringRef SwatchName(UInt16 swatch) {
    static CFStringRef names[kPXLabelSwatchCount] = {};
    CFStringRef& name = names[swatch - 1];
    if (!name)
        name =
            CFStringCreateWithCString(nullptr, kSwatches[swatch - 1].name, kCFStringEncodingUTF8);
    return name;
}

bool IsSwatch(ControlPartCode part) {
    return part >= 1 && part <= ControlPartCode(kPXLabelSwatchCount);
}

template <typename T> OSStatus CopyOut(const T& value, Size size, Size* outSize, void* data) {
    *outSize = sizeof value;
    if (!data)
        return noErr;
    if (size != Size(sizeof value))
        return errDataSizeMismatch;
    *static_cast<T*>(data) = value;
    return noErr;
}

} // namespace

HILabelView::HILabelView(HIViewRef view) : TView(view) {
    ChangeAutoInvalidateFlags(
        kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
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
    static bool registered = false;
    if (!registered)
        registered =
            TObject::RegisterSubclass(kHILabelViewClassID, kHIViewClassID, Construct) == noErr;
    OSStatus err = HIObjectCreate(kHILabelViewClassID, event, outView);
    ReleaseEvent(event);
    return err;
}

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
    OSStatus err = TView::Initialize(event);
    if (err)
        return err;
    event.GetParameter(kParamMenu, &mMenu);
    event.GetParameter(kParamMenuToDismiss, typeSInt16, sizeof mMenuIDToDismiss, &mMenuIDToDismiss);
    event.GetParameter(kParamSmallFont, &mSmallFont);
    event.GetParameter(kParamItem, typeMenuItemIndex, sizeof mItem, &mItem);
    event.GetParameter(kParamParent, &mParent);
    TitleHeight();
    if (!mMenu)
        return noErr;
    MenuItemIndex after = mItem > 0 ? MenuItemIndex(mItem - 1) : CountMenuItems(mMenu);
    after = std::min(after, CountMenuItems(mMenu));
    err = PXInsertMenuItemView(mMenu, after, GetViewRef());
    if (err)
        return err;
    mItem = MenuItemIndex(after + 1);
    HILabelView* self = this;
    return SetMenuItemProperty(mMenu, mItem, kHILabelViewPropertyCreator, kHILabelViewPropertyTag,
                               sizeof self, &self);
}

OSStatus HILabelView::GetKind(ControlKind* outKind) {
    *outKind = ControlKind{kLabelViewKind, kLabelViewKind};
    return noErr;
}

void HILabelView::ClearTracking() {
    mHovered = mPressed = mFlash = mPending = 0;
}

void HILabelView::VisibilityChanged() {
    if (IsVisible())
        ClearTracking();
}

OSStatus HILabelView::Track(TCarbonEvent&, ControlPartCode*) {
    ClearTracking();
    return eventNotHandledErr;
}

void HILabelView::SetSelectedMask(UInt32 mask) {
    if (mask == mSelectedMask)
        return;
    mSelectedMask = mask;
    Invalidate();
}

OSStatus HILabelView::Hit(ControlPartCode part, UInt32) {
    if (!IsSwatch(part))
        return noErr;
    SetSelectedMask(part == 1 ? 0 : 1u << (part - 1));
    ApplicationEventRef changed = nullptr;
    if (CreateEvent(kEventClassControl, kEventControlValueFieldChanged, 0, &changed) == noErr) {
        SendEventToEventTarget(changed, GetControlEventTarget(GetViewRef()));
        ReleaseEvent(changed);
    }
    return noErr;
}

// ---- Geometry -----------------------------------------------------------------

float HILabelView::TitleHeight() {
    if (mTitleHeight == 0) {
        HIThemeTextInfo info;
        info.fontID = mSmallFont ? kThemeSmallSystemFont : kThemeMenuItemFont;
        float width = 0, height = 0, baseline = 0;
        HIThemeGetTextDimensions(CFSTR("Sample"), 0, &info, &width, &height, &baseline);
        mTitleHeight = height + kTitleSpacing;
    }
    return mTitleHeight;
}

HIRect HILabelView::SwatchRect(UInt16 swatch) const {
    HIRect bounds = Bounds();
    float x = bounds.origin.x + kLeftInset + (swatch - 1) * (kCellSize + kCellSpacing);
    if (swatch > 1)
        x += kNoneGap;
    return CGRectMake(x, bounds.origin.y + mTitleHeight, kCellSize, kCellSize);
}

OSStatus HILabelView::GetOptimalSize(HISize* outSize, float* outBaseline) {
    TitleHeight();
    HIRect first = SwatchRect(1), last = SwatchRect(kPXLabelSwatchCount);
    *outSize = CGSizeMake(CGRectGetMaxX(last) + CGRectGetMinX(first) + kCellSize,
                          CGRectGetMaxY(first) + kHoverNameHeight);
    *outBaseline = 0;
    return noErr;
}

OSStatus HILabelView::GetSizeConstraints(HISize* outMin, HISize* outMax) {
    HISize size = {};
    OSStatus err = GetOptimalSizeFromBestRect(&size, nullptr);
    if (err)
        return err;
    *outMin = *outMax = size;
    return noErr;
}

// The clickable parts together, and each swatch on its own for a host that
// shows the swatches apart.
OSStatus HILabelView::GetRegion(ControlPartCode part, RgnHandle region) {
    if (!region || (part != kControlClickableMetaPart && !IsSwatch(part)))
        return eventNotHandledErr;
    SetEmptyRgn(region);
    RgnHandle one = NewRgn();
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
    case kPXMenuViewTitleTag:
        return CopyOut(Title(), size, outSize, data);
    case kPXMenuViewPartNameTag:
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
    if (!data || size != Size(sizeof(UInt32)))
        return errDataSizeMismatch;
    SetSelectedMask(*static_cast<const UInt32*>(data));
    return noErr;
}

// ---- Drawing ------------------------------------------------------------------

// A square in the swatch's colour inside its cell, outlined (more strongly
// when it is a current label); "none" is a crossed white box.
void HILabelView::DrawSwatch(CGContextRef context, UInt16 swatch) const {
    constexpr float kMargin = 2;
    const Swatch& s = kSwatches[swatch - 1];
    HIRect box = CGRectInset(SwatchRect(swatch), kMargin, kMargin);
    bool current = mSelectedMask & (1u << (swatch - 1));
    CGContextSetRGBFillColor(context, s.red, s.green, s.blue, 1);
    CGContextFillRect(context, box);
    CGContextSetRGBStrokeColor(context, 0.35, 0.35, 0.35, 1);
    CGContextStrokeRectWithWidth(context, box, current ? 2.5 : 1);
    if (swatch == 1) {
        CGContextSetLineWidth(context, 1);
        CGContextMoveToPoint(context, CGRectGetMaxX(box), CGRectGetMinY(box));
        CGContextAddLineToPoint(context, CGRectGetMinX(box), CGRectGetMaxY(box));
        CGContextStrokePath(context);
    }
}

void HILabelView::Draw(RgnHandle, CGContextRef context) {
    if (!context)
        return;
    CGContextSaveGState(context);
    for (UInt16 n = 1; n <= kPXLabelSwatchCount; n++)
        DrawSwatch(context, n);
    CGContextRestoreGState(context);
}

// ---- The owners' calls ----------------------------------------------------------

OSStatus PXInsertLabelPickerMenuItem(MenuRef menu, MenuItemIndex afterItem, UInt32 value) {
    if (!menu)
        return paramErr;
    HIViewRef view = nullptr;
    MenuItemIndex index = MenuItemIndex(std::min(afterItem, CountMenuItems(menu)) + 1);
    OSStatus err = HILabelView::Create(menu, index, 0, nullptr, false, &view);
    if (err)
        return err;
    HILabelView::FromMenuItem(menu, index)->SetSelectedMask(value);
    CFRelease(view); // the item keeps it
    return noErr;
}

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
