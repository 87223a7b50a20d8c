// Layouts of the settings windows and their panels: one file per layout ID,
// Layouts/<id>.ui in the bundle's Resources, written as GtkBuilder files
// are: nested <object class="..." id="..."> elements with <property>
// elements and <child> wrappers. An object's class is the four-character
// class identifier a pane class is registered under; its id is its pane ID
// (a four-character code, usually the property code the control edits, or
// a decimal number; no id means pane ID 0). The outermost object is the
// window or the panel itself.
//
// Properties read by the classes the layer registers:
//   label          a control's title, a caption's text, or the accessible
//                  name of a control without a title; a window's title
//   value, min, max  a control's value and range (whole numbers)
//   message        the value message, when it is not the pane ID
//   icon           a button's icon: a file among the bundle's resources
//   toggles        True for a bevel button that stays pressed
//   orientation    "horizontal" for a plain view laid out in a row
//   control, trigger  a value group view's control and trigger value
//   command        a command group view's command number
//   panels         a multi-panel view's panel layout IDs, in panel order
//   colour         a colour button's colour, "#rrggbb"
//   texture        an image well's texture number (a texture well)
//   listens-to     the pane IDs the window or panel listens to ('RidL')
//   sensitive, visible  False for a pane that starts disabled or hidden
//   sort           a list's sort column, by its property code
//   single-selection  True for a list that selects one row at most
//   drags-out      True for a list whose rows are dragged out
// and a pop-up menu's or a toolbar's <items><item icon="...">Text</item>; a
// list's columns are its items: <item property="Name" shows-icon="True"
// editable="True" width="160">Title</item>.
//
// A layout that names a class nobody registered, or gives one pane ID to
// two panes, is refused with an error saying which: a window is never made
// half from a layout that is wrong.
#pragma once

#include "platform/ui/Broadcasters.h"
#include "platform/ui/DataBrowsers.h"
#include "platform/ui/Views.h"

#include <map>
#include <string>
#include <vector>

// A layout that cannot be used (malformed, an unknown class, a duplicate
// pane ID); resNotFound when there is no layout of that ID.
constexpr OSStatus kPXLayoutRefusedErr = -199;

struct PXLayoutItem {
    std::string text;
    std::string icon;
    // Every attribute the item element has (a list column's property,
    // editable, shows-icon, width), by name.
    std::map<std::string, std::string> attributes;
};

struct PXLayoutObject {
    ClassIDT classID = 0;
    PaneIDT paneID = PaneIDT_Undefined;
    std::map<std::string, std::string> properties;
    std::vector<PXLayoutItem> items;
    std::vector<PXLayoutObject> children;

    // The property's text; def when absent.
    std::string Text(const char* name, const std::string& def = std::string()) const;
    // The property as a new string (the caller releases it); null when absent.
    CFStringRef CopyCFText(const char* name) const;
    // A whole number; def when absent or not a number.
    SInt32 Number(const char* name, SInt32 def) const;
    // True/False (also 1/0, yes/no); def when absent.
    Boolean Flag(const char* name, Boolean def) const;
    // A four-character code or a number (a pane ID); def when absent.
    PaneIDT Code(const char* name, PaneIDT def) const;
    // A list of such codes separated by blanks.
    std::vector<PaneIDT> Codes(const char* name) const;
};

// A list's columns, sort column and selection as its object gives them.
struct PXDataBrowserLayout {
    std::vector<LDataBrowserColumn> columns;
    DataBrowserPropertyID sortProperty = 0;
    UInt32 selectionFlags = 0;
};
PXDataBrowserLayout PXReadDataBrowserLayout(const PXLayoutObject& object);
// Makes a list of the object's class from its layout (its columns, sort
// column, selection and dragging out).
template <typename List> List* PXMakeDataBrowser(const PXLayoutObject& object) {
    const PXDataBrowserLayout layout = PXReadDataBrowserLayout(object);
    auto* list =
        new List(object.paneID, layout.columns, layout.sortProperty, layout.selectionFlags);
    list->SetDragsOut(object.Flag("drags-out", false));
    return list;
}

// Makes the pane of an object, without its children; null when it cannot.
typedef LPane* (*PXPaneCreator)(const PXLayoutObject& object);
void PXRegisterPaneClass(ClassIDT classID, PXPaneCreator creator);
Boolean PXIsPaneClassRegistered(ClassIDT classID);
template <typename T> void PXRegisterPaneClass_() {
    PXRegisterPaneClass(T::class_ID,
                        [](const PXLayoutObject& object) -> LPane* { return new T(object); });
}

// Reads and checks layout id: noErr, resNotFound, or kPXLayoutRefusedErr
// with the reason in error.
OSStatus PXReadLayout(ResIDT id, PXLayoutObject* root, std::string* error);
// The same for the text of a layout.
OSStatus PXParseLayout(const std::string& text, PXLayoutObject* root, std::string* error);

// The window of layout id, built, finished (every pane's FinishCreateSelf,
// then the window's listens-to linking) and not yet shown; null, with the
// reason in error (also written to the program's error output), when the
// layout is missing or refused or its root is no window.
class LLayoutWindow;
LLayoutWindow* PXMakeLayoutWindow(ResIDT id, std::string* error);
// A panel of layout id made inside the view, finished and linked as a
// window is; null with the reason when it cannot be made.
LView* PXMakePanel(ResIDT id, LView* superView, std::string* error);

// A settings window: one of the program's windows (a document window made
// by PXCreateToolkitWindow, in the program's window list, order and
// placements) holding the panes of its layout in a column. It listens to the
// panes its layout names and broadcasts to whoever listens to it (its
// panels).
class LLayoutWindow : public LWindow, public LListener, public LBroadcaster {
public:
    // A palette is made of the utility class: it floats above the docks.
    explicit LLayoutWindow(const PXLayoutObject& object,
                           WindowClass windowClass = kDocumentWindowClass);
    ~LLayoutWindow() override;

    // Shows the window at the size its panes ask for.
    void Show() override;
    // Shows the window and brings it to the front, active.
    void Select() override;
    CFStringRef CopyCFDescriptor() const override;
    void SetCFDescriptor(CFStringRef title) override;
    void ListenToMessage(MessageT, void*) override {}
    // The user asked the window to close (its close box): the default
    // deletes the window.
    virtual void AttemptClose();
    // The widget the window's panes go in.
    void* GetContentWidget() const { return mContent; }
    // The X window's id once shown (0 before).
    unsigned long GetXWindowID() const;
    // Sizes the window to what its panes ask for now.
    void FitToContent();
    // Shows the panes (those not hidden) without sizing the window.
    void ShowPanes();

private:
    void* mContent = nullptr;
};

// Where the pane's widget is shown, in global coordinates; false while it
// is not shown.
Boolean PXGetPaneGlobalRect(LPane* pane, Rect* bounds);

// The innermost pane of the window whose widget holds its keyboard focus, or
// holds the widget that does; null when no pane does.
LPane* PXFindFocusedPane(LLayoutWindow* window);
