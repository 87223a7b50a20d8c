// Broadcasters and listeners: each side keeps the other in a list, so that
// whichever goes first unlinks itself from the rest.
#include "platform/ui/Broadcasters.h"

#include <algorithm>

namespace {

template <typename T> void EraseOnce(std::vector<T*>& list, const T* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

} // namespace

LBroadcaster::~LBroadcaster() {
    // The listeners hear of the end while the links still stand, then forget
    // this broadcaster.
    BroadcastMessage(msg_BroadcasterDied, this);
    for (LListener* listener : mListeners)
        EraseOnce(listener->mBroadcasters, this);
}

void LBroadcaster::AddListener(LListener* listener) {
    if (!listener || HasListener(listener))
        return;
    mListeners.push_back(listener);
    listener->mBroadcasters.push_back(this);
}

void LBroadcaster::RemoveListener(LListener* listener) {
    if (!listener || !HasListener(listener))
        return;
    EraseOnce(mListeners, listener);
    EraseOnce(listener->mBroadcasters, this);
}

Boolean LBroadcaster::HasListener(const LListener* listener) const {
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

void LBroadcaster::BroadcastMessage(MessageT message, void* ioParam) {
    if (!mIsBroadcasting)
        return;
    // A listener may add or remove listeners (itself included) while it
    // hears the message: the walk goes over the list as it was, skipping
    // those no longer in it.
    const std::vector<LListener*> listeners = mListeners;
    for (LListener* listener : listeners)
        if (HasListener(listener) && listener->IsListening())
            listener->ListenToMessage(message, ioParam);
}

LListener::~LListener() {
    for (LBroadcaster* broadcaster : mBroadcasters)
        EraseOnce(broadcaster->mListeners, this);
}

Boolean LListener::HasBroadcaster(const LBroadcaster* broadcaster) const {
    return std::find(mBroadcasters.begin(), mBroadcasters.end(), broadcaster) !=
           mBroadcasters.end();
}
