// Reading layouts with GLib's markup parser, checking them whole before a
// pane is made, and building the panes with their widgets.
#include "platform/ui/Layouts.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/ClippingPanes.h"
#include "platform/ui/ColourButtons.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/DataBrowsers.h"
#include "platform/ui/GroupViews.h"
#include "platform/ui/ImageWells.h"
#include "platform/ui/PanelViews.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/WindowWidgets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <memory>
#include <set>

namespace {

// Text over 1,048,576 bytes is refused before it is parsed. The depth limit, which counts the
// outermost object as one level, also bounds the recursion of CheckObject and BuildChildren.
constexpr size_t kMaxLayoutSize = size_t(1) << 20;
constexpr size_t kMaxLayoutDepth = 32;
constexpr size_t kMaxLayoutObjects = 4096;

// ---- Codes as a layout writes them ----

std::string CodeText(UInt32 code) {
    // Takes the bytes from the highest down, the order in which ParseCode packs them, so
    // 0x4657656C reads 'FWel'.
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return "'" + text + "'";
}

// A four-character code, or a decimal number.
bool ParseCode(const std::string& text, UInt32* code) {
    // Length decides before content: "1234" is taken as four characters, giving 0x31323334, while
    // "218" and "12345" are numbers. The casts to UInt8 keep a byte above 127 from spreading its
    // sign over the higher bytes.
    if (text.size() == 4) {
        *code = (UInt32(UInt8(text[0])) << 24) | (UInt32(UInt8(text[1])) << 16) |
                (UInt32(UInt8(text[2])) << 8) | UInt8(text[3]);
        return true;
    }
    // Ten digits cannot overflow strtoull, and the limit below keeps the value from turning
    // negative as a signed 32-bit ID: "2147483647" passes, "2147483648" does not. On failure *code
    // is left as it was.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v > 0x7FFFFFFF)
        return false;
    *code = UInt32(v);
    return true;
}

// ---- Parsing ----

struct LayoutParse {
    // These point into root and into the children vectors. They stay valid because a child is
    // added to the innermost open object alone, when its earlier children are closed: a vector
    // that grows then moves no object that is still in this list.
    std::vector<PXLayoutObject*> open; // the objects being read, innermost last
    PXLayoutObject root;
    bool haveRoot = false;
    std::string property; // the property being read
    bool inProperty = false;
    PXLayoutItem* item = nullptr; // the item being read
    size_t objects = 0;
    std::string error;
};

// GMarkup passes names and values as parallel arrays ended by a null name. The strings belong to
// the parser and last for the callback, so whoever keeps one copies it.
const char* Attribute(const gchar** names, const gchar** values, const char* name) {
    for (int i = 0; names[i]; ++i)
        if (std::strcmp(names[i], name) == 0)
            return values[i];
    return nullptr;
}

// Setting the error makes GMarkup stop and the parse call fail, and PXParseLayout then passes this
// message on. Callers must return at once, which "return Refuse(...)" does in one statement.
void Refuse(GError** error, const std::string& why) {
    g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, why.c_str());
}

void StartObject(LayoutParse* p, const gchar** names, const gchar** values, GError** error) {
    if (p->open.size() >= kMaxLayoutDepth || ++p->objects > kMaxLayoutObjects)
        return Refuse(error, "too many objects, or nested too deep");
    // With nothing open but a root already read, this object would stand beside the root, and
    // there is one place for a root.
    if (p->open.empty() && p->haveRoot)
        return Refuse(error, "more than one outermost object");
    const char* cls = Attribute(names, values, "class");
    const char* id = Attribute(names, values, "id");
    PXLayoutObject object;
    // The length is tested as well because ParseCode would also accept a decimal number, which is
    // no way to write a class. The ID below may take either form, or be left out.
    if (!cls || std::strlen(cls) != 4 || !ParseCode(cls, &object.classID))
        return Refuse(error, std::string("unknown class \"") + (cls ? cls : "") + "\"");
    if (id && !ParseCode(id, reinterpret_cast<UInt32*>(&object.paneID)))
        return Refuse(error, std::string("pane ID \"") + id +
                                 "\" is neither a four-character code nor a number");
    if (p->open.empty()) {
        p->root = std::move(object);
        p->haveRoot = true;
        p->open.push_back(&p->root);
    } else {
        // The object is moved into the tree first and the pointer is taken from the stored copy,
        // since the local one ends with this function.
        p->open.back()->children.push_back(std::move(object));
        p->open.push_back(&p->open.back()->children.back());
    }
}

void LayoutStart(GMarkupParseContext*, const gchar* element, const gchar** names,
                 const gchar** values, gpointer data, GError** error) {
    auto* p = static_cast<LayoutParse*>(data);
    // Other elements are passed over without an error, though objects inside them are still read;
    // a wrapper around the outermost object is therefore allowed.
    if (std::strcmp(element, "object") == 0) {
        StartObject(p, names, values, error);
    } else if (std::strcmp(element, "property") == 0 && !p->open.empty()) {
        const char* name = Attribute(names, values, "name");
        p->property = name ? name : "";
        p->inProperty = true;
        // The entry is made even if no text follows, so an empty property counts as given. When a
        // name is repeated in one object, clearing makes the last one win.
        p->open.back()->properties[p->property].clear();
    } else if (std::strcmp(element, "item") == 0 && !p->open.empty()) {
        p->open.back()->items.push_back(PXLayoutItem());
        p->item = &p->open.back()->items.back();
        const char* icon = Attribute(names, values, "icon");
        p->item->icon = icon ? icon : "";
        // The attributes are kept whole besides the icon, because their meaning depends on the
        // class: a popup looks for "separator", a data browser for its column settings.
        for (int i = 0; names[i]; ++i)
            p->item->attributes[names[i]] = values[i];
    }
}

// GMarkup refuses tags that do not match, so an end closes what its start opened. Popping makes
// the parent the innermost object again, ready for more properties or children.
void LayoutEnd(GMarkupParseContext*, const gchar* element, gpointer data, GError**) {
    auto* p = static_cast<LayoutParse*>(data);
    if (std::strcmp(element, "object") == 0 && !p->open.empty())
        p->open.pop_back();
    else if (std::strcmp(element, "property") == 0)
        p->inProperty = false;
    else if (std::strcmp(element, "item") == 0)
        p->item = nullptr;
}

void LayoutText(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
    auto* p = static_cast<LayoutParse*>(data);
    // Text is appended because one value can come in several pieces, for instance around a
    // comment. Text outside a property or an item, such as the white space between elements, is
    // dropped.
    if (p->inProperty && !p->open.empty())
        p->open.back()->properties[p->property].append(text, length);
    else if (p->item)
        p->item->text.append(text, length);
}

// ---- Checking ----

std::map<ClassIDT, PXPaneCreator>& PaneClasses() {
    // Made at the first call, so a class can be registered during static initialisation in another
    // source file without depending on the order in which files are initialised.
    static std::map<ClassIDT, PXPaneCreator> classes;
    return classes;
}

bool CheckObject(const PXLayoutObject& object, std::set<PaneIDT>& seen, std::string* error) {
    // Refusing unknown classes here is what lets MakePane call the creator from the table without
    // looking whether there is one.
    if (!PXIsPaneClassRegistered(object.classID)) {
        *error = "unknown class " + CodeText(object.classID) + " (pane " +
                 CodeText(UInt32(object.paneID)) + ")";
        return false;
    }
    // One set serves the whole tree, so two panes may not share an ID even under different
    // parents. Panes without an ID may be as many as the layout likes.
    if (object.paneID != PaneIDT_Undefined && !seen.insert(object.paneID).second) {
        *error = "pane ID " + CodeText(UInt32(object.paneID)) + " is given to two panes";
        return false;
    }
    for (const PXLayoutObject& child : object.children)
        if (!CheckObject(child, seen, error))
            return false;
    return true;
}

// ---- The classes the layer registers ----

RGBColor ParseColour(const std::string& text) {
    unsigned r = 0, g = 0, b = 0;
    // Text that is not # and six hexadecimal digits gives black. Multiplying by 257 repeats the
    // byte in both halves of 16 bits: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF, so full
    // intensity stays full.
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
        return RGBColor{0, 0, 0};
    return RGBColor{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)};
}

// The pages of a multi-panel view: one word per page, a page of several
// panels naming their layouts joined by '+' ("218+222"), shown one above the
// other.
std::vector<std::vector<ResIDT>> PanelLayouts(const PXLayoutObject& o) {
    // "218+222 230" gives two pages, {218, 222} and {230}. Runs of white space produce empty
    // words, which are skipped and make no page.
    std::vector<std::vector<ResIDT>> pages;
    gchar** words = g_strsplit_set(o.Text("panels").c_str(), " \t\n", -1);
    for (gchar** word = words; *word; ++word) {
        if (!**word)
            continue;
        std::vector<ResIDT> page;
        gchar** parts = g_strsplit(*word, "+", -1);
        for (gchar** part = parts; *part; ++part) {
            UInt32 code = 0;
            if (**part && ParseCode(*part, &code))
                page.push_back(ResIDT(code));
        }
        g_strfreev(parts);
        // The page is added even when none of its parts was a code, so that the pages after it
        // keep their numbers.
        pages.push_back(page);
    }
    g_strfreev(words);
    return pages;
}

// Gives the view a vertical box with 6 pixels between its children, which PackWidget later fills.
// The view is passed back so that a creator can wrap its new expression in one call.
template <typename View> View* WithBox(View* view) {
    view->AdoptWidget(gtk_box_new(GTK_ORIENTATION_VERTICAL, 6));
    return view;
}

void RegisterStandardPaneClasses() {
    static bool done = false;
    if (done)
        return;
    // Set before the first registration because PXRegisterPaneClass calls this function again; set
    // at the end, the two would call each other without end.
    done = true;
    using O = const PXLayoutObject&;
    PXRegisterPaneClass(LPlainView::class_ID, [](O o) -> LPane* {
        return new LPlainView(o.paneID, o.Text("orientation") == "horizontal");
    });
    PXRegisterPaneClass(LCheckBox::class_ID, [](O o) -> LPane* {
        // The label is held by a temporary that releases it once the pane is constructed, so a
        // pane class that needs the text later must keep a reference or a copy of its own. The
        // same holds for the texts passed further down.
        return new LCheckBox(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")),
                             o.Number("value", 0));
    });
    PXRegisterPaneClass(LRadioGroupView::class_ID, [](O o) -> LPane* {
        return new LRadioGroupView(o.paneID, o.Text("orientation") == "horizontal");
    });
    PXRegisterPaneClass(LStdRadioButton::class_ID, [](O o) -> LPane* {
        return new LStdRadioButton(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")),
                                   o.Number("value", 0));
    });
    PXRegisterPaneClass(LPopupButton::class_ID, [](O o) -> LPane* {
        std::vector<std::string> items;
        for (const PXLayoutItem& item : o.items)
            items.push_back(item.text);
        // Popup items count from 1: a layout without a value gets the first item, and the item at
        // index n is marked as n + 1.
        auto* popup = new LPopupButton(o.paneID, items, o.Number("value", 1));
        // An item marked as a separator is a line nobody can choose.
        for (size_t n = 0; n < o.items.size(); n++)
            if (o.items[n].attributes.count("separator"))
                popup->SetItemSeparator(SInt32(n + 1));
        return popup;
    });
    PXRegisterPaneClass(LSlider::class_ID, [](O o) -> LPane* {
        return new LSlider(o.paneID, o.Number("value", 0), o.Number("min", 0),
                           o.Number("max", 100));
    });
    PXRegisterPaneClass(LLittleArrows::class_ID, [](O o) -> LPane* {
        return new LLittleArrows(o.paneID, o.Number("value", 0), o.Number("min", 0),
                                 o.Number("max", 100));
    });
    PXRegisterPaneClass(LPushButton::class_ID, [](O o) -> LPane* {
        return new LPushButton(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")), o.Text("icon"));
    });
    PXRegisterPaneClass(LBevelButton::class_ID, [](O o) -> LPane* {
        return new LBevelButton(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")), o.Text("icon"),
                                o.Flag("toggles", false));
    });
    PXRegisterPaneClass(LBevelMenuButton::class_ID, [](O o) -> LPane* {
        std::vector<std::string> items;
        for (const PXLayoutItem& item : o.items)
            items.push_back(item.text);
        return new LBevelMenuButton(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")),
                                    o.Text("icon"), items);
    });
    PXRegisterPaneClass(TURLControl::class_ID, [](O o) -> LPane* {
        return new TURLControl(o.paneID, CFRef<CFStringRef>(o.CopyCFText("url")),
                               CFRef<CFStringRef>(o.CopyCFText("label")));
    });
    PXRegisterPaneClass(LPictureControl::class_ID, [](O o) -> LPane* {
        auto* picture = new LPictureControl(o.paneID);
        picture->SetAccessibleName(CFRef<CFStringRef>(o.CopyCFText("label")));
        return picture;
    });
    PXRegisterPaneClass(CStaticTextControl::class_ID, [](O o) -> LPane* {
        auto* text = new CStaticTextControl(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")));
        // Without the property the wrap width is not touched, which differs from setting it to 0.
        if (o.properties.count("wrap-chars"))
            text->SetWrapWidth(int(o.Number("wrap-chars", 0)));
        return text;
    });
    PXRegisterPaneClass(LProgressSpinner::class_ID,
                        [](O o) -> LPane* { return new LProgressSpinner(o.paneID); });
    PXRegisterPaneClass(CMLTEPane::class_ID, [](O o) -> LPane* {
        auto* pane = new CMLTEPane(o.paneID);
        pane->SetAccessibleName(CFRef<CFStringRef>(o.CopyCFText("label")));
        return pane;
    });
    PXRegisterPaneClass(TCGImageView::class_ID, [](O o) -> LPane* {
        auto* pane = new TCGImageView(o.paneID);
        pane->SetAccessibleName(CFRef<CFStringRef>(o.CopyCFText("label")));
        return pane;
    });
    PXRegisterPaneClass(LEditTextPane::class_ID, [](O o) -> LPane* {
        return new LEditTextPane(o.paneID, CFRef<CFStringRef>(o.CopyCFText("text")));
    });
    PXRegisterPaneClass(CEnableGroupView::class_ID, [](O o) -> LPane* {
        // A group with no "trigger" gets kAnyNonZeroValue, and one with no "control" gets pane ID
        // 0. The two classes that follow use the same defaults.
        return WithBox(new CEnableGroupView(o.paneID, o.Code("control", 0),
                                            o.Number("trigger", kAnyNonZeroValue)));
    });
    PXRegisterPaneClass(CDisableGroupView::class_ID, [](O o) -> LPane* {
        return WithBox(new CDisableGroupView(o.paneID, o.Code("control", 0),
                                             o.Number("trigger", kAnyNonZeroValue)));
    });
    PXRegisterPaneClass(CVisibleGroupView::class_ID, [](O o) -> LPane* {
        return WithBox(new CVisibleGroupView(o.paneID, o.Code("control", 0),
                                             o.Number("trigger", kAnyNonZeroValue)));
    });
    PXRegisterPaneClass(CCommandGroupView::class_ID, [](O o) -> LPane* {
        return WithBox(new CCommandGroupView(o.paneID, o.Number("command", 0)));
    });
    PXRegisterPaneClass(LMultiPanelView::class_ID, [](O o) -> LPane* {
        // The view receives layout IDs, not panes, so nothing of its panels is read or built at
        // this point. Page 1 is the default.
        return new LMultiPanelView(o.paneID, PanelLayouts(o), UInt16(o.Number("value", 1)));
    });
    PXRegisterPaneClass(TToolbarControl::class_ID, [](O o) -> LPane* {
        auto* toolbar = new TToolbarControl(o.paneID);
        for (const PXLayoutItem& item : o.items)
            toolbar->AddItemWithIconFile(CFRef<CFStringRef>(CFStringCreateWithCString(
                                             nullptr, item.text.c_str(), kCFStringEncodingUTF8)),
                                         item.icon);
        // The value is set after the items have been added, when the toolbar has its full
        // contents.
        toolbar->SetValue(o.Number("value", 0));
        return toolbar;
    });
    PXRegisterPaneClass(TToolbarSeparator::class_ID,
                        [](O o) -> LPane* { return new TToolbarSeparator(o.paneID); });
    PXRegisterPaneClass(TFocusImageWell::class_ID, [](O o) -> LPane* {
        auto* well = new TFocusImageWell(o.paneID);
        // Without the property the number is 0, which makes an icon well.
        well->SetTextureNumber(SInt16(o.Number("texture", 0)));
        return well;
    });
    PXRegisterPaneClass(LDataBrowser::class_ID,
                        [](O o) -> LPane* { return PXMakeDataBrowser<LDataBrowser>(o); });
    PXRegisterPaneClass(TColourBevelButton::class_ID, [](O o) -> LPane* {
        return new TColourBevelButton(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")),
                                      ParseColour(o.Text("colour")));
    });
    PXRegisterPaneClass(TColourSwatch::class_ID,
                        [](O o) -> LPane* { return new TColourSwatch(o.paneID); });
    PXRegisterPaneClass(TSwatchBevelButton::class_ID, [](O o) -> LPane* {
        auto* swatch = new TSwatchBevelButton(o.paneID, CFRef<CFStringRef>(o.CopyCFText("label")));
        // ParseColour would turn a missing colour into black, so the swatch is given one only if
        // the layout names it.
        if (o.properties.count("colour"))
            swatch->ShowColour(ParseColour(o.Text("colour")));
        return swatch;
    });
}

// ---- Building ----

void PackWidget(LView* parent, LPane* child) {
    void* container = parent->GetWidget();
    // A window's panes belong in its content box, not in the window widget, which holds that box
    // as its child.
    if (auto* window = dynamic_cast<LLayoutWindow*>(parent))
        container = window->GetContentWidget();
    // A pane without a widget has nothing to pack, and a multi-panel view's children are left out
    // on purpose by this test. Children reach a box in layout order, as BuildChildren packs them
    // one by one.
    if (!container || !child->GetWidget() || dynamic_cast<LMultiPanelView*>(parent))
        return;
    // Filled: a pane that expands (a list) takes the room it is given, not
    // only its minimum in the middle of that room.
    if (GTK_IS_BOX(container))
        gtk_box_pack_start(GTK_BOX(container), GTK_WIDGET(child->GetWidget()), FALSE, TRUE, 0);
    else if (GTK_IS_CONTAINER(container))
        gtk_container_add(GTK_CONTAINER(container), GTK_WIDGET(child->GetWidget()));
}

// The pane of the object with its states and name as the layout gives them.
LPane* MakePane(const PXLayoutObject& object) {
    LPane* pane = PaneClasses()[object.classID](object);
    if (!pane)
        return nullptr;
    if (auto* control = dynamic_cast<LControl*>(pane)) {
        // A "message" that is given but is no valid code falls back to the pane's own ID; with no
        // such property the control keeps the message it was made with.
        if (object.properties.count("message"))
            control->SetValueMessage(object.Code("message", object.paneID));
        if (CFRef<CFStringRef> name{object.CopyCFText("label")})
            control->SetAccessibleName(name);
    }
    if (!object.Flag("sensitive", true))
        pane->Disable();
    if (!object.Flag("visible", true))
        pane->Hide();
    return pane;
}

// Makes the children of the object inside the view; false when one could
// not be made.
bool BuildChildren(const PXLayoutObject& object, LView* view, std::string* error) {
    // Goes depth first: a child is made, added, packed and then filled before the next one starts.
    // The first failure ends the whole build.
    for (const PXLayoutObject& child : object.children) {
        LPane* pane = MakePane(child);
        if (!pane) {
            *error = "class " + CodeText(child.classID) + " made no pane";
            return false;
        }
        // Added to the view before anything below can fail, so the pane already has an owner on
        // the error returns and is not deleted here.
        view->AddSubPane(pane);
        PackWidget(view, pane);
        auto* subView = dynamic_cast<LView*>(pane);
        if (!child.children.empty() && !subView) {
            *error = "pane " + CodeText(UInt32(child.paneID)) + " holds panes but is no view";
            return false;
        }
        if (subView && !BuildChildren(child, subView, error))
            return false;
    }
    return true;
}

void LinkListensTo(LView* root, const PXLayoutObject& object) {
    // Reads the property of the layout's root object alone; on an inner object it has no effect
    // here. The IDs name panes, so BuildLayout calls this after the whole tree has been built.
    if (auto* listener = dynamic_cast<LListener*>(root))
        LinkListenerToBroadcasters(listener, root, object.Codes("listens-to"));
}

// The root view of layout id, its tree built; null with the reason.
LView* BuildLayout(ResIDT id, LView* superView, std::string* error) {
    PXLayoutObject root;
    // The layout is read and checked in full before GTK is started or a pane is made, so a faulty
    // one is refused without leaving anything behind.
    if (PXReadLayout(id, &root, error) != noErr)
        return nullptr;
    if (!PXToolkitInit()) {
        *error = "layout " + std::to_string(id) + ": no display to show it on";
        return nullptr;
    }
    // The holder deletes the pane if it turns out to be no view. After that ownership goes to the
    // superview, or stays with this function until the view is returned.
    std::unique_ptr<LPane> made(MakePane(root));
    auto* view = dynamic_cast<LView*>(made.get());
    if (!view) {
        *error = "layout " + std::to_string(id) + ": its outermost class " +
                 CodeText(root.classID) + " makes no view";
        return nullptr;
    }
    // Adding the root to the superview does not pack its widget: PackWidget is called for the
    // children of a layout, not for its root.
    if (superView) {
        superView->AddSubPane(made.release());
    } else {
        made.release();
    }
    if (!BuildChildren(root, view, error)) {
        *error = "layout " + std::to_string(id) + ": " + *error;
        if (!superView)
            delete view;
        return nullptr;
    }
    view->FinishCreateTree();
    LinkListensTo(view, root);
    return view;
}

void ReportRefusal(const std::string& error) {
    g_printerr("Pelorix: %s\n", error.c_str());
}

} // namespace

// ---- Layout objects ----

std::string PXLayoutObject::Text(const char* name, const std::string& def) const {
    auto it = properties.find(name);
    // The default stands in for a missing property, not for an empty one: a property given without
    // text returns "".
    return it == properties.end() ? def : it->second;
}

// The caller owns the string. Null means that the property is missing, while an empty property
// gives an empty string, so callers can tell "no label" from "a blank label".
CFStringRef PXLayoutObject::CopyCFText(const char* name) const {
    auto it = properties.find(name);
    return it == properties.end()
               ? nullptr
               : CFStringCreateWithCString(nullptr, it->second.c_str(), kCFStringEncodingUTF8);
}

SInt32 PXLayoutObject::Number(const char* name, SInt32 def) const {
    auto it = properties.find(name);
    if (it == properties.end())
        return def;
    const char* text = it->second.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number look bad.
    errno = 0;
    // Base 0 reads "0x10" as 16 and "010" as 8.
    const long long v = std::strtoll(text, &end, 0);
    // The whole text has to be a number: "12px", an empty text or a value outside 32 bits gives
    // the default, not a part of the number.
    if (errno || end == text || *end || v < INT32_MIN || v > INT32_MAX)
        return def;
    return SInt32(v);
}

Boolean PXLayoutObject::Flag(const char* name, Boolean def) const {
    // The spellings listed here are matched exactly. Anything else, such as "TRUE" or an empty
    // text, gives the default, as a missing property does.
    const std::string text = Text(name);
    if (text == "True" || text == "true" || text == "1" || text == "yes")
        return true;
    if (text == "False" || text == "false" || text == "0" || text == "no")
        return false;
    return def;
}

PaneIDT PXLayoutObject::Code(const char* name, PaneIDT def) const {
    UInt32 code = 0;
    // A missing property comes from Text as an empty string, which ParseCode refuses, so missing
    // and malformed codes both end in the default.
    return ParseCode(Text(name), &code) ? PaneIDT(code) : def;
}

std::vector<PaneIDT> PXLayoutObject::Codes(const char* name) const {
    std::vector<PaneIDT> codes;
    gchar** words = g_strsplit_set(Text(name).c_str(), " \t\n", -1);
    for (gchar** word = words; *word; ++word) {
        UInt32 code = 0;
        // Empty words from repeated white space and words that are no code are left out, so the
        // result can be shorter than the list in the layout.
        if (**word && ParseCode(*word, &code))
            codes.push_back(PaneIDT(code));
    }
    g_strfreev(words);
    return codes;
}

PXDataBrowserLayout PXReadDataBrowserLayout(const PXLayoutObject& object) {
    PXDataBrowserLayout layout;
    for (const PXLayoutItem& item : object.items) {
        // The item's attributes read as an object's properties are.
        PXLayoutObject attributes;
        // Copying the attributes into a bare object lets Code, Flag and Number read them with the
        // same defaults and checks as properties.
        attributes.properties = item.attributes;
        LDataBrowserColumn column;
        column.property = DataBrowserPropertyID(attributes.Code("property", 0));
        column.title = item.text;
        column.showsIcon = attributes.Flag("shows-icon", false);
        column.editable = attributes.Flag("editable", false);
        // Limited to 0 to 4000 while still 32 bits wide: 70000 becomes 4000, where a cast to
        // SInt16 first would have wrapped it to 4464.
        column.width = SInt16(std::clamp(attributes.Number("width", 0), SInt32(0), SInt32(4000)));
        layout.columns.push_back(column);
    }
    layout.sortProperty = DataBrowserPropertyID(object.Code("sort", 0));
    layout.selectionFlags = object.Flag("single-selection", false) ? kDataBrowserSelectOnlyOne : 0;
    return layout;
}

// ---- Registry and reading ----

void PXRegisterPaneClass(ClassIDT classID, PXPaneCreator creator) {
    // The standard classes go in first, so a class registered here under a standard ID replaces
    // the standard creator instead of being overwritten by it later.
    RegisterStandardPaneClasses();
    PaneClasses()[classID] = creator;
}

Boolean PXIsPaneClassRegistered(ClassIDT classID) {
    RegisterStandardPaneClasses();
    return PaneClasses().count(classID) != 0;
}

OSStatus PXParseLayout(const std::string& text, PXLayoutObject* root, std::string* error) {
    RegisterStandardPaneClasses();
    LayoutParse p;
    GMarkupParser parser = {LayoutStart, LayoutEnd, LayoutText, nullptr, nullptr};
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &p, nullptr);
    GError* failure = nullptr;
    // The size is tested before the parser sees the text. If that test fails no GError is made,
    // which is how the message below tells the two cases apart. The end call catches a document
    // that stops with elements still open.
    const bool parsed =
        text.size() <= kMaxLayoutSize &&
        g_markup_parse_context_parse(context, text.data(), gssize(text.size()), &failure) &&
        g_markup_parse_context_end_parse(context, &failure);
    g_markup_parse_context_free(context);
    if (!parsed) {
        *error = failure ? failure->message : "the layout is too big";
        if (failure)
            g_error_free(failure);
        return kPXLayoutRefusedErr;
    }
    // Well-formed markup without a single object element gets this far, since unknown elements are
    // no error.
    if (!p.haveRoot) {
        *error = "the layout holds no object";
        return kPXLayoutRefusedErr;
    }
    std::set<PaneIDT> seen;
    // The result is moved to the caller after this check, so on a refusal *root keeps what it
    // held.
    if (!CheckObject(p.root, seen, error))
        return kPXLayoutRefusedErr;
    *root = std::move(p.root);
    return noErr;
}

OSStatus PXReadLayout(ResIDT id, PXLayoutObject* root, std::string* error) {
    const std::string resources = PXGetBundleResourcesPath();
    const std::string path = resources + "/Layouts/" + std::to_string(id) + ".ui";
    gchar* contents = nullptr;
    gsize length = 0;
    // Layout 218 is read from Layouts/218.ui in the bundle's resources. A file that cannot be read
    // returns resNotFound, and one that can be read but not accepted returns the parser's error,
    // so callers can tell them apart.
    if (resources.empty() || !g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        *error = "layout " + std::to_string(id) + " is missing (" + path + ")";
        return resNotFound;
    }
    const std::string text(contents, length);
    g_free(contents);
    const OSStatus err = PXParseLayout(text, root, error);
    if (err != noErr)
        *error = "layout " + std::to_string(id) + " refused: " + *error;
    return err;
}

LLayoutWindow* PXMakeLayoutWindow(ResIDT id, std::string* error) {
    std::string why;
    LView* view = BuildLayout(id, nullptr, &why);
    // A null view gives a null window as well, and the reason is then already in why.
    auto* window = dynamic_cast<LLayoutWindow*>(view);
    if (view && !window) {
        why = "layout " + std::to_string(id) + " is no window";
        // The layout was sound but its root is another kind of view; it has no superview, so it is
        // deleted here.
        delete view;
    }
    if (!window)
        ReportRefusal(why);
    // Written on success too, when it becomes empty, so an old message in the caller's string does
    // not survive.
    if (error)
        *error = why;
    return window;
}

// The panel belongs to superView from the time it is built, so the caller must not delete it
// separately.
LView* PXMakePanel(ResIDT id, LView* superView, std::string* error) {
    std::string why;
    LView* panel = superView ? BuildLayout(id, superView, &why) : nullptr;
    if (!panel)
        ReportRefusal(why);
    if (error)
        *error = why;
    return panel;
}

// ---- The window ----

namespace {

gboolean OnLayoutWindowDelete(GtkWidget*, GdkEvent*, gpointer window) {
    // AttemptClose may delete the window object, so it is not touched afterwards. TRUE tells GTK
    // that the event is dealt with, which keeps it from destroying the widget a second way.
    static_cast<LLayoutWindow*>(static_cast<LPane*>(window))->AttemptClose();
    return TRUE;
}

} // namespace

namespace {

// Where a window is made before it is placed, and the size it has until its
// panes are laid out.
constexpr Rect kFirstBounds = {100, 100, 200, 300};
constexpr WindowAttributes kLayoutWindowAttributes =
    kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute;

} // namespace

LLayoutWindow::LLayoutWindow(const PXLayoutObject& object, WindowClass windowClass) {
    SetPaneID(object.paneID);
    WindowRef window = nullptr;
    if (PXCreateToolkitWindow(windowClass, kLayoutWindowAttributes, &kFirstBounds, &window) !=
        noErr)
        throw ExceptionCode(err_NilPointer);
    mAttributes = windAttr_Regular | windAttr_Enabled;
    // The window is adopted before the title is set below, because SetCFDescriptor works through
    // mMacWindowP.
    AdoptMacWindow(window);
    mEnabled = triState_On;
    GtkWidget* widget = GTK_WIDGET(PXGetWindowToolkitWidget(window));
    SetCFDescriptor(CFRef<CFStringRef>(object.CopyCFText("label")));
    // A GTK window holds one child, so this box takes the panes: 6 pixels between them and 12
    // around them. PackWidget reaches it through GetContentWidget.
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_container_add(GTK_CONTAINER(widget), content);
    mContent = content;
    g_signal_connect(widget, "delete-event", G_CALLBACK(OnLayoutWindowDelete),
                     static_cast<LPane*>(this));
}

LLayoutWindow::~LLayoutWindow() {
    // The panes go first: their widgets' signals are cut before the window's
    // widgets are destroyed.
    DeleteSubPanes();
}

void LLayoutWindow::ShowPanes() {
    gtk_widget_show_all(GTK_WIDGET(mContent));
}

void LLayoutWindow::FitToContent() {
    GtkRequisition natural{};
    // The panes are shown before they are measured, because a GTK box leaves hidden children out
    // of its size. The natural size is used, with at least 1 in either direction for the resize.
    ShowPanes();
    gtk_widget_get_preferred_size(GTK_WIDGET(mContent), nullptr, &natural);
    ResizeWindowTo(SInt16(std::max(natural.width, 1)), SInt16(std::max(natural.height, 1)));
}

void LLayoutWindow::Show() {
    // Fitting comes first so that the window appears at the size of its panes and not at
    // kFirstBounds; it is repeated whenever the window is shown.
    FitToContent();
    LWindow::Show();
}

void LLayoutWindow::Select() {
    if (!IsVisible())
        Show();
    LWindow::Select();
}

CFStringRef LLayoutWindow::CopyCFDescriptor() const {
    CFStringRef title = nullptr;
    // A failed call and a null title both give an empty string, so callers need no special case;
    // they release the result either way.
    if (CopyWindowTitleAsCFString(mMacWindowP, &title) != noErr || !title)
        return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    return title;
}

void LLayoutWindow::SetCFDescriptor(CFStringRef title) {
    SetWindowTitleWithCFString(mMacWindowP, title);
}

void LLayoutWindow::AttemptClose() {
    // The window must have been made with new, and a caller must not use it after this returns.
    delete this;
}

unsigned long LLayoutWindow::GetXWindowID() const {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(PXGetWindowToolkitWidget(mMacWindowP)));
    // The result is 0 until the widget has been realized, and also on a display that is not X11,
    // such as Wayland.
    return window && GDK_IS_X11_WINDOW(window) ? gdk_x11_window_get_xid(window) : 0;
}

namespace {

LPane* FindPaneHolding(LPane* pane, GtkWidget* focus) {
    // The panes inside are asked before the view itself, so the innermost pane that holds the
    // focus wins and a view answers for itself when none of its panes does.
    if (auto* view = dynamic_cast<LView*>(pane))
        for (LPane* sub : view->GetSubPanes())
            if (LPane* found = FindPaneHolding(sub, focus))
                return found;
    auto* widget = static_cast<GtkWidget*>(pane->GetWidget());
    // The ancestor test is needed because the focus can be on a widget inside the pane's own one,
    // such as a list within its scroller.
    return widget && (widget == focus || gtk_widget_is_ancestor(focus, widget)) ? pane : nullptr;
}

} // namespace

LPane* PXFindFocusedPane(LLayoutWindow* window) {
    auto* widget = static_cast<GtkWidget*>(PXGetWindowToolkitWidget(window->GetMacWindow()));
    GtkWidget* focus = widget ? gtk_window_get_focus(GTK_WINDOW(widget)) : nullptr;
    return focus ? FindPaneHolding(window, focus) : nullptr;
}

Boolean PXGetPaneGlobalRect(LPane* pane, Rect* bounds) {
    GtkWidget* widget = pane ? GTK_WIDGET(pane->GetWidget()) : nullptr;
    // An unmapped widget has no place on the screen. On this return and the next one *bounds is
    // left unchanged.
    if (!widget || !bounds || !gtk_widget_get_mapped(widget))
        return false;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GdkWindow* window = gtk_widget_get_window(top);
    int x = 0, y = 0, originX = 0, originY = 0;
    if (!window || !gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y))
        return false;
    // The widget's place in its toplevel is added to the toplevel's place on the screen. With the
    // origin at 200, 100, the widget at 12, 40 and a size of 80 by 24, left is 212, top 140, right
    // 292 and bottom 164.
    gdk_window_get_origin(window, &originX, &originY);
    GtkAllocation size{};
    gtk_widget_get_allocation(widget, &size);
    *bounds = Rect{SInt16(originY + y), SInt16(originX + x), SInt16(originY + y + size.height),
                   SInt16(originX + x + size.width)};
    return true;
}
