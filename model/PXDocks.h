// The dock record and the dock list. Every dock in memory is one DockHandle:
// a relocatable block holding a fixed header (DockRecord) followed by
// columns x rows x layers slot records, layer by layer and row by row within
// a layer. The block may move whenever the grid is resized, so nobody keeps a
// pointer into it across a call that can resize it. The DockList is the
// ordered list of all docks (1-based) and owns them.
#pragma once

#include "model/PXLayers.h"
#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <type_traits>

class TDockWindow;

// Dock kinds.
constexpr OSType kOrdinaryDockType = FourCC("Dock");
constexpr OSType kProcessDockType = FourCC("Proc");
constexpr OSType kVolumeDockType = FourCC("Disk");
constexpr OSType kWindowDockType = FourCC("Wind");

struct DockRecord {
    OSType kind;
    UInt32 serialNumber;
    Handle layerRecords; // LayerRecord array, one per layer
    TDockWindow* window;
    TDockOptionsWindow* optionsWindow;
    IconRef icon;
    CFStringRef name;
    CFMutableArrayRef visibilityList;
    CFArrayRef unknownKeys;
    AXUIElementRef accessibilityElement;
    // 11
    Boolean allowClicksOnTransparentAreas; // pATC
    Boolean hiddenForScreenSaver;
    Boolean poppedUpByMouse;
    // 12
    Boolean switchDrawerLayerOnMaximise;         // pDSL
    Boolean onlyMaximiseDrawerAtScreenEdge;      // pOME
    Boolean clickAtScreenEdgeToMinimiseDrawer;   // pCSE
    Boolean moveDrawerCompletelyOffscreen;       // pMDO
    Boolean maximiseOnFullEdgeOfOffscreenDrawer; // pAFE
    Boolean maximiseDrawerEvenWhenObscured;      // pMEO
    Boolean drawIconInMinimisedDock;             // pDRI
    Boolean floatDockWindow;                     // pFDW
    Boolean fullSlotClicking;                    // pFSC
    UInt8 dragState1;
    Boolean titlebar; // pSWT
    UInt8 dragState2;
    // 16
    Boolean isDrawer;  // pDRW
    Boolean hidden;    // pHID
    Boolean locked;    // pLCK
    Boolean minimised; // pMIN
    UInt8 dragState3;
    Boolean utilityClass;
    Boolean maximiseOnMouse;      // pMOM
    Boolean minimisedDockRotated; // pMDR
    UInt8 drawerTracking[7];
    Boolean shadowNeedsRefresh;
    UInt8 showForApplication; // pSFP
    // 23
    Boolean fullPath;        // pFIN
    Boolean showName;        // pSHN
    Boolean currentItemName; // pSNB
    Boolean titlebarName;    // pSNT
    Boolean slotsAreButtons; // pSAB
    Boolean temporaryFloat;
    // 25
    Boolean useDrawerWindowPositioningMode;    // pUDP
    Boolean useHotKeys;                        // pUHK
    Boolean useMinimisedWindowPositioningMode; // pMUW
    Boolean useTranslucency;                   // pUTR
    UInt8 titlebarPosition;                    // pWTP: 1 'Left', 0 'Top '
    Boolean windowPositioning;                 // pPRC and pUWP
    Boolean temporaryUtility;
    Boolean maximiseInForeground; // pMIF
    Boolean minimiseInBackground; // pMIB
    UInt8 dragState4;
    // 31
    Boolean singleClick;            // pSCO
    Boolean showVersionInItemNames; // pSVN
    Boolean showHotKeysInItemNames; // pHKN
    Boolean showCountInItemNames;   // pSCN
    Boolean showVersionOnItemIcons; // pSVI
    Boolean showHotKeysOnItemIcons; // pSHI
    Boolean showIconPreview;        // pSIP
    Boolean fadeEnded;
    Boolean moveEnded;
    Boolean transitionEnded;
    // 33
    Boolean lockPosition;             // pLPS
    Boolean showInAllSpaces;          // pSAS
    Boolean drawIconsWithReflections; // pIRF
    Boolean ignoreExpose;             // pIEX
    Boolean useCustomDockFont;        // pCDF
    Boolean useAppearanceFont;        // pUAF
    Boolean useFontSmoothing;         // pUFS
    UInt8 appearanceFont;             // pAPF
    double appearanceFontScaling;     // pAFS
    SInt16 dockFontSize;              // pSIZ
    CFStringRef dockFont;             // pFNT
    UInt8 dockFontStyle;              // pTSt
    SInt16 labelFontNumber;
    SInt16 labelLineHeight;
    // 41
    Boolean useCustomTabFont;        // pCTF
    Boolean useCustomTabIconSize;    // pCTI
    Boolean useTabAppearanceFont;    // pTAF
    Boolean useTabFontSmoothing;     // pTSM
    UInt8 tabAppearanceFont;         // pATF
    double tabAppearanceFontScaling; // pTFS
    SInt16 tabFontSize;              // pTSZ
    SInt16 tabIconSize;              // pTIS
    CFStringRef tabFont;             // pTFN
    UInt8 tabFontStyle;              // pFTS
    SInt16 tabFontNumber;
    SInt16 tabLineHeight;
    Boolean useCustomTheme; // pCDT
    CFStringRef themeID;    // pTID
    CFDictionaryRef theme;
    UInt8 drawerMode;                  // pDRM
    UInt8 drawerWindowPositioningMode; // pDPM
    UInt8 dockFloatingMode;            // pDFM
    UInt8 dragState5[3];
    UInt8 minimisedOffsetType;            // pMOT
    UInt8 minimisedWindowPositioningMode; // pMWP
    Boolean raisedForDrag;
    Boolean maximisedByDrag;     // opened by a drag resting on it, closed after the drag
    UInt8 offsetType;            // pOFT
    UInt8 windowPositioningMode; // pWPM
    UInt8 drawerOffsetType;      // pDOF
    Boolean layerTabs;           // pSLT
    UInt8 bringToFrontHotKey[8]; // pBHK
    UInt8 hideHotKey[8];         // pHHK
    UInt8 minimiseHotKey[8];     // pMHK
    Point minimisedOffset;       // pMOF
    Point minimisedPosition;     // pMPS
    Point offset;                // pOFF
    Point optionsWindowPosition; // pOPP
    Point position;              // pPOS
    SInt16 drawerOffset;         // pDRF
    SInt16 drawerPosition;       // pDPS
    SInt16 drawerScreenEdge;     // pDSE
    SInt16 dockMenuValue;
    SInt16 minimisedHeight; // pMNH
    SInt16 minimisedWidth;  // pMNW
    SInt16 columns;         // pHSL
    SInt16 layerCount;
    SInt16 slotCount;
    SInt16 rows;         // pVSL
    SInt16 currentLayer; // pLYR
    UInt32 reserved1;
    UInt32 mouseEnterTick;
    UInt32 mouseLeaveTick;
    UInt8 backgroundTranslucency; // pTRN
    UInt8 pane;                   // pPAN
    UInt8 drawerSpeed;            // pDRS
    UInt8 iconBorder;             // pIBR
    UInt16 iconSize;              // pISZ
    // 71
    Boolean noShadow;                  // pNSH
    UInt8 layerTabPosition;            // pLTP
    UInt8 showLayersModeBeforeDrawer;  // pLBD
    UInt8 currentItemNamePosition;     // pNBP
    UInt8 showNameMode;                // pSNM
    UInt8 tabAlignment;                // pDTF
    UInt8 textSize;                    // pTXS
    UInt8 windowTranslucency;          // pWTR
    UInt8 minimisedWindowTranslucency; // pMWT
    UInt8 windowExposeBehaviour;       // pWEB
    UInt8 desktopExposeBehaviour;      // pDEB
    UInt8 itemOpenAction;              // pOAC
    UInt8 screenHalf;
    UInt8 layerTransition;     // pLTR
    UInt8 transitionDirection; // pTRD
    UInt8 transitionSpeed;     // pTrS
    UInt8 transitionQuality;   // pTRQ
    double tabFloatAlignment;  // pTPS
    Boolean dirty;
    Boolean fileReadOnly;
    Boolean hasFile;
    FSRef fileRef; // meaningful only while hasFile is set
    UInt32 reserved2;
    FSIORefNum openFork; // the layer's fork numbers are 32-bit
};
static_assert(std::is_trivially_copyable_v<DockRecord>);
static_assert(std::is_standard_layout_v<DockRecord>);

typedef DockRecord** DockHandle;

// The screen edge a drawer sits on (drawerMode).
enum : UInt8 { kDrawerAtBottom = 1, kDrawerAtTop = 2, kDrawerAtRight = 3, kDrawerAtLeft = 4 };

// A handle that still holds a dock.
inline bool DockIsUsable(DockHandle dock) {
    return dock && *dock;
}
// The dock has a file, and the file is still there.
bool DockHasValidFile(const DockRecord* d);

// The size rule: header, then slotCount slot records.
constexpr Size DockHandleSize(long slotCount) {
    return Size(sizeof(DockRecord)) + Size(sizeof(SlotRecord)) * slotCount;
}
// The largest slot count a dock may have (a signed 16-bit count).
constexpr long kMaxDockSlots = 32767;
// Whether a grid of these counts may be made: each at least 1, the slot
// count within the limit.
constexpr bool DockGridCountsAcceptable(long columns, long rows, long layers) {
    return columns >= 1 && rows >= 1 && layers >= 1 && columns * rows * layers <= kMaxDockSlots;
}

// The process, volume and window docks; null while that dock does not exist.
extern DockHandle gProcessDock;
extern DockHandle gVolumeDock;
extern DockHandle gWindowDock;

// The dock serial counter (0 before the first dock of a run).
extern UInt32 gDockSerialCounter;

// Flags recomputed from the list.
extern Boolean gNeedTrashState;
extern Boolean gNeedMouseTracking;
// Set when an animated window move ends while the mouse is tracked; the idle
// task makes one more hover pass and clears it.
extern Boolean gHoverRecheckRequested;
extern Boolean gAnyOffscreenDrawer;

// ---- Creation and disposal ----
OSStatus InitDockRecord(DockHandle dock, OSType kind, SInt16 columns, SInt16 rows, SInt16 layers);
OSStatus NewEmptyDock(DockHandle* dock, CFStringRef name, SInt16 columns, SInt16 rows,
                      SInt16 layers);
// The empty record of the dock a dock dictionary describes (its grid counts
// bounded first), without a window: paramErr for counts out of bounds.
OSStatus MakeDockRecordForPropertyList(CFDictionaryRef dictionary, DockHandle* dock);
OSStatus NewDockFromPropertyList(CFDictionaryRef dictionary, DockHandle* dock, Boolean skipSlots,
                                 Boolean cascade, UInt32 slotOption, Boolean import);
OSStatus DisposeDock(DockHandle dock);
OSStatus DisposeAllDocks();
Boolean CheckDockHandle(DockHandle dock);

// ---- Accessors ----
Boolean IsSpecialDock(DockHandle dock);
// True for a dock of one of the automatic kinds (processes, volumes,
// windows), whether or not it is the program's own automatic dock.
Boolean IsAutomaticDockKind(DockHandle dock);
OSStatus GetDockFontLineHeight(DockHandle dock, SInt16* height, SInt16 which);
OSStatus GetDockFontSettings(DockHandle dock, SInt16* font, SInt16* size, UInt8* style,
                             SInt16 which);
OSStatus GetDockAppearanceFont(DockHandle dock, UInt8* themeFont, double* scaling, SInt16 which);
Boolean DockUsesAppearanceFont(DockHandle dock, SInt16 which);
Boolean DockUsesFontSmoothing(DockHandle dock, SInt16 which);
Boolean DockHasTheme(DockHandle dock);
CFDictionaryRef CopyDockTheme(DockHandle dock);
// The dock's theme when it has one, else null.
CFRef<CFDictionaryRef> DockThemeIfAny(DockHandle dock);
Boolean IsDockFileReadOnly(DockHandle dock);
Boolean GetDockFileRef(DockHandle dock, FSRef* file);
UInt8 GetDockTranslucency(DockHandle dock);
Boolean IsDockShown(DockHandle dock);
OSStatus GetDockIcon(DockHandle dock, IconRef* icon);
OSStatus CopyDockName(DockHandle dock, CFStringRef* name);
// The half of its screen a vertical dock's window sits in, which its
// running marks point away from: 2 left, 3 right, 0 without a window, for a
// horizontal dock, or when no screen holds the window.
UInt8 GetDockScreenHalf(DockHandle dock);
// Works the half out afresh and stores it; paramErr for a bad dock.
OSStatus UpdateDockScreenHalf(DockHandle dock);
Boolean IsDockHidden(DockHandle dock);
Boolean IsDockReadOnly(DockHandle dock);
Boolean DockNeedsSaving(DockHandle dock);

// ---- Dock icon ----
OSStatus SetDockIconFromIconFamily(DockHandle dock, Handle family);
OSStatus CopyDockIconFamily(DockHandle dock, Handle family);

// ---- Accessibility ----
OSStatus ReleaseDockAccessibilityElements(DockHandle dock);
OSStatus ReleaseHiddenAccessibilityElements(DockHandle dock);

// ---- The program's own application entry ----
CFMutableArrayRef CreateOwnApplicationList();

// ---- The dock list ----
SInt16 CountDocks();
DockHandle GetIndDock(SInt16 n);
// The listed dock of that serial number; null when none has it.
DockHandle DockWithSerial(UInt32 serial);
SInt16 GetDockIndex(DockHandle dock);
DockHandle GetNextDock(DockHandle dock);
DockHandle GetPreviousDock(DockHandle dock);
OSStatus AddDockToList(DockHandle dock);
OSStatus RemoveDockFromList(DockHandle dock);
OSStatus FindDockWithFile(const FSRef* file, DockHandle* dock);
CFArrayRef CopyDockFileURLs();
// The file references ({"URL", "Alias"} dictionaries) of the docks of the
// list that have a valid dock file, in list order; null when the array
// cannot be made.
CFArrayRef CopyOpenDockFileReferences();
Boolean AllDocksHaveTheme();
Boolean AnySlotSelected();
Boolean AnyDockNotHidden();
Boolean SeveralDocksNotHidden();
Boolean AnyDockNotMinimised();
Boolean AnyDockFloating();
// The dock floats by its own setting now: 'pFDW' on and 'pDFM' always, or
// while something is dragged into it when it floats for the moment.
Boolean DockFloatsBySetting(DockHandle dock);
Boolean AnyDrawerMaximisesEvenWhenObscured();
OSStatus MinimiseDocksInBackground();
OSStatus ShowAllDockWindows();
OSStatus ShowAllDockWindowsAndProcess();
OSStatus HideAllDockWindows();
OSStatus HideFloatingDocksForScreenSaver();
OSStatus ShowFloatingDocksAfterScreenSaver();
OSStatus UpdateNeedTrashState();
OSStatus UpdateNeedMouseTracking();
OSStatus UpdateAnyOffscreenDrawer();
