// The global preferences: the record every part of the program reads
// directly (gPrefs), the settings kept beside it, and the raw accessors that
// get and store one field by its property code with no side effect beyond the
// field itself. The loading, saving and default-filling of the record are
// declared here too (LoadPreferences, SavePreferences); the record starts out
// holding its built-in defaults, so code that reads it before the load sees
// sensible values.
#pragma once

#include "app/PXHotKeys.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// One global hot key as the record stores it: the six bytes of a hot-key
// record, then two bytes that travel with it and mean nothing.
typedef HotKeyChord PrefsHotKey;
static_assert(sizeof(PrefsHotKey) == 8);

// A hot key with no key assigned.
constexpr PrefsHotKey kPrefsNoHotKey = {0, 0, 0, 0, 0, 1, {0, 0}};

// The enumerated fields hold these small numbers (sort orders and the like);
// the accessors translate them to and from their four-character enumerators.
enum : UInt8 {
    kDockSortByTime = 0,
    kDockSortByName = 1,
    kDockSortByApplication = 8,
};

// Theme identifiers the defaults and the migrations use.
#define kPXThemeNone "example.orrinworks.pelorix.theme.none"
#define kPXThemeNoneSwapped "orrinworks.example.pelorix.theme.none"
#define kPXThemePantherLite "example.orrinworks.pelorix.theme.pantheralite"
#define kPXThemeMarble "example.orrinworks.pelorix.theme.marble"

// Which sounds the program plays (UseSounds): none, its own per event, or
// the desktop theme's.
enum PXSoundChoice : UInt8 { kSoundsOff = 0, kProgramSounds = 1, kThemeSounds = 2 };

// The record. Fields are named after their preference keys; default member
// values are the built-in defaults (references are filled by
// SetDefaultPreferences, since they need the program's resources).
struct PrefsRecord {
    // Process dock.
    Boolean ProcessDockVisible = 1;               // 'pPDV'
    Boolean ProcessDockDisplaysLongNames = 0;     // 'pPDL'
    Boolean ProcessDockIncludesTrash = 0;         // 'pPDT'
    Boolean ProcessDockSendsReopenAppleEvent = 1; // 'pPDR'
    Boolean ProcessDockShowBackground = 0;        // 'pPDB'
    Boolean HighlightRunningApplications = 1;     // 'pHRP'
    Boolean HighlightHiddenApplications = 0;      // 'pPHH'
    Boolean ProcessDockDirection = 0;             // 'pPDI'
    UInt8 ProcessDockSorted = kDockSortByName;    // 'pPDS'
    // Volume dock.
    Boolean VolumeDockVisible = 0;             // 'pVDV'
    Boolean VolumeDockShowsDesktop = 0;        // 'pVDD'
    Boolean VolumeDockShowsHardDisks = 1;      // 'pVDH'
    Boolean VolumeDockShowsHome = 1;           // 'pVDO'
    Boolean VolumeDockShowsNetwork = 0;        // 'pVDN'
    Boolean VolumeDockShowsRemovableMedia = 1; // 'pVDM'
    Boolean VolumeDockShowsServers = 1;        // 'pVDR'
    Boolean VolumeDockShowsTrash = 0;          // 'pVDT'
    Boolean VolumeDockDirection = 0;           // 'pVDI'
    UInt8 VolumeDockSorted = kDockSortByTime;  // 'pVDS'
    // Window dock.
    Boolean WindowDockVisible = 0;                   // 'pWDV'
    Boolean KeepCheckingForWindowNameChanges = 0;    // 'pWDN'
    Boolean OnlyShowFrontmostApplicationWindows = 0; // 'pWDF'
    Boolean OnlyShowMinimisedWindows = 0;            // 'pWDM'
    Boolean WindowDockDirection = 0;                 // 'pWDI'
    UInt8 WindowDockSorted = kDockSortByApplication; // 'pWDS'
    // Options.
    Boolean AddClippingsAsDocuments = 0;                        // 'pFUD'
    Boolean AllowHotSpotActivationWithMouseButtonDown = 1;      // 'pHMB'
    Boolean AllowScriptsToRunInBackground = 0;                  // 'pASB'
    Boolean AskedAboutVersionChecking = 0;                      // 'pAVC'
    Boolean AutomaticallyCheckForNewVersions = 0;               // 'pSUP'
    Boolean BringAllWindowsToTheFrontWhenSwitching = 0;         // 'pBAW'
    Boolean UseShiftKeyToStopBringingAllWindowsToTheFront = 0;  // 'pSBW'
    Boolean BringApplicationsToTheFrontWhenQuitting = 1;        // 'pBAF'
    Boolean ClickDocksToAddItems = 0;                           // 'pCDA'
    Boolean UseOldStyleInsertion = 0;                           // 'pUOI'
    Boolean OnlyInsertWhenCommandKeyDown = 0;                   // 'pICD'
    Boolean ConfirmFindMissingItemResults = 0;                  // 'pCMI'
    Boolean DebugMode = 0;                                      // 'pDBG'
    Boolean DisableCommandH = 0;                                // 'pDCH'
    Boolean DisableCommandN = 0;                                // 'pDCN'
    Boolean DisableCommandQ = 0;                                // 'pDCQ'
    Boolean DisableCommandW = 0;                                // 'pDCW'
    Boolean CheckFileTypes = 1;                                 // 'pCFT'
    Boolean CheckForMissingItemsAtStartup = 0;                  // 'pDIS'
    Boolean ConfirmQuittingApplications = 1;                    // 'pDCK'
    Boolean ShowIconInNameBar = 1;                              // 'pINB'
    Boolean DrawIconLabels = 1;                                 // 'pDDI'
    Boolean DrawIconLabelsInMenus = 1;                          // 'pLIM'
    Boolean DrawIconsInMenus = 1;                               // 'pDIM'
    Boolean DontDrawWindowFrame = 0;                            // 'pDDF'
    Boolean DontEmbossText = 0;                                 // 'pDET'
    Boolean ExecuteAppleScripts = 1;                            // 'pDEA'
    Boolean PasteClippingsWhenOpening = 1;                      // 'pPCO'
    Boolean DontFitDockWindowsToTabs = 0;                       // 'pDFW'
    Boolean DontHideTheseApplications = 1;                      // 'pDHP'
    Boolean DontHideOthersWhenSwitchingToTheseApplications = 1; // 'pDHW'
    Boolean DontMakeDocksOpaqueOnMouseOver = 0;                 // 'pDDO'
    Boolean DontShowTheseApplications = 1;                      // 'pDSP'
    Boolean DontShowTheseWindows = 1;                           // 'pWDX'
    Boolean ShowURLInNameBar = 0;                               // 'pDSU'
    Boolean DontUpdateNameBarInBackground = 0;                  // 'pUNB'
    Boolean DontUseAnimations = 0;                              // 'pDPF'
    Boolean UseAquaTooltips = 1;                                // 'pUNT'
    Boolean DontUseFading = 0;                                  // 'pDUF'
    Boolean DontUseLayerTabDoubleClick = 0;                     // 'pLDC'
    Boolean DontUseRunningAppBadge = 0;                         // 'pDUB'
    Boolean DontUseTranslucentDragging = 0;                     // 'pDTD'
    Boolean DontUseZoomRects = 0;                               // 'pDZM'
    UInt8 DragDockMaximiseDelay = 15;                           // 'pDMD'
    Boolean DrawDesktopTrashDarkBackground = 0;                 // 'pDTB'
    Boolean DrawIconsInBlackAndWhite = 0;                       // 'pIBW'
    Boolean DrawLabelsOnIcons = 0;                              // 'pDLI'
    Boolean DrawTabGradient = 1;                                // 'pDTG'
    Boolean EnablePathFinderSupport = 0;                        // 'pPFS'
    Boolean EnableSuperGetInfoSupport = 0;                      // 'pSGI'
    Boolean UpdateDockItemInformationFromDisk = 0;              // 'pFST'
    Boolean FinderToFront = 0;                                  // 'pFTF'
    Boolean FindMissingItemsAutomatically = 0;                  // 'pFMI'
    Boolean FloatDesktopTrash = 0;                              // 'pFDT'
    Boolean FollowAliasesInFolderMenus = 1;                     // 'pFFA'
    Boolean FollowAliasesWhenAdding = 1;                        // 'pFAA'
    Boolean HideDocksOnClose = 0;                               // 'pHDC'
    Boolean HideOSXDock = 0;                                    // 'pHTD'
    Boolean HighlightMountedDisks = 1;                          // 'pHMD'
    Boolean LargeIconsOnTabs = 0;                               // 'pLIT'
    Boolean LockDesktopTrashPosition = 0;                       // 'pDTL'
    Boolean MakeTamselHappy = 0;                                // 'pDMP'
    Boolean MarkClassicApps = 0;                                // 'pMCA'
    Boolean OnlyHideWhenSwitchingUsingPelorix = 0;              // 'pOHD'
    Boolean OnlySearchLocalDisks = 1;                           // 'pOSL'
    Boolean OnlyShowToolTipWhenNameIsHidden = 1;                // 'pTTN'
    Boolean OptionClickHidesAllApplications = 1;                // 'pOCH'
    Boolean QuitIfAnotherCopyIsRunning = 1;                     // 'pQIR'
    Boolean ReverseTabGradientDirection = 1;                    // 'pRTG'
    Boolean ShowContentsInFolderContextualMenus = 1;            // 'pSCC'
    Boolean ShowContextualMenuOnClickAndHold = 1;               // 'pCMC'
    Boolean ShowDesktopTrashName = 1;                           // 'pDTN'
    Boolean ShowFolderContentsInSubmenu = 0;                    // 'pFCS'
    Boolean ShowKindInNameBar = 0;                              // 'pKNB'
    Boolean ShowStatusIconsInNameBar = 1;                       // 'pZNB'
    Boolean ShowNotesInNameBar = 0;                             // 'pNNB'
    Boolean ShowNumberOfItemsInDesktopTrash = 1;                // 'pDTC'
    Boolean ShowPreviewInContextualMenus = 1;                   // 'pSPV'
    Boolean ShowToolTips = 1;                                   // 'pSTT'
    Boolean ShowTrashOnDesktop = 1;                             // 'pSDT'
    Boolean ShowTypeInNameBar = 0;                              // 'pTNB'
    Boolean ShowWindowsInApplicationContextualMenus = 0;        // 'pSWA'
    Boolean TranslucentTabs = 1;                                // 'pTRT'
    Boolean UnselectItemsInBackground = 1;                      // 'pUIB'
    Boolean UseQuickTimeForSounds = 1;                          // 'pQTS'
    Boolean UseAppearanceFont = 1;                              // 'pUAF'
    Boolean UseFontSmoothing = 0;                               // 'pUFS'
    Boolean UseApplicationHotKeys = 0;                          // 'pUHH'
    Boolean UseHotKeys = 0;                                     // 'pUHK'
    Boolean UseLiveDockResizingInOptionsWindows = 1;            // 'pLDR'
    Boolean UseApplicationSwitchingHotKeys = 0;                 // 'pUCT'
    Boolean UseWindowSwitchingHotKeys = 0;                      // 'pUWT'
    Boolean UseSingleClickToOpenDesktopTrash = 0;               // 'pSCT'
    Boolean UseSlashesInsteadOfColons = 1;                      // 'pAHP'
    Boolean UseSmallContextualMenuFont = 0;                     // 'pSCM'
    Boolean MoreNoMore = 0;                                     // 'pMNM'
    Boolean OpenAtStartup = 1;                                  // 'pOAS'
    Boolean UseHotKeysInHiddenDocks = 1;                        // 'pDKH'
    Boolean HaveImportedAppleDock = 0;                          // 'pCDD'
    Boolean AskedAboutImportingSLPrefs = 0;                     // 'pASL'
    Boolean CompressIconResources = 0;                          // 'pCIR'
    Boolean ShowSeparateDisksInTrashContextualMenu = 0;         // 'pDTM'
    Boolean TriedToImportOldPrefs = 0;                          // 'pIOP'
    Boolean ShowTrashWarning = 1;                               // 'pSTW'
    Boolean DesktopTrashIgnoreExpose = 1;                       // 'pDTE'
    Boolean DesktopTrashShowInAllSpaces = 1;                    // 'pDTA'
    Boolean ShowVersionInNameBar = 0;                           // 'pNBV'
    Boolean DrawDesktopTrashNumberWithDarkBackground = 0;       // 'pDTY'
    Boolean CreateThumbnailsForClippings = 1;                   // 'pTFC'
    Boolean SpringLoadedDockItems = 1;                          // 'pUSI'
    Boolean SpringLoadedApplications = 0;                       // 'pSLA'
    Boolean SpringLoadedFolders = 1;                            // 'pUSF'
    Boolean ConfirmOpeningMultipleItems = 1;                    // 'pCOM'
    Boolean ShowSplashScreen = 1;                               // 'pSPL'
    Boolean UseOldStyleRunningAppIndicators = 0;                // 'pOSI'
    Boolean UseSmarterLabelTextColours = 1;                     // 'pSTC'
    // Set from the classroom-mode state by SetDefaultPreferences; editing and
    // scripting refuse changes while it is set. No property code; never stored.
    Boolean ClassroomLockInForce = 0;
    Boolean OnlyActivateHotSpotsWithMouseButtonDown = 0;     // 'pOMB'
    Boolean SpringLoadedFoldersOnlyShowAppropriateItems = 0; // 'pSSA'
    Boolean DisableAllCommandKeyShortcuts = 0;               // 'pDAS'
    // The program runs without its Dock icon ('pHDI'): changed only together
    // with the bundle's information file; never stored in the preferences.
    Boolean DockIconHidden = 0;
    Boolean HideIconInMenubar = 0;               // 'pHIM'
    Boolean FollowSmartFoldersInFolderMenus = 1; // 'pFSF'
    Boolean EnableDockAccessibility = 1;         // 'pEDA'
    Boolean IncludeCommandsInFolderMenus = 1;    // 'pIFM'
    // First-display flags (0 or 1), reached through the integer accessors.
    UInt8 HaveEverDisplayedProcessDock = 1;  // 'pDPD'
    UInt8 HaveEverDisplayedDiskDock = 1;     // 'pDDD'
    UInt8 HaveEverDisplayedWindowDock = 1;   // 'pDWD'
    UInt8 HaveEverDisplayedDesktopTrash = 1; // 'pDDT'
    Boolean SwitchLayerWithMouseWheel = 0;   // 'pSLM'
    // Dock font.
    SInt16 DockFontSize = 9;                      // 'pSIZ'
    CFStringRef DockFont = nullptr;               // 'pFNT' (retained)
    UInt8 DockFontStyle = 0;                      // 'pTSt'
    SInt16 DockFontFamily = 0;                    // derived whenever DockFont is stored
    UInt16 DockFontHeight = 0;                    // ascent plus descent
    Float64 AppearanceFontScaling = 1.0;          // 'pAFS'
    Float64 ToolTipScaling = 1.1;                 // 'pTTS'
    CFStringRef ClippingWindowFontName = nullptr; // 'pCFN' (retained)
    SInt16 ClippingWindowFontSize = 12;           // 'pCFS'
    Boolean AdjustColoursAutomatically = 1;       // 'pACA'
    UInt8 ContextualMenuShowDelay = 60;           // 'pCMD'
    Boolean DocksHidden = 0;                      // 'pDSH'
    Boolean DontUseContextualMenus = 0;           // 'pDCM'
    Boolean HideApplicationsOnSwitch = 0;         // 'pHPS'
    UInt8 HotCorner = 0; // 'pHCN': set and read by the enumerated setter only; never stored
    UInt8 HotCornerSwitchDelay = 10;             // 'pHSD'
    UInt8 LayerTabDragSwitchDelay = 10;          // 'pLSD'
    UInt8 SpringLoadedFolderDelay = 128;         // 'pSFD'
    Boolean ShowSubfoldersInFolderMenus = 1;     // 'pSFM'
    UInt8 SoundVolume = 255;                     // 'pVOL'
    UInt8 UseSounds = 0;                         // 'pUSN', a PXSoundChoice
    UInt8 VerticalTextDirection = 0;             // 'pVTD'
    UInt8 WindowStyle = 0;                       // 'pWST'
    OSType GetInfoAppSignature = FourCC(")DF%"); // 'pGIS'
    // Window positions and sizes (a size's v is the height, h the width).
    Point AboutWindowPosition = {0, 0};                     // 'pAWP'
    Point DesktopTrashOffset = {-10, -80};                  // 'pDTO'
    Point DesktopTrashPosition = {768, 1024};               // 'pTRP'
    Point DockPaintWindowPosition = {0, 0};                 // 'pDWP'
    Point ExclusionListWindowPosition = {0, 0};             // 'pXWP'
    Point HideListWindowPosition = {0, 0};                  // 'pHWP'
    Point HideOthersListWindowPosition = {0, 0};            // 'pHLP'
    Point WindowExclusionListWindowPosition = {0, 0};       // 'pWWP'
    Point ProcessDockPermanentItemsWindowPosition = {0, 0}; // 'p1WP'
    Point VolumeDockPermanentItemsWindowPosition = {0, 0};  // 'p2WP'
    Point WindowDockPermanentItemsWindowPosition = {0, 0};  // 'p3WP'
    Point ExclusionListWindowSize = {0, 0};                 // 'pXWS'
    Point HideListWindowSize = {0, 0};                      // 'pHWS'
    Point HideOthersListWindowSize = {0, 0};                // 'pHLS'
    Point WindowExclusionListWindowSize = {0, 0};           // 'pWWS'
    Point ProcessDockPermanentItemsWindowSize = {0, 0};     // 'p1WS'
    Point VolumeDockPermanentItemsWindowSize = {0, 0};      // 'p2WS'
    Point WindowDockPermanentItemsWindowSize = {0, 0};      // 'p3WS'
    Point OpenLocationWindowPosition = {0, 0};              // 'pOWP'
    Point PrefsWindowPosition = {0, 0};                     // 'pPWP'
    SInt16 PreviewSize = 256;                               // 'pPVS'
    SInt16 DesktopTrashTextSize = 12;                       // 'pDTS'
    SInt32 Usage = 0;                        // 'pUSE': item openings, kept at 2147483647 once there
    UInt32 LastCheckedForNewVersionTime = 0; // 'pLCV': seconds since 1904
    UInt32 LastNewVersionFound = 0;          // 'pLNV': a BCD version
    UInt8 AppearanceFont = 2;                // 'pAPF'
    UInt8 BottomHotspotAction = 0;           // 'pHSB'
    UInt8 BottomLeftHotspotAction = 0;       // 'pHBL'
    UInt8 BottomRightHotspotAction = 0;      // 'pHBR'
    UInt8 DesktopTrashIconSize = 48;         // 'pTRS'
    UInt8 DesktopTrashNamePosition = 0;      // 'pTNP'
    UInt8 DesktopTrashOffsetType = 4;        // 'pDOT'
    // 'pLVS': 0 no result yet (also while a check runs), 1 up to date,
    // 2 newer version found, 3 check failed.
    UInt8 LastVersionCheckStatus = 0;
    UInt8 LeftHotspotAction = 0;      // 'pHLF'
    UInt8 LocateItemsUsing = 0;       // 'pLIU'
    UInt8 NumberOfRecentItems = 10;   // 'pNRI'
    UInt8 SaveAutomatically = 2;      // 'pASV'
    UInt8 RightHotspotAction = 0;     // 'pHSR'
    UInt8 ShowToolTipDelay = 0;       // 'pTTD'
    UInt8 TabBackgroundStyle = 1;     // 'pTBG'
    UInt8 TabStyle = 1;               // 'pTBS'
    UInt8 TopHotspotAction = 0;       // 'pHST'
    UInt8 TopLeftHotspotAction = 0;   // 'pHTL'
    UInt8 TopRightHotspotAction = 0;  // 'pHTR'
    UInt8 UpdateApplicationIcons = 3; // 'pCUM'
    // The 17 global hot keys (Control is the Super key, Command is Ctrl).
    PrefsHotKey HideHotKey = {0, 1, 1, 0, 2, 0, {0, 0}};                   // 'pHHK'
    PrefsHotKey FloatHotKey = {0, 1, 1, 0, 3, 0, {0, 0}};                  // 'pFHK'
    PrefsHotKey BringToFrontHotKey = {0, 1, 1, 0, 14, 0, {0, 0}};          // 'pBHK'
    PrefsHotKey MinimiseHotKey = {0, 1, 1, 0, 46, 0, {0, 0}};              // 'pMHK'
    PrefsHotKey MaximiseHotKey = {0, 1, 1, 0, 45, 0, {0, 0}};              // 'pXHK'
    PrefsHotKey SwitchForwardsHotKey = {1, 0, 0, 0, 48, 0, {0, 0}};        // 'pSFK'
    PrefsHotKey SwitchBackwardsHotKey = {1, 0, 0, 1, 48, 0, {0, 0}};       // 'pSBK'
    PrefsHotKey SwitchForwardsWindowHotKey = {0, 1, 0, 0, 48, 0, {0, 0}};  // 'pWFK'
    PrefsHotKey SwitchBackwardsWindowHotKey = {0, 1, 0, 1, 48, 0, {0, 0}}; // 'pWBK'
    PrefsHotKey HideApplicationHotKey = kPrefsNoHotKey;                    // 'pHAK'
    PrefsHotKey HideOthersHotKey = kPrefsNoHotKey;                         // 'pHOK'
    PrefsHotKey ShowAllHotKey = kPrefsNoHotKey;                            // 'pSAK'
    PrefsHotKey BringAllWindowsToTheFrontHotKey = kPrefsNoHotKey;          // 'pBWF'
    PrefsHotKey QuitAllApplicationsHotKey = kPrefsNoHotKey;                // 'pQAA'
    PrefsHotKey ToggleBackgroundAppsHotKey = kPrefsNoHotKey;               // 'pTBA'
    PrefsHotKey ToggleHidingHotKey = kPrefsNoHotKey;                       // 'pTGH'
    PrefsHotKey SwitchBetweenTheTwoFrontmostAppsHotKey = kPrefsNoHotKey;   // 'pSBT'
    // Lists owned by the record (mutable arrays).
    CFMutableArrayRef RecentItems = nullptr;               // 'pRCI'
    CFMutableArrayRef ProcessDockPermanentItems = nullptr; // 'pPPR'
    CFMutableArrayRef VolumeDockPermanentItems = nullptr;  // 'pVPR'
    CFMutableArrayRef WindowDockPermanentItems = nullptr;  // 'pWPR'
    CFStringRef ThemeID = nullptr;                         // 'pTID' (retained)
    // The loaded dictionary of the theme ThemeID names; never stored.
    CFDictionaryRef GlobalTheme = nullptr;
};

// The one preferences record of the program.
extern PrefsRecord gPrefs;

// ---- Settings kept beside the record, reached by the same accessors ----

// 'pDHL', 'pDHO', 'pPDX', 'pWPD': application lists (mutable arrays).
extern CFMutableArrayRef gDontHideList;
extern CFMutableArrayRef gDontHideOthersList;
extern CFMutableArrayRef gProcessDockExclusionList;
extern CFMutableArrayRef gWindowExclusionList;
// 'pCTN': the desktop trash name (retained; null until the defaults set it).
extern CFStringRef gDesktopTrashName;
// 'pPAN': the preferences window's current pane.
extern SInt16 gPrefsPane;

// The held settings dictionaries of the three automatic docks ("ProcessDock",
// "DiskDock", "WindowDock") and the file references of the docks open at the
// last save ("Docks"); each retained, null when none is held.
extern CFDictionaryRef gProcessDockSettings;
extern CFDictionaryRef gVolumeDockSettings;
extern CFDictionaryRef gWindowDockSettings;
extern CFArrayRef gOpenDockList;
// Replace a held value: the old one is released, the new one retained.
void SetHeldDictionary(CFDictionaryRef* slot, CFDictionaryRef value);
void SetHeldOpenDockList(CFArrayRef list);

// The sound table's names, one per event sound (retained; null for none).
constexpr int kPXSoundTableSize = 32;
// The name of sound-table entry index (0-31), not retained; null for none.
CFStringRef GetSoundName(int index);
// Replaces entry index's name (retained; null or the empty string for none).
void SetSoundName(int index, CFStringRef name);

// ---- Raw field access by property code ----
// Getters answer 0 (or the empty value) for a code they do not serve; stores
// answer -50 (paramErr) and change nothing. None redraws or tells anyone.

// The Booleans of the record, and 'pisf' (the program is frontmost).
Boolean GetBoolPrefField(OSType code);
OSStatus StoreBoolPrefField(OSType code, Boolean value);
// The enumerated fields, as their four-character enumerators. Storing 'pDOT'
// also tells the trash companion; its failure is reported and returned.
OSType GetEnumPrefField(OSType code);
// The enumerator that a stored byte of the enumerated preference means (the
// field's own reading of an unlisted value); 0 for a code without a field.
OSType PrefEnumeratorForValue(OSType code, UInt8 value);
OSStatus StoreEnumPrefField(OSType code, OSType enumerator);
// True when enumerator is one of the code's own values.
Boolean EnumPrefFieldAccepts(OSType code, OSType enumerator);
// The integer fields widened to 32 bits (bytes without sign, 16-bit with
// sign); a store keeps the field's width (the low byte or low 16 bits).
SInt32 GetLongPrefField(OSType code);
OSStatus StoreLongPrefField(OSType code, SInt32 value);
// True when the code is an integer field and value fits its width (bytes
// 0-255, 16-bit fields -32768-32767, 32-bit fields anything).
Boolean LongPrefFieldAccepts(OSType code, SInt64 value);
// The "have ever displayed" flags ('pDPD', 'pDDD', 'pDWD', 'pDDT'): Boolean
// properties kept in byte fields, so read and stored as integers.
Boolean IsFirstDisplayFlag(OSType code);
// 'pAFS' and 'pTTS'.
double GetDoublePrefField(OSType code);
OSStatus StoreDoublePrefField(OSType code, double value);
// 'pGIS'.
OSType GetTypePrefField(OSType code);
OSStatus StoreTypePrefField(OSType code, OSType value);
// The 20 points; (0, 0) for another code.
void GetPointPrefField(OSType code, Point* outPoint);
OSStatus StorePointPrefField(OSType code, Point value);
// The 17 hot keys; for another code an entry with only the none byte set.
void GetHotKeyPrefField(OSType code, PrefsHotKey* outHotKey);
OSStatus StoreHotKeyPrefField(OSType code, const PrefsHotKey& hotKey);
// 'pRCI', 'pPPR', 'pVPR', 'pWPR', 'pDHL', 'pDHO', 'pPDX', 'pWPD': an immutable
// copy (caller releases; null when absent); the store keeps a mutable copy.
CFArrayRef CopyArrayPrefField(OSType code);
OSStatus StoreArrayPrefField(OSType code, CFArrayRef array);
// The 22 sound names, 'pTID', 'pFNT', 'pCFN', 'pCTN', 'pnam', 'vers': a new
// mutable copy (caller releases; the empty string for a sound without a
// name); null for another code. The store retains the given string; for
// 'pFNT' it also sets the font family number from the name.
CFMutableStringRef CopyTextPrefField(OSType code);
OSStatus StoreTextPrefField(OSType code, CFStringRef text);
// 'pETI', 'pFTI', 'pEJI': the icon-family data now in use (caller releases).
CFDataRef CopyIconPrefField(OSType code);

// The sound-table index of a sound code ('pSST' 0 ... 'pSHS' 21; 0 otherwise),
// and whether the code is one of the 22 sound codes.
SInt16 GetSoundIndexForCode(OSType code);
Boolean IsSoundCode(OSType code);

// The program's version as text (kPXProgramVersionBCD is in PXStrings.h).
#define kPXProgramVersionString "5.9.6"

// ---- Defaults, load and save ----

// Clears the record and writes every built-in default, makes the application
// lists, reads the automatic docks' default settings, loads the default colour
// sets and textures and the default desktop trash name. Returns 0 or the
// status of the colour-set or texture loading.
OSStatus SetDefaultPreferences();
// Applies the stored preferences domain over the record, migrating what older
// versions stored; 0 (no stored domain leaves the defaults standing).
OSStatus LoadPreferences();
// Writes the whole record to the preferences domain and synchronises it.
// Returns 0 when the domain was written, otherwise the failure (which is also
// reported through the error reporter).
OSStatus SavePreferences();
// Releases every reference the record and the settings beside it hold (quit,
// tests).
void ReleasePreferences();
