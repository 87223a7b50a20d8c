// The controls' widgets. Each signal of a widget that the user changed
// becomes WidgetChangedTo; while the control shows a value of its own the
// signal is ignored, so a value set by code never comes back as the user's.
#include "platform/ui/ControlWidgets.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/icons/IconsPrivate.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/PaneWidgets.h"

#include <cmath>
#include <gtk/gtk.h>

namespace {

constexpr int kButtonIconSide = 32;

std::string TitleText(CFStringRef title) {
    return title ? PXStringUTF8(title) : std::string();
}

// The icon of a file among the bundle's resources; null when it is missing.
GtkWidget* NewBundleIconImage(const std::string& file, int side) {
    const std::string resources = PXGetBundleResourcesPath();
    if (file.empty() || resources.empty())
        return nullptr;
    CGImageRef image = PXLoadIconFile(resources + "/" + file, side);
    if (!image)
        return nullptr;
    GtkWidget* widget = gtk_image_new_from_surface(PXCGImageGetSurface(image));
    CGImageRelease(image);
    return widget;
}

LWidgetControl* ControlOf(gpointer data) {
    return static_cast<LWidgetControl*>(static_cast<LPane*>(data));
}

void OnControlToggled(GtkToggleButton* button, gpointer control) {
    ControlOf(control)->WidgetChangedTo(gtk_toggle_button_get_active(button) ? 1 : 0);
}

void OnComboChanged(GtkComboBox* combo, gpointer control) {
    ControlOf(control)->WidgetChangedTo(gtk_combo_box_get_active(combo) + 1);
}

void OnRangeChanged(GtkRange* range, gpointer control) {
    ControlOf(control)->WidgetChangedTo(SInt32(std::lround(gtk_range_get_value(range))));
}

void OnSpinChanged(GtkSpinButton* spin, gpointer control) {
    ControlOf(control)->WidgetChangedTo(SInt32(std::lround(gtk_spin_button_get_value(spin))));
}

void OnButtonClicked(GtkButton*, gpointer control) {
    ControlOf(control)->BroadcastValueMessage();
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
    if (!widget || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_can_focus(widget))
        return false;
    gtk_widget_grab_focus(widget);
    return true;
}

void LWidgetControl::WidgetChangedTo(SInt32 value) {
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
    mValue = value;
    ValueChanged();
}

void LStdRadioButton::ValueChanged() {
    ShowInWidget([&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mWidget), mValue != 0); });
}

void LStdRadioButton::TextChanged() {
    gtk_button_set_label(GTK_BUTTON(mWidget), TitleText(mText).c_str());
}

LRadioGroupView::LRadioGroupView(PaneIDT id) {
    SetPaneID(id);
    mVisible = mEnabled = mActive = triState_On;
    AdoptWidget(gtk_box_new(GTK_ORIENTATION_VERTICAL, 2));
}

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
    mValue = Clamped(value);
    ValueChanged();
    ConnectControl(mWidget, "changed", G_CALLBACK(OnComboChanged), this);
}

void LPopupButton::AppendItem(const std::string& text) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(mWidget), text.c_str());
    const gint count =
        gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(mWidget)), nullptr);
    SetMaxValue(count);
    if (count == mValue)
        ValueChanged(); // the chosen item has just arrived
}

void LPopupButton::RemoveAllItems() {
    ShowInWidget([&] { gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(mWidget)); });
    SetMaxValue(1);
}

void LPopupButton::SetItemText(SInt32 item, const std::string& text) {
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(mWidget);
    if (item < 1 || item > mMaxValue || GetItemText(item) == text)
        return;
    ShowInWidget([&] {
        gtk_combo_box_text_remove(combo, item - 1);
        gtk_combo_box_text_insert_text(combo, item - 1, text.c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(mWidget), mValue - 1);
    });
}

std::string LPopupButton::GetItemText(SInt32 item) const {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(mWidget));
    GtkTreeIter iter;
    if (item < 1 || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, item - 1))
        return "";
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void LPopupButton::ValueChanged() {
    ShowInWidget([&] { gtk_combo_box_set_active(GTK_COMBO_BOX(mWidget), mValue - 1); });
}

LSlider::LSlider(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue)
    : LWidgetControl(id, value, minValue, maxValue) {
    AdoptWidget(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, mMinValue,
                                         std::max(mMaxValue, mMinValue + 1), 1));
    gtk_scale_set_draw_value(GTK_SCALE(mWidget), FALSE);
    gtk_scale_set_digits(GTK_SCALE(mWidget), 0);
    gtk_widget_set_size_request(GTK_WIDGET(mWidget), 160, -1);
    RangeChanged();
    ValueChanged();
    ConnectControl(mWidget, "value-changed", G_CALLBACK(OnRangeChanged), this);
}

void LSlider::ValueChanged() {
    ShowInWidget([&] { gtk_range_set_value(GTK_RANGE(mWidget), mValue); });
}

void LSlider::RangeChanged() {
    ShowInWidget([&] { gtk_range_set_range(GTK_RANGE(mWidget), mMinValue, mMaxValue); });
}

LLittleArrows::LLittleArrows(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue)
    : LWidgetControl(id, value, minValue, maxValue) {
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
    TextChanged();
    SetIconFile(iconFile);
    if (toggles)
        ConnectControl(mWidget, "toggled", G_CALLBACK(OnControlToggled), this);
    else
        ConnectControl(mWidget, "clicked", G_CALLBACK(OnButtonClicked), this);
}

void LPushButton::SetIconFile(const std::string& iconFile) {
    GtkWidget* image = NewBundleIconImage(iconFile, kButtonIconSide);
    gtk_button_set_image(GTK_BUTTON(mWidget), image);
    if (image) {
        gtk_button_set_always_show_image(GTK_BUTTON(mWidget), TRUE);
        gtk_button_set_image_position(GTK_BUTTON(mWidget), GTK_POS_TOP);
    }
}

void LPushButton::SimulateClick() {
    gtk_button_clicked(GTK_BUTTON(mWidget));
}

void LPushButton::TextChanged() {
    gtk_button_set_label(GTK_BUTTON(mWidget), TitleText(mText).c_str());
}

void LPushButton::ValueChanged() {
    if (mToggles)
        ShowInWidget(
            [&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mWidget), mValue != 0); });
}

// ---- Static texts and edit fields ----

// ---- TURLControl ----

namespace {

TURLControl::URLOpener gURLOpener = nullptr;

// The link's own colours: blue, red while pressed, half strength while it
// cannot be used.
void StyleLink(GtkWidget* link) {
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
    static_cast<TURLControl*>(data)->Open();
    return TRUE;
}

} // namespace

TURLControl::TURLControl(PaneIDT id, CFStringRef url, CFStringRef title)
    : LWidgetControl(id, 0, 0, 0), mURL(CFRef<CFStringRef>::Retain(url)) {
    mValueMessage = msg_Nothing;
    const std::string address = url ? PXStringUTF8(url) : std::string();
    AdoptWidget(gtk_link_button_new_with_label(address.c_str(), TitleText(title).c_str()));
    gtk_widget_set_halign(GTK_WIDGET(mWidget), GTK_ALIGN_START);
    gtk_widget_set_has_tooltip(GTK_WIDGET(mWidget), FALSE);
    StyleLink(GTK_WIDGET(mWidget));
    g_signal_connect(mWidget, "activate-link", G_CALLBACK(OnActivateLink), this);
    mText = CFRef<CFStringRef>::Retain(title);
}

void TURLControl::SetURLOpener(URLOpener opener) {
    gURLOpener = opener;
}

void TURLControl::Open() {
    if (mURL && CFStringGetLength(mURL) > 0 && gURLOpener)
        gURLOpener(mURL);
}

void TURLControl::SimulateClick() {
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

void CStaticTextControl::TextChanged() {
    gtk_label_set_text(GTK_LABEL(mWidget), TitleText(mText).c_str());
}

LEditTextPane::LEditTextPane(PaneIDT id, CFStringRef text) : LWidgetControl(id, 0, 0, 0) {
    AdoptWidget(gtk_entry_new());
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
    return dynamic_cast<LBroadcaster*>(PXEditTextGetListener(GetField()));
}
