// The preferences record, the settings kept beside it, and the raw accessors
// by property code. The accessors find a field through small tables of
// (code, field address); nothing here redraws, records or tells anyone,
// except the trash companion for 'pDOT'.
#include "settings/PXPrefs.h"

#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "scripting/PXCompanions.h"
#include "settings/PXColourSets.h"
#include "settings/PXDesktopTrash.h"

#include <cstring>

// Every accessor here takes a four-character code, searches the table for its kind of value and
// reads or writes through the pointer in the row it finds. Getters answer an unknown code with an
// empty value (zero, null, a zero point or kPrefsNoHotKey), while stores answer it with paramErr
// and change nothing. Enumerated fields pass through a second table that turns the stored byte
// into a code and back. The held Core Foundation references are swapped by Replace or
// CFResetField, and ReleasePreferences clears them at the end.
PrefsRecord gPrefs;

// These four lists are reached by code through kArrayFields, just like the arrays inside the
// record. Null means that no list has been stored.
CFMutableArrayRef gDontHideList = nullptr;
CFMutableArrayRef gDontHideOthersList = nullptr;
CFMutableArrayRef gProcessDockExclusionList = nullptr;
CFMutableArrayRef gWindowExclusionList = nullptr;
CFStringRef gDesktopTrashName = nullptr;
// Kept outside the record, yet read and written as 'pPAN' through its own row in kLongFields.
SInt16 gPrefsPane = 0;

// No property code leads to these three dictionaries or to the open dock list. SetHeldDictionary
// and SetHeldOpenDockList replace them and keep the reference counts right.
CFDictionaryRef gProcessDockSettings = nullptr;
CFDictionaryRef gVolumeDockSettings = nullptr;
CFDictionaryRef gWindowDockSettings = nullptr;
CFArrayRef gOpenDockList = nullptr;

namespace {

// Indexed by a code's position in kSoundCodes, with null for a sound that has no name.
// CopyTextPrefField indexes this array without a bounds check, so kPXSoundTableSize must not be
// smaller than the number of codes in that list.
CFStringRef gSoundNames[kPXSoundTableSize] = {};

// Builds one row from a code and the address of a record field. It serves each table whose row is
// just that pair, and a field whose type differs from the row's pointer type does not compile.
#define FIELD(code, field)                                                                         \
    { FourCC(code), &gPrefs.field }

struct BoolField {
    OSType code;
    Boolean* field;
};

// One row makes a field both readable and writable by code. Find stops at the first match, so a
// code listed twice would leave its later row unreachable.
const BoolField kBoolFields[] = {
    FIELD("pPDV", ProcessDockVisible),
    FIELD("pPDL", ProcessDockDisplaysLongNames),
    FIELD("pPDT", ProcessDockIncludesTrash),
    FIELD("pPDR", ProcessDockSendsReopenAppleEvent),
    FIELD("pPDB", ProcessDockShowBackground),
    FIELD("pHRP", HighlightRunningApplications),
    FIELD("pPHH", HighlightHiddenApplications),
    FIELD("pPDI", ProcessDockDirection),
    FIELD("pVDV", VolumeDockVisible),
    FIELD("pVDD", VolumeDockShowsDesktop),
    FIELD("pVDH", VolumeDockShowsHardDisks),
    FIELD("pVDO", VolumeDockShowsHome),
    FIELD("pVDN", VolumeDockShowsNetwork),
    FIELD("pVDM", VolumeDockShowsRemovableMedia),
    FIELD("pVDR", VolumeDockShowsServers),
    FIELD("pVDT", VolumeDockShowsTrash),
    FIELD("pVDI", VolumeDockDirection),
    FIELD("pWDV", WindowDockVisible),
    FIELD("pWDN", KeepCheckingForWindowNameChanges),
    FIELD("pWDF", OnlyShowFrontmostApplicationWindows),
    FIELD("pWDM", OnlyShowMinimisedWindows),
    FIELD("pWDI", WindowDockDirection),
    FIELD("pFUD", AddClippingsAsDocuments),
    FIELD("pHMB", AllowHotSpotActivationWithMouseButtonDown),
    FIELD("pASB", AllowScriptsToRunInBackground),
    FIELD("pAVC", AskedAboutVersionChecking),
    FIELD("pSUP", AutomaticallyCheckForNewVersions),
    FIELD("pBAW", BringAllWindowsToTheFrontWhenSwitching),
    FIELD("pSBW", UseShiftKeyToStopBringingAllWindowsToTheFront),
    FIELD("pBAF", BringApplicationsToTheFrontWhenQuitting),
    FIELD("pCDA", ClickDocksToAddItems),
    FIELD("pUOI", UseOldStyleInsertion),
    FIELD("pICD", OnlyInsertWhenCommandKeyDown),
    FIELD("pCMI", ConfirmFindMissingItemResults),
    FIELD("pDBG", DebugMode),
    FIELD("pDCH", DisableCommandH),
    FIELD("pDCN", DisableCommandN),
    FIELD("pDCQ", DisableCommandQ),
    FIELD("pDCW", DisableCommandW),
    FIELD("pCFT", CheckFileTypes),
    FIELD("pDIS", CheckForMissingItemsAtStartup),
    FIELD("pDCK", ConfirmQuittingApplications),
    FIELD("pINB", ShowIconInNameBar),
    FIELD("pDDI", DrawIconLabels),
    FIELD("pLIM", DrawIconLabelsInMenus),
    FIELD("pDIM", DrawIconsInMenus),
    FIELD("pDDF", DontDrawWindowFrame),
    FIELD("pDET", DontEmbossText),
    FIELD("pDEA", ExecuteAppleScripts),
    FIELD("pPCO", PasteClippingsWhenOpening),
    FIELD("pDFW", DontFitDockWindowsToTabs),
    FIELD("pDHP", DontHideTheseApplications),
    FIELD("pDHW", DontHideOthersWhenSwitchingToTheseApplications),
    FIELD("pDDO", DontMakeDocksOpaqueOnMouseOver),
    FIELD("pDSP", DontShowTheseApplications),
    FIELD("pWDX", DontShowTheseWindows),
    FIELD("pDSU", ShowURLInNameBar),
    FIELD("pUNB", DontUpdateNameBarInBackground),
    FIELD("pDPF", DontUseAnimations),
    FIELD("pUNT", UseAquaTooltips),
    FIELD("pDUF", DontUseFading),
    FIELD("pLDC", DontUseLayerTabDoubleClick),
    FIELD("pDUB", DontUseRunningAppBadge),
    FIELD("pDTD", DontUseTranslucentDragging),
    FIELD("pDZM", DontUseZoomRects),
    FIELD("pDTB", DrawDesktopTrashDarkBackground),
    FIELD("pIBW", DrawIconsInBlackAndWhite),
    FIELD("pDLI", DrawLabelsOnIcons),
    FIELD("pDTG", DrawTabGradient),
    FIELD("pPFS", EnablePathFinderSupport),
    FIELD("pSGI", EnableSuperGetInfoSupport),
    FIELD("pFST", UpdateDockItemInformationFromDisk),
    FIELD("pFTF", FinderToFront),
    FIELD("pFMI", FindMissingItemsAutomatically),
    FIELD("pFDT", FloatDesktopTrash),
    FIELD("pFFA", FollowAliasesInFolderMenus),
    FIELD("pFAA", FollowAliasesWhenAdding),
    FIELD("pHDC", HideDocksOnClose),
    FIELD("pHTD", HideOSXDock),
    FIELD("pHMD", HighlightMountedDisks),
    FIELD("pLIT", LargeIconsOnTabs),
    FIELD("pDTL", LockDesktopTrashPosition),
    FIELD("pDMP", MakeTamselHappy),
    FIELD("pMCA", MarkClassicApps),
    FIELD("pOHD", OnlyHideWhenSwitchingUsingPelorix),
    FIELD("pOSL", OnlySearchLocalDisks),
    FIELD("pTTN", OnlyShowToolTipWhenNameIsHidden),
    FIELD("pOCH", OptionClickHidesAllApplications),
    FIELD("pQIR", QuitIfAnotherCopyIsRunning),
    FIELD("pRTG", ReverseTabGradientDirection),
    FIELD("pSCC", ShowContentsInFolderContextualMenus),
    FIELD("pCMC", ShowContextualMenuOnClickAndHold),
    FIELD("pDTN", ShowDesktopTrashName),
    FIELD("pFCS", ShowFolderContentsInSubmenu),
    FIELD("pKNB", ShowKindInNameBar),
    FIELD("pZNB", ShowStatusIconsInNameBar),
    FIELD("pNNB", ShowNotesInNameBar),
    FIELD("pDTC", ShowNumberOfItemsInDesktopTrash),
    FIELD("pSPV", ShowPreviewInContextualMenus),
    FIELD("pSTT", ShowToolTips),
    FIELD("pSDT", ShowTrashOnDesktop),
    FIELD("pTNB", ShowTypeInNameBar),
    FIELD("pSWA", ShowWindowsInApplicationContextualMenus),
    FIELD("pTRT", TranslucentTabs),
    FIELD("pUIB", UnselectItemsInBackground),
    FIELD("pQTS", UseQuickTimeForSounds),
    FIELD("pUAF", UseAppearanceFont),
    FIELD("pUFS", UseFontSmoothing),
    FIELD("pUHH", UseApplicationHotKeys),
    FIELD("pUHK", UseHotKeys),
    FIELD("pLDR", UseLiveDockResizingInOptionsWindows),
    FIELD("pUCT", UseApplicationSwitchingHotKeys),
    FIELD("pUWT", UseWindowSwitchingHotKeys),
    FIELD("pSCT", UseSingleClickToOpenDesktopTrash),
    FIELD("pAHP", UseSlashesInsteadOfColons),
    FIELD("pSCM", UseSmallContextualMenuFont),
    FIELD("pMNM", MoreNoMore),
    FIELD("pOAS", OpenAtStartup),
    FIELD("pDKH", UseHotKeysInHiddenDocks),
    FIELD("pCDD", HaveImportedAppleDock),
    FIELD("pASL", AskedAboutImportingSLPrefs),
    FIELD("pCIR", CompressIconResources),
    FIELD("pDTM", ShowSeparateDisksInTrashContextualMenu),
    FIELD("pIOP", TriedToImportOldPrefs),
    FIELD("pSTW", ShowTrashWarning),
    FIELD("pDTE", DesktopTrashIgnoreExpose),
    FIELD("pDTA", DesktopTrashShowInAllSpaces),
    FIELD("pNBV", ShowVersionInNameBar),
    FIELD("pDTY", DrawDesktopTrashNumberWithDarkBackground),
    FIELD("pTFC", CreateThumbnailsForClippings),
    FIELD("pUSI", SpringLoadedDockItems),
    FIELD("pSLA", SpringLoadedApplications),
    FIELD("pUSF", SpringLoadedFolders),
    FIELD("pCOM", ConfirmOpeningMultipleItems),
    FIELD("pSPL", ShowSplashScreen),
    FIELD("pOSI", UseOldStyleRunningAppIndicators),
    FIELD("pSTC", UseSmarterLabelTextColours),
    FIELD("pOMB", OnlyActivateHotSpotsWithMouseButtonDown),
    FIELD("pSSA", SpringLoadedFoldersOnlyShowAppropriateItems),
    FIELD("pDAS", DisableAllCommandKeyShortcuts),
    FIELD("pHIM", HideIconInMenubar),
    FIELD("pFSF", FollowSmartFoldersInFolderMenus),
    FIELD("pEDA", EnableDockAccessibility),
    FIELD("pIFM", IncludeCommandsInFolderMenus),
    FIELD("pSLM", SwitchLayerWithMouseWheel),
    FIELD("pACA", AdjustColoursAutomatically),
    FIELD("pDSH", DocksHidden),
    FIELD("pDCM", DontUseContextualMenus),
    FIELD("pHPS", HideApplicationsOnSwitch),
    FIELD("pSFM", ShowSubfoldersInFolderMenus),
};

// ---- Enumerated fields ----
struct EnumTable {
    const OSType* enumerators; // for the stored values first, first + 1, ...
    int count;
    int first;        // the stored value of enumerators[0]
    // Used only when writing, while otherValue is used only when reading, so the two may differ,
    // as they do for kUseSoundsTable.
    int defaultValue; // stored for an enumerator outside the table
    int otherValue;   // read for a stored value outside the table
};

#define E(s) FourCC(s)
// The position in each of these lists is what the record stores, here 0 for 'STim' and 4 for
// 'SRTi'. Append new enumerators at the end, because inserting or reordering gives a new meaning
// to bytes already stored.
const OSType kSortOrders[] = {E("STim"), E("SNam"), E("SKin"), E("SRec"), E("SRTi"),
                              E("SRNa"), E("SRKi"), E("SRRe"), E("SApl"), E("SRAp")};
const OSType kHotspotActions[] = {E("HSDN"), E("HSBF"), E("HSHD"), E("HSSD"), E("HSMN"), E("HSMX"),
                                  E("HSFD"), E("HSUF"), E("HSTH"), E("HSTM"), E("HSTF"), E("HSFT")};
const OSType kAppearanceFonts[] = {E("SysF"), E("SmSF"), E("SESF"), E("VieF"), E("ESyF"),
                                   E("AppF"), E("LabF"), E("FinF"), E("DocF")};
const OSType kTrashNamePositions[] = {E("Botm"), E("Rigt"), E("Top "), E("Left")};
const OSType kCorners[] = {E("TopL"), E("TopR"), E("BotL"), E("BotR")};
const OSType kLocateItems[] = {E("lATP"), E("lPTA"), E("lAlO"), E("lFPO")};
const OSType kSaveAutomatically[] = {E("Neve"), E("15Mn"), E("1Hr "), E("1Day")};
const OSType kTabBackgrounds[] = {E("TStr"), E("TMet"), E("TDMt"), E("TGra"), E("TFla"),
                                  E("TLyr"), E("TDLy"), E("TBlk"), E("TWht"), E("TTig")};
const OSType kTabStyles[] = {E("TAqu"), E("TCol"), E("TRnd"), E("TBut"), E("TMod")};
const OSType kIconUpdates[] = {E("CNev"), E("C1sc"), E("C5sc"), E("C15s"), E("C30s"), E("C1mn"),
                               E("C5mn"), E("C15m"), E("C30m"), E("C1hr"), E("C1dy")};
const OSType kUseSounds[] = {E("SNon"), E("SCus"), E("SApp")};
const OSType kTextDirections[] = {E("Auto"), E("TToB"), E("BToT")};
const OSType kWindowStyles[] = {E("pWAq"), E("pWMt"), E("pWBl"), E("pWWh"), E("pWTg")};
#undef E

// The count is taken with sizeof, so the list must be a real array and not a pointer. The last
// argument must be a value the list covers, since EnumeratorForValue uses it without a second
// range check.
#define TABLE(list, first, def, other)                                                             \
    { list, int(sizeof(list) / sizeof(OSType)), first, def, other }
const EnumTable kSortTable = TABLE(kSortOrders, 0, 0, 0);
const EnumTable kHotspotTable = TABLE(kHotspotActions, 0, 0, 0);
const EnumTable kAppearanceFontTable = TABLE(kAppearanceFonts, 0, 0, 0);
const EnumTable kTrashNameTable = TABLE(kTrashNamePositions, 0, 0, 0);
// The only table that starts at 1: 'TopL' is 1 and 'BotR' is 4. A stored 0 lies outside it and
// reads as 'BotR', and an unlisted enumerator is stored as 4.
const EnumTable kCornerTable = TABLE(kCorners, 1, 4, 4);
const EnumTable kLocateTable = TABLE(kLocateItems, 0, 0, 0);
const EnumTable kSaveTable = TABLE(kSaveAutomatically, 0, 0, 0);
const EnumTable kTabBackgroundTable = TABLE(kTabBackgrounds, 0, 0, 0);
const EnumTable kTabStyleTable = TABLE(kTabStyles, 0, 0, 0);
const EnumTable kIconUpdateTable = TABLE(kIconUpdates, 0, 0, 0);
// The fallbacks differ by direction here: an unlisted enumerator is stored as 0, 'SNon', but a
// stored value outside 0 to 2 reads as 'SApp'.
const EnumTable kUseSoundsTable = TABLE(kUseSounds, 0, 0, 2);
const EnumTable kTextDirectionTable = TABLE(kTextDirections, 0, 0, 0);
const EnumTable kWindowStyleTable = TABLE(kWindowStyles, 0, 0, 0);
#undef TABLE

// The field is a single byte, so a table's values must stay within 0 to 255.
struct EnumField {
    OSType code;
    UInt8* field;
    const EnumTable* table;
};

#define ENUM(code, field, table)                                                                   \
    { FourCC(code), &gPrefs.field, &table }
// Codes may share a table: the three sort orders use one and the eight hotspots another, so a
// change to a shared list affects all of its fields.
const EnumField kEnumFields[] = {
    ENUM("pPDS", ProcessDockSorted, kSortTable),
    ENUM("pVDS", VolumeDockSorted, kSortTable),
    ENUM("pWDS", WindowDockSorted, kSortTable),
    ENUM("pUSN", UseSounds, kUseSoundsTable),
    ENUM("pVTD", VerticalTextDirection, kTextDirectionTable),
    ENUM("pWST", WindowStyle, kWindowStyleTable),
    ENUM("pAPF", AppearanceFont, kAppearanceFontTable),
    ENUM("pHSB", BottomHotspotAction, kHotspotTable),
    ENUM("pHBL", BottomLeftHotspotAction, kHotspotTable),
    ENUM("pHBR", BottomRightHotspotAction, kHotspotTable),
    ENUM("pTNP", DesktopTrashNamePosition, kTrashNameTable),
    ENUM("pDOT", DesktopTrashOffsetType, kCornerTable),
    ENUM("pHLF", LeftHotspotAction, kHotspotTable),
    ENUM("pLIU", LocateItemsUsing, kLocateTable),
    ENUM("pASV", SaveAutomatically, kSaveTable),
    ENUM("pHSR", RightHotspotAction, kHotspotTable),
    ENUM("pTBG", TabBackgroundStyle, kTabBackgroundTable),
    ENUM("pTBS", TabStyle, kTabStyleTable),
    ENUM("pHST", TopHotspotAction, kHotspotTable),
    ENUM("pHTL", TopLeftHotspotAction, kHotspotTable),
    ENUM("pHTR", TopRightHotspotAction, kHotspotTable),
    ENUM("pCUM", UpdateApplicationIcons, kIconUpdateTable),
};
#undef ENUM

// Subtracts the table's first value to get an index and falls back to otherValue when the index is
// out of range. In kCornerTable a value of 3 gives index 2, 'BotL', while 9 gives index 8, which
// is replaced by 4 - 1 = 3, 'BotR'.
OSType EnumeratorForValue(const EnumTable& table, int value) {
    int index = value - table.first;
    if (index < 0 || index >= table.count)
        index = table.otherValue - table.first;
    return table.enumerators[index];
}

// The enumerator's place in the table; -1 when it is not one of its values.
int IndexOfEnumerator(const EnumTable& table, OSType enumerator) {
    for (int i = 0; i < table.count; ++i)
        if (table.enumerators[i] == enumerator)
            return i;
    return -1;
}

// The inverse of EnumeratorForValue: 'BotL' sits at index 2 of kCornerTable and gives 1 + 2 = 3.
// An unlisted enumerator quietly becomes the default, so a caller that must refuse it has to ask
// EnumPrefFieldAccepts first.
int ValueForEnumerator(const EnumTable& table, OSType enumerator) {
    int index = IndexOfEnumerator(table, enumerator);
    return index < 0 ? table.defaultValue : table.first + index;
}

// ---- Integer fields ----
enum class Width { u8, s16, s32 };

// The pointer is untyped, so the compiler cannot check the width against the field. A width larger
// than the field would make a store overwrite the bytes that follow it.
struct LongField {
    OSType code;
    void* field;
    Width width;
};

#define LONG(code, field, width)                                                                   \
    { FourCC(code), &gPrefs.field, Width::width }
// The width given here decides how a value is read, cut down and range-checked, so it has to
// change together with the field's declaration.
const LongField kLongFields[] = {
    LONG("pDMD", DragDockMaximiseDelay, u8),
    LONG("pDPD", HaveEverDisplayedProcessDock, u8),
    LONG("pDDD", HaveEverDisplayedDiskDock, u8),
    LONG("pDWD", HaveEverDisplayedWindowDock, u8),
    LONG("pDDT", HaveEverDisplayedDesktopTrash, u8),
    LONG("pSIZ", DockFontSize, s16),
    LONG("pTSt", DockFontStyle, u8),
    LONG("pCFS", ClippingWindowFontSize, s16),
    LONG("pCMD", ContextualMenuShowDelay, u8),
    LONG("pHSD", HotCornerSwitchDelay, u8),
    LONG("pLSD", LayerTabDragSwitchDelay, u8),
    LONG("pSFD", SpringLoadedFolderDelay, u8),
    LONG("pVOL", SoundVolume, u8),
    LONG("pPVS", PreviewSize, s16),
    LONG("pDTS", DesktopTrashTextSize, s16),
    LONG("pUSE", Usage, s32),
    LONG("pLCV", LastCheckedForNewVersionTime, s32),
    LONG("pLNV", LastNewVersionFound, s32),
    LONG("pTRS", DesktopTrashIconSize, u8),
    LONG("pLVS", LastVersionCheckStatus, u8),
    LONG("pNRI", NumberOfRecentItems, u8),
    LONG("pTTD", ShowToolTipDelay, u8),
    {FourCC("pPAN"), &gPrefsPane, Width::s16},
};
#undef LONG

// ---- Points and hot keys ----
struct PointField {
    OSType code;
    Point* field;
};

// Window sizes are kept as points too, so the same two accessors serve both positions and sizes.
const PointField kPointFields[] = {
    FIELD("pAWP", AboutWindowPosition),
    FIELD("pDTO", DesktopTrashOffset),
    FIELD("pTRP", DesktopTrashPosition),
    FIELD("pDWP", DockPaintWindowPosition),
    FIELD("pXWP", ExclusionListWindowPosition),
    FIELD("pHWP", HideListWindowPosition),
    FIELD("pHLP", HideOthersListWindowPosition),
    FIELD("pWWP", WindowExclusionListWindowPosition),
    FIELD("p1WP", ProcessDockPermanentItemsWindowPosition),
    FIELD("p2WP", VolumeDockPermanentItemsWindowPosition),
    FIELD("p3WP", WindowDockPermanentItemsWindowPosition),
    FIELD("pXWS", ExclusionListWindowSize),
    FIELD("pHWS", HideListWindowSize),
    FIELD("pHLS", HideOthersListWindowSize),
    FIELD("pWWS", WindowExclusionListWindowSize),
    FIELD("p1WS", ProcessDockPermanentItemsWindowSize),
    FIELD("p2WS", VolumeDockPermanentItemsWindowSize),
    FIELD("p3WS", WindowDockPermanentItemsWindowSize),
    FIELD("pOWP", OpenLocationWindowPosition),
    FIELD("pPWP", PrefsWindowPosition),
};

struct HotKeyField {
    OSType code;
    PrefsHotKey* field;
};

const HotKeyField kHotKeyFields[] = {
    FIELD("pHHK", HideHotKey),
    FIELD("pFHK", FloatHotKey),
    FIELD("pBHK", BringToFrontHotKey),
    FIELD("pMHK", MinimiseHotKey),
    FIELD("pXHK", MaximiseHotKey),
    FIELD("pSFK", SwitchForwardsHotKey),
    FIELD("pSBK", SwitchBackwardsHotKey),
    FIELD("pWFK", SwitchForwardsWindowHotKey),
    FIELD("pWBK", SwitchBackwardsWindowHotKey),
    FIELD("pHAK", HideApplicationHotKey),
    FIELD("pHOK", HideOthersHotKey),
    FIELD("pSAK", ShowAllHotKey),
    FIELD("pBWF", BringAllWindowsToTheFrontHotKey),
    FIELD("pQAA", QuitAllApplicationsHotKey),
    FIELD("pTBA", ToggleBackgroundAppsHotKey),
    FIELD("pTGH", ToggleHidingHotKey),
    FIELD("pSBT", SwitchBetweenTheTwoFrontmostAppsHotKey),
};

// ---- Arrays and texts ----
struct ArrayField {
    // Points at the variable that holds the reference, not at the array, so that a store can put a
    // different array in its place.
    OSType code;
    CFMutableArrayRef* field;
};

const ArrayField kArrayFields[] = {
    FIELD("pRCI", RecentItems),
    FIELD("pPPR", ProcessDockPermanentItems),
    FIELD("pVPR", VolumeDockPermanentItems),
    FIELD("pWPR", WindowDockPermanentItems),
    {FourCC("pDHL"), &gDontHideList},
    {FourCC("pDHO"), &gDontHideOthersList},
    {FourCC("pPDX"), &gProcessDockExclusionList},
    {FourCC("pWPD"), &gWindowExclusionList},
};

struct TextField {
    OSType code;
    CFStringRef* field;
};

// 'pFNT' has a side value: StoreTextPrefField also updates DockFontFamily, so writing the font
// name directly through this row would leave the number behind.
const TextField kTextFields[] = {
    FIELD("pTID", ThemeID),
    FIELD("pFNT", DockFont),
    FIELD("pCFN", ClippingWindowFontName),
    {FourCC("pCTN"), &gDesktopTrashName},
};
#undef FIELD

// The order is the index into gSoundNames and the number GetSoundIndexForCode hands out, so moving
// a code attaches it to another sound's name.
const OSType kSoundCodes[] = {
    FourCC("pSST"), FourCC("pSSH"), FourCC("pSSL"), FourCC("pSOP"), FourCC("pSMI"), FourCC("pSMA"),
    FourCC("pSLY"), FourCC("pSAO"), FourCC("pSAQ"), FourCC("pSAC"), FourCC("pSVM"), FourCC("pSVU"),
    FourCC("pSWS"), FourCC("pSWH"), FourCC("pSWM"), FourCC("pSWX"), FourCC("pSTF"), FourCC("pSTE"),
    FourCC("pSIA"), FourCC("pSIR"), FourCC("pSHK"), FourCC("pSHS")};

// The sound table's index of a sound code; -1 for another code.
int SoundIndexOf(OSType code) {
    for (size_t i = 0; i < sizeof kSoundCodes / sizeof kSoundCodes[0]; ++i)
        if (kSoundCodes[i] == code)
            return int(i);
    return -1;
}

// Works for any row type with a member named code, and takes the array by reference so that its
// length is known at compile time. The search is linear and gives null when no row matches.
template <typename Row, size_t N> const Row* Find(const Row (&rows)[N], OSType code) {
    for (const Row& row : rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Replaces a held reference: the new one retained, the old one released.
template <typename T> void Replace(T* slot, T value) {
    // The new value is retained while the argument is evaluated, before the old one is let go.
    // Storing the object already in the slot therefore cannot drop its last reference.
    CFResetField(*slot, CFRef<T>::Retain(value).release());
}

// Font family numbers do not exist on this system: fonts are found by name.
// A name that converts to the application's text encoding gets the number
// the font lookup gives every name (-1, no numbered family); 0 otherwise.
SInt16 FontFamilyNumberForName(CFStringRef name) {
    // Only the success of the conversion matters; the converted bytes are not used. A null name
    // gives 0.
    Str255 pascal;
    if (!name || !CFStringToPString(name, pascal))
        return 0;
    return -1;
}

CFMutableStringRef MutableCopyOrEmpty(CFStringRef text) {
    // The caller owns the result in both cases. The 0 passed as maximum length means no limit, so
    // the string can grow.
    return text ? CFStringCreateMutableCopy(nullptr, 0, text) : CFStringCreateMutable(nullptr, 0);
}

// The file-system name of the program's own bundle.
CFMutableStringRef CopyBundleName() {
    std::string path = PXGetBundlePath();
    if (path.empty())
        return nullptr;
    // Takes what follows the last slash, so "/Applications/Some.app" gives "Some.app". Without a
    // slash rfind returns npos, and adding 1 wraps to 0, which keeps the whole path.
    std::string name = path.substr(path.rfind('/') + 1);
    // The first string is a temporary that CFRef releases on return. It is null when the bytes are
    // not valid UTF-8, and the function then returns null as well.
    CFRef<CFStringRef> text(
        CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
    return text ? CFStringCreateMutableCopy(nullptr, 0, text) : nullptr;
}

} // namespace

// ---- Held values beside the record ----

void SetHeldDictionary(CFDictionaryRef* slot, CFDictionaryRef value) {
    // The dictionary is retained, not copied, so later changes to a mutable one would show through
    // the held reference.
    Replace(slot, value);
}
void SetHeldOpenDockList(CFArrayRef list) {
    Replace(&gOpenDockList, list);
}

// Returns the held reference without retaining it. A caller that keeps it beyond the next
// SetSoundName for this index must retain it.
CFStringRef GetSoundName(int index) {
    return index >= 0 && index < kPXSoundTableSize ? gSoundNames[index] : nullptr;
}

void SetSoundName(int index, CFStringRef name) {
    if (index < 0 || index >= kPXSoundTableSize)
        return;
    // An empty name is stored as null, so an unnamed sound has a single representation in the
    // table. Out-of-range indexes have already been ignored without an error.
    Replace(&gSoundNames[index], name && CFStringGetLength(name) > 0 ? name : nullptr);
}

// An unknown code gives 0, which is also the index of 'pSST'. Use IsSoundCode first when the
// difference matters.
SInt16 GetSoundIndexForCode(OSType code) {
    int index = SoundIndexOf(code);
    return index < 0 ? 0 : SInt16(index);
}

Boolean IsSoundCode(OSType code) {
    return SoundIndexOf(code) >= 0;
}

// ---- Booleans ----

Boolean GetBoolPrefField(OSType code) {
    // Computed from gInBackground instead of being looked up. It has no row in kBoolFields, so
    // StoreBoolPrefField refuses it with paramErr.
    if (code == FourCC("pisf"))
        return !gInBackground;
    const BoolField* row = Find(kBoolFields, code);
    return row ? *row->field : Boolean(0);
}

// The byte is stored exactly as given, without being reduced to 0 or 1.
OSStatus StoreBoolPrefField(OSType code, Boolean value) {
    const BoolField* row = Find(kBoolFields, code);
    if (!row)
        return paramErr;
    *row->field = value;
    return noErr;
}

// ---- Enumerated ----

OSType GetEnumPrefField(OSType code) {
    const EnumField* row = Find(kEnumFields, code);
    return row ? EnumeratorForValue(*row->table, *row->field) : OSType(0);
}

// Translates a byte supplied by the caller using the code's table and leaves the stored field
// alone. For 'pDOT' a value of 2 gives 'TopR'.
OSType PrefEnumeratorForValue(OSType code, UInt8 value) {
    const EnumField* row = Find(kEnumFields, code);
    return row ? EnumeratorForValue(*row->table, value) : OSType(0);
}

// Only an unknown code is refused. An enumerator missing from the table still returns noErr for
// most codes, with the table's default stored in its place.
OSStatus StoreEnumPrefField(OSType code, OSType enumerator) {
    const EnumField* row = Find(kEnumFields, code);
    if (!row)
        return paramErr;
    *row->field = UInt8(ValueForEnumerator(*row->table, enumerator));
    if (code != FourCC("pDOT"))
        return noErr;
    // The field is written before this call, so a failure is reported and returned while the new
    // value stays in the record. What is sent is the stored number, not the enumerator: 'TopR'
    // goes out as 2.
    OSStatus err = SendTrashPreferenceLong(code, *row->field);
    ReportError(err, __FILE__, __LINE__);
    return err;
}

// False for an unknown code as well as for an unlisted enumerator, so one call covers both checks
// before StoreEnumPrefField.
Boolean EnumPrefFieldAccepts(OSType code, OSType enumerator) {
    const EnumField* row = Find(kEnumFields, code);
    return row && IndexOfEnumerator(*row->table, enumerator) >= 0;
}

// ---- Integers ----

SInt32 GetLongPrefField(OSType code) {
    // Byte fields come back as 0 to 255 and 16-bit fields keep their sign. The 32-bit case leaves
    // the switch and is read below it.
    const LongField* row = Find(kLongFields, code);
    if (!row)
        return 0;
    switch (row->width) {
    case Width::u8:
        return *static_cast<UInt8*>(row->field);
    case Width::s16:
        return *static_cast<SInt16*>(row->field);
    case Width::s32:
        break;
    }
    SInt32 value;
    // Copying the bytes avoids reading the field through a pointer type that might not match its
    // declared type.
    memcpy(&value, row->field, sizeof value);
    return value;
}

// Keeps just the low bits that fit and still returns noErr. In a byte field 300 becomes 44 and -1
// becomes 255; in a 16-bit field 40000 becomes -25536. Callers that must not lose digits ask
// LongPrefFieldAccepts first.
OSStatus StoreLongPrefField(OSType code, SInt32 value) {
    const LongField* row = Find(kLongFields, code);
    if (!row)
        return paramErr;
    switch (row->width) {
    case Width::u8:
        *static_cast<UInt8*>(row->field) = UInt8(UInt32(value) & 0xFF);
        break;
    case Width::s16:
        *static_cast<SInt16*>(row->field) = SInt16(UInt16(UInt32(value) & 0xFFFF));
        break;
    case Width::s32:
        memcpy(row->field, &value, sizeof value);
        break;
    }
    return noErr;
}

// These four are stored as ordinary byte numbers in kLongFields, so nothing in their rows tells
// them apart from counts or delays; this test does.
Boolean IsFirstDisplayFlag(OSType code) {
    return code == FourCC("pDPD") || code == FourCC("pDDD") || code == FourCC("pDWD") ||
           code == FourCC("pDDT");
}

// Takes 64 bits so that a number too large for SInt32 can be judged before it is narrowed. Only
// the field's width is checked: 300 is refused for 'pVOL', but 5000 passes for 'pPVS' although
// SetLongPref clamps that code to 1024.
Boolean LongPrefFieldAccepts(OSType code, SInt64 value) {
    const LongField* row = Find(kLongFields, code);
    if (!row)
        return false;
    switch (row->width) {
    case Width::u8:
        return value >= 0 && value <= 255;
    case Width::s16:
        return value >= -32768 && value <= 32767;
    case Width::s32:
        break;
    }
    return value >= INT32_MIN && value <= INT32_MAX;
}

// ---- Doubles and the type code ----

double GetDoublePrefField(OSType code) {
    // The two doubles are compared by name instead of through a table, so another one needs a
    // branch both here and in StoreDoublePrefField.
    if (code == FourCC("pAFS"))
        return gPrefs.AppearanceFontScaling;
    if (code == FourCC("pTTS"))
        return gPrefs.ToolTipScaling;
    return 0.0;
}

// No range is imposed; the value goes into the record as it comes.
OSStatus StoreDoublePrefField(OSType code, double value) {
    if (code == FourCC("pAFS"))
        gPrefs.AppearanceFontScaling = value;
    else if (code == FourCC("pTTS"))
        gPrefs.ToolTipScaling = value;
    else
        return paramErr;
    return noErr;
}

// Only one code has this type. The 0 for other codes looks the same as a stored 0.
OSType GetTypePrefField(OSType code) {
    return code == FourCC("pGIS") ? gPrefs.GetInfoAppSignature : OSType(0);
}

OSStatus StoreTypePrefField(OSType code, OSType value) {
    if (code != FourCC("pGIS"))
        return paramErr;
    gPrefs.GetInfoAppSignature = value;
    return noErr;
}

// ---- Points and hot keys ----

void GetPointPrefField(OSType code, Point* outPoint) {
    // The search runs first, but a null outPoint simply means nothing is written. An unknown code
    // sets the point to zero, so the caller never reads an uninitialised one.
    const PointField* row = Find(kPointFields, code);
    if (outPoint)
        *outPoint = row ? *row->field : Point{0, 0};
}

OSStatus StorePointPrefField(OSType code, Point value) {
    const PointField* row = Find(kPointFields, code);
    if (!row)
        return paramErr;
    *row->field = value;
    return noErr;
}

// Like the point getter, it accepts a null destination and gives an unknown code a defined value,
// here kPrefsNoHotKey.
void GetHotKeyPrefField(OSType code, PrefsHotKey* outHotKey) {
    const HotKeyField* row = Find(kHotKeyFields, code);
    if (outHotKey)
        *outHotKey = row ? *row->field : kPrefsNoHotKey;
}

OSStatus StoreHotKeyPrefField(OSType code, const PrefsHotKey& hotKey) {
    const HotKeyField* row = Find(kHotKeyFields, code);
    if (!row)
        return paramErr;
    // Copies the whole structure as bytes, so PrefsHotKey has to remain a plain type without owned
    // references.
    memcpy(row->field, &hotKey, sizeof(PrefsHotKey));
    return noErr;
}

// ---- Arrays ----

CFArrayRef CopyArrayPrefField(OSType code) {
    const ArrayField* row = Find(kArrayFields, code);
    if (!row || !*row->field)
        return nullptr;
    return CFArrayCreateCopy(nullptr, *row->field);
}

OSStatus StoreArrayPrefField(OSType code, CFArrayRef array) {
    const ArrayField* row = Find(kArrayFields, code);
    if (!row)
        return paramErr;
    // The copy is made before the old array is released, so passing the held array itself works.
    // The caller's array stays independent of the stored one, and a null argument leaves the slot
    // null instead of holding an empty list.
    CFResetField(*row->field, array ? CFArrayCreateMutableCopy(nullptr, 0, array) : nullptr);
    return noErr;
}

// ---- Texts ----

CFMutableStringRef CopyTextPrefField(OSType code) {
    // Sounds come first because their codes have no row in kTextFields. A sound without a name
    // gives an empty string, whereas an unset text field gives null, so callers have to handle
    // both.
    if (int sound = SoundIndexOf(code); sound >= 0)
        return MutableCopyOrEmpty(gSoundNames[sound]);
    // This code and 'vers' can only be read: neither has a row in kTextFields, so
    // StoreTextPrefField answers them with paramErr.
    if (code == FourCC("pnam"))
        return CopyBundleName();
    if (code == FourCC("vers"))
        return MutableCopyOrEmpty(CFSTR(kPXProgramVersionString));
    const TextField* row = Find(kTextFields, code);
    if (!row || !*row->field)
        return nullptr;
    return CFStringCreateMutableCopy(nullptr, 0, *row->field);
}

// Unlike the arrays, a text is retained and not copied, so a mutable string changed later by the
// caller would change the preference too. An empty text is kept as it is here, but turns into null
// for a sound.
OSStatus StoreTextPrefField(OSType code, CFStringRef text) {
    if (int sound = SoundIndexOf(code); sound >= 0) {
        SetSoundName(sound, text);
        return noErr;
    }
    const TextField* row = Find(kTextFields, code);
    if (!row)
        return paramErr;
    Replace(row->field, text);
    // The family number is derived from the name, so it is recomputed on each store of 'pFNT'; a
    // null name resets it to 0.
    if (code == FourCC("pFNT"))
        gPrefs.DockFontFamily = FontFamilyNumberForName(text);
    return noErr;
}

// The codes are checked here, so CopyTrashIconFamily sees only these three. The other codes give
// null.
CFDataRef CopyIconPrefField(OSType code) {
    if (code != FourCC("pETI") && code != FourCC("pFTI") && code != FourCC("pEJI"))
        return nullptr;
    return CopyTrashIconFamily(code);
}

// Walks the tables, so an array or text added there is released without a change here. The slots
// end up null and later reads behave as if nothing were set. DockFontFamily keeps its number,
// because this path does not go through StoreTextPrefField.
void ReleasePreferences() {
    for (const ArrayField& row : kArrayFields)
        Replace<CFMutableArrayRef>(row.field, nullptr);
    for (const TextField& row : kTextFields)
        Replace<CFStringRef>(row.field, nullptr);
    // The theme dictionary has no row in the tables, so it needs its own line, as do the dock
    // settings below. The template argument is written out because T cannot be deduced from
    // nullptr.
    Replace<CFDictionaryRef>(&gPrefs.GlobalTheme, nullptr);
    for (CFStringRef& name : gSoundNames)
        Replace<CFStringRef>(&name, nullptr);
    Replace<CFDictionaryRef>(&gProcessDockSettings, nullptr);
    Replace<CFDictionaryRef>(&gVolumeDockSettings, nullptr);
    Replace<CFDictionaryRef>(&gWindowDockSettings, nullptr);
    Replace<CFArrayRef>(&gOpenDockList, nullptr);
    DisposeTextures();
    PXReleaseColourSetNames();
    PXReleaseTrashIcons();
}
