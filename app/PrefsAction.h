// Undo actions of global settings: one preference value (TPrefsAction) and
// one colour set or all sixteen with their names (TColourAction). They name
// no dock, so no purge removes them.
#pragma once

#include "app/DockAction.h"
#include "app/PXHotKeys.h"
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"

// One preference: its old and new value, put back through the preference
// setter of its kind.
class TPrefsAction : public LAction {
public:
    enum Kind { kBoolean, kLong, kEnum, kType, kAppList, kText, kHotKey, kIcon, kDouble };
    // Boolean, long, enumerator and type codes (the kind says which).
    TPrefsAction(OSType code, Kind kind, SInt32 oldValue, SInt32 newValue, Boolean done);
    TPrefsAction(OSType code, double oldValue, double newValue, Boolean done);
    TPrefsAction(OSType code, const HotKeyChord& oldValue, const HotKeyChord& newValue,
                 Boolean done);
    // Application lists (arrays), texts (strings) and icon data (data);
    // retained.
    TPrefsAction(OSType code, Kind kind, CFTypeRef oldValue, CFTypeRef newValue, Boolean done);

    UndoMerge MergeInto(LAction& previous) override;
    size_t KeptBytes() const override {
        return CFValueBytes(mValue[0].get()) + CFValueBytes(mValue[1].get());
    }

protected:
    void RedoSelf() override { Apply(1); }
    void UndoSelf() override { Apply(0); }

private:
    void Apply(int at);

    OSType mCode;
    Kind mKind;
    SInt32 mLong[2] = {0, 0};
    double mDouble[2] = {0, 0};
    HotKeyChord mHotKey[2] = {};
    CFRef<CFTypeRef> mValue[2];
};
