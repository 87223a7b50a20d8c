// The dock options panels for when and how a dock shows itself: visibility
// ('VDOp': the show-for-application rule, its application list edited in
// place, translucency), hot keys ('HDOp', and 'SDOp', the same controls on
// another page), the window manager's workspaces and overviews ('EDOp') and
// the drawer ('DDOp').
//
// Most of their controls follow one pattern, so the panels describe them in
// tables: a check box per Boolean code, a radio group per enumerated code
// (one pane per enumerator, only the button turning on calls the setter),
// and sliders whose caption shows the value in words.
#pragma once

#include "settingsui/PXSettingsPanels.h"

#include <vector>

class TAppListDataBrowser;

// What a table-driven dock panel shows.
struct PXDockPanelTable {
    struct RadioButton {
        PaneIDT pane;
        OSType enumerator;
    };
    struct RadioGroup {
        OSType code;
        std::vector<RadioButton> buttons;
    };
    struct Slider {
        OSType code;
        PaneIDT caption;
        // The caption of a value (a new string the caller releases).
        CFStringRef (*captionOf)(SInt32 value);
    };
    // The codes in the order UpdateAllControls refreshes them.
    std::vector<OSType> order;
    std::vector<OSType> booleans;
    std::vector<RadioGroup> radios;
    std::vector<Slider> sliders;
    // The source name errors are reported under.
    const char* source;
};

class TDockTablePanel : public TSettingsPanel {
public:
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

protected:
    TDockTablePanel(const PXLayoutObject& object, const PXDockPanelTable& table)
        : TSettingsPanel(object), mTable(table) {}
    // Passes a status to the error report under the panel's source name and
    // throws it when it is an error.
    void Check(OSStatus err, SInt32 line) const;

    const PXDockPanelTable& mTable;
};

class TVisibilityDockOptionsView : public TDockTablePanel {
public:
    static constexpr ClassIDT class_ID = FourCC("VDOp");
    explicit TVisibilityDockOptionsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    // Clear removes the selected applications while the list has the
    // keyboard focus; Select All selects every one.
    Boolean ObeyPanelCommand(CommandT command, LPane* target) override;
    Boolean FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) override;
    // Delete removes the selected applications, Return and Enter choose
    // an application to add (instead of closing the window), while the list
    // has the keyboard focus; held down, they do not repeat.
    Boolean HandlePanelKey(const PXWindowInput& key, LPane* target) override;
    // Shown, the panel gives the list the keyboard focus.
    void ShowSelf() override;

private:
    TAppListDataBrowser* List();
    // The list's rows become the dock's list (with undo and the record for
    // scripting), and the rule is applied for the application in front.
    OSStatus StoreList();
    // Asks for an application and adds it to the list.
    OSStatus AddApplication();
    // Delete clicks Remove, Return and Enter click Add; true when the key
    // was one of them (a repeat is swallowed).
    Boolean ListKey(UInt8 character, Boolean repeat);
};

class THotKeysDockOptionsView : public TDockTablePanel {
public:
    static constexpr ClassIDT class_ID = FourCC("HDOp");
    explicit THotKeysDockOptionsView(const PXLayoutObject& object);

    void UpdatePropertyControl(OSType code) override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

protected:
    THotKeysDockOptionsView(const PXLayoutObject& object, const PXDockPanelTable& table)
        : TDockTablePanel(object, table) {}

private:
    // Runs the key-entry dialog on the dock's key of code and stores what
    // the user confirms; the program's hot keys are off meanwhile.
    OSStatus EnterHotKey(OSType code);
};

// The hot-key controls again, for a page of their own.
class TScriptDockOptionsView : public THotKeysDockOptionsView {
public:
    static constexpr ClassIDT class_ID = FourCC("SDOp");
    explicit TScriptDockOptionsView(const PXLayoutObject& object);
};

class TExposeDockOptionsView : public TDockTablePanel {
public:
    static constexpr ClassIDT class_ID = FourCC("EDOp");
    explicit TExposeDockOptionsView(const PXLayoutObject& object);
    // Only the controls the system offers can be used.
    void FinishCreateSelf() override;
};

class TDrawerDockOptionsView : public TDockTablePanel {
public:
    static constexpr ClassIDT class_ID = FourCC("DDOp");
    explicit TDrawerDockOptionsView(const PXLayoutObject& object);
};

// The drawer speed's caption: the seconds the drawer takes to slide out.
CFStringRef CopyDrawerSpeedCaption(SInt32 speed);
// A translucency's caption: the whole percent of 255.
CFStringRef CopyPercentCaption(SInt32 value);

// Makes the layout maker know the five panels.
void RegisterDockBehaviourPanels();
