// The undo action of the colour sets: one set, or the whole block of sixteen
// sets with their names (restoring defaults, loading a colour-set file).
#pragma once

#include "app/DockUndoer.h"
#include "platform/core/Core.h"
#include "settings/PXColourSets.h"

enum : SInt16 { kUndoColours = 5 };

class TColourAction : public LAction {
public:
    // One set (1 to 16).
    TColourAction(SInt16 set, const ColourSet& oldSet, const ColourSet& newSet, Boolean done);
    // Every set; the blocks are copied with their names.
    TColourAction(const ColourSetBlock& oldBlock, const ColourSetBlock& newBlock, Boolean done);
    ~TColourAction() override;

protected:
    void RedoSelf() override { Apply(false); }
    void UndoSelf() override { Apply(true); }

private:
    void Apply(bool old);

    SInt16 mSet = 0;
    ColourSet mOldSet{}, mNewSet{};
    ColourSetBlock mOldBlock{}, mNewBlock{};
    Boolean mIsBlock = false;
};
