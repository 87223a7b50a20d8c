// Apple Events: typed descriptors, lists, records and events with attributes
// and parameters; coercions between the value types the program uses; the
// flattened form that travels between processes; handlers installed by event
// class and ID; sending to another process (or to ourselves) over a Unix
// domain socket in a private per-user folder; and the object-support calls
// that resolve object specifiers through the program's accessors.
//
// A descriptor owns its data: dispose every descriptor you made or were given
// with AEDisposeDesc (a disposed descriptor is the null descriptor again).
// Numbers, points and colours are stored in host byte order, as the program
// reads them straight into its own variables. 'TEXT' and 'utf8' hold UTF-8,
// 'utxt' holds UTF-16 code units in host order.
#pragma once

#include "platform/core/Core.h"

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef SInt32 AESendMode;
typedef SInt16 AESendPriority;
typedef SInt16 AEReturnID;
typedef SInt32 AETransactionID;
typedef long SRefCon;

struct OpaqueAEDataStorageType;
typedef OpaqueAEDataStorageType* AEDataStorage;

// A typed value. The null descriptor has the type 'null' and no storage.
struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
typedef AEDesc AEDescList;
typedef AEDesc AERecord;
typedef AEDesc AEAddressDesc;
typedef AEDesc AppleEvent;
typedef AEDesc* AEDescPtr;

struct AEKeyDesc {
    AEKeyword descKey;
    AEDesc descContent;
};

// A running program: its process ID and its start time (clock ticks since
// boot), so that a reused process ID never names an older program.
struct ProcessSerialNumber {
    UInt32 highLongOfPSN; // start time
    UInt32 lowLongOfPSN;  // process ID
};
enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

// ---- Descriptor types ----
enum : DescType {
    typeNull = FourCC("null"),
    typeWildCard = FourCC("****"),
    typeBoolean = FourCC("bool"),
    typeTrue = FourCC("true"),
    typeFalse = FourCC("fals"),
    typeSInt16 = FourCC("shor"),
    typeSInt32 = FourCC("long"),
    typeUInt16 = FourCC("ushr"),
    typeUInt32 = FourCC("magn"),
    typeSInt64 = FourCC("comp"),
    typeUInt64 = FourCC("ucom"),
    typeIEEE32BitFloatingPoint = FourCC("sing"),
    typeIEEE64BitFloatingPoint = FourCC("doub"),
    typeShortInteger = typeSInt16,
    typeInteger = typeSInt32,
    typeLongInteger = typeSInt32,
    typeMagnitude = typeUInt32,
    typeComp = typeSInt64,
    typeShortFloat = typeIEEE32BitFloatingPoint,
    typeFloat = typeIEEE64BitFloatingPoint,
    typeLongFloat = typeIEEE64BitFloatingPoint,
    typeNumber = FourCC("nmbr"), // asked-for type meaning "some number"
    typeEnumerated = FourCC("enum"),
    typeType = FourCC("type"),
    typeKeyword = FourCC("keyw"),
    typeChar = FourCC("TEXT"), // UTF-8 on this system
    typeText = typeChar,
    typeUTF8Text = FourCC("utf8"),
    typeUnicodeText = FourCC("utxt"), // UTF-16, host order
    typeCString = FourCC("cstr"),     // UTF-8 with a terminating NUL
    typePString = FourCC("pstr"),     // length byte, then up to 255 bytes of UTF-8
    typeIntlText = FourCC("itxt"),    // script code, language code (16 bits each), then text
    typeStyledText = FourCC("STXT"),  // record: 'ktxt' text, 'ksty' style data
    typeStyledUnicodeText = FourCC("sutx"),
    typeEncodedString = FourCC("encs"),
    typeAEList = FourCC("list"),
    typeAERecord = FourCC("reco"),
    typeAppleEvent = FourCC("aevt"),
    typeData = FourCC("tdta"),
    typeQDPoint = FourCC("QDpt"),     // Point: v then h
    typeQDRectangle = FourCC("qdrt"), // Rect
    typeRGBColor = FourCC("RGB "),    // RGBColor: red, green, blue
    typeFSS = FourCC("fss "),         // FSSpec, 70 bytes
    typeFSRef = FourCC("fsrf"),       // FSRef, 80 bytes
    typeFileURL = FourCC("furl"),     // file URL, UTF-8
    typeAlias = FourCC("alis"),       // alias record bytes
    typePict = FourCC("PICT"),
    typeIconFamily = FourCC("icns"),
    typeProcessSerialNumber = FourCC("psn "),
    typeKernelProcessID = FourCC("kpid"),
    typeApplSignature = FourCC("sign"),
    typeApplicationBundleID = FourCC("bund"),
    // Object specifiers and their parts.
    typeObjectSpecifier = FourCC("obj "),
    typeObjectBeingExamined = FourCC("exmn"),
    typeCurrentContainer = FourCC("ccnt"),
    typeToken = FourCC("toke"),
    typeAbsoluteOrdinal = FourCC("abso"),
    typeRangeDescriptor = FourCC("rang"),
    typeLogicalDescriptor = FourCC("logi"),
    typeCompDescriptor = FourCC("cmpd"),
    typeWhoseDescriptor = FourCC("whos"),
    typeOSLTokenList = FourCC("ostl"),
    typeProperty = FourCC("prop"),
};

// ---- Classes the platform itself knows ----
enum : DescType {
    cObject = FourCC("cobj"),
    cProperty = FourCC("prop"),
    cApplication = FourCC("capp"),
    cWindow = FourCC("cwin"),
    cFile = FourCC("file"),
    cAlias = FourCC("alis"),
    cFolder = FourCC("cfol"),
    cDisk = FourCC("cdis"),
    cMissingValue = FourCC("msng"),
    pClass = FourCC("pcls"),
    pName = FourCC("pnam"),
    pID = FourCC("ID  "),
};

// ---- Keywords of parameters and records ----
enum : AEKeyword {
    keyDirectObject = FourCC("----"),
    keyAEResult = FourCC("----"),
    keyErrorNumber = FourCC("errn"),
    keyErrorString = FourCC("errs"),
    keyAEData = FourCC("data"),
    keyAEObjectClass = FourCC("kocl"),
    keyAERequestedType = FourCC("rtyp"),
    keyAEInsertHere = FourCC("insh"),
    keyAEPropData = FourCC("prdt"),
    keyAEDesiredClass = FourCC("want"),
    keyAEContainer = FourCC("from"),
    keyAEKeyForm = FourCC("form"),
    keyAEKeyData = FourCC("seld"),
    keyAERangeStart = FourCC("star"),
    keyAERangeStop = FourCC("stop"),
    keyAECompOperator = FourCC("relo"),
    keyAEObject1 = FourCC("obj1"),
    keyAEObject2 = FourCC("obj2"),
    keyAELogicalOperator = FourCC("logc"),
    keyAELogicalTerms = FourCC("term"),
    keyAETest = FourCC("ktst"),
    keyAEIndex = FourCC("kidx"),
    keyAEText = FourCC("ktxt"),
    keyAEStyles = FourCC("ksty"),
    keyAEUserTerms = FourCC("usrf"),
};

// ---- Attributes of an Apple Event ----
enum : AEKeyword {
    keyEventClassAttr = FourCC("evcl"),
    keyEventIDAttr = FourCC("evid"),
    keyAddressAttr = FourCC("addr"),
    keyReturnIDAttr = FourCC("rtid"),
    keyTransactionIDAttr = FourCC("tran"),
    keyMissedKeywordAttr = FourCC("miss"),
    keyOriginalAddressAttr = FourCC("from"), // the sender's process serial number
    keySenderPIDAttr = FourCC("spid"),       // the sender's process ID, from the socket
    keySenderUIDAttr = FourCC("suid"),       // the sender's user ID, from the socket
    keyTimeoutAttr = FourCC("timo"),
    keyInteractLevelAttr = FourCC("inte"),
    keyEventSourceAttr = FourCC("esrc"),
};

// Where an event came from ('esrc', a 16-bit value).
enum : SInt16 {
    kAEUnknownSource = 0,
    kAEDirectCall = 1,
    kAESameProcess = 2,
    kAELocalProcess = 3,
    kAERemoteProcess = 4
};

// ---- Key forms, ordinals and operators of object specifiers ----
enum : DescType {
    formAbsolutePosition = FourCC("indx"),
    formRelativePosition = FourCC("rele"),
    formTest = FourCC("test"),
    formRange = FourCC("rang"),
    formPropertyID = FourCC("prop"),
    formName = FourCC("name"),
    formUniqueID = FourCC("ID  "),
    formWhose = FourCC("whos"),
    formUserPropertyID = FourCC("usrp"),

    kAEFirst = FourCC("firs"),
    kAELast = FourCC("last"),
    kAEMiddle = FourCC("midd"),
    kAEAny = FourCC("any "),
    kAEAll = FourCC("all "),
    kAENext = FourCC("next"),
    kAEPrevious = FourCC("prev"),

    kAEGreaterThan = FourCC(">   "),
    kAEGreaterThanEquals = FourCC(">=  "),
    kAEEquals = FourCC("=   "),
    kAELessThan = FourCC("<   "),
    kAELessThanEquals = FourCC("<=  "),
    kAEBeginsWith = FourCC("bgwt"),
    kAEEndsWith = FourCC("ends"),
    kAEContains = FourCC("cont"),

    kAEAND = FourCC("AND "),
    kAEOR = FourCC("OR  "),
    kAENOT = FourCC("NOT "),
};

// ---- Event classes and IDs the platform itself deals in ----
enum : FourCharCode {
    kCoreEventClass = FourCC("aevt"),
    kAEOpenApplication = FourCC("oapp"),
    kAEReopenApplication = FourCC("rapp"),
    kAEOpenDocuments = FourCC("odoc"),
    kAEPrintDocuments = FourCC("pdoc"),
    kAEQuitApplication = FourCC("quit"),
    kAEShowPreferences = FourCC("pref"),
    kAEAnswer = FourCC("ansr"),
    kAECoreSuite = FourCC("core"),
    kAEGetData = FourCC("getd"),
    kAESetData = FourCC("setd"),
    kAECountElements = FourCC("cnte"),
    kAEDoObjectsExist = FourCC("doex"),
    kAECreateElement = FourCC("crel"),
    kAEDelete = FourCC("delo"),
    kAEClose = FourCC("clos"),
    kAEClone = FourCC("clon"),
    kAEMove = FourCC("move"),
    kAESave = FourCC("save"),
    kAESelect = FourCC("slct"),
    kAEMiscStandards = FourCC("misc"),
    kAECut = FourCC("cut "),
    kAECopy = FourCC("copy"),
    kAEPaste = FourCC("past"),
    kInternetEventClass = FourCC("GURL"),
    kAEGetURL = FourCC("GURL"),
};

// ---- Sending ----
enum : AESendMode {
    kAENoReply = 0x00000001,
    kAEQueueReply = 0x00000002,
    kAEWaitReply = 0x00000003,
    kAEDontReconnect = 0x00000080,
    kAEWantReceipt = 0x00000200,
    kAENeverInteract = 0x00000010,
    kAECanInteract = 0x00000020,
    kAEAlwaysInteract = 0x00000030,
    kAECanSwitchLayer = 0x00000040,
    kAEDontRecord = 0x00001000,
    kAEDontExecute = 0x00002000,
    kAEProcessNonReplyEvents = 0x00008000,
};
enum : AESendPriority { kAENormalPriority = 0, kAEHighPriority = 1 };
enum : SInt16 { kAutoGenerateReturnID = -1 };
enum : SInt32 { kAnyTransactionID = 0 };
// Timeouts are in ticks; the default is one minute.
enum : long { kAEDefaultTimeout = -1, kNoTimeOut = -2 };

// ---- Errors of this area (the common ones are in Core.h) ----
enum : OSStatus {
    connectionInvalid = -609,
    errAENewerVersion = -1706,
    errAENotAppleEvent = -1707,
    errAEUnknownSendMode = -1710,
    errAEWaitCanceled = -1711,
    errAENoUserInteraction = -1713,
    errAENotASpecialFunction = -1714,
    errAEParamMissed = -1715,
    errAEUnknownAddressType = -1716,
    errAEHandlerNotFound = -1717,
    errAEReplyNotArrived = -1718,
    errAEImpossibleRange = -1720,
    errAEWrongNumberArgs = -1721,
    errAEAccessorNotFound = -1723,
    errAENoSuchLogical = -1725,
    errAEBadTestKey = -1726,
    errAENotAnObjSpec = -1727,
    errAENegativeCount = -1729,
    errAEEmptyListContainer = -1730,
    errAEUnknownObjectType = -1731,
    errAEDuplicateHandler = -1736,
    errAEDescIsNull = -1739,
    errAEBufferTooSmall = -1741,
    errAEEventFailed = -10000,
    errAEBadKeyForm = -10002,
    errAEPrivilegeError = -10004,
    errAEIndexTooLarge = -10007,
    errAENotAnElement = -10008,
    errAECantSupplyType = -10009,
    errAECantHandleClass = -10010,
    errAENotASingleObject = -10014,
};

// ---- Descriptors ----
void AEInitializeDesc(AEDesc* desc); // makes it the null descriptor
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* desc);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// Bytes of a plain descriptor (lists, records and events have none: 0).
Size AEGetDescDataSize(const AEDesc* desc);
// Copies up to maximumSize bytes of the data.
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);
OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* desc);
// True for records (also those of another record type: 'obj ', 'rang' ...) and
// events; false for lists and plain data.
Boolean AECheckIsRecord(const AEDesc* desc);

// Coercion: a new descriptor of the wanted type, or errAECoercionFail. A
// descriptor already of that type (or the wanted type '****') is duplicated.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType,
                  AEDesc* result);

// ---- Lists and records (items are numbered from 1) ----
// factoringPtr and factoredSize are accepted and ignored (no factoring).
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord,
                   AEDescList* result);
OSErr AECountItems(const AEDescList* list, long* count);
// index 0 appends; an index one past the end appends; any other index replaces.
OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc);
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                   AEDesc* result);
OSErr AESizeOfNthItem(const AEDescList* list, long index, DescType* typeCode, Size* dataSize);
OSErr AEDeleteItem(AEDescList* list, long index);

OSErr AEPutKeyPtr(AERecord* record, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                  Size dataSize);
OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc);
OSErr AEGetKeyPtr(const AERecord* record, AEKeyword keyword, DescType desiredType,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfKeyDesc(const AERecord* record, AEKeyword keyword, DescType* typeCode,
                      Size* dataSize);
OSErr AEDeleteKeyDesc(AERecord* record, AEKeyword keyword);

// ---- Apple Events ----
OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                     AEDesc* result);
OSErr AESizeOfParam(const AppleEvent* event, AEKeyword keyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteParam(AppleEvent* event, AEKeyword keyword);

OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword keyword, DescType typeCode,
                        const void* dataPtr, Size dataSize);
OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                         AEDesc* result);
OSErr AESizeOfAttribute(const AppleEvent* event, AEKeyword keyword, DescType* typeCode,
                        Size* dataSize);

// ---- The flattened form ----
// "PXAE", a 16-bit version, 16 reserved bits, a 32-bit body length, then the
// body; every number of the framing big-endian. The body is one descriptor:
// type (4 bytes), shape (1 byte: 0 data, 1 list, 2 record, 3 event), then for
// data a 32-bit length and the bytes; for a list a 32-bit count and the items;
// for a record a 32-bit count and keyword-item pairs; for an event the
// attributes and then the parameters as two such keyword-item sequences.
constexpr UInt16 kPXAEFlatVersion = 1;
constexpr Size kPXAEMaxFlatSize = 16 * 1024 * 1024; // largest message accepted
constexpr int kPXAEMaxNestingDepth = 32;            // deepest descriptor nesting accepted
Size AESizeOfFlattenedDesc(const AEDesc* desc);
OSStatus AEFlattenDesc(const AEDesc* desc, Ptr buffer, Size bufferSize, Size* actualSize);
// Reads a flattened descriptor of at most bufferSize bytes. Truncated,
// malformed, oversized or too deeply nested input gives errAECorruptData, a
// later version errAENewerVersion; result is then the null descriptor.
OSStatus AEUnflattenDesc(const void* buffer, Size bufferSize, AEDesc* result);

// ---- Handlers ----
typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr p) {
    return p;
}
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

// typeWildCard as class or ID matches any; an exact entry wins over a wildcard.
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            SRefCon refcon, Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP* handler,
                        SRefCon* refcon, Boolean isSysHandler);

// Calls the installed handler for the event; errAEEventNotHandled when none.
// When the handler fails and the reply is a real event without 'errn', the
// error number is put into the reply.
OSErr AEDispatchAppleEvent(const AppleEvent* event, AppleEvent* reply);

// ---- Sending ----
typedef Boolean (*AEIdleProcPtr)(void* event, long* sleepTime, void** mouseRgn);
typedef AEIdleProcPtr AEIdleUPP;
typedef Boolean (*AEFilterProcPtr)(void* event, long returnID, long transactionID,
                                   const AEAddressDesc* sender);
typedef AEFilterProcPtr AEFilterUPP;

// Sends the event to the program its 'addr' attribute names: a 'psn ' (the
// current process {0, kCurrentProcess} is dispatched directly), or a 'kpid'.
// With kAEWaitReply the call waits up to timeOutInTicks for the reply, which
// then carries the handler's result, or 'errn' and 'errs'; with kAENoReply it
// returns once the receiver has the event. kAEQueueReply is not offered
// (errAEUnknownSendMode). The idle and filter procedures are not called: the
// wait does not run other events.
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode,
             AESendPriority priority, long timeOutInTicks, AEIdleUPP idleProc,
             AEFilterUPP filterProc);

// ---- Object support ----
typedef OSErr (*OSLAccessorProcPtr)(DescType desiredClass, const AEDesc* container,
                                    DescType containerClass, DescType form,
                                    const AEDesc* selectionData, AEDesc* value,
                                    SRefCon accessorRefcon);
typedef OSErr (*OSLCompareProcPtr)(DescType oper, const AEDesc* obj1, const AEDesc* obj2,
                                   Boolean* result);
typedef OSErr (*OSLCountProcPtr)(DescType desiredType, DescType containerClass,
                                 const AEDesc* container, long* result);
typedef OSErr (*OSLDisposeTokenProcPtr)(AEDesc* unneededToken);
typedef OSErr (*OSLGetMarkTokenProcPtr)(const AEDesc* dContainerToken, DescType containerClass,
                                        AEDesc* result);
typedef OSErr (*OSLGetErrDescProcPtr)(AEDesc** appDescPtr);
typedef OSErr (*OSLMarkProcPtr)(const AEDesc* dToken, const AEDesc* markToken, long index);
typedef OSErr (*OSLAdjustMarksProcPtr)(long newStart, long newStop, const AEDesc* markToken);
typedef OSLAccessorProcPtr OSLAccessorUPP;
typedef OSLCompareProcPtr OSLCompareUPP;
typedef OSLCountProcPtr OSLCountUPP;
typedef OSLDisposeTokenProcPtr OSLDisposeTokenUPP;
typedef OSLGetMarkTokenProcPtr OSLGetMarkTokenUPP;
typedef OSLGetErrDescProcPtr OSLGetErrDescUPP;
typedef OSLMarkProcPtr OSLMarkUPP;
typedef OSLAdjustMarksProcPtr OSLAdjustMarksUPP;
inline OSLAccessorUPP NewOSLAccessorUPP(OSLAccessorProcPtr p) {
    return p;
}
inline OSLCompareUPP NewOSLCompareUPP(OSLCompareProcPtr p) {
    return p;
}
inline OSLCountUPP NewOSLCountUPP(OSLCountProcPtr p) {
    return p;
}

// AEResolve callback flags; marking is not offered (only kAEIDoMinimum and
// kAEIDoWhose have an effect: the whose and test forms are always resolved).
enum : SInt16 {
    kAEIDoMinimum = 0x0000,
    kAEIDoWhose = 0x0001,
    kAEIDoMarking = 0x0004,
    kAEPassSubDescs = 0x0008,
    kAEResolveNestedLists = 0x0010,
    kAEHandleSimpleRanges = 0x0020,
    kAEUseRelativeIterators = 0x0040
};

OSErr AEObjectInit();
// Marking procedures are accepted but never called (no marking).
OSErr AESetObjectCallbacks(OSLCompareUPP compareProc, OSLCountUPP countProc,
                           OSLDisposeTokenUPP disposeTokenProc, OSLGetMarkTokenUPP getMarkTokenProc,
                           OSLMarkUPP markProc, OSLAdjustMarksUPP adjustMarksProc,
                           OSLGetErrDescUPP getErrDescProc);
// An accessor for elements of desiredClass in containers whose token type is
// containerType; '****' on either side matches any, an exact entry wins.
OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType,
                              OSLAccessorUPP accessor, SRefCon refcon, Boolean isSysHandler);
OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP accessor,
                             Boolean isSysHandler);
// Resolves an object specifier ('obj ', or a list of them) into a token by
// calling the accessors from the outermost container inwards. A descriptor
// that is no object specifier gives errAENotAnObjSpec. When the accessor
// refuses a test, whose or relative-position form (errAEEventNotHandled or
// errAEBadKeyForm), the resolver walks the container's elements itself with
// the counting and comparison callbacks. Nesting deeper than
// kPXAEMaxNestingDepth gives errAECorruptData.
OSErr AEResolve(const AEDesc* objectSpecifier, SInt16 callbackFlags, AEDesc* theToken);
OSErr AECallObjectAccessor(DescType desiredClass, const AEDesc* containerToken,
                           DescType containerClass, DescType keyForm, const AEDesc* keyData,
                           AEDesc* token);
// Disposes a token through the dispose-token callback (or AEDisposeDesc).
OSErr AEDisposeToken(AEDesc* theToken);

// Building object specifiers. With disposeInputs the container and key data
// (or operands, terms, boundaries) are disposed, also on failure.
OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm,
                         AEDesc* keyData, Boolean disposeInputs, AEDesc* objSpecifier);
OSErr CreateOffsetDescriptor(long theOffset, AEDesc* theDescriptor);
OSErr CreateCompDescriptor(DescType comparisonOperator, AEDesc* operand1, AEDesc* operand2,
                           Boolean disposeInputs, AEDesc* theDescriptor);
OSErr CreateLogicalDescriptor(AEDescList* theLogicalTerms, DescType theLogicOperator,
                              Boolean disposeInputs, AEDesc* theDescriptor);
OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs,
                            AEDesc* theDescriptor);

// ---- Process serial numbers ----
// This program's serial number (pid and start time).
OSErr PXGetOwnProcessSerialNumber(ProcessSerialNumber* psn);
// The serial number of a running process; procNotFound when there is none.
OSErr PXGetProcessSerialNumberForPid(SInt32 pid, ProcessSerialNumber* psn);
// True when the serial number names this program (also {0, kCurrentProcess}).
Boolean PXIsOwnProcess(const ProcessSerialNumber* psn);

// ---- The event socket ----
// The private folder of this user's event sockets: $XDG_RUNTIME_DIR/pelorix-events
// (/tmp/pelorix-events-UID without a runtime folder), created mode 0700 and
// refused (permErr) when it is not a folder of ours that only we can enter.
OSErr PXAEGetSocketFolder(char* path, Size pathSize);
// The socket of a program in that folder: "psn-<start time>-<pid>".
OSErr PXAEGetSocketPath(const ProcessSerialNumber* psn, char* path, Size pathSize);

// Listens on this program's own socket (or on socketPath when it is not
// null) and watches it from the GLib main context the program's loop
// iterates: each event received is dispatched to the installed handlers in
// that loop, and the reply sent back. Only peers of our own user are
// accepted; malformed, truncated or oversized messages are answered with an
// error and the listener keeps working. Asked again while it listens: noErr
// for the same socket, paramErr for another (a program has one listener).
OSErr PXAEStartListening(const char* socketPath);
void PXAEStopListening();
// The socket being listened on (empty when none).
const char* PXAEListeningPath();
// Iterates the GLib main context for up to timeOutInTicks or until a
// received message has been dispatched or refused; returns how many events
// were dispatched. For tests and tools that have no loop of their own.
long PXAEPumpEvents(long timeOutInTicks);
// Received events dispatched since listening started, and messages refused
// (other user, malformed, oversized).
long PXAEReceivedEventCount();
long PXAERefusedMessageCount();

// Sends to the program listening on the socket at socketPath, as AESend does.
OSErr PXAESendToSocket(const char* socketPath, const AppleEvent* event, AppleEvent* reply,
                       AESendMode sendMode, long timeOutInTicks);

// The user check applied to every peer: noErr when the peer connected on fd
// runs as our own effective user, permErr otherwise (or when unknown).
OSErr PXAECheckPeerIsOurUser(int fd);
