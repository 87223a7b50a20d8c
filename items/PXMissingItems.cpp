/*
 * Finds a replacement for an item whose file is lost and reports it through the caller's found,
 * cancelled and file. LocateMissingItem packs the description and those pointers into a Request
 * that the helpers pass along. An automatic search may come first; without a result, AskUser puts
 * the question, whose buttons lead to a search, to the choose dialog or to cancelling. A name
 * match goes through the choose dialog before it counts as found, while an identifier match may be
 * taken directly.
 */
#include "items/PXMissingItems.h"

#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "foundation/PXVolumeSearches.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Applications.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ChooseDialog.h"
#include "settings/PXPrefs.h"

namespace {
enum : SInt16 {
    kSingleMessage = 97,
    kBatchMessage = 98,
    kSingleExplanation = 99,
    kChooseButton = 100,
    kSearchButton = 101,
    kStopButton = 102,
    kComposedMessage = 104,
    kBatchExplanation = 105,
    kChoosePrompt = 70,
};
// The answers of ShowStandardAlert that AskUser tells apart; whatever is neither default nor other
// counts as cancel.
enum : SInt16 { kAnswerDefault = 1, kAnswerCancel = 2, kAnswerOther = 3 };

// Holds the caller's pointers without owning them, so it must not outlive the call to
// LocateMissingItem. The helpers take it as const yet still write the answer through found,
// cancelled and file.
struct Request {
    CFStringRef identifier;
    OSType type, creator;
    CFStringRef displayName, aliasTargetName;
    Boolean folder, batch;
    Boolean* found;
    Boolean* cancelled;
    FSRef* file;
};

// The kind text and whether the item counts as a folder.
SInt16 KindTextIndex(OSType type, OSType creator, Boolean* folder) {
    // The numbers returned are indexes into the kMainStrings list. folder is only ever set to
    // true, never cleared, so a caller's own true survives for types not known here.
    if (type == FourCC("cdev"))
        return 1;
    if (type == FourCC("dfil"))
        return 2;
    if (type == FourCC("APPL") || type == FourCC("APPC"))
        return 3;
    if (creator == FourCC("MACS") && (type == FourCC("fold") || type == FourCC("disk"))) {
        *folder = true;
        return type == FourCC("fold") ? 29 : 30;
    }
    return 27;
}

// The length must exceed 4, so a name that is just ".app" does not count as an application's name.
bool EndsInApp(CFStringRef name) {
    return name && CFStringGetLength(name) > 4 && CFStringHasSuffix(name, CFSTR(".app"));
}

// A guess by name: the application by its identifier is known for certain.
enum class Search { none, byIdentifier, byName };

// Tries the identifier first, because it is certain and needs no volume search. result holds a
// file only when the answer is not Search::none.
Search SearchForItem(const Request& r, FSRef* result) {
    if (r.identifier &&
        LSFindApplicationForInfo(r.creator, r.identifier, nullptr, result, nullptr) == noErr)
        return Search::byIdentifier;
    if (!r.aliasTargetName)
        return Search::none;
    SetWatchCursor();
    const Boolean localOnly = gPrefs.OnlySearchLocalDisks;
    // An 'APPL' item whose name ends in .app is searched by name alone; other items must match
    // type, creator and folder state as well.
    OSStatus err = r.type == FourCC("APPL") && EndsInApp(r.aliasTargetName)
                       ? FindItemByNameOnVolumes(r.aliasTargetName, result, localOnly)
                       : FindItemByNameAndTypeOnVolumes(r.aliasTargetName, r.type, r.creator,
                                                        r.folder, result, localOnly);
    SetArrowCursor();
    return err == noErr ? Search::byName : Search::none;
}

// shown is where the dialog opens, or null for no suggestion. An error from the dialog counts as
// cancelled just as the user's own cancel does, so exactly one of found and cancelled is set.
void RunChooseDialog(const Request& r, const FSRef* shown) {
    CFRef<CFStringRef> prompt(CopyIndStringWithParam(kAlertStrings, kChoosePrompt, r.displayName));
    const std::string text = PXStringUTF8(prompt);
    OSStatus err = PXRunChooseObjectDialog(text.c_str(), shown, r.folder, r.file);
    if (err == noErr)
        *r.found = true;
    else
        *r.cancelled = true;
}

// A result by identifier is taken; one by name is shown for the user to confirm.
void TakeResult(const Request& r, Search how, const FSRef& result) {
    // With ConfirmFindMissingItemResults on, even an identifier match goes through the dialog,
    // where the user can still reject it.
    if (how == Search::byIdentifier && !gPrefs.ConfirmFindMissingItemResults) {
        *r.file = result;
        *r.found = true;
        return;
    }
    ComeToFrontForAlert();
    RunChooseDialog(r, &result);
}

// The search of the question's default button: a result is taken, nothing
// found lets the user choose.
void SearchOrChoose(const Request& r) {
    FSRef result;
    Search how = SearchForItem(r, &result);
    if (how != Search::none) {
        TakeResult(r, how, result);
        return;
    }
    PlayAlertSound();
    RunChooseDialog(r, nullptr);
}

void AskUser(const Request& r, Boolean cannotUpdate) {
    ComeToFrontForAlert();
    // KindTextIndex needs a flag it can write to, and r is const. The value is not used
    // afterwards, since LocateMissingItem has already put the folder state into r.
    Boolean folder = r.folder;
    const SInt16 kind = KindTextIndex(r.type, r.creator, &folder);
    CFRef<CFStringRef> kindText(CopyIndStringAsCFString(kMainStrings, kind));
    CFRef<CFStringRef> templ(
        CopyIndStringAsCFString(kAlertStrings, r.batch ? kBatchMessage : kSingleMessage));
    // Without its texts no question is shown, and the caller sees both found and cancelled still
    // false, with noErr as the result.
    if (!kindText || !templ || CFStringGetLength(templ) == 0)
        return;
    CFRef<CFStringRef> message(CreateStringWithTwoParams(r.displayName, kindText, templ));
    if (!message)
        return;
    // The slot could not store a new file, so the alert has only an OK button and the request ends
    // as cancelled.
    if (cannotUpdate) {
        ShowStandardAlert(kAlertCautionAlert, kComposedMessage, 0, kOKButton, 0, 0, false, message,
                          true);
        *r.cancelled = true;
        return;
    }
    const SInt16 answer = ShowStandardAlert(
        kAlertCautionAlert, kComposedMessage, r.batch ? kBatchExplanation : kSingleExplanation,
        kSearchButton, r.batch ? SInt16(kStopButton) : SInt16(kCancelButton), kChooseButton, true,
        message, true);
    if (answer == kAnswerDefault)
        SearchOrChoose(r);
    else if (answer == kAnswerOther)
        RunChooseDialog(r, nullptr);
    else
        *r.cancelled = true;
}

} // namespace

OSStatus LocateMissingItem(CFStringRef identifier, OSType type, OSType creator,
                           CFStringRef displayName, CFStringRef aliasTargetName, Boolean folder,
                           Boolean findAutomatically, Boolean batch, Boolean* found,
                           Boolean* cancelled, Boolean cannotUpdate, FSRef* file) {
    if (!found || !cancelled || !file)
        return paramErr;
    *found = *cancelled = false;
    Boolean isFolder = folder;
    // Called only for its effect on isFolder, so that a 'fold' or 'disk' item of creator 'MACS' is
    // searched and chosen as a folder even when the caller passed false.
    KindTextIndex(type, creator, &isFolder);
    const Request r{identifier, type,  creator, displayName, aliasTargetName,
                    isFolder,   batch, found,   cancelled,   file};
    if (findAutomatically && !cannotUpdate) {
        FSRef result;
        Search how = SearchForItem(r, &result);
        if (how != Search::none) {
            TakeResult(r, how, result);
            return noErr;
        }
        // The sound marks the failed search; the question still follows, and its default button
        // can search again.
        PlayAlertSound();
    }
    AskUser(r, cannotUpdate);
    return noErr;
}
