// The views that arrange a settings window's panels:
//
//   LPlainView        ('View') a plain container of panes, in a column or a row
//   LMultiPanelView   ('Mult') GtkStack of panels, each made from its own
//                              layout the first time it is shown and kept
//                              (hidden, still listening) when another is
//   TToolbarControl   ('Tool') the row of panel buttons with icons; its value
//                              is the number of the chosen button (1-based)
//   TToolbarSeparator ('TSep') a divider in such a row
#pragma once

#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Views.h"

#include <string>
#include <vector>

class LPlainView : public LView {
public:
    static constexpr ClassIDT class_ID = FourCC("View");
    LPlainView(PaneIDT id, Boolean horizontal);
};

class LMultiPanelView : public LView {
public:
    static constexpr ClassIDT class_ID = FourCC("Mult");
    // The panels' layout IDs, in panel order (a page of several layouts
    // shows their panels one above the other); the first panel shown when
    // the layout is finished.
    LMultiPanelView(PaneIDT id, const std::vector<std::vector<ResIDT>>& panelLayouts,
                    UInt16 firstShown);
    void FinishCreateSelf() override;
    UInt16 GetPanelCount() const { return UInt16(mPanelLayouts.size()); }
    // Shows panel n (1-based), making it from its layout the first time (an
    // empty page when the layout cannot be made); false when n names no
    // panel.
    Boolean SwitchToPanel(UInt16 n);
    UInt16 GetCurrentIndex() const { return mCurrent; }
    // Panel n when it was made (the page's view when it holds several
    // panels); null otherwise.
    LView* GetPanel(UInt16 n) const;

private:
    LView* MakePage(const std::vector<ResIDT>& layouts);

    std::vector<std::vector<ResIDT>> mPanelLayouts;
    std::vector<LView*> mPanels; // null until made
    UInt16 mCurrent = 0;
    UInt16 mFirstShown;
};

class TToolbarControl : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Tool");
    explicit TToolbarControl(PaneIDT id);
    // Appends a button with the title and the icon of the file among the
    // bundle's resources (a generic icon when it is missing).
    void AddItemWithIconFile(CFStringRef title, const std::string& iconFile);
    // Appends a button with the title and the desktop's icon of that name
    // (a generic icon when its icon theme has none).
    void AddItemWithSystemIcon(CFStringRef title, const char* iconName);
    void RemoveAllItems();
    UInt16 GetItemCount() const { return UInt16(mItems.size()); }
    // Chooses item n as a click would.
    void ClickItem(UInt16 n);
    // One button's toggle (the widgets' signal).
    void ItemToggled(void* button);

protected:
    void ValueChanged() override;

private:
    void AddItemWithImage(CFStringRef title, void* image);

    std::vector<void*> mItems; // the buttons, in order
};

class TToolbarSeparator : public LPane {
public:
    static constexpr ClassIDT class_ID = FourCC("TSep");
    explicit TToolbarSeparator(PaneIDT id);
};
