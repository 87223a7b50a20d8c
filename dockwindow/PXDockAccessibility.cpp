/*
 * Answers the accessibility events of a dock window in two steps: it works out which part the
 * event's element stands for, then chooses by event kind between attributes, names, children and a
 * press. An element carries just a window and an identifier, so the part is looked up again for
 * each event, and one that has gone is refused. Attribute values and child elements are made as
 * owned Core Foundation references and end in AnswerWith, which puts them in the event and
 * releases them. A null value is how the copying functions say there is no answer.
 */
#include "dockwindow/PXDockAccessibility.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXBundles.h"
#include "foundation/PXStrings.h"
#include "items/PXAccessibilityObjects.h"
#include "items/PXOpening.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotHitTesting.h"
#include "items/PXSlotResolving.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <cmath>

namespace {

// The role descriptions (string list 143): 1 a button, 2 to 8 the item kinds.
constexpr SInt16 kRoleDescriptionsID = 143;
constexpr SInt16 kButtonDescription = 1;

// The part of the dock an event is about.
struct Part {
    // Decides which other fields count: a slot uses position and layer, a tab uses layer alone,
    // and the window and the minimised dock use neither.
    enum Kind { kWindow, kSlot, kTab, kDock } kind = kWindow;
    SlotPosition position = 0;
    SInt16 layer = 0;
};

// Item kinds, tested in this order.
struct ItemKind {
    const char* subrole;
    // An index into string list 143. A trash slot, for example, answers AXTrashDockItem as its
    // subrole and string 3 as its role description, so this number must stay in step with the
    // list.
    SInt16 description;
};
constexpr ItemKind kApplicationItem{"AXApplicationDockItem", 2};
constexpr ItemKind kTrashItem{"AXTrashDockItem", 3};
constexpr ItemKind kURLItem{"AXURLDockItem", 4};
constexpr ItemKind kWindowDockItem{"AXWindowDockItem", 5};
constexpr ItemKind kClippingItem{"AXClippingDockItem", 6};
constexpr ItemKind kFolderItem{"AXFolderDockItem", 7};
constexpr ItemKind kDocumentItem{"AXDocumentDockItem", 8};

// The first test that fits wins, so a slot with an application's file type is an application item
// whatever the later tests would say. The part must name a filled slot, which FindPart has already
// checked for parts that come from an event.
ItemKind KindOfItem(DockHandle dock, const Part& part) {
    const SlotRecord* slot = GetSlotRecord(dock, part.position, part.layer);
    if (IsApplicationFileType(slot->fileType))
        return kApplicationItem;
    if (IsTrashSlot(dock, part.position, part.layer))
        return kTrashItem;
    if (IsURLSlot(dock, part.position, part.layer))
        return kURLItem;
    if (IsWindowItemSlot(dock, part.position, part.layer))
        return kWindowDockItem;
    if (IsClippingSlot(dock, part.position, part.layer))
        return kClippingItem;
    // Both type and creator must match: a "fold" slot whose creator is not "MACS" falls through
    // and is told as a document.
    if ((slot->fileType == FourCC("fold") || slot->fileType == FourCC("disk")) &&
        slot->creator == FourCC("MACS"))
        return kFolderItem;
    return kDocumentItem;
}

bool IsApplicationItem(DockHandle dock, const Part& part) {
    return IsApplicationFileType(GetSlotRecord(dock, part.position, part.layer)->fileType);
}

// A file item (one with an alias) or a URL item.
bool RefersToFile(DockHandle dock, const Part& part) {
    const SlotRecord* slot = GetSlotRecord(dock, part.position, part.layer);
    return slot->urlItem || slot->alias;
}

WindowRef WindowOf(DockHandle dock) {
    return (*dock)->window ? GetDockWindowRef((*dock)->window) : nullptr;
}

// A closed drawer also has minimised set but does not count here, so it is still searched by its
// tabs and slots and is not treated as one button.
bool IsMinimisedDock(DockHandle dock) {
    return (*dock)->minimised && !(*dock)->isDrawer;
}

// Which part the event's element names; false when it has none or names a
// slot, layer or dock that is gone (or not this dock's).
bool FindPart(DockHandle dock, ApplicationEventRef event, Part* part) {
    AXUIElementRef element = nullptr;
    // Identifiers are looked up for this dock only, so an element that belongs to another window
    // is turned away before its identifier is read.
    if (GetEventParameter(event, kEventParamAccessibleObject, typeCFTypeRef, nullptr,
                          sizeof element, nullptr, &element) != noErr ||
        !element || AXUIElementGetHIObject(element) != WindowOf(dock))
        return false;
    UInt64 identifier = 0;
    AXUIElementGetIdentifier(element, &identifier);
    DockHandle found = nullptr;
    switch (AccessibilityIdentifierKind(identifier)) {
    case 0:
        part->kind = Part::kWindow;
        // Identifier 0 is the window itself, the value CopyElement and the AXParent attribute use
        // to make its element. Any other identifier of kind 0 names nothing.
        return identifier == 0;
    case kSlotElementKind:
        part->kind = Part::kSlot;
        // An assistive program may hold an element long after it was handed out. The lookup must
        // therefore still succeed, lead to this dock and find the slot filled; otherwise the event
        // goes unanswered.
        return FindSlotForAccessibilityID(identifier, &found, &part->position, &part->layer) &&
               found == dock && !IsSlotEmpty(dock, part->position, part->layer);
    case kLayerTabElementKind:
        part->kind = Part::kTab;
        return FindLayerForAccessibilityID(identifier, &found, &part->layer) && found == dock;
    case kDockElementKind:
        part->kind = Part::kDock;
        return FindDockForAccessibilityID(identifier, &found) && found == dock;
    default:
        return false;
    }
}

// The reverse of FindPart: makes the element whose identifier leads back to this part. The caller
// owns the result and passes it to AnswerWith.
AXUIElementRef CopyElement(DockHandle dock, const Part& part) {
    switch (part.kind) {
    case Part::kSlot:
        return CopySlotAccessibilityElement(dock, part.position, part.layer);
    case Part::kTab:
        return CopyLayerTabAccessibilityElement(dock, part.layer);
    case Part::kDock:
        return CopyDockAccessibilityElement(dock);
    default:
        return AXUIElementCreateWithHIObjectAndIdentifier(WindowOf(dock), 0);
    }
}

// Puts the value (which the event then holds) as the parameter and lets the
// caller's reference go; eventNotHandledErr when there is no value.
OSStatus AnswerWith(ApplicationEventRef event, EventParamName name, CFTypeRef value) {
    // Takes over the caller's reference before anything can return, so it is released on both the
    // failing and the successful way out. Callers must therefore pass an owned value, never a
    // borrowed one.
    const CFRef<CFTypeRef> held(value);
    if (!held)
        return eventNotHandledErr;
    return SetEventParameter(event, name, typeCFTypeRef, sizeof value, &value);
}

// ---- The parts' rectangles ----------------------------------------------------

// The part's rectangle in global coordinates; false when it has none.
bool GetPartRect(DockHandle dock, const Part& part, Rect* rect) {
    // The minimised dock is its whole window, and the window's structure bounds are already
    // global, so this case must not go through the offset below.
    if (part.kind == Part::kDock)
        return GetWindowBounds(WindowOf(dock), kWindowStructureRgn, rect) == noErr;
    const OSStatus err = part.kind == Part::kSlot
                             ? GetSlotRect(dock, part.position, rect)
                             : GetLayerTabRect(dock, part.layer, rect, nullptr);
    if (err != noErr)
        return false;
    // Slot and tab rectangles are relative to the window's port. With the port at left 300, top
    // 400, a slot at left 10, top 20 is moved to left 310, top 420.
    const Rect port = GetDockWindowGlobalPortRect(dock);
    OffsetRect(rect, port.left, port.top);
    return true;
}

CFTypeRef CopyPosition(DockHandle dock, const Part& part) {
    Rect r{};
    if (!GetPartRect(dock, part, &r))
        return nullptr;
    const CGPoint place{CGFloat(r.left), CGFloat(r.top)};
    return AXValueCreate(kAXValueCGPointType, &place);
}

CFTypeRef CopySize(DockHandle dock, const Part& part) {
    Rect r{};
    if (!GetPartRect(dock, part, &r))
        return nullptr;
    // The offset to global coordinates cancels out in the differences: left 310 and right 358 give
    // a width of 48.
    const CGSize size{CGFloat(r.right - r.left), CGFloat(r.bottom - r.top)};
    return AXValueCreate(kAXValueCGSizeType, &size);
}

// ---- Attributes -------------------------------------------------------------------

bool Is(CFStringRef a, CFStringRef b) {
    return CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

// Slots, tabs and the dock each have their own source for the name. A failed copy gives null,
// which the client sees as an attribute without a value; on success release passes the reference
// on to the caller.
CFStringRef CopyTitle(DockHandle dock, const Part& part) {
    CFRef<CFStringRef> name;
    OSStatus err = paramErr;
    if (part.kind == Part::kSlot)
        err = CopySlotDisplayName(dock, part.position, part.layer, true, true, name.adopt());
    else if (part.kind == Part::kTab)
        err = CopyLayerName(dock, part.layer, name.adopt());
    else
        err = CopyDockName(dock, name.adopt());
    return err != noErr ? nullptr : name.release();
}

CFStringRef CopyRoleDescription(DockHandle dock, const Part& part) {
    if (part.kind == Part::kSlot)
        return CopyIndStringAsCFString(kRoleDescriptionsID, KindOfItem(dock, part).description);
    // The system's own wording for a button is preferred; string 1 of the list stands in when the
    // system has none. Slots never get here, as their description depends on the item kind.
    if (CFStringRef system = HICopyAccessibilityRoleDescription(CFSTR("AXButton"), nullptr))
        return system;
    return CopyIndStringAsCFString(kRoleDescriptionsID, kButtonDescription);
}

// The URL item's URL, or the file URL of the item resolved without asking
// the user.
CFTypeRef CopyItemURL(DockHandle dock, const Part& part) {
    const SlotRecord* slot = GetSlotRecord(dock, part.position, part.layer);
    // The stored URL belongs to the slot, so it is retained to give the caller a reference of its
    // own. A URL item without a URL has no value and is not resolved as a file.
    if (slot->urlItem)
        return slot->url ? CFRetain(slot->url) : nullptr;
    FSRef file{};
    Boolean changed = false;
    if (ResolveSlotToFile(dock, part.position, part.layer, &file, &changed, false) != noErr)
        return nullptr;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &file));
    // CFURLGetString returns a string owned by the URL, which is released on return, so the string
    // needs its own retain to outlive it.
    return url ? CFRetain(CFURLGetString(url)) : nullptr;
}

CFStringRef NewString(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

// The two constants are retained because AnswerWith releases whatever it is given.
CFTypeRef CopyBoolean(bool value) {
    return CFRetain(value ? kCFBooleanTrue : kCFBooleanFalse);
}

// The attributes a part lists, in order.
void AppendAttributeNames(DockHandle dock, const Part& part, CFMutableArrayRef names) {
    const bool slot = part.kind == Part::kSlot;
    for (CFStringRef name :
         {CFSTR("AXRole"), CFSTR("AXSubrole"), CFSTR("AXRoleDescription"), CFSTR("AXTitle"),
          CFSTR("AXParent"), CFSTR("AXPosition"), CFSTR("AXSize"), CFSTR("AXSelected")})
        if (slot || (!Is(name, CFSTR("AXSubrole")) && !Is(name, CFSTR("AXSelected"))))
            CFArrayAppendValue(names, name);
    // These two names are added under the same conditions that CopyPartAttribute tests before
    // answering them. Change both places together, or a client will be offered a name that gets no
    // answer.
    if (slot && IsApplicationItem(dock, part))
        CFArrayAppendValue(names, CFSTR("AXIsApplicationRunning"));
    if (slot && RefersToFile(dock, part))
        CFArrayAppendValue(names, CFSTR("AXURL"));
}

// A tab says it is a tab among buttons, so that toolkits can show it as one.
constexpr const char* kTabSubrole = "AXTabButton";

// Returns an owned value, or null both for an unknown name and for a known one without a value;
// the client cannot tell these apart. The part is never the window here, as AnswerNamedAttribute
// sends that to CopyWindowAttribute.
CFTypeRef CopyPartAttribute(DockHandle dock, const Part& part, CFStringRef name) {
    const bool slot = part.kind == Part::kSlot;
    if (Is(name, CFSTR("AXRole")))
        return NewString(slot ? "AXDockItem" : "AXButton");
    if (Is(name, CFSTR("AXSubrole")))
        return slot                      ? NewString(KindOfItem(dock, part).subrole)
               : part.kind == Part::kTab ? NewString(kTabSubrole)
                                         : nullptr;
    if (Is(name, CFSTR("AXRoleDescription")))
        return CopyRoleDescription(dock, part);
    if (Is(name, CFSTR("AXTitle")))
        return CopyTitle(dock, part);
    // The tree is flat: slots, tabs and the minimised dock are all direct children of the window
    // element, and a slot does not have its layer's tab as parent.
    if (Is(name, CFSTR("AXParent")))
        return AXUIElementCreateWithHIObjectAndIdentifier(WindowOf(dock), 0);
    if (Is(name, CFSTR("AXPosition")))
        return CopyPosition(dock, part);
    if (Is(name, CFSTR("AXSize")))
        return CopySize(dock, part);
    if (slot && Is(name, CFSTR("AXSelected")))
        return CopyBoolean(IsSlotSelected(dock, part.position, part.layer));
    // The slot counts as running when it is a process slot. For items that are not applications
    // the name falls through to null, so they do not answer false.
    if (slot && Is(name, CFSTR("AXIsApplicationRunning")) && IsApplicationItem(dock, part))
        return CopyBoolean(IsProcessSlot(dock, part.position, part.layer));
    if (slot && Is(name, CFSTR("AXURL")) && RefersToFile(dock, part))
        return CopyItemURL(dock, part);
    return nullptr;
}

// Only the children and the title are answered for the window; every other attribute comes back as
// null and so as not handled.
CFTypeRef CopyWindowAttribute(DockHandle dock, CFStringRef name) {
    if (Is(name, CFSTR("AXChildren")) || Is(name, CFSTR("AXVisibleChildren")))
        return CopyDockAccessibilityChildren(dock);
    if (Is(name, CFSTR("AXTitle"))) {
        CFStringRef title = nullptr;
        return CopyDockName(dock, &title) == noErr ? title : nullptr;
    }
    return nullptr;
}

OSStatus AnswerNamedAttribute(DockHandle dock, const Part& part, ApplicationEventRef event) {
    CFStringRef name = nullptr;
    if (GetEventParameter(event, kEventParamAccessibleAttributeName, typeCFStringRef, nullptr,
                          sizeof name, nullptr, &name) != noErr ||
        !name)
        return eventNotHandledErr;
    return AnswerWith(event, kEventParamAccessibleAttributeValue,
                      part.kind == Part::kWindow ? CopyWindowAttribute(dock, name)
                                                 : CopyPartAttribute(dock, part, name));
}

// Kinds 21 and 41: fills the array the event carries.
OSStatus AnswerNames(DockHandle dock, const Part& part, ApplicationEventRef event,
                     EventParamName param) {
    CFMutableArrayRef names = nullptr;
    if (part.kind == Part::kWindow ||
        GetEventParameter(event, param, typeCFMutableArrayRef, nullptr, sizeof names, nullptr,
                          &names) != noErr ||
        !names)
        return eventNotHandledErr;
    // Every part but the window offers this one action, and Press accepts no other name.
    if (param == kEventParamAccessibleActionNames)
        CFArrayAppendValue(names, CFSTR("AXPress"));
    else
        AppendAttributeNames(dock, part, names);
    return noErr;
}

// ---- Children at a point and in focus -----------------------------------------------------

// The filled slot under the point, counting the whole cell.
bool HitFilledSlot(DockHandle dock, Point point, Part* part) {
    // Both settings are forced on for a single hit test and put back straight after it, before the
    // result is looked at, so a failed test leaves the dock's own settings as they were.
    const Boolean fullSlotClicking = (*dock)->fullSlotClicking;
    const Boolean slotsAreButtons = (*dock)->slotsAreButtons;
    (*dock)->fullSlotClicking = (*dock)->slotsAreButtons = true;
    Boolean hit = false;
    const OSStatus err =
        HitTestSlots(WindowOf(dock), point, false, &part->position, &part->layer, &hit);
    (*dock)->fullSlotClicking = fullSlotClicking;
    (*dock)->slotsAreButtons = slotsAreButtons;
    // The kind is set whatever the outcome, so the part may be used only when the result is true.
    part->kind = Part::kSlot;
    return err == noErr && hit && !IsSlotEmpty(dock, part->position, part->layer);
}

bool FindPartAtPoint(DockHandle dock, Point point, Part* part) {
    // A minimised dock has to be tested first: it is one button over its whole window, and its
    // tabs and slots must not be found.
    if (IsMinimisedDock(dock)) {
        Rect bounds{};
        part->kind = Part::kDock;
        return GetWindowBounds(WindowOf(dock), kWindowStructureRgn, &bounds) == noErr &&
               PtInRect(point, &bounds);
    }
    // Tabs come before slots, so a point on a tab is never given to a slot.
    if ((*dock)->layerTabs && FindLayerTabAtPoint(dock, point, &part->layer, false)) {
        part->kind = Part::kTab;
        return true;
    }
    return HitFilledSlot(dock, point, part);
}

OSStatus AnswerChildAtPoint(DockHandle dock, ApplicationEventRef event) {
    CGPoint location{};
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location,
                          nullptr, &location) != noErr)
        return eventNotHandledErr;
    // A Point holds the vertical coordinate first. Rounding is downwards, not towards zero, so
    // that points left of or above the origin land on the right pixel: x 100.7, y -0.5 becomes v
    // -1, h 100.
    const Point point{SInt16(std::floor(location.y)), SInt16(std::floor(location.x))};
    Part part;
    if (!FindPartAtPoint(dock, point, &part))
        return eventNotHandledErr;
    return AnswerWith(event, kEventParamAccessibleChild, CopyElement(dock, part));
}

OSStatus AnswerFocusedChild(DockHandle dock, ApplicationEventRef event) {
    Part part;
    if (IsMinimisedDock(dock)) {
        part.kind = Part::kDock;
    } else {
        part.layer = (*dock)->currentLayer;
        // The selected slot stands for the focus, the first one by row when several are selected.
        // With nothing selected in the current layer, the focus is that layer's tab.
        part.kind = FindFirstSelectedSlotByRow(dock, part.layer, &part.position) == noErr
                        ? Part::kSlot
                        : Part::kTab;
    }
    return AnswerWith(event, kEventParamAccessibleChild, CopyElement(dock, part));
}

// ---- Pressing -------------------------------------------------------------------------------

OSStatus Press(DockHandle dock, const Part& part, ApplicationEventRef event) {
    // Any action but AXPress is left unhandled, as is a press on the window. From there on the
    // status of the opening, layer switch or restore becomes the event's result.
    CFStringRef action = nullptr;
    if (part.kind == Part::kWindow ||
        GetEventParameter(event, kEventParamAccessibleActionName, typeCFStringRef, nullptr,
                          sizeof action, nullptr, &action) != noErr ||
        !action || !Is(action, CFSTR("AXPress")))
        return eventNotHandledErr;
    switch (part.kind) {
    case Part::kSlot:
        return OpenSlot(dock, part.position, part.layer, false);
    case Part::kTab:
        return SwitchToLayer(dock, part.layer, true, false);
    default:
        return SetDockBooleanProperty(dock, FourCC("pMIN"), false, false);
    }
}

// userData is the window, not the dock, and the dock is looked up at each event, so a window that
// no longer has one goes unanswered. The preference is read here too, so a change takes effect at
// the next event.
OSStatus DockAccessibilityHandler(ApplicationEventRef event, void* userData) {
    DockHandle dock = nullptr;
    if (!gPrefs.EnableDockAccessibility ||
        !GetDockFromWindow(static_cast<WindowRef>(userData), &dock))
        return eventNotHandledErr;
    return HandleDockAccessibilityEvent(dock, event);
}

} // namespace

OSStatus InstallDockAccessibilityHandler(WindowRef window) {
    return PXInstallAccessibilityHandler(window, DockAccessibilityHandler, window);
}

// Requires a dock that still has its window; FindPart compares the element's window with it, and a
// null one must not count as a match. The child queries go to the window alone because the parts
// have no children, while attributes, names and actions are sorted out by part further down.
OSStatus HandleDockAccessibilityEvent(DockHandle dock, ApplicationEventRef event) {
    Part part;
    if (!dock || !*dock || !WindowOf(dock) || !FindPart(dock, event, &part))
        return eventNotHandledErr;
    const bool window = part.kind == Part::kWindow;
    switch (GetEventKind(event)) {
    case kEventAccessibleGetChildAtPoint:
        return window ? AnswerChildAtPoint(dock, event) : eventNotHandledErr;
    case kEventAccessibleGetFocusedChild:
        return window ? AnswerFocusedChild(dock, event) : eventNotHandledErr;
    case kEventAccessibleGetAllAttributeNames:
        return AnswerNames(dock, part, event, kEventParamAccessibleAttributeNames);
    case kEventAccessibleGetNamedAttribute:
        return AnswerNamedAttribute(dock, part, event);
    case kEventAccessibleGetAllActionNames:
        return AnswerNames(dock, part, event, kEventParamAccessibleActionNames);
    case kEventAccessiblePerformNamedAction:
        return Press(dock, part, event);
    default:
        return eventNotHandledErr;
    }
}
