/*
 * Puts back the old or the new colours for undo and redo, taking one set or the whole block as
 * mIsBlock says.
 */
#include "app/ColourAction.h"

#define THROW_IF(err) ThrowIfActionFailed((err), "ColourAction", __LINE__)

TColourAction::TColourAction(SInt16 set, const ColourSet& oldSet, const ColourSet& newSet,
                             Boolean done)
    : LAction(kUndoColours, done), mSet(set), mOldSet(oldSet), mNewSet(newSet) {}

TColourAction::TColourAction(const ColourSetBlock& oldBlock, const ColourSetBlock& newBlock,
                             Boolean done)
    : LAction(kUndoColours, done), mIsBlock(true) {
    DuplicateColourSetBlock(&oldBlock, &mOldBlock);
    DuplicateColourSetBlock(&newBlock, &mNewBlock);
}

TColourAction::~TColourAction() {
    // The blocks hold names of their own only when the block constructor filled them, so a one-set
    // action has none to release.
    if (mIsBlock) {
        ReleaseColourSetNames(&mOldBlock);
        ReleaseColourSetNames(&mNewBlock);
    }
}

void TColourAction::Apply(bool old) {
    if (mIsBlock)
        THROW_IF(RestoreColourSetBlock(old ? &mOldBlock : &mNewBlock));
    else
        THROW_IF(SetColourSet(mSet, old ? mOldSet : mNewSet));
}
