// The label picker: a view in a menu item that offers the Finder label
// colours as a row of eight swatches ("none" and seven colours). The owner
// marks the current label(s) before the menu opens and reads the picked one
// after it closes; picking swatch n makes the selected mask 1 << (n - 1),
// picking "none" makes it 0.
#pragma once

#include "platform/menus/Menus.h"
#include "windows/TView.h"

#define kHILabelViewClassID CFSTR("example.orrinworks.HILabelView")

// Swatches, left to right.
constexpr UInt16 kPXLabelSwatchCount = 8;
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

    UInt32 GetSelectedMask() const { return mSelectedMask; }
    void SetSelectedMask(UInt32 mask);

    // Geometry, in view coordinates.
    HIRect SwatchRect(UInt16 swatch) const;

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
    void ClearTracking();
    float TitleHeight();
    void DrawSwatch(CGContextRef context, UInt16 swatch) const;

    MenuRef mMenu = nullptr;
    MenuItemIndex mItem = 0;
    MenuID mMenuIDToDismiss = 0;
    HIViewRef mParent = nullptr;
    UInt16 mHovered = 0, mPressed = 0, mFlash = 0, mPending = 0;
    UInt32 mSelectedMask = 0;
    float mTitleHeight = 0;
    Boolean mSmallFont = false;
};

// The picker as the menus' owners use it: inserted as a new item after
// afterItem with the selected mask value; the mask read and set by item.
// paramErr when the item holds no picker.
OSStatus PXInsertLabelPickerMenuItem(MenuRef menu, MenuItemIndex afterItem, UInt32 value);
OSStatus PXGetLabelPickerValue(MenuRef menu, MenuItemIndex item, UInt32* outValue);
OSStatus PXSetLabelPickerValue(MenuRef menu, MenuItemIndex item, UInt32 value);
