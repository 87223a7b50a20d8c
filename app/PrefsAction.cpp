#include "app/PrefsAction.h"

#include "platform/memory/Memory.h"
#include "settings/PXPrefSetters.h"

#include <algorithm>

#define THROW_IF(err) ThrowIfActionFailed((err), "PrefsAction", __LINE__)

TPrefsAction::TPrefsAction(OSType code, Kind kind, SInt32 oldValue, SInt32 newValue, Boolean done)
    : LAction(kUndoPreference, done), mCode(code), mKind(kind), mLong{oldValue, newValue} {}

TPrefsAction::TPrefsAction(OSType code, double oldValue, double newValue, Boolean done)
    : LAction(kUndoPreference, done), mCode(code), mKind(kDouble), mDouble{oldValue, newValue} {}

TPrefsAction::TPrefsAction(OSType code, const HotKeyChord& oldValue, const HotKeyChord& newValue,
                           Boolean done)
    : LAction(kUndoPreference, done), mCode(code), mKind(kHotKey), mHotKey{oldValue, newValue} {}

TPrefsAction::TPrefsAction(OSType code, Kind kind, CFTypeRef oldValue, CFTypeRef newValue,
                           Boolean done)
    : LAction(kUndoPreference, done), mCode(code), mKind(kind) {
    mValue[0] = CFRef<CFTypeRef>::Retain(oldValue);
    mValue[1] = CFRef<CFTypeRef>::Retain(newValue);
}

void TPrefsAction::Apply(int at) {
    OSStatus err = noErr;
    switch (mKind) {
    case kBoolean:
        err = SetBoolPref(mCode, Boolean(mLong[at]), true);
        break;
    case kLong:
        err = SetLongPref(mCode, mLong[at], true);
        break;
    case kEnum:
        err = SetEnumPref(mCode, OSType(mLong[at]), true);
        break;
    case kType:
        err = SetTypePref(mCode, OSType(mLong[at]), true);
        break;
    case kAppList:
        err = SetAppListPref(mCode, static_cast<CFArrayRef>(mValue[at].get()), true);
        break;
    case kHotKey:
        err = SetHotKeyPref(mCode, &mHotKey[at], true, false);
        break;
    case kText:
        err = SetTextPref(mCode, static_cast<CFStringRef>(mValue[at].get()), true);
        break;
    case kIcon: {
        Handle family = nullptr;
        if (CFDataRef data = static_cast<CFDataRef>(mValue[at].get()))
            PtrToHand(CFDataGetBytePtr(data), &family, CFDataGetLength(data));
        err = SetIconPref(mCode, family, true);
        if (family)
            DisposeHandle(family);
        break;
    }
    case kDouble:
        err = SetDoublePref(mCode, mDouble[at], true);
        break;
    }
    THROW_IF(err);
}

namespace {

constexpr OSType kMergedLongCodes[] = {FourCC("pHSD"), FourCC("pLSD"), FourCC("pSFD"),
                                       FourCC("pDMD"), FourCC("pTTD"), FourCC("pCMD"),
                                       FourCC("pTRS")};

} // namespace

// Runs of one delay, the desktop trash icon size or the font scaling merge.
UndoMerge TPrefsAction::MergeInto(LAction& previousAction) {
    auto* previous = dynamic_cast<TPrefsAction*>(&previousAction);
    if (!previous || previous->mCode != mCode || previous->mKind != mKind)
        return UndoMerge::kKeepBoth;
    bool equal = false;
    if (mKind == kLong && std::find(std::begin(kMergedLongCodes), std::end(kMergedLongCodes),
                                    mCode) != std::end(kMergedLongCodes)) {
        equal = mLong[1] == previous->mLong[0];
        previous->mLong[1] = mLong[1];
    } else if (mKind == kDouble && mCode == FourCC("pAFS")) {
        equal = mDouble[1] == previous->mDouble[0];
        previous->mDouble[1] = mDouble[1];
    } else {
        return UndoMerge::kKeepBoth;
    }
    return equal ? UndoMerge::kCancelledOut : UndoMerge::kMerged;
}
