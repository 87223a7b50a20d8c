// The class library's messages between objects: a broadcaster sends a
// message (a four-character code with a pointer parameter) to each of its
// listeners in the order they were added. A listener can stop listening for
// a while (a panel that sets a control it cannot reproduce exactly) and a
// broadcaster can stop broadcasting; either way the messages sent meanwhile
// are lost, not queued. Links undo themselves when either side goes: a
// dying broadcaster tells its listeners with msg_BroadcasterDied.
#pragma once

#include "platform/core/Core.h"

#include <vector>

typedef SInt32 MessageT;

// Sent by a broadcaster being destroyed; the parameter is the broadcaster.
constexpr MessageT msg_BroadcasterDied = 202;
constexpr MessageT msg_Nothing = 0;

class LListener;

class LBroadcaster {
public:
    LBroadcaster() = default;
    virtual ~LBroadcaster();
    LBroadcaster(const LBroadcaster&) = delete;
    LBroadcaster& operator=(const LBroadcaster&) = delete;

    // Adds the listener once (a second call changes nothing).
    void AddListener(LListener* listener);
    void RemoveListener(LListener* listener);
    Boolean HasListener(const LListener* listener) const;
    Boolean HasListeners() const { return !mListeners.empty(); }
    void StartBroadcasting() { mIsBroadcasting = true; }
    void StopBroadcasting() { mIsBroadcasting = false; }
    Boolean IsBroadcasting() const { return mIsBroadcasting; }

    // Sends the message to every listener that is listening, while
    // broadcasting is on. A listener removed by an earlier one during the
    // same broadcast is not called.
    void BroadcastMessage(MessageT message, void* ioParam = nullptr);

private:
    friend class LListener;
    std::vector<LListener*> mListeners;
    Boolean mIsBroadcasting = true;
};

class LListener {
public:
    LListener() = default;
    virtual ~LListener();
    LListener(const LListener&) = delete;
    LListener& operator=(const LListener&) = delete;

    virtual void ListenToMessage(MessageT message, void* ioParam) = 0;
    void StartListening() { mIsListening = true; }
    void StopListening() { mIsListening = false; }
    Boolean IsListening() const { return mIsListening; }
    Boolean HasBroadcaster(const LBroadcaster* broadcaster) const;

private:
    friend class LBroadcaster;
    std::vector<LBroadcaster*> mBroadcasters;
    Boolean mIsListening = true;
};
