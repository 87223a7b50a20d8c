/*
 * Shows the state of the version check and makes its button start, stop or reschedule one. That
 * state is shared with the checking code through gPrefs and the gVersionCheck globals; the panel
 * keeps no copy and reads it afresh in UpdateCheckStatus. This method runs from
 * UpdatePropertyControl, after a press of the button and from VersionCheckStatusChanged, so it may
 * be repeated freely and writes only texts that differ. CheckNowPressed changes the shared state,
 * and the display follows from it. FinishCreateSelf does the work needed once: disabling panes and
 * filling in the notice.
 */
#include "settingsui/PXUpdatePrefsPanel.h"

#include "app/PXInit.h"
#include "app/PXVersionCheck.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/locale/Locale.h"
#include "settings/PXPrefs.h"

#include <cmath>

namespace {

constexpr OSType kAutomaticChecks = FourCC("pSUP");
constexpr PaneIDT kLastCheckPane = FourCC("LUpS"), kNextCheckPane = FourCC("NUpS");
constexpr PaneIDT kStatusPane = FourCC("UpSt"), kCheckButton = FourCC("Swup");
constexpr PaneIDT kBusyPane = FourCC("Spin"), kSendsPane = FourCC("Priv");
// The panes that mean nothing where checks cannot be made.
constexpr PaneIDT kCheckPanes[] = {kAutomaticChecks, kCheckButton, kBusyPane, kNextCheckPane,
                                   kLastCheckPane,   kStatusPane,  kSendsPane};
// Texts of string list 131.
constexpr SInt16 kErrorStrings = 131;
constexpr SInt16 kStrCancel = 3, kStrCheckNow = 124, kStrChecking = 126, kStrNextCheck = 127,
                 kStrLastCheck = 128, kStrNever = 129, kStrNotScheduled = 130, kStrUpToDate = 133,
                 kStrNewerFound = 134, kStrCheckFailed = 135, kStrHostUnreachable = 136;
// The check's address: list 128, item 85.
constexpr SInt16 kAddressList = 128, kVersionAddress = 85;
// With Option held the next check comes in a minute; a check started by
// hand puts the next one a week later.
constexpr UInt32 kSoonTicks = 3600, kWeekTicks = 36288000;

// Seconds since 1904 as the date and the time with seconds.
CFStringRef CopyWhen(double seconds) {
    // Core Foundation's absolute time counts from 2001, so subtracting the constant converts the
    // 1904 count. The caller owns the result, which is null when either part could not be made.
    CFRef<CFStringRef> date(PXCopyDateTimeString(seconds - kCFAbsoluteTimeIntervalSince1904,
                                                 kPXDateStyleMedium, kPXDateStyleNone));
    CFRef<CFStringRef> time(PXCopyDateTimeString(seconds - kCFAbsoluteTimeIntervalSince1904,
                                                 kPXDateStyleNone, kPXDateStyleMedium));
    return date && time
               ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@, %@"), date.get(), time.get())
               : nullptr;
}

// The item of list 131 with its "^0" replaced by value (none: the item).
CFStringRef CopyText(SInt16 item, CFStringRef value = nullptr) {
    return value ? CopyIndStringWithParam(kErrorStrings, item, value)
                 : CopyIndStringAsCFString(kErrorStrings, item);
}

CFStringRef CopyStatusText() {
    switch (gPrefs.LastVersionCheckStatus) {
    case kVersionCheckNewerFound: {
        Str255 words;
        // The version is held as binary-coded decimal, so it becomes a Pascal string first and
        // then the text that replaces "^0".
        BCDVersionToPString(gPrefs.LastNewVersionFound, words);
        CFRef<CFStringRef> version(
            CFStringCreateWithPascalString(nullptr, words, kCFStringEncodingMacRoman));
        return CopyText(kStrNewerFound, version);
    }
    case kVersionCheckFailed:
        return CopyText(kStrCheckFailed);
    case kVersionCheckHostUnreachable:
        return CopyText(kStrHostUnreachable);
    default:
        // Covers every other status, kVersionCheckChecking among them; the busy flag alone decides
        // between the two texts.
        return CopyText(gVersionCheckBusy ? kStrChecking : kStrUpToDate);
    }
}

} // namespace

TUpdatePrefsView::TUpdatePrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

void TUpdatePrefsView::FinishCreateSelf() {
    TPrefsPanel::FinishCreateSelf();
    if (!gVersionCheckAvailable)
        for (PaneIDT pane : kCheckPanes)
            DisablePane(pane);
    ShowWhatACheckSends();
}

// The laid-out notice names the address asked ("^0") and the description
// of the program sent with it ("^1").
void TUpdatePrefsView::ShowWhatACheckSends() {
    // The notice's own text is the template and is overwritten by the filled one, so the
    // placeholders are there for the first call only.
    LPane* notice = FindPaneByID(kSendsPane);
    CFRef<CFStringRef> text(notice ? notice->CopyCFDescriptor() : nullptr);
    CFRef<CFStringRef> address(CopyIndStringAsCFString(kAddressList, kVersionAddress));
    Str255 agent;
    BuildVersionCheckUserAgent(agent);
    CFRef<CFStringRef> agentText(
        CFStringCreateWithPascalString(nullptr, agent, kCFStringEncodingUTF8));
    // A missing notice leaves text null as well, so this test also covers the use of notice below.
    if (!text || !address || !agentText)
        return;
    notice->SetCFDescriptor(
        CFRef<CFStringRef>(CreateStringWithTwoParams(address, agentText, text)));
}

void TUpdatePrefsView::UpdateAllControls() {
    // One code is enough, since UpdatePropertyControl refreshes the check's state along with the
    // switch.
    UpdatePropertyControl(kAutomaticChecks);
}

void TUpdatePrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow() || code != kAutomaticChecks)
        return;
    TPrefsPanel::UpdatePropertyControl(code);
    UpdateCheckStatus();
}

void TUpdatePrefsView::UpdateCheckStatus() {
    if (!InPrefsWindow())
        return;
    // Zero stands for no check so far and gives the "never" text in place of a date.
    const UInt32 last = gPrefs.LastCheckedForNewVersionTime;
    CFRef<CFStringRef> lastWhen(last ? CopyWhen(last) : CopyText(kStrNever));
    CFRef<CFStringRef> nextWhen;
    if (gVersionCheckScheduled) {
        UInt32 now = 0;
        GetDateTime(&now);
        // The unsigned difference read as signed stays right when the tick count wraps: a check
        // due at tick 100 with the count at 4294967280 is 116 ticks ahead. A tick already past
        // gives a negative number and so a time before now.
        const double ahead = double(SInt32(gNextVersionCheckTick - TickCount())) / kTicksPerSecond;
        nextWhen.reset(CopyWhen(now + std::round(ahead)));
    } else {
        nextWhen.reset(CopyText(kStrNotScheduled));
    }
    const std::pair<PaneIDT, CFRef<CFStringRef>> texts[] = {
        {kLastCheckPane, CFRef<CFStringRef>(CopyText(kStrLastCheck, lastWhen))},
        {kNextCheckPane, CFRef<CFStringRef>(CopyText(kStrNextCheck, nextWhen))},
        {kStatusPane, CFRef<CFStringRef>(CopyStatusText())},
        {kCheckButton, CFRef<CFStringRef>(CopyText(gVersionCheckBusy ? kStrCancel : kStrCheckNow))},
    };
    for (const auto& [pane, text] : texts) {
        LPane* shown = FindPaneByID(pane);
        // A text that could not be made leaves the pane showing its old one.
        CFRef<CFStringRef> old(shown ? shown->CopyCFDescriptor() : nullptr);
        if (shown && text && !(old && CFEqual(old.get(), text.get())))
            shown->SetCFDescriptor(text);
    }
    if (LPane* busy = FindPaneByID(kBusyPane))
        gVersionCheckBusy ? busy->Show() : busy->Hide();
}

OSStatus TUpdatePrefsView::ControlChanged(MessageT message, SInt32 value) {
    if (message != kCheckButton)
        return TPrefsPanel::ControlChanged(message, value);
    const OSStatus err = CheckNowPressed();
    // Runs after an error too, because CheckNowPressed may already have changed the stored status
    // and time.
    UpdateCheckStatus();
    return err;
}

OSStatus TUpdatePrefsView::CheckNowPressed() {
    // Tested first, so that during a check the button stops it whether or not Option is held.
    if (gVersionCheckBusy)
        return AbortVersionCheck();
    const UInt32 ticks = TickCount();
    if ((GetCurrentKeyModifiers() & optionKey) && gPrefs.AutomaticallyCheckForNewVersions) {
        ScheduleVersionCheckAt(true, ticks + kSoonTicks);
        return noErr;
    }
    // Status and time are set before the start, so that an earlier failure is no longer shown and
    // whatever StartVersionCheck records afterwards is kept.
    gPrefs.LastVersionCheckStatus = kVersionCheckChecking;
    GetDateTime(&gPrefs.LastCheckedForNewVersionTime);
    const OSStatus err = StartVersionCheck();
    // Moves a check that is already scheduled and adds none, whether or not the start succeeded.
    // The week counts from the press, as ticks was read before the start.
    if (gVersionCheckScheduled)
        ScheduleVersionCheckAt(true, ticks + kWeekTicks);
    return err;
}
