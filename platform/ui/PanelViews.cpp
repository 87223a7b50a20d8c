// Plain views, the multi-panel view and the panel toolbar on GTK boxes, a
// stack and toggle buttons.
#include "platform/ui/PanelViews.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/icons/IconsPrivate.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Layouts.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace {

constexpr int kToolbarIconSide = 32;
constexpr int kPaneSpacing = 6;

// The data arrives as the LPane pointer given when the signal was connected, so it is cast back to
// LPane first and only then to the toolbar: a void pointer must return to the type it came from.
void OnToolbarItemToggled(GtkToggleButton* button, gpointer toolbar) {
    static_cast<TToolbarControl*>(static_cast<LPane*>(toolbar))->ItemToggled(button);
}

// A toolbar button's icon: the file among the bundle's resources, else the
// desktop's generic document icon.
GtkWidget* NewToolbarIcon(const std::string& iconFile) {
    // With no file name, or no resources path, nothing is loaded; that case and a failed load both
    // end at the generic icon below.
    const std::string resources = PXGetBundleResourcesPath();
    CGImageRef image = iconFile.empty() || resources.empty()
                           ? nullptr
                           : PXLoadIconFile(resources + "/" + iconFile, kToolbarIconSide);
    if (!image)
        return gtk_image_new_from_icon_name("text-x-generic", GTK_ICON_SIZE_DND);
    GtkWidget* widget = gtk_image_new_from_surface(PXCGImageGetSurface(image));
    // The GtkImage holds its own reference to the surface, so the picture can be let go of here.
    CGImageRelease(image);
    return widget;
}

} // namespace

LPlainView::LPlainView(PaneIDT id, Boolean horizontal) {
    SetPaneID(id);
    // Set before AdoptWidget, which at once applies these states to the new widget through
    // EnabledChanged and VisibleChanged.
    mVisible = mEnabled = mActive = triState_On;
    AdoptWidget(gtk_box_new(horizontal ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL,
                            kPaneSpacing));
}

// ---- The multi-panel view ----

LMultiPanelView::LMultiPanelView(PaneIDT id, const std::vector<std::vector<ResIDT>>& panelLayouts,
                                 UInt16 firstShown)
    : mPanelLayouts(panelLayouts), mPanels(panelLayouts.size(), nullptr), mFirstShown(firstShown) {
    SetPaneID(id);
    mVisible = mEnabled = mActive = triState_On;
    AdoptWidget(gtk_stack_new());
    // The stack takes the size of the panel it shows, not that of the largest one made so far.
    gtk_stack_set_homogeneous(GTK_STACK(mWidget), FALSE);
}

void LMultiPanelView::FinishCreateSelf() {
    SwitchToPanel(mFirstShown);
}

// Zero is refused before n - 1u could wrap round. With three panels, 3 picks index 2, while 4
// returns false and leaves the current panel as it was.
Boolean LMultiPanelView::SwitchToPanel(UInt16 n) {
    if (n < 1 || n > mPanelLayouts.size())
        return false;
    // A reference to the slot, so that the page made below is kept there and later switches find
    // it.
    LView*& panel = mPanels[n - 1u];
    if (!panel) {
        panel = MakePage(mPanelLayouts[n - 1u]);
        gtk_stack_add_named(GTK_STACK(mWidget), GTK_WIDGET(panel->GetWidget()),
                            std::to_string(n).c_str());
        // Must come before the switch: GtkStack does not turn to a child that is itself hidden.
        // Panes hidden on purpose stay so, as VisibleChanged exempts them from show-all.
        gtk_widget_show_all(GTK_WIDGET(panel->GetWidget()));
    }
    gtk_stack_set_visible_child(GTK_STACK(mWidget), GTK_WIDGET(panel->GetWidget()));
    mCurrent = n;
    return true;
}

// A page of one layout is its panel; a page of several is a view holding
// their panels in order. A layout that cannot be made (the refusal is
// written to the error output) leaves its place empty: the window stays
// usable.
LView* LMultiPanelView::MakePage(const std::vector<ResIDT>& layouts) {
    std::string error;
    if (layouts.size() == 1)
        if (LView* panel = PXMakePanel(layouts[0], this, &error))
            return panel;
    // Reached with several layouts, with none, or when a single one failed; the size test below
    // keeps the failed one from being tried twice. The result is never null, so SwitchToPanel can
    // use it unchecked and does not try the layout again later.
    auto* page = new LPlainView(0, false);
    AddSubPane(page);
    if (layouts.size() > 1)
        for (ResIDT layout : layouts)
            if (LView* panel = PXMakePanel(layout, page, &error))
                gtk_box_pack_start(GTK_BOX(page->GetWidget()), GTK_WIDGET(panel->GetWidget()),
                                   FALSE, FALSE, 0);
    return page;
}

LView* LMultiPanelView::GetPanel(UInt16 n) const {
    return n >= 1 && n <= mPanels.size() ? mPanels[n - 1u] : nullptr;
}

// ---- The toolbar ----

TToolbarControl::TToolbarControl(PaneIDT id) : LWidgetControl(id, 0, 0, 0) {
    AdoptWidget(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 1));
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(mWidget)))
        atk_object_set_role(accessible, ATK_ROLE_TOOL_BAR);
}

void TToolbarControl::AddItemWithIconFile(CFStringRef title, const std::string& iconFile) {
    AddItemWithImage(title, NewToolbarIcon(iconFile));
}

void TToolbarControl::AddItemWithSystemIcon(CFStringRef title, const char* iconName) {
    // Asked first because GTK would otherwise show its own missing-image picture for an unknown
    // name.
    const bool known = gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), iconName);
    AddItemWithImage(title, gtk_image_new_from_icon_name(known ? iconName : "text-x-generic",
                                                         GTK_ICON_SIZE_DND));
}

void TToolbarControl::AddItemWithImage(CFStringRef title, void* image) {
    GtkWidget* button = gtk_toggle_button_new_with_label(PXStringUTF8(title).c_str());
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_button_set_image(GTK_BUTTON(button), GTK_WIDGET(image));
    gtk_button_set_image_position(GTK_BUTTON(button), GTK_POS_TOP);
    // Without this, the desktop's settings may hide the image of a button that also has a label.
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
    gtk_box_pack_start(GTK_BOX(mWidget), button, FALSE, FALSE, 0);
    gtk_widget_show_all(button);
    mItems.push_back(button);
    g_signal_connect(button, "toggled", G_CALLBACK(OnToolbarItemToggled),
                     static_cast<LPane*>(this));
    // The highest value is the number of the last button: 3 once a third is added.
    SetMaxValue(SInt32(mItems.size()));
}

void TToolbarControl::RemoveAllItems() {
    for (void* button : mItems) {
        // Cut before the button is destroyed, so that nothing it emits on its way out reaches
        // ItemToggled. The data must be the same LPane pointer that was connected, or nothing
        // matches.
        g_signal_handlers_disconnect_matched(button, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             static_cast<LPane*>(this));
        gtk_widget_destroy(GTK_WIDGET(button));
    }
    // The list holds no references, so its pointers are stale by now; it is emptied before the
    // maximum changes, lest ValueChanged walk over them.
    mItems.clear();
    SetMaxValue(0);
}

// The click flips the toggle button, whose signal then leads to ItemToggled just as a user's press
// does. Numbers out of range are ignored.
void TToolbarControl::ClickItem(UInt16 n) {
    if (n >= 1 && n <= mItems.size())
        gtk_button_clicked(GTK_BUTTON(mItems[n - 1u]));
}

// Setting buttons in ValueChanged emits the same signal and comes back here; mShowingValue tells
// those calls from a user's press.
void TToolbarControl::ItemToggled(void* button) {
    auto found = std::find(mItems.begin(), mItems.end(), button);
    if (mShowingValue || found == mItems.end())
        return;
    // Only turning a button on chooses it; a chosen button pressed again
    // stays chosen and tells nobody.
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
        WidgetChangedTo(SInt32(found - mItems.begin()) + 1);
    else
        ValueChanged();
}

// Turns on the button whose number is the value and turns off the others: value 2 leaves only
// index 1 pressed, and 0 leaves none. This is also how a chosen button that was pressed off comes
// back on.
void TToolbarControl::ValueChanged() {
    ShowInWidget([&] {
        for (size_t i = 0; i < mItems.size(); ++i)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mItems[i]), SInt32(i) + 1 == mValue);
    });
}

TToolbarSeparator::TToolbarSeparator(PaneIDT id) {
    SetPaneID(id);
    mVisible = mEnabled = mActive = triState_On;
    AdoptWidget(gtk_separator_new(GTK_ORIENTATION_VERTICAL));
}
