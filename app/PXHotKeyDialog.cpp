#include "app/PXHotKeyDialog.h"

#include "app/DockApp.h"
#include "foundation/PXErrors.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Dialogs.h"
#include "settings/PXHotKeyTexts.h"

namespace {

constexpr SInt16 kHotKeyDialogID = 177;
constexpr DialogItemIndex kKeepItem = 1;
constexpr DialogItemIndex kNoneItem = 3;

// The key the open dialog edits.
HotKeyChord* gEditedChord = nullptr;

// The dialog's "^0": the key in words; the other substitutions are empty.
void ShowChord(const HotKeyChord& chord, Str255 text) {
    GetHotKeyText(chord, text);
    const unsigned char empty[1] = {0};
    ParamText(text, empty, empty, empty);
}

Boolean RecordPressedKey(DialogRef dialog, UInt16 virtualKey, UInt32 modifiers, Boolean) {
    if (!dialog || !gEditedChord)
        return false;
    Str255 before, after;
    GetHotKeyText(*gEditedChord, before);
    HotKeyChord& chord = *gEditedChord;
    chord.keyCode = SInt8(virtualKey & 0xFF);
    chord.option = (modifiers & optionKey) != 0;
    chord.control = (modifiers & controlKey) != 0;
    chord.command = (modifiers & cmdKey) != 0;
    chord.shift = (modifiers & shiftKey) != 0;
    chord.none = false;
    ShowChord(chord, after);
    // A text of another length may need a wider dialog.
    if (after[0] != before[0])
        AutoSizeDialog(dialog);
    return true;
}

// Holds the dialog's state for the life of the dialog, also when running it
// throws.
class HotKeyDialogState {
public:
    explicit HotKeyDialogState(HotKeyChord* chord) {
        gEditedChord = chord;
        gHotKeyDialogOpen = true;
    }
    ~HotKeyDialogState() {
        gHotKeyDialogOpen = false;
        gEditedChord = nullptr;
    }
    HotKeyDialogState(const HotKeyDialogState&) = delete;
    HotKeyDialogState& operator=(const HotKeyDialogState&) = delete;
};

} // namespace

Boolean RunHotKeyDialog(HotKeyChord* chord, WindowRef parent) {
    if (!chord)
        return false;
    Str255 text;
    ShowChord(*chord, text);
    Rect bounds;
    const Rect* onScreenOf = nullptr;
    if (parent && GetWindowBounds(parent, kWindowStructureRgn, &bounds) == noErr)
        onScreenOf = &bounds;
    SInt16 hit = 0;
    {
        HotKeyDialogState open(chord);
        hit = RunModalDialog(kHotKeyDialogID, nullptr, false, true, onScreenOf, RecordPressedKey);
    }
    if (hit == kNoneItem) {
        *chord = HotKeyChord{};
        chord->none = true;
    }
    return hit == kKeepItem || hit == kNoneItem;
}

OSStatus EnterHotKey(HotKeyChord chord, WindowRef parent,
                     const std::function<OSStatus(const HotKeyChord&)>& store) {
    OSStatus err = UnregisterHotKeys();
    if (err != noErr)
        return err;
    if (RunHotKeyDialog(&chord, parent))
        err = store(chord);
    const OSStatus registered = RegisterHotKeys();
    return err != noErr ? err : registered;
}
