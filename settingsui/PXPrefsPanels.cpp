/*
 * Connects the controls of a preference panel with the preferences by using one code as property
 * code, pane ID and message. A control's message runs through ListenToMessage, ControlMessage and
 * ControlChanged to the setter; a property change comes back through ListenToMessage to
 * UpdatePropertyControl, which reads the stored value. The window's parameterless broadcasts
 * branch off to hooks of their own. RegisterPreferencePanels has to run before a layout that names
 * these panel classes is built.
 */
#include "settingsui/PXPrefsPanels.h"

#include "foundation/PXErrors.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"
#include "settingsui/PXAboutPicture2.h"
#include "settingsui/PXActionPrefsPanel.h"
#include "settingsui/PXAppearancePrefsPanel.h"
#include "settingsui/PXBehaviourPrefsPanels.h"
#include "settingsui/PXHotKeysPrefsPanel.h"
#include "settingsui/PXHotspotPicture.h"
#include "settingsui/PXLookPrefsPanels.h"
#include "settingsui/PXMiscPrefsPanel.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSoundPrefsPanel.h"
#include "settingsui/PXSwitchingPrefsPanel.h"
#include "settingsui/PXTrashPrefsPanel.h"
#include "settingsui/PXUpdatePrefsPanel.h"

#define REPORT(err) ReportError((err), "PrefsPanel", __LINE__)

Boolean IsPlainPrefCode(OSType code) {
    const OSType type = ApplicationPropertyType(code);
    return type == kPXTypeBoolean || type == kPXTypeSInt32;
}

TPrefsPanel::TPrefsPanel(const PXLayoutObject& object) : TSettingsPanel(object) {}

void TPrefsPanel::UpdatePropertyControl(OSType code) {
    // A panel receives the codes of all preferences, also of those on other pages, so a code
    // without a pane here is normal and ignored.
    if (!InPrefsWindow() || !FindPaneByID(PaneIDT(code)))
        return;
    const OSType type = ApplicationPropertyType(code);
    if (type == kPXTypeBoolean)
        SetValueForPaneID(PaneIDT(code), GetBoolPrefField(code) ? 1 : 0);
    else if (type == kPXTypeSInt32)
        SetValueForPaneID(PaneIDT(code), GetLongPrefField(code));
}

namespace {

// Visits a view's panes depth first, each pane before its own subpanes; the view passed in is not
// visited itself.
template <typename Visit> void ForEachPane(LView* view, Visit visit) {
    for (LPane* pane : view->GetSubPanes()) {
        visit(pane);
        if (auto* sub = dynamic_cast<LView*>(pane))
            ForEachPane(sub, visit);
    }
}

} // namespace

void TPrefsPanel::UpdateAllControls() {
    ForEachPane(this, [this](LPane* pane) {
        // Panes such as captions and groups have IDs that are no plain preference code and are
        // passed over. The call is virtual, so a panel that overrides UpdatePropertyControl is
        // asked for its plain codes here too.
        if (IsPlainPrefCode(OSType(pane->GetPaneID())))
            UpdatePropertyControl(OSType(pane->GetPaneID()));
    });
}

OSStatus TPrefsPanel::ControlChanged(MessageT message, SInt32 value) {
    const OSType code = OSType(message);
    const OSType type = ApplicationPropertyType(code);
    // The last argument, false, keeps the change undoable; the page preference is set with true
    // for the opposite effect.
    if (type == kPXTypeBoolean)
        return SetBoolPref(code, value != 0, false);
    if (type == kPXTypeSInt32)
        return SetLongPref(code, value, false);
    return noErr;
}

OSStatus TPrefsPanel::ControlMessage(MessageT message, void* ioParam) {
    // A missing parameter counts as 0. An override must take messages whose parameter is no SInt32
    // before they get here, because this line reads 32 bits through the pointer.
    return ControlChanged(message, ioParam ? *static_cast<SInt32*>(ioParam) : 0);
}

void TPrefsPanel::ListenToMessage(MessageT message, void* ioParam) {
    if (!InPrefsWindow() || message == msg_BroadcasterDied)
        return;
    // This broadcast must carry a pointer to the changed code, which is read without a null check.
    // Returning here keeps the code from being taken for a control's edit and set again.
    if (message == msg_PropertyChanged) {
        UpdatePropertyControl(OSType(*static_cast<SInt32*>(ioParam)));
        return;
    }
    // The window's own broadcasts come without a parameter; a control of
    // the same pane ID always sends its value.
    if (!ioParam) {
        switch (message) {
        case msg_PrefsColoursChanged:
            return ColoursChanged();
        case msg_PrefsTexturesChanged:
            return TexturesChanged();
        case msg_PrefsThemesChanged:
            return ThemesChanged();
        case msg_PrefsVersionCheckChanged:
            return VersionCheckStatusChanged();
        default:
            break;
        }
    }
    const OSStatus err = ControlMessage(message, ioParam);
    // The error is reported first and then thrown, so whoever sends a control's message must
    // expect an ExceptionCode.
    if (REPORT(err) != noErr)
        throw ExceptionCode(err);
}

void RegisterPreferencePanels() {
    // The initialiser of the static runs at the first call only, so later calls register nothing
    // twice.
    static const bool registered = [] {
        // Each panel class of the preferences window's pages, one line each.
        PXRegisterPaneClass_<TAppearancePrefsView>();
        PXRegisterPaneClass_<TSwitchingPrefsView>();
        PXRegisterPaneClass_<THotspotPicture>();
        PXRegisterPaneClass_<THotKeysPrefsView>();
        PXRegisterPaneClass_<TDockPrefsView>();
        PXRegisterPaneClass_<TItemPrefsView>();
        PXRegisterPaneClass_<TColourPrefsView>();
        PXRegisterPaneClass_<TTexturePrefsView>();
        PXRegisterPaneClass_<TTrashPrefsView>();
        PXRegisterPaneClass_<TSoundPrefsView>();
        PXRegisterPaneClass_<TUpdatePrefsView>();
        PXRegisterPaneClass_<TActionPrefsView>();
        PXRegisterPaneClass_<TMiscPrefsView>();
        RegisterPicturePanes();
        return true;
    }();
    (void)registered;
}
