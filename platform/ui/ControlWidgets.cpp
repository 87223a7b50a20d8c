// The controls' widgets. Each signal of a widget that the user changed
// becomes WidgetChangedTo; while the control shows a value of its own the
// signal is ignored, so a value set by code never comes back as the user's.
#include "platform/ui/ControlWidgets.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/icons/IconsPrivate.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/PaneWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtk/gtk.h>

namespace {

// Ties GTK widgets to controls that hold an integer value, a title or a picture. The constructors
// hand the widget to AdoptWidget, and those with a value show it before they connect signals. A
// user's change usually runs from a static handler through WidgetChangedTo to SetValueFromUser,
// then back to the widget through ValueChanged. Plain push buttons and menu buttons broadcast
// directly, and a slider can hold its message back until the pointer lets go. Code that alters a
// widget's state wraps it in ShowInWidget, so that mShowingValue is set while the widget's signals
// fire. Items of pop-ups and menus are numbered from 1, while GTK's rows start at 0.
constexpr int kButtonIconSide = 32;

std::string TitleText(CFStringRef title) {
    return title ? PXStringUTF8(title) : std::string();
}

// The icon of a file among the bundle's resources; null when it is missing.
GtkWidget* NewBundleIconImage(const std::string& file, int side) {
    const std::string resources = PXGetBundleResourcesPath();
    // Without a name the path would be the resources folder itself, so no load is tried. Callers
    // must accept null as "no icon".
    if (file.empty() || resources.empty())
        return nullptr;
    CGImageRef image = PXLoadIconFile(resources + "/" + file, side);
    if (!image)
        return nullptr;
    // The GtkImage takes its own reference to the surface, which is why the image can be released
    // straight away.
    GtkWidget* widget = gtk_image_new_from_surface(PXCGImageGetSurface(image));
    CGImageRelease(image);
    return widget;
}

LWidgetControl* ControlOf(gpointer data) {
    return static_cast<LWidgetControl*>(static_cast<LPane*>(data));
}

// In a radio group GTK also emits "toggled" for the button that goes off, so that button's control
// gets 0 through this same handler.
void OnControlToggled(GtkToggleButton* button, gpointer control) {
    ControlOf(control)->WidgetChangedTo(gtk_toggle_button_get_active(button) ? 1 : 0);
}

void OnComboChanged(GtkComboBox* combo, gpointer control) {
    // GTK's row 0 is item 1. With no active row GTK gives -1, which becomes 0 and lies below a
    // pop-up's minimum of 1.
    ControlOf(control)->WidgetChangedTo(gtk_combo_box_get_active(combo) + 1);
}

void OnSliderMoved(GtkRange* range, gpointer control) {
    // The range holds a double, so the value is rounded to the nearest whole number: 6.7 becomes
    // 7.
    static_cast<LSlider*>(ControlOf(control))
        ->ThumbMovedTo(SInt32(std::lround(gtk_range_get_value(range))));
}

gboolean OnSliderPressed(GtkWidget*, GdkEventButton*, gpointer control) {
    static_cast<LSlider*>(ControlOf(control))->PointerHeld(true);
    // FALSE lets GTK go on with the press; otherwise the thumb could not be dragged.
    return FALSE;
}

gboolean OnSliderReleased(GtkWidget*, GdkEventButton*, gpointer control) {
    static_cast<LSlider*>(ControlOf(control))->PointerHeld(false);
    return FALSE;
}

void OnSpinChanged(GtkSpinButton* spin, gpointer control) {
    ControlOf(control)->WidgetChangedTo(SInt32(std::lround(gtk_spin_button_get_value(spin))));
}

void OnButtonClicked(GtkButton*, gpointer control) {
    // A plain button has no state to change, so the message goes out without passing through
    // WidgetChangedTo.
    ControlOf(control)->BroadcastValueMessage();
}

// A combo box text's text and identifier columns, and the identifier that
// marks a separator row.
constexpr gint kComboTextColumn = 0;
constexpr gint kComboIDColumn = 1;
// The hex escape ends at the hyphen, so the string is one control character and "-". An item given
// this same ID would be drawn as a separator.
constexpr char kSeparatorID[] = "\x1e-";

gboolean IsSeparatorRow(GtkTreeModel* model, GtkTreeIter* iter, gpointer) {
    gchar* id = nullptr;
    // The model returns an allocated copy, freed below. It is null for rows appended without an
    // ID, which are therefore ordinary items.
    gtk_tree_model_get(model, iter, kComboIDColumn, &id, -1);
    const gboolean separator = id && std::strcmp(id, kSeparatorID) == 0;
    g_free(id);
    return separator;
}

// The text in the column of the combo box's 1-based item; "" for none.
std::string ItemColumn(void* combo, SInt32 item, gint column) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    GtkTreeIter iter;
    // A null parent means the top level of the list, where row item - 1 is looked up. Item 0 and
    // items past the end end here.
    if (item < 1 || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, item - 1))
        return "";
    gchar* text = nullptr;
    // The text is a copy to be freed, and null for an empty column, such as the ID of an item
    // added by its text alone.
    gtk_tree_model_get(model, &iter, column, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void ShowItemEnabling(GtkCellLayout*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                      gpointer pane) {
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    // A list's path has one index, the row from 0, so row 2 is item 3. It must be read before the
    // path is freed.
    const SInt32 item = gtk_tree_path_get_indices(path)[0] + 1;
    gtk_tree_path_free(path);
    auto* popup = static_cast<LPopupButton*>(static_cast<LPane*>(pane));
    // GTK calls this when it lays out or draws the cell, so the pane's list is read afresh and
    // SetItemEnabled need not touch the widget.
    g_object_set(cell, "sensitive", popup->IsItemEnabled(item), nullptr);
}

void OnMenuItemActivated(GtkMenuItem* item, gpointer control) {
    const SInt32 number = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "px-item"));
    static_cast<LBevelMenuButton*>(static_cast<LPane*>(control))->ItemChosen(number);
}

// Connects a signal with the control as its data (cut when the pane goes).
void ConnectControl(void* widget, const char* signal, GCallback handler, LControl* control) {
    g_signal_connect(widget, signal, handler, static_cast<LPane*>(control));
}

} // namespace

// ---- Every widget control ----

void LWidgetControl::SetAccessibleName(CFStringRef name) {
    PXSetWidgetAccessibleName(mWidget, name);
}

Boolean LWidgetControl::TakeKeyboardFocus() {
    auto* widget = static_cast<GtkWidget*>(mWidget);
    // Grabbing the focus reports no result, so the answer rests on these tests and not on where
    // the focus ended up.
    if (!widget || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_can_focus(widget))
        return false;
    gtk_widget_grab_focus(widget);
    return true;
}

void LWidgetControl::WidgetChangedTo(SInt32 value) {
    // The change came from ShowInWidget, and the control already has the value.
    if (mShowingValue)
        return;
    SetValueFromUser(value);
    // The widget may hold what the range refused: it shows the value kept.
    ValueChanged();
}

// ---- Check boxes and radio buttons ----

LCheckBox::LCheckBox(PaneIDT id, CFStringRef title, SInt32 value)
    : LWidgetControl(id, value, 0, 1) {
    AdoptWidget(gtk_check_button_new_with_label(TitleText(title).c_str()));
    mText = CFRef<CFStringRef>::Retain(title);
    ValueChanged();
    // Connected after the first value is shown, so setting up the box is not taken for a click.
    ConnectControl(mWidget, "toggled", G_CALLBACK(OnControlToggled), this);
}

void LCheckBox::ValueChanged() {
    ShowInWidget([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mWidget), mValue != 0); });
}

void LCheckBox::TextChanged() {
    gtk_button_set_label(GTK_BUTTON(mWidget), TitleText(mText).c_str());
}

LStdRadioButton::LStdRadioButton(PaneIDT id, CFStringRef title, SInt32 value)
    : LWidgetControl(id, value, 0, 1) {
    // The null group makes the button start a group of its own; JoinGroupOf links it with others
    // later.
    AdoptWidget(gtk_radio_button_new_with_label(nullptr, TitleText(title).c_str()));
    mText = CFRef<CFStringRef>::Retain(title);
    ValueChanged();
    ConnectControl(mWidget, "toggled", G_CALLBACK(OnControlToggled), this);
}

void LStdRadioButton::JoinGroupOf(LStdRadioButton* other) {
    if (!other || other == this)
        return;
    // Joining turns this button off in the toolkit when another is on; the
    // values are kept as they were set.
    const SInt32 value = mValue;
    ShowInWidget([&] {
        gtk_radio_button_join_group(GTK_RADIO_BUTTON(mWidget), GTK_RADIO_BUTTON(other->mWidget));
    });
    // Written straight to the field, so restoring the value tells nobody. A button set to 1 that
    // the toolkit turned off while joining is turned on again by ValueChanged.
    mValue = value;
    ValueChanged();
}

void LStdRadioButton::ValueChanged() {
    ShowInWidget([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mWidget), mValue != 0); });
}

void LStdRadioButton::TextChanged() {
    gtk_button_set_label(GTK_BUTTON(mWidget), TitleText(mText).c_str());
}

LRadioGroupView::LRadioGroupView(PaneIDT id, Boolean horizontal) {
    SetPaneID(id);
    mVisible = mEnabled = mActive = triState_On;
    AdoptWidget(gtk_box_new(horizontal ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL,
                            horizontal ? 12 : 2));
}

// The first radio button becomes the anchor that later ones join, which puts them all in one
// group. Other panes are added as usual and take no part in it.
void LRadioGroupView::AddSubPane(LPane* pane) {
    LView::AddSubPane(pane);
    auto* button = dynamic_cast<LStdRadioButton*>(pane);
    if (!button)
        return;
    if (mFirstButton)
        button->JoinGroupOf(mFirstButton);
    else
        mFirstButton = button;
}

// Reads the panes' values rather than the widgets and stops at the first one that is on. With none
// on, the result is PaneIDT_Undefined.
PaneIDT LRadioGroupView::GetCurrentRadioID() const {
    for (LPane* pane : GetSubPanes())
        if (dynamic_cast<LStdRadioButton*>(pane) && pane->GetValue() != 0)
            return pane->GetPaneID();
    return PaneIDT_Undefined;
}

// ---- Pop-up menus, sliders and steppers ----

LPopupButton::LPopupButton(PaneIDT id, const std::vector<std::string>& items, SInt32 value)
    : LWidgetControl(id, value, 1, SInt32(std::max<size_t>(items.size(), 1))) {
    AdoptWidget(gtk_combo_box_text_new());
    for (const std::string& item : items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(mWidget), item.c_str());
    mItemCount = SInt32(items.size());
    gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(mWidget), IsSeparatorRow, nullptr, nullptr);
    // Items the user cannot choose are shown insensitive in the open menu.
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(mWidget));
    // The first cell renderer is the one that draws the text. The list is freed afterwards, but
    // the renderers in it belong to the combo box.
    if (cells)
        gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(mWidget), GTK_CELL_RENDERER(cells->data),
                                           ShowItemEnabling, static_cast<LPane*>(this), nullptr);
    g_list_free(cells);
    // Brings the starting value into the range of 1 to the item count: 9 with three items becomes
    // 3. An empty pop-up has the range 1 to 1 and so the value 1, with no row to show.
    mValue = Clamped(value);
    ValueChanged();
    ConnectControl(mWidget, "changed", G_CALLBACK(OnComboChanged), this);
}

LPopupButton::~LPopupButton() {
    // The menu may be drawn after the pane went: it no longer asks it.
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(mWidget));
    if (cells)
        gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(mWidget), GTK_CELL_RENDERER(cells->data),
                                           nullptr, nullptr, nullptr);
    g_list_free(cells);
}

// Keeps the maximum at 1 or more, so the range stays valid for an empty pop-up. Such a pop-up has
// the value 1 but no active row; when its first item arrives, the count 1 equals the value and
// ValueChanged makes row 0 active.
void LPopupButton::ItemsChanged(SInt32 count) {
    mItemCount = count;
    SetMaxValue(std::max<SInt32>(count, 1));
    if (count == mValue)
        ValueChanged(); // the chosen item has just arrived
}

void LPopupButton::AppendItem(const std::string& text) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(mWidget), text.c_str());
    ItemsChanged(mItemCount + 1);
}

void LPopupButton::AppendItemWithID(const std::string& text, const std::string& id) {
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(mWidget), id.c_str(), text.c_str());
    ItemsChanged(mItemCount + 1);
}

// A separator takes up an item number like any other row: after "A" and a separator, "B" is item
// 3.
void LPopupButton::AppendSeparator() {
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(mWidget), kSeparatorID, "");
    ItemsChanged(mItemCount + 1);
}

// Swaps the row for a separator in the same place, so the numbers of the other items stay the
// same. An item outside 1 to mItemCount is ignored.
void LPopupButton::SetItemSeparator(SInt32 item) {
    if (item < 1 || item > mItemCount)
        return;
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(mWidget);
    ShowInWidget([&] {
        gtk_combo_box_text_remove(combo, item - 1);
        gtk_combo_box_text_insert(combo, item - 1, kSeparatorID, "");
        // Removing the active row leaves the combo box with none, so the row of the current value
        // is made active again, within the same guard.
        gtk_combo_box_set_active(GTK_COMBO_BOX(mWidget), mValue - 1);
    });
}

// Only the disabled numbers are listed, each once, so an item not mentioned is enabled. The list
// goes by number and not by row, so an item may be disabled before it is added.
void LPopupButton::SetItemEnabled(SInt32 item, Boolean enabled) {
    auto found = std::find(mDisabledItems.begin(), mDisabledItems.end(), item);
    if (enabled && found != mDisabledItems.end())
        mDisabledItems.erase(found);
    else if (!enabled && found == mDisabledItems.end())
        mDisabledItems.push_back(item);
}

Boolean LPopupButton::IsItemEnabled(SInt32 item) const {
    return std::find(mDisabledItems.begin(), mDisabledItems.end(), item) == mDisabledItems.end();
}

std::string LPopupButton::GetItemID(SInt32 item) const {
    const std::string id = ItemColumn(mWidget, item, kComboIDColumn);
    // The separator mark is internal, so callers get "" as they do for an item without an ID.
    return id == kSeparatorID ? std::string() : id;
}

void LPopupButton::RemoveAllItems() {
    // Emptying the list drops the active row and emits "changed"; the guard keeps that from
    // arriving as a choice of item 0.
    ShowInWidget([&] { gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(mWidget)); });
    mItemCount = 0;
    SetMaxValue(1);
}

void LPopupButton::SetItemText(SInt32 item, const std::string& text) {
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(mWidget);
    // An unchanged text returns early and spares the row from being removed and put in again.
    if (item < 1 || item > mMaxValue || GetItemText(item) == text)
        return;
    // GtkComboBoxText has no call to change a row, so it is removed and inserted anew. The active
    // row is then set again, as removing it would have cleared it.
    ShowInWidget([&] {
        gtk_combo_box_text_remove(combo, item - 1);
        gtk_combo_box_text_insert_text(combo, item - 1, text.c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(mWidget), mValue - 1);
    });
}

std::string LPopupButton::GetItemText(SInt32 item) const {
    return ItemColumn(mWidget, item, kComboTextColumn);
}

void LPopupButton::ValueChanged() {
    ShowInWidget([&] { gtk_combo_box_set_active(GTK_COMBO_BOX(mWidget), mValue - 1); });
}

LSlider::LSlider(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue)
    : LWidgetControl(id, value, minValue, maxValue) {
    // GTK refuses to create a scale whose minimum is not below its maximum. For the range 5 to 5
    // it is made with 5 to 6, and RangeChanged then sets the real limits.
    AdoptWidget(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, mMinValue,
                                         std::max(mMaxValue, mMinValue + 1), 1));
    gtk_scale_set_draw_value(GTK_SCALE(mWidget), FALSE);
    gtk_scale_set_digits(GTK_SCALE(mWidget), 0);
    gtk_widget_set_size_request(GTK_WIDGET(mWidget), 160, -1);
    RangeChanged();
    ValueChanged();
    ConnectControl(mWidget, "value-changed", G_CALLBACK(OnSliderMoved), this);
    ConnectControl(mWidget, "button-press-event", G_CALLBACK(OnSliderPressed), this);
    ConnectControl(mWidget, "button-release-event", G_CALLBACK(OnSliderReleased), this);
}

// Decides when a move is told. With live tracking, or when the pointer does not hold the thumb
// (arrow keys, say), it is told at once. Otherwise the value follows the thumb silently and
// PointerHeld tells it once: a drag from 10 to 40 ends in one message with the value 40.
void LSlider::ThumbMovedTo(SInt32 value) {
    if (mTracksLive || !mHeld) {
        WidgetChangedTo(value);
        return;
    }
    // Kept without a word until the pointer lets go.
    if (!mShowingValue && Clamped(value) != mValue) {
        mValue = Clamped(value);
        // Stays set even if the thumb is dragged back to where it began, so such a drag is told
        // too.
        mMovedWhileHeld = true;
    }
}

void LSlider::PointerHeld(Boolean held) {
    mHeld = held;
    // A press, or a release after which nothing had moved, sends no message.
    if (held || !mMovedWhileHeld)
        return;
    // Cleared before the broadcast, so the flag is already down for whatever a listener does with
    // the slider.
    mMovedWhileHeld = false;
    BroadcastValueMessage();
}

void LSlider::ValueChanged() {
    ShowInWidget([&] { gtk_range_set_value(GTK_RANGE(mWidget), mValue); });
}

void LSlider::RangeChanged() {
    ShowInWidget([&] { gtk_range_set_range(GTK_RANGE(mWidget), mMinValue, mMaxValue); });
}

LLittleArrows::LLittleArrows(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue)
    : LWidgetControl(id, value, minValue, maxValue) {
    // The upper limit is raised above the minimum for creation only, as with the slider;
    // RangeChanged sets the real range next.
    AdoptWidget(gtk_spin_button_new_with_range(mMinValue, std::max(mMaxValue, mMinValue + 1), 1));
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(mWidget), TRUE);
    RangeChanged();
    ValueChanged();
    ConnectControl(mWidget, "value-changed", G_CALLBACK(OnSpinChanged), this);
}

void LLittleArrows::ValueChanged() {
    ShowInWidget([&] { gtk_spin_button_set_value(GTK_SPIN_BUTTON(mWidget), mValue); });
}

void LLittleArrows::RangeChanged() {
    ShowInWidget(
        [&] { gtk_spin_button_set_range(GTK_SPIN_BUTTON(mWidget), mMinValue, mMaxValue); });
}

// ---- Buttons ----

LPushButton::LPushButton(PaneIDT id, CFStringRef title, const std::string& iconFile)
    : LPushButton(id, title, iconFile, false) {}

LPushButton::LPushButton(PaneIDT id, CFStringRef title, const std::string& iconFile,
                         Boolean toggles)
    : LWidgetControl(id, 0, 0, 1), mToggles(toggles) {
    AdoptWidget(toggles ? gtk_toggle_button_new() : gtk_button_new());
    mText = CFRef<CFStringRef>::Retain(title);
    // Runs after mText is set, since it takes both the label and the accessible name from there.
    TextChanged();
    SetIconFile(iconFile);
    // A toggling button reports its state as the value 0 or 1. A plain one only broadcasts, and
    // its value stays 0 through clicks.
    if (toggles)
        ConnectControl(mWidget, "toggled", G_CALLBACK(OnControlToggled), this);
    else
        ConnectControl(mWidget, "clicked", G_CALLBACK(OnButtonClicked), this);
}

void LPushButton::SetIconFile(const std::string& iconFile) {
    GtkWidget* image = NewBundleIconImage(iconFile, kButtonIconSide);
    // A null image takes away the icon shown before, so an empty or missing file clears it.
    gtk_button_set_image(GTK_BUTTON(mWidget), image);
    if (image) {
        // Without this the desktop's setting for images in buttons could hide the icon when there
        // is also a title.
        gtk_button_set_always_show_image(GTK_BUTTON(mWidget), TRUE);
        gtk_button_set_image_position(GTK_BUTTON(mWidget), GTK_POS_TOP);
    }
}

void LPushButton::SimulateClick() {
    // Emits the same signal as a real click, so the connected handlers run and a toggling button
    // flips.
    gtk_button_clicked(GTK_BUTTON(mWidget));
}

void LPushButton::TextChanged() {
    // A button without a title shows its icon alone, with no empty line
    // under it.
    const std::string title = TitleText(mText);
    gtk_button_set_label(GTK_BUTTON(mWidget), title.empty() ? nullptr : title.c_str());
    // Retitled (a hot key shown in words), the button is named by its title.
    SetAccessibleName(mText);
}

void LPushButton::ValueChanged() {
    // A plain button's widget is no GtkToggleButton, so there is no state to show and the cast
    // would not fit.
    if (mToggles)
        ShowInWidget(
            [&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mWidget), mValue != 0); });
}

LBevelMenuButton::LBevelMenuButton(PaneIDT id, CFStringRef title, const std::string& iconFile,
                                   const std::vector<std::string>& items)
    : LWidgetControl(id, 0, 0, SInt32(items.size())), mMarks(items.size(), false) {
    AdoptWidget(gtk_menu_button_new());
    mText = CFRef<CFStringRef>::Retain(title);
    if (GtkWidget* image = NewBundleIconImage(iconFile, kButtonIconSide))
        gtk_button_set_image(GTK_BUTTON(mWidget), image);
    else
        gtk_button_set_label(GTK_BUTTON(mWidget), TitleText(title).c_str());
    // With an icon the title is not drawn on the button, so the tooltip and the accessible name
    // carry it.
    gtk_widget_set_tooltip_text(GTK_WIDGET(mWidget), TitleText(title).c_str());
    SetAccessibleName(title);
    GtkWidget* menu = gtk_menu_new();
    for (size_t n = 0; n < items.size(); ++n) {
        GtkWidget* item = gtk_check_menu_item_new_with_label(items[n].c_str());
        // The number from 1 travels with the menu item, and OnMenuItemActivated reads it back to
        // tell which item was chosen.
        g_object_set_data(G_OBJECT(item), "px-item", GINT_TO_POINTER(gint(n + 1)));
        ConnectControl(item, "activate", G_CALLBACK(OnMenuItemActivated), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        mItems.push_back(item);
    }
    gtk_widget_show_all(menu);
    gtk_menu_button_set_popup(GTK_MENU_BUTTON(mWidget), menu);
}

LBevelMenuButton::~LBevelMenuButton() {
    // These signals are connected to the menu items and not to mWidget, so they are cut here,
    // matched by the same LPane pointer that was connected.
    for (void* item : mItems)
        g_signal_handlers_disconnect_by_data(item, static_cast<LPane*>(this));
}

void LBevelMenuButton::SetItemMarked(SInt32 item, Boolean marked) {
    if (item < 1 || size_t(item) > mMarks.size())
        return;
    mMarks[size_t(item) - 1] = marked;
    ShowMarks();
}

Boolean LBevelMenuButton::IsItemMarked(SInt32 item) const {
    return item >= 1 && size_t(item) <= mMarks.size() && mMarks[size_t(item) - 1];
}

void LBevelMenuButton::ChooseItem(SInt32 item) {
    // Goes through the item's own signal, so it ends in ItemChosen as a user's choice does. A
    // number outside the menu does nothing.
    if (item >= 1 && size_t(item) <= mItems.size())
        gtk_menu_item_activate(GTK_MENU_ITEM(mItems[size_t(item) - 1]));
}

void LBevelMenuButton::ItemChosen(SInt32 item) {
    // Setting a check item's mark also emits "activate", so without the first test ShowMarks would
    // call back into here for each mark it changes.
    if (mShowingValue || !IsEnabled())
        return;
    // Choosing the same item again is told again, since the value is not compared with the old
    // one.
    mValue = Clamped(item);
    BroadcastValueMessage();
    // The menu item turned its own mark over; the marks are the listeners'.
    ShowMarks();
}

void LBevelMenuButton::ShowMarks() {
    ShowInWidget([&] {
        for (size_t n = 0; n < mItems.size(); ++n)
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(mItems[n]), mMarks[n]);
    });
}

// ---- Pictures ----

LPictureControl::LPictureControl(PaneIDT id) : LWidgetControl(id, 0, 0, 0) {
    mValueMessage = msg_Nothing;
    // Kept apart from mWidget, because TakePresses makes an event box the pane's widget while
    // pictures still go to this one.
    mImageWidget = gtk_image_new();
    AdoptWidget(mImageWidget);
    gtk_widget_set_halign(GTK_WIDGET(mWidget), GTK_ALIGN_CENTER);
    gtk_widget_set_valign(GTK_WIDGET(mWidget), GTK_ALIGN_CENTER);
}

LPictureControl::~LPictureControl() {
    CGImageRelease(mImage);
}

void LPictureControl::SetImage(CGImageRef image) {
    PXShowImageInWidget(mImageWidget, image, &mImage);
}

void LPictureControl::TakePresses() {
    // A GtkImage has no window of its own and gets no button events, so the box around it receives
    // them.
    GtkWidget* box = gtk_event_box_new();
    // An invisible window takes input without painting a background behind the picture.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    // The box keeps the picture alive once the pane lets go of it.
    gtk_container_add(GTK_CONTAINER(box), GTK_WIDGET(mImageWidget));
    gtk_widget_show(GTK_WIDGET(mImageWidget));
    // A local struct has the access rights of the method around it, so its static handler can call
    // the control's non-public members.
    struct S {
        static gboolean Pressed(GtkWidget*, GdkEventButton* event, gpointer self) {
            // GDK sends a separate event type for a double click besides its two plain presses, so
            // a double click calls PicturePressed twice and not three times. Presses of other
            // buttons are consumed without effect.
            if (event->type == GDK_BUTTON_PRESS && event->button == 1)
                static_cast<LPictureControl*>(self)->PicturePressed();
            return TRUE;
        }
    };
    g_signal_connect(box, "button-press-event", G_CALLBACK(S::Pressed), this);
    AdoptWidget(box);
}

// The caller's held pointer owns one reference to the image shown. The new image is retained
// before the old one is released, so showing the same image again keeps it alive.
void PXShowImageInWidget(void* widget, CGImageRef image, CGImageRef* held) {
    if (image)
        CGImageRetain(image);
    CGImageRelease(*held);
    *held = image;
    // An image without a surface clears the widget just as a null image does, though it is still
    // held.
    cairo_surface_t* surface = image ? PXCGImageGetSurface(image) : nullptr;
    if (surface)
        gtk_image_set_from_surface(GTK_IMAGE(widget), surface);
    else
        gtk_image_clear(GTK_IMAGE(widget));
}

// ---- Static texts and edit fields ----

// ---- TURLControl ----

namespace {

// Shared by all links. While it is null, a click on a link does nothing.
TURLControl::URLOpener gURLOpener = nullptr;

// The link's own colours: blue, red while pressed, half strength while it
// cannot be used.
void StyleLink(GtkWidget* link) {
    // Built at the first link and shared by later ones; it is kept for as long as the program
    // runs.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        "button, button:hover { color: #0000FF; }\n"
                                        "button:active { color: #FF0000; }\n"
                                        "button:disabled { opacity: 0.5; }\n",
                                        -1, nullptr);
        return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(link), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The toolkit would open the address itself: the program's opener does.
gboolean OnActivateLink(GtkLinkButton*, gpointer data) {
    // The signal was connected with a TURLControl pointer, not an LPane pointer, so this single
    // cast matches it.
    static_cast<TURLControl*>(data)->Open();
    // TRUE ends the signal before GTK's default handler, which would open the address a second
    // time.
    return TRUE;
}

} // namespace

TURLControl::TURLControl(PaneIDT id, CFStringRef url, CFStringRef title)
    : LWidgetControl(id, 0, 0, 0), mURL(CFRef<CFStringRef>::Retain(url)) {
    mValueMessage = msg_Nothing;
    const std::string address = url ? PXStringUTF8(url) : std::string();
    AdoptWidget(gtk_link_button_new_with_label(address.c_str(), TitleText(title).c_str()));
    gtk_widget_set_halign(GTK_WIDGET(mWidget), GTK_ALIGN_START);
    // A link button shows its address as a tooltip by default; this turns that off.
    gtk_widget_set_has_tooltip(GTK_WIDGET(mWidget), FALSE);
    StyleLink(GTK_WIDGET(mWidget));
    g_signal_connect(mWidget, "activate-link", G_CALLBACK(OnActivateLink), this);
    mText = CFRef<CFStringRef>::Retain(title);
}

void TURLControl::SetURLOpener(URLOpener opener) {
    gURLOpener = opener;
}

void TURLControl::Open() {
    // A missing or empty address, or no opener set, makes the click do nothing.
    if (mURL && CFStringGetLength(mURL) > 0 && gURLOpener)
        gURLOpener(mURL);
}

void TURLControl::SimulateClick() {
    // A link button's click emits "activate-link", so this reaches Open by the same path as the
    // mouse.
    gtk_button_clicked(GTK_BUTTON(mWidget));
}

void TURLControl::TextChanged() {
    gtk_button_set_label(GTK_BUTTON(mWidget), TitleText(mText).c_str());
}

CStaticTextControl::CStaticTextControl(PaneIDT id, CFStringRef text) : LWidgetControl(id, 0, 0, 0) {
    // A caption tells nobody.
    mValueMessage = msg_Nothing;
    AdoptWidget(gtk_label_new(TitleText(text).c_str()));
    gtk_label_set_xalign(GTK_LABEL(mWidget), 0);
    mText = CFRef<CFStringRef>::Retain(text);
}

void CStaticTextControl::SetWrapWidth(int characters) {
    // Both settings are needed: the maximum width limits the label only when it may break its
    // lines.
    gtk_label_set_line_wrap(GTK_LABEL(mWidget), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(mWidget), characters);
}

void CStaticTextControl::TextChanged() {
    gtk_label_set_text(GTK_LABEL(mWidget), TitleText(mText).c_str());
    // A caption is its own name: a screen reader says what it shows now.
    SetAccessibleName(mText);
}

LProgressSpinner::LProgressSpinner(PaneIDT id) : LWidgetControl(id, 0, 0, 0) {
    mValueMessage = msg_Nothing;
    AdoptWidget(gtk_spinner_new());
    gtk_spinner_start(GTK_SPINNER(mWidget));
}

LEditTextPane::LEditTextPane(PaneIDT id, CFStringRef text) : LWidgetControl(id, 0, 0, 0) {
    AdoptWidget(gtk_entry_new());
    // The pane's ID serves as the message number with which the field tells its changes.
    PXEditTextSetValueMessage(GetField(), id);
    PXEditTextSetText(GetField(), text);
    // The program gives the field its control (undo, edit commands).
    PXAnnounceEditText(GetField());
}

CFStringRef LEditTextPane::CopyCFDescriptor() const {
    return PXEditTextCopyText(GetField());
}

void LEditTextPane::SetCFDescriptor(CFStringRef text) {
    PXEditTextSetText(GetField(), text);
}

LBroadcaster* LEditTextPane::GetValueBroadcaster() {
    // The cast gives null when the field's listener is not an LBroadcaster, so the caller must
    // test the result.
    return dynamic_cast<LBroadcaster*>(PXEditTextGetListener(GetField()));
}
