#include "settingsui/PXLookPrefsPanels.h"

#include "app/ColourAction.h"
#include "app/DockUndoer.h"
#include "app/PXCommands.h"
#include "app/PXMenuFolders.h"
#include "foundation/PXColourLuminance.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFolders.h"
#include "model/PXDockFiles.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ColourButtons.h"
#include "platform/ui/ImageWells.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "settings/PXSettingsFiles.h"
#include "theme/primitives/PXGradients.h"
#include "windows/EditTextControl.h"
#include "windows/SwatchPictures.h"

#include <cstring>

namespace {

// Items of string list 128.
enum : SInt16 {
    kLoadColoursPrompt = 236,
    kSaveColoursPrompt = 237,
    kColoursFileName = 270,
    kLoadTexturesPrompt = 250,
    kSaveTexturesPrompt = 251,
    kTexturesFileName = 305,
};
constexpr PaneIDT kOpenPane = FourCC("Open"), kLoadPane = FourCC("Load"),
                  kSavePane = FourCC("Save"), kDefaultsPane = FourCC("Defa");
// A new main colour derives a lighter highlight and a darker shadow.
constexpr float kHighlightLightness = 1.4f, kShadowLightness = 0.8f;

// The set or texture number of a code of the family ("CN", "HL" ...): 1 to
// 16, or 0 for another code.
SInt16 NumberIn(OSType code, const char* family) {
    const SInt16 n = CodeNumber(code);
    return n >= 1 && n <= kColourSetCount && NumberedCode(family, n) == code ? n : 0;
}

// The colour a colour button's code names within a set; null for another
// code.
RGBColor* ColourOf(ColourSet* set, OSType code) {
    if (NumberIn(code, "HL"))
        return &set->highlight;
    if (NumberIn(code, "MN"))
        return &set->main;
    if (NumberIn(code, "SH"))
        return &set->shadow;
    if (NumberIn(code, "TX"))
        return &set->text;
    return nullptr;
}

// The property a script sets that colour by.
OSType ScriptCodeOf(OSType code) {
    return NumberIn(code, "HL")   ? FourCC("pHCL")
           : NumberIn(code, "MN") ? FourCC("pMCL")
           : NumberIn(code, "SH") ? FourCC("pSCL")
                                  : FourCC("pTCL");
}

// A colour's swatch has its button's code with the first letter in lower
// case.
PaneIDT SwatchOf(OSType code) {
    return PaneIDT(code | 0x20000000u);
}

const char* const kColourFamilies[] = {"HL", "MN", "SH", "TX"};

// The other three colours of a set follow its main colour.
void DeriveFromMain(ColourSet* set) {
    set->highlight = ScaledLightness(set->main, kHighlightLightness);
    set->shadow = ScaledLightness(set->main, kShadowLightness);
    set->text = IsVeryDarkColor(&set->main)
                    ? RGBColor{kLightTextLevel, kLightTextLevel, kLightTextLevel}
                    : RGBColor{0, 0, 0};
}

Boolean SameColourSets(const ColourSetBlock& a, const ColourSetBlock& b) {
    for (SInt16 i = 0; i < kColourSetCount; ++i)
        if (std::memcmp(&a.sets[i], &b.sets[i], sizeof a.sets[i]) != 0 ||
            !(a.names[i] && b.names[i] && CFEqual(a.names[i], b.names[i])))
            return false;
    return true;
}

// Runs change (all sets at once); a change of anything can be undone.
template <typename Change> OSStatus ChangeAllColourSets(Change change) {
    ColourSetBlock shown{}, before{}, after{}; // shown and after borrow the names
    OSStatus err = CopyColourSetsToBlock(&shown);
    if (err != noErr)
        return err;
    DuplicateColourSetBlock(&shown, &before);
    err = change();
    if (err == noErr && CopyColourSetsToBlock(&after) == noErr && !SameColourSets(before, after))
        err = PostUndoAction(new TColourAction(before, after, true));
    ReleaseColourSetNames(&before);
    return err;
}

bool ListsColoursFile(const FSRef* file) {
    return IsColoursFile(file) || IsOldColoursFile(file);
}

bool ListsTexturesFile(const FSRef* file) {
    return IsTexturesFile(file) || IsOldTexturesFile(file);
}

// Asks for a settings file and imports it; a cancelled dialog changes
// nothing.
OSStatus ImportChosenFile(SInt16 prompt, Boolean (*folder)(FSRef*), PXChooseFilter filter,
                          OSStatus (*import)(const FSRef*)) {
    FSRef file;
    if (ChooseSettingsFile(prompt, folder, filter, &file) != noErr)
        return noErr;
    return import(&file);
}

// A panel's folder button is disabled while there is no folder to show;
// true when there is one.
Boolean DisableOpenWithoutFolder(TPrefsPanel* panel, Boolean (*find)(FSRef*)) {
    FSRef folder;
    if (find(&folder))
        return true;
    panel->DisablePane(kOpenPane);
    return false;
}

// A panel's folder button: the folder is shown, or the button disabled.
OSStatus OpenFolderOf(TPrefsPanel* panel, Boolean (*find)(FSRef*)) {
    return DisableOpenWithoutFolder(panel, find) ? OpenProgramFolder(find) : OSStatus(noErr);
}

// A name field shows the name of its set or texture, unless the panel is
// handing the field's own text over.
void ShowNameOf(LView* panel, OSType code, SInt16 n, Boolean nameEdit,
                OSStatus (*get)(SInt16, CFStringRef*)) {
    CFStringRef name = nullptr; // not retained
    if (!nameEdit && get(n, &name) == noErr)
        ShowTextInField(panel->FindPaneByID(PaneIDT(code)), name);
}

// The text typed into a name field goes to the model through set (and is
// recorded for scripting first); the field is left as typed.
OSStatus PushName(LPane* field, SInt16 n, Boolean* nameEdit,
                  OSStatus (*record)(SInt16, CFStringRef), OSStatus (*set)(SInt16, CFStringRef)) {
    CFRef<CFStringRef> text(field ? field->CopyCFDescriptor() : nullptr);
    if (!text)
        return noErr;
    *nameEdit = true;
    OSStatus err = record(n, text);
    if (err == noErr)
        err = set(n, text);
    *nameEdit = false;
    return err;
}

} // namespace

// ---- The colour sets ----------------------------------------------------------

TColourPrefsView::TColourPrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

void TColourPrefsView::FinishCreateSelf() {
    TPrefsPanel::FinishCreateSelf();
    DisableOpenWithoutFolder(this, GetColourSetsFolder);
}

void TColourPrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    if (SInt16 n = NumberIn(code, "CN")) {
        ShowNameOf(this, code, n, mNameEdit, GetColourSetName);
        return;
    }
    ColourSet set;
    RGBColor* colour = ColourOf(&set, code);
    if (!colour) {
        TPrefsPanel::UpdatePropertyControl(code);
        return;
    }
    if (GetColourSet(CodeNumber(code), &set.highlight, &set.main, &set.shadow, &set.text) != noErr)
        return;
    if (auto* button = dynamic_cast<TColourBevelButton*>(FindPaneByID(PaneIDT(code))))
        button->SetColour(*colour);
    if (auto* swatch = dynamic_cast<TColourSwatch*>(FindPaneByID(SwatchOf(code))))
        swatch->SetColour(*colour);
}

void TColourPrefsView::UpdateAllControls() {
    for (SInt16 n = 1; n <= kColourSetCount; ++n)
        UpdatePropertyControl(NumberedCode("CN", n));
    for (const char* family : kColourFamilies)
        for (SInt16 n = 1; n <= kColourSetCount; ++n)
            UpdatePropertyControl(NumberedCode(family, n));
    TPrefsPanel::UpdateAllControls();
}

OSStatus TColourPrefsView::ControlMessage(MessageT message, void* ioParam) {
    const OSType code = OSType(message);
    switch (code) {
    case kOpenPane:
        return OpenFolderOf(this, GetColourSetsFolder);
    case kLoadPane:
        return Load();
    case kSavePane:
        return SaveSettingsFile(kSaveColoursPrompt, kColoursFileName, GetColourSetsFolder,
                                ExportColoursFile);
    case kDefaultsPane:
        return RestoreDefaults();
    default:
        break;
    }
    if (NumberIn(code, "CN"))
        return Rename(code);
    ColourSet set;
    if (ColourOf(&set, code))
        return ChangeColour(code);
    return TPrefsPanel::ControlMessage(message, ioParam);
}

// The colour the user chose in a button replaces that colour of its set
// (with a new main colour, the other three follow when the preference says
// so); the change is recorded and can be undone.
OSStatus TColourPrefsView::ChangeColour(OSType code) {
    auto* button = dynamic_cast<TColourBevelButton*>(FindPaneByID(PaneIDT(code)));
    if (!button)
        return noErr;
    const SInt16 n = CodeNumber(code);
    ColourSet before;
    OSStatus err = GetColourSet(n, &before.highlight, &before.main, &before.shadow, &before.text);
    if (err != noErr)
        return err;
    ColourSet after = before;
    RGBColor chosen;
    button->GetColour(chosen);
    *ColourOf(&after, code) = chosen;
    if (NumberIn(code, "MN") && gPrefs.AdjustColoursAutomatically)
        DeriveFromMain(&after);
    err = SetColourSet(n, after);
    if (err == noErr)
        err = RecordColourSetColour(ScriptCodeOf(code), n, chosen);
    if (err == noErr)
        err = PostUndoAction(new TColourAction(n, before, after, true));
    return err;
}

OSStatus TColourPrefsView::Rename(OSType code) {
    return PushName(FindPaneByID(PaneIDT(code)), CodeNumber(code), &mNameEdit, RecordColourSetName,
                    SetColourSetName);
}

OSStatus TColourPrefsView::RestoreDefaults() {
    return ChangeAllColourSets(ResetColourSets);
}

OSStatus TColourPrefsView::Load() {
    return ChangeAllColourSets([] {
        return ImportChosenFile(kLoadColoursPrompt, GetColourSetsFolder, ListsColoursFile,
                                ImportColoursFile);
    });
}

// ---- The textures -------------------------------------------------------------

TTexturePrefsView::TTexturePrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

void TTexturePrefsView::FinishCreateSelf() {
    TPrefsPanel::FinishCreateSelf();
    DisableOpenWithoutFolder(this, GetTexturesFolder);
}

void TTexturePrefsView::UpdatePropertyControl(OSType code) {
    if (!InPrefsWindow())
        return;
    if (SInt16 n = NumberIn(code, "TN")) {
        ShowNameOf(this, code, n, mNameEdit, GetTextureName);
    } else if (SInt16 n = NumberIn(code, "TX")) {
        if (auto* well = dynamic_cast<TFocusImageWell*>(FindPaneByID(PaneIDT(code))))
            ShowTextureInWell(*well, n);
    }
}

void TTexturePrefsView::UpdateAllControls() {
    for (const char* family : {"TN", "TX"})
        for (SInt16 n = 1; n <= kTextureCount; ++n)
            UpdatePropertyControl(NumberedCode(family, n));
}

OSStatus TTexturePrefsView::ControlMessage(MessageT message, void* ioParam) {
    const OSType code = OSType(message);
    switch (code) {
    case kOpenPane:
        return OpenFolderOf(this, GetTexturesFolder);
    case kLoadPane:
        return ImportChosenFile(kLoadTexturesPrompt, GetTexturesFolder, ListsTexturesFile,
                                ImportTexturesFile);
    case kSavePane:
        return SaveSettingsFile(kSaveTexturesPrompt, kTexturesFileName, GetTexturesFolder,
                                ExportTexturesFile);
    case kDefaultsPane:
        return ResetTextures();
    default:
        break;
    }
    if (NumberIn(code, "TN"))
        return Rename(code);
    if (NumberIn(code, "TX"))
        return TakePicture(code, ioParam);
    return noErr;
}

OSStatus TTexturePrefsView::Rename(OSType code) {
    return PushName(FindPaneByID(PaneIDT(code)), CodeNumber(code), &mNameEdit, RecordTextureName,
                    SetTextureName);
}

// A picture dropped or pasted on a well becomes the texture; a dropped
// file's name becomes its name, shown selected in the name field so that
// typing replaces it. The panel owns the picture and the name.
OSStatus TTexturePrefsView::TakePicture(OSType code, const void* dropped) {
    const auto* drop = static_cast<const SImageWellDrop*>(dropped);
    if (!drop || !drop->data)
        return noErr;
    const SInt16 n = CodeNumber(code);
    CFRef<CFStringRef> name(drop->name); // adopted
    OSStatus err = SetTextureData(n, drop->data);
    DisposeHandle(drop->data);
    if (err != noErr || !name)
        return err;
    err = SetTextureName(n, name);
    auto* field = dynamic_cast<LWidgetControl*>(FindPaneByID(PaneIDT(NumberedCode("TN", n))));
    if (field && mWindow->IsActive() && field->TakeKeyboardFocus())
        if (auto* control = dynamic_cast<TEditTextControl*>(field->GetValueBroadcaster()))
            control->SelectAll();
    return err;
}

Boolean TTexturePrefsView::ObeyPanelCommand(CommandT command, LPane* target) {
    auto* well = dynamic_cast<TFocusImageWell*>(target);
    if (!well || command != kCopyCommand)
        return TPrefsPanel::ObeyPanelCommand(command, target);
    // A texture without a picture puts nothing on the clipboard.
    if (CFDataRef picture = PXGetTextureData(well->GetTextureNumber())) {
        const std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(picture)),
                                size_t(CFDataGetLength(picture)));
        ReportError(PXPutClipboardOffers({{"image/png", bytes}}), "TexturePrefsView", __LINE__);
    }
    return true;
}

Boolean TTexturePrefsView::FindPanelCommandStatus(CommandT command, LPane* target,
                                                  Boolean* enabled) {
    auto* well = dynamic_cast<TFocusImageWell*>(target);
    if (!well || command != kCopyCommand)
        return TPrefsPanel::FindPanelCommandStatus(command, target, enabled);
    *enabled = true;
    return true;
}
