// Views that enable, disable, show or hide the panes inside them together,
// following either the value of one control or the status of one command:
//
//   CEnableGroupView  ('EGrp')  enabled while the control's value meets the trigger
//   CDisableGroupView ('DGrp')  disabled while it does
//   CVisibleGroupView ('VGrp')  shown while it does
//   CCommandGroupView ('CGrp')  enabled while the command is
//
// The trigger is met when the control's value equals the trigger value, or,
// for the trigger -1, when the value is not 0. A value view finds its
// control by pane ID among its superview's panes when the layout is
// finished, and then follows the control's value messages; a control it
// cannot find leaves the view as the layout made it.
#pragma once

#include "platform/ui/Broadcasters.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Views.h"

// The trigger value that any non-zero value meets.
constexpr SInt32 kAnyNonZeroValue = -1;

class CValueGroupView : public LView, public LListener {
public:
    void FinishCreateSelf() override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    LControl* GetFollowedControl() const { return mControl; }

protected:
    CValueGroupView(PaneIDT id, PaneIDT controlID, SInt32 triggerValue);
    // Puts the condition into effect on the view.
    virtual void ApplyCondition(Boolean holds) = 0;

private:
    Boolean ConditionFor(SInt32 value) const;

    PaneIDT mControlID;
    LControl* mControl = nullptr;
    SInt32 mTriggerValue;
    Boolean mCondition = true;
};

class CEnableGroupView : public CValueGroupView {
public:
    static constexpr ClassIDT class_ID = FourCC("EGrp");
    CEnableGroupView(PaneIDT id, PaneIDT controlID, SInt32 triggerValue)
        : CValueGroupView(id, controlID, triggerValue) {}

protected:
    void ApplyCondition(Boolean holds) override { holds ? Enable() : Disable(); }
};

class CDisableGroupView : public CValueGroupView {
public:
    static constexpr ClassIDT class_ID = FourCC("DGrp");
    CDisableGroupView(PaneIDT id, PaneIDT controlID, SInt32 triggerValue)
        : CValueGroupView(id, controlID, triggerValue) {}

protected:
    void ApplyCondition(Boolean holds) override { holds ? Disable() : Enable(); }
};

class CVisibleGroupView : public CValueGroupView {
public:
    static constexpr ClassIDT class_ID = FourCC("VGrp");
    CVisibleGroupView(PaneIDT id, PaneIDT controlID, SInt32 triggerValue)
        : CValueGroupView(id, controlID, triggerValue) {}

protected:
    void ApplyCondition(Boolean holds) override { holds ? Show() : Hide(); }
};

// Follows the enabling of a command in the target's chain of commanders
// each time the menus' command status is asked again; command 0 never
// changes the view.
class CCommandGroupView : public LView {
public:
    static constexpr ClassIDT class_ID = FourCC("CGrp");
    CCommandGroupView(PaneIDT id, CommandT command);
    ~CCommandGroupView() override;
    // Enables or disables the view by the command's status now (nothing
    // without a command or a target).
    void UpdateFromCommandStatus();
    // The same for every command group view, while the class library asks
    // for the command status again.
    static void UpdateAll();

private:
    CommandT mCommand;
};
