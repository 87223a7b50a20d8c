// Group views: a value view keeps the condition it last applied and acts
// only when a value message changes it.
#include "platform/ui/GroupViews.h"

#include <algorithm>
#include <vector>

// Switches a group of panes by a remembered condition or by a command's status. A value view looks
// its control up once in FinishCreateSelf, listens to it and applies the condition for its present
// value; after that ListenToMessage applies only flips. Command views sit in one shared list from
// constructor to destructor, and UpdateAll has them query the current target.
CValueGroupView::CValueGroupView(PaneIDT id, PaneIDT controlID, SInt32 triggerValue)
    : mControlID(controlID), mTriggerValue(triggerValue) {
    SetPaneID(id);
    mVisible = mEnabled = mActive = triState_On;
}

Boolean CValueGroupView::ConditionFor(SInt32 value) const {
    // With trigger -1 the values 3 and -1 both hold and 0 does not; with trigger 2 only 2 holds.
    return value == mTriggerValue || (mTriggerValue == kAnyNonZeroValue && value != 0);
}

void CValueGroupView::FinishCreateSelf() {
    LView* super = GetSuperView();
    mControl = super ? dynamic_cast<LControl*>(super->FindPaneByID(mControlID)) : nullptr;
    if (!mControl)
        return;
    mControl->AddListener(this);
    mCondition = ConditionFor(mControl->GetValue());
    // Applied without a comparison, since the initial mCondition says nothing yet about the
    // control.
    ApplyCondition(mCondition);
}

void CValueGroupView::ListenToMessage(MessageT message, void* ioParam) {
    if (message == msg_BroadcasterDied) {
        // The cast yields the broadcaster base's address, which can differ from the LControl's
        // own.
        if (ioParam && ioParam == static_cast<LBroadcaster*>(mControl))
            mControl = nullptr;
        return;
    }
    if (!mControl || message != mControl->GetValueMessage() || !ioParam)
        return;
    const Boolean holds = ConditionFor(*static_cast<SInt32*>(ioParam));
    if (holds == mCondition)
        return;
    mCondition = holds;
    ApplyCondition(holds);
}

namespace {

std::vector<CCommandGroupView*>& CommandGroupViews() {
    static std::vector<CCommandGroupView*> views;
    return views;
}

} // namespace

CCommandGroupView::CCommandGroupView(PaneIDT id, CommandT command) : mCommand(command) {
    SetPaneID(id);
    mVisible = mEnabled = mActive = triState_On;
    CommandGroupViews().push_back(this);
}

CCommandGroupView::~CCommandGroupView() {
    auto& views = CommandGroupViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void CCommandGroupView::UpdateFromCommandStatus() {
    LCommander* target = LCommander::GetTarget();
    if (mCommand == 0 || !target)
        return;
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    target->FindCommandStatus(mCommand, enabled, usesMark, mark, name);
    enabled ? Enable() : Disable();
}

void CCommandGroupView::UpdateAll() {
    if (!LCommander::GetUpdateCommandStatus())
        return;
    // Walks a copy, so a view registered during an update cannot invalidate the loop's iterators.
    for (CCommandGroupView* view : std::vector<CCommandGroupView*>(CommandGroupViews()))
        view->UpdateFromCommandStatus();
}
