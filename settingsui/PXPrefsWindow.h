// The preferences window: the one window in which the global preferences
// are edited, a toolbar of pages above a multi-panel view whose pages are
// the preference panels (PXPrefsPanels.h). It is a settings window that
// edits no dock: its page is the preference 'pPAN' (kept while the program
// runs, never saved, so every launch starts on page 1), its place the
// preference 'pPWP' (kept only where the user drags it), and the preference
// setters tell it of every change, which it hands to its panels as 'Prop'.
#pragma once

#include "settingsui/PXSettingsPanels.h"

// What the window tells its panels besides 'Prop' (no parameter): all
// colour sets or all textures were replaced, the installed themes were
// listed again, the version check's state changed.
constexpr MessageT msg_PrefsColoursChanged = FourCC("Colo");
constexpr MessageT msg_PrefsTexturesChanged = FourCC("Text");
constexpr MessageT msg_PrefsThemesChanged = FourCC("TheC");
constexpr MessageT msg_PrefsVersionCheckChanged = FourCC("SUpH");

// The pages other parts of the program open the window on.
enum : SInt16 {
    kPrefsGeneralPage = 1,
    kPrefsColoursPage = 5,
    kPrefsTexturesPage = 6,
    kPrefsTrashPage = 9,
    kPrefsUpdatePage = 10,
    kPrefsPageCount = 11,
};

class TPrefsWindow : public TSettingsWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("Pref");
    explicit TPrefsWindow(const PXLayoutObject& object);
    ~TPrefsWindow() override;

    // The open preferences window, or null.
    static TPrefsWindow* Get();

    // 'pPAN' turns the page and retitles the window with the page's name;
    // 'TheC' is the themes' broadcast; any other code reaches the panels as
    // 'Prop' ('pSUP', whether versions are checked, also as 'SUpH').
    void PropertyChanged(OSType code) override;
    void ColoursChanged();
    void TexturesChanged();
    void ThemesChanged();
    void VersionCheckStatusChanged();

    // Shows the window at its kept place (the alert position when none is
    // kept or it lies on no screen), with the theme sound, in front, and the
    // opening recorded.
    void Open();
    // Moves the window to the alert position of the main screen; when
    // keep, that becomes its kept place.
    void PlaceAtAlertPosition(Boolean keep);
    // After a screen change: a window left on no screen goes to the alert
    // position, its kept place unchanged.
    void PlaceOnScreenIfOff();
    // Only a move the user makes is kept.
    void KeepPlace() override;
    void AttemptClose() override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    // Return and Enter are no closing keys here.
    Boolean HandleUnicodeForKey(const PXWindowInput&) override { return false; }

    CFStringRef CopyObjectName() const override { return nullptr; }
    OSStatus SetObjectName(CFStringRef) override { return paramErr; }

protected:
    void FinishCreateSelf() override;
    void BuildToolbar();
    // The page's name, or the debug title while the debug mode is on.
    void UpdatePrefsTitle();
    TSettingsWindow* GetBackPointer() const override;
    void SetBackPointer(TSettingsWindow*) override {}
    SInt32 GetStoredPane() const override;
    OSStatus StorePane(SInt32 pane) override;
    Point GetStoredPosition() const override;
    void StorePosition(Point topLeft) override;
    OSStatus RecordOpening() const override;
    OSStatus RecordClosing() const override;
    PXWindowScriptRole GetScriptRole() const override;
    PXEditedObject GetNeighbour(SInt16) const override { return PXEditedObject(); }
    TSettingsWindow* GetWindowOf(const PXEditedObject&) const override { return nullptr; }

private:
    Boolean mPlacing = false;           // while the program itself moves the window
    Point mPlacedAt = {-32768, -32768}; // where it last put it
};

// Makes the preferences window from its layout, or brings the open one
// forward; null when it cannot be made.
TPrefsWindow* OpenPrefsWindow();
TPrefsWindow* OpenPrefsWindowFromLayout(ResIDT layoutID);

// Whether the window is the preferences window.
Boolean IsPrefsWindow(WindowRef window);
