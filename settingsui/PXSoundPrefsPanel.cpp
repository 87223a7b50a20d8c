#include "settingsui/PXSoundPrefsPanel.h"

#include "app/PXSounds.h"
#include "autodocks/PXFileManagerRequests.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"
#include "items/PXOpening.h"
#include "platform/ui/ControlWidgets.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The events, in the order of the sound table.
constexpr OSType kSoundEvents[] = {
    FourCC("pSST"), FourCC("pSSH"), FourCC("pSSL"), FourCC("pSOP"), FourCC("pSMI"), FourCC("pSMA"),
    FourCC("pSLY"), FourCC("pSAO"), FourCC("pSAQ"), FourCC("pSAC"), FourCC("pSVM"), FourCC("pSVU"),
    FourCC("pSWS"), FourCC("pSWH"), FourCC("pSWM"), FourCC("pSWX"), FourCC("pSTF"), FourCC("pSTE"),
    FourCC("pSIA"), FourCC("pSIR"), FourCC("pSHK"), FourCC("pSHS")};
// The standard sounds, in the order they are restored; the events not
// listed have none.
constexpr std::pair<OSType, const char*> kStandardSounds[] = {
    {FourCC("pSST"), ""},       {FourCC("pSSH"), ""},      {FourCC("pSSL"), "Click"},
    {FourCC("pSOP"), "Toggle"}, {FourCC("pSIA"), ""},      {FourCC("pSIR"), ""},
    {FourCC("pSMI"), "Shhhp"},  {FourCC("pSMA"), "Pshhh"}, {FourCC("pSLY"), "Keyboard"},
    {FourCC("pSHK"), ""},       {FourCC("pSHS"), ""},      {FourCC("pSAC"), ""},
    {FourCC("pSAO"), ""},       {FourCC("pSAQ"), ""},      {FourCC("pSVM"), ""},
    {FourCC("pSVU"), ""},       {FourCC("pSTF"), ""},      {FourCC("pSTE"), ""},
    {FourCC("pSWS"), ""},       {FourCC("pSWH"), ""},      {FourCC("pSWM"), ""},
    {FourCC("pSWX"), ""}};
constexpr OSType kVolume = FourCC("pVOL");
constexpr OSType kUseSounds = FourCC("pUSN");
constexpr OSType kWindowDock = FourCC("pWDV");
constexpr PaneIDT kVolumeCaption = FourCC("VOLD");
constexpr PaneIDT kWindowDockPane = FourCC("Wind");
constexpr MessageT kSoundDefaultsButton = FourCC("Defa");
constexpr MessageT kOpenFolderButton = FourCC("Open");
// The sound used to try a volume: not an event of the table, so the first
// entry (the start-up sound) plays.
constexpr OSType kVolumeSample = FourCC("sele");
// The radio buttons of "UseSounds", each the enumerator it stands for.
constexpr OSType kUseSoundsButtons[] = {FourCC("SNon"), FourCC("SCus"), FourCC("SApp")};
// Menu items: none, a separator, then the sound list.
constexpr SInt32 kNoSoundItem = 1, kFirstSoundItem = 3;
// The volume's 0 to 255 shown as 0% to 110%.
constexpr SInt32 kFullVolume = 255, kFullVolumePercent = 110;

bool IsSoundEvent(OSType code) {
    return std::find(std::begin(kSoundEvents), std::end(kSoundEvents), code) !=
           std::end(kSoundEvents);
}

// The button beside an event's menu that plays its sound.
PaneIDT PlayButtonOf(OSType code) {
    return PaneIDT((code & 0x00FFFFFF) | (UInt32('I') << 24));
}

OSType EventOfPlayButton(MessageT message) {
    const OSType code = OSType((message & 0x00FFFFFF) | (UInt32('p') << 24));
    return UInt32(message) >> 24 == 'I' && IsSoundEvent(code) ? code : 0;
}

std::string WithoutExtension(CFStringRef name) {
    CFRef<CFStringRef> shortName(CopyFileNameWithoutExtension(name));
    return shortName ? PXStringUTF8(shortName) : std::string();
}

} // namespace

TSoundPrefsView::TSoundPrefsView(const PXLayoutObject& object)
    : TPrefsPanel(object), mSounds(CopyAvailableSoundNames()) {}

void TSoundPrefsView::FinishCreateSelf() {
    FillSoundMenus();
    for (OSType button : kUseSoundsButtons)
        if (LPane* pane = FindPaneByID(PaneIDT(button)))
            if (LBroadcaster* broadcaster = pane->GetValueBroadcaster())
                broadcaster->AddListener(this);
    FSRef folder;
    if (!GetSoundsFolder(&folder))
        DisablePane(kOpenFolderButton);
    TPrefsPanel::FinishCreateSelf();
}

// Each sound of the list joins every menu, by its name without extension.
void TSoundPrefsView::FillSoundMenus() {
    const CFIndex count = mSounds ? CFArrayGetCount(mSounds) : 0;
    for (OSType code : kSoundEvents) {
        auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(PaneIDT(code)));
        for (CFIndex i = 0; menu && i < count; ++i)
            menu->AppendItem(WithoutExtension(CFStringRef(CFArrayGetValueAtIndex(mSounds, i))));
        // The play buttons show only their icon; their names stay for
        // screen readers.
        if (LPane* play = FindPaneByID(PlayButtonOf(code)))
            play->SetCFDescriptor(CFSTR(""));
    }
}

void TSoundPrefsView::UpdateAllControls() {
    if (!InPrefsWindow())
        return;
    for (OSType code : kSoundEvents)
        UpdatePropertyControl(code);
    for (OSType code : {kWindowDock, kVolume, kUseSounds})
        UpdatePropertyControl(code);
}

void TSoundPrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    if (IsSoundEvent(code)) {
        UpdateSoundMenu(code);
    } else if (code == kVolume) {
        TPrefsPanel::UpdatePropertyControl(code);
        const SInt32 percent = gPrefs.SoundVolume * kFullVolumePercent / kFullVolume;
        if (LPane* caption = FindPaneByID(kVolumeCaption))
            caption->SetCFDescriptor(CFRef<CFStringRef>(
                CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d%%"), int(percent))));
    } else if (code == kWindowDock) {
        SetValueForPaneID(kWindowDockPane, GetBoolPrefField(kWindowDock) ? 1 : 0);
    } else if (code == kUseSounds) {
        const OSType chosen = GetEnumPrefField(kUseSounds);
        for (OSType button : kUseSoundsButtons)
            if (button == chosen)
                SetValueForPaneID(PaneIDT(button), 1);
    }
}

// The item of the event's sound, and its play button shown; a sound the
// list lacks (its file gone) shows no sound, and stays stored.
void TSoundPrefsView::UpdateSoundMenu(OSType code) {
    auto* menu = dynamic_cast<LPopupButton*>(FindPaneByID(PaneIDT(code)));
    if (!menu)
        return;
    CFStringRef name = GetSoundName(GetSoundIndexForCode(code));
    SInt32 item = kNoSoundItem;
    if (name && CFStringGetLength(name) > 0) {
        CFRef<CFStringRef> shown(CopyFileNameWithoutExtension(name));
        for (SInt32 i = kFirstSoundItem; shown && i <= menu->GetMaxValue(); ++i)
            if (CFStringIsEquivalent(
                    CFRef<CFStringRef>(CFStringCreateWithCString(
                        nullptr, menu->GetItemText(i).c_str(), kCFStringEncodingUTF8)),
                    shown)) {
                item = i;
                break;
            }
    }
    menu->SetValue(item);
    if (LPane* play = FindPaneByID(PlayButtonOf(code)))
        item == kNoSoundItem ? play->Hide() : play->Show();
}

OSStatus TSoundPrefsView::ControlChanged(MessageT message, SInt32 value) {
    if (IsSoundEvent(OSType(message)))
        return SoundChosen(OSType(message), value);
    if (const OSType event = EventOfPlayButton(message)) {
        // A sound that cannot play is heard as silence, as everywhere.
        CFStringRef name = GetSoundName(GetSoundIndexForCode(event));
        if (name && CFStringGetLength(name) > 0)
            PlaySoundForEvent(event);
        return noErr;
    }
    for (OSType button : kUseSoundsButtons)
        if (message == MessageT(button))
            return value ? SetEnumPref(kUseSounds, button, false) : noErr;
    switch (message) {
    case kVolume:
        return VolumeChanged(value);
    case kSoundDefaultsButton:
        return RestoreDefaultSounds();
    case kOpenFolderButton:
        return OpenSoundsFolder();
    default:
        return TPrefsPanel::ControlChanged(message, value);
    }
}

OSStatus TSoundPrefsView::SoundChosen(OSType code, SInt32 item) {
    if (item == kNoSoundItem)
        return SetTextPref(code, CFSTR(""), false);
    const CFIndex entry = item - kFirstSoundItem;
    if (!mSounds || entry < 0 || entry >= CFArrayGetCount(mSounds))
        return noErr;
    return SetTextPref(code, CFStringRef(CFArrayGetValueAtIndex(mSounds, entry)), false);
}

// The new volume is heard at once: a sample plays, and the sounds playing
// take it.
OSStatus TSoundPrefsView::VolumeChanged(SInt32 volume) {
    const OSStatus err = SetLongPref(kVolume, volume, false);
    if (err)
        return err;
    PlaySoundForEvent(kVolumeSample); // a sample that cannot play is no failure
    ApplySoundVolume();
    return noErr;
}

OSStatus TSoundPrefsView::RestoreDefaultSounds() {
    for (const auto& [code, name] : kStandardSounds) {
        CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        if (const OSStatus err = SetTextPref(code, text, false))
            return err;
    }
    return noErr;
}

OSStatus TSoundPrefsView::OpenSoundsFolder() {
    FSRef folder;
    if (!GetSoundsFolder(&folder)) {
        DisablePane(kOpenFolderButton);
        return noErr;
    }
    OSStatus err = OpenFileRef(&folder, false, false);
    if (!err)
        err = ActivateFileManager();
    return err ? ReportOpenFailure(&folder, nullptr, err) : noErr;
}
