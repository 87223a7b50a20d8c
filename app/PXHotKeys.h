// System-wide hot keys at three levels: the global keys of the preferences,
// three keys per dock and five per item. RegisterHotKeys keeps the keys
// registered with the display equal to the keys in force, changing only the
// difference; a press reaches HandleHotKey, which runs every action bound to
// the key. Also here: the key record and its dictionary form in dock files,
// slot dictionaries and preferences ({"Option", "Control", "Command",
// "Shift": Booleans, "Key": the key code}, empty when no key is assigned).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Six meaningful bytes, kept in an eight-byte slot wherever stored.
struct HotKeyChord {
    Boolean option;
    Boolean control;
    Boolean command;
    Boolean shift;
    SInt8 keyCode; // virtual key code
    Boolean none;  // 1 when no key is assigned; the other bytes then mean nothing
    UInt8 spare[2];
};
static_assert(sizeof(HotKeyChord) == 8);

// Both none, or neither none with equal modifiers and key code.
Boolean EqualHotKeyChords(const HotKeyChord& a, const HotKeyChord& b);
// A new dictionary (empty for none); null when it cannot be made.
CFMutableDictionaryRef HotKeySpecToDictionary(HotKeyChord specRec);
// Reads the dictionary form: a "Key" number that fits a signed byte makes the
// record a key (with its modifiers); otherwise the record is none. Returns 0.
OSStatus HotKeySpecFromDictionary(CFDictionaryRef dict, HotKeyChord* specRec);

// The signature of every key the program registers.
constexpr OSType kHotKeySignature = FourCC("Dock");

// Makes the registered set equal to the keys in force (global keys by their
// groups' switches, dock keys of docks that use them, item keys of shown
// docks or of all docks with 'pDKH'); unchanged keys keep their registration
// and id. A key the display refuses because another program holds it stays
// unregistered and is tried again on the next rebuild; the user is told
// once about each such key (until it can be registered again). 0.
OSStatus RegisterHotKeys();
// Unregisters every key, empties the list and starts the ids again at 'Dock';
// the first failure is reported and returned, leaving the rest.
OSStatus UnregisterHotKeys();
// Runs the actions bound to the pressed key; nothing while the screen saver
// runs. 0 or the first failing status (reported).
OSStatus HandleHotKey(OSType signature, UInt32 identifier);
// A press kept for the idle task instead of being handled where it arrived.
void QueueHotKeyPress(OSType signature, UInt32 identifier);
// Runs the kept presses, or beeps for each while the hot-key dialog, a file
// dialog or a modal wait is open; the list is emptied either way. 0.
OSStatus RunQueuedHotKeys();

// What the registered list holds now (tests and the settings panels).
struct RegisteredHotKeyInfo {
    HotKeyChord chord;
    UInt32 identifier;
};
SInt32 CountRegisteredHotKeys();
Boolean GetIndRegisteredHotKey(SInt32 index, RegisteredHotKeyInfo* info);
// How many rebuilds ran (tests of the setters that ask for one).
UInt32 CountHotKeyRebuilds();
// How many keys the user was told were taken by another program.
UInt32 CountRefusedHotKeyReports();

// A dock's 'pBHK' was pressed: the idle task brings this dock forward.
extern DockHandle gHotKeyDockToBringForward;
extern Boolean gHotKeyBringDockForwardRequested;
// The front application is the file manager, so that items' open-selection
// keys are in force; kept by the front-application tracking, which calls
// RegisterHotKeys whenever it changes.
extern Boolean gFileManagerIsFront;
