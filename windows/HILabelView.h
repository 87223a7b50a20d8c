// The label picker: a view in a menu item that offers the Finder label
// colours as a row of eight swatches ("none" and seven colours) under a
// title, with the name of the label under the pointer on a line below. The
// owner marks the current label(s) before the menu opens and reads the
// picked one after it closes; picking swatch n makes the selected mask
// 1 << (n - 1), picking "none" makes it 0. A pick flashes the swatch before
// the menu goes. The swatches and their frames are the bundle's pictures.
#pragma once

#include "platform/menus/Menus.h"
#include "platform/ui/Windows.h"
#include "windows/TView.h"

#define kHILabelViewClassID CFSTR("example.orrinworks.HILabelView")

// Swatches, left to right.
constexpr UInt16 kPXLabelSwatchCount = 8;
// The part whose region is the line naming the label under the pointer.
constexpr ControlPartCode kHILabelViewHoverNamePart = kPXLabelSwatchCount + 1;
// The menu item property that names the item's view (the view pointer).
constexpr PropertyCreator kHILabelViewPropertyCreator = FourCC("Labl");
constexpr PropertyTag kHILabelViewPropertyTag = FourCC("LbVw");
// The view's data: the selected mask (UInt32) for part 0.
constexpr OSType kHILabelViewSelectedTag = FourCC("LbSl");

class HILabelView : public TView {
public:
    // Makes a picker and inserts it into the menu as item index (when a menu
    // is given). menuIDToDismiss names the menu a pick closes (0: the whole
    // hierarchy); parent is the view it is shown in, if any. eventInternalErr
    // when the initialization event cannot be made, else the creation's
    // status. The menu item holds the view; *outView is the caller's own
    // reference.
    static OSStatus Create(MenuRef menu, MenuItemIndex index, MenuID menuIDToDismiss,
                           HIViewRef parent, Boolean smallFont, HIViewRef* outView);
    // The picker shown in the item (null when the item holds none).
    static HILabelView* FromMenuItem(MenuRef menu, MenuItemIndex item);

    ~HILabelView() override;

    UInt32 GetSelectedMask() const { return mSelectedMask; }
    void SetSelectedMask(UInt32 mask);
    // The swatch under the pointer (0: none).
    UInt16 GetHoveredSwatch() const { return mHovered; }

    // Geometry, in view coordinates.
    HIRect SwatchRect(UInt16 swatch) const;
    // The line under the swatches that names the label under the pointer.
    HIRect HoverNameRect() const;

    OSStatus Initialize(TCarbonEvent& event) override;
    OSStatus GetKind(ControlKind* outKind) override;
    void VisibilityChanged() override;
    OSStatus Hit(ControlPartCode part, UInt32 modifiers) override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetData(OSType tag, ControlPartCode part, Size size, Size* outSize,
                     void* data) override;
    OSStatus SetData(OSType tag, ControlPartCode part, Size size, const void* data) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    ControlPartCode HitTest(const HIPoint& where) override;
    OSStatus Track(TCarbonEvent& event, ControlPartCode* outPart) override;
    OSStatus GetSizeConstraints(HISize* outMin, HISize* outMax) override;
    OSStatus GetOptimalSize(HISize* outSize, float* outBaseline) override;

private:
    explicit HILabelView(HIViewRef view);
    static TObject* Construct(HIObjectRef object);
    static OSStatus PointerAndPickHandler(ApplicationEventCallRef next, ApplicationEventRef event,
                                          void* self);
    static void HoverTimerFired(EventLoopTimerRef timer, void* self);
    void ClearTracking();
    // Measured when first needed: the menu holding the picker may never open.
    float TitleHeight() const;
    void PointerMoved(const HIPoint& where);
    void ApplyHover();
    OSStatus Pick();
    void ShowForAMoment();
    CFStringRef CurrentHoverName() const;
    void DrawTitle(CGContextRef context, Boolean enabled) const;
    void DrawHoverName(CGContextRef context) const;
    void DrawSwatch(CGContextRef context, UInt16 swatch, Boolean enabled) const;
    HIRect Upright(const HIRect& r) const;

    MenuRef mMenu = nullptr;
    MenuItemIndex mItem = 0;
    MenuID mMenuIDToDismiss = 0;
    HIViewRef mParent = nullptr;
    ApplicationEventHandlerRef mPointerHandler = nullptr;
    EventLoopTimerRef mHoverTimer = nullptr;
    UInt16 mHovered = 0, mPressed = 0, mFlash = 0, mPending = 0;
    UInt32 mSelectedMask = 0;
    mutable float mTitleHeight = 0;
    Boolean mSmallFont = false;
};

// Picker values and Finder labels: the bit of a label's swatch (none for
// label 0), and the label a value names (0 unless it is one colour's bit).
UInt32 LabelPickerBitOfLabel(UInt8 label);
UInt8 LabelOfLabelPickerValue(UInt32 value);

// The picker as the menus' owners use it: inserted as a new item after
// afterItem with the selected mask value; the mask read and set by item.
// paramErr when the item holds no picker.
OSStatus PXInsertLabelPickerMenuItem(MenuRef menu, MenuItemIndex afterItem, UInt32 value);
OSStatus PXGetLabelPickerValue(MenuRef menu, MenuItemIndex item, UInt32* outValue);
OSStatus PXSetLabelPickerValue(MenuRef menu, MenuItemIndex item, UInt32 value);
