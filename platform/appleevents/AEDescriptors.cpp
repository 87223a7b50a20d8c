// Descriptors, lists, records and Apple Events: creation, access, disposal
// and duplication.
#include "platform/appleevents/AEInternal.h"

#include <algorithm>
#include <cstring>
#include <new>

OpaqueAEDataStorageType::~OpaqueAEDataStorageType() {
    for (AEItem& item : items)
        AEDisposeDesc(&item.desc);
    for (AEItem& item : attrs)
        AEDisposeDesc(&item.desc);
}

namespace pxae {

OSErr MakeStorage(DescType type, AEShape shape, AEDesc* desc) {
    auto* storage = new (std::nothrow) OpaqueAEDataStorageType;
    if (!storage)
        return memFullErr;
    storage->shape = shape;
    desc->descriptorType = type;
    desc->dataHandle = storage;
    return noErr;
}

static OSErr CopyItems(const std::vector<AEItem>& from, std::vector<AEItem>* to) {
    to->reserve(from.size());
    for (const AEItem& item : from) {
        AEItem copy{item.key, {typeNull, nullptr}, false};
        OSErr err = Duplicate(&item.desc, &copy.desc);
        if (err != noErr)
            return err;
        to->push_back(copy);
    }
    return noErr;
}

OSErr Duplicate(const AEDesc* src, AEDesc* dst) {
    AEInitializeDesc(dst);
    if (!src->dataHandle) {
        dst->descriptorType = src->descriptorType;
        return noErr;
    }
    AEDesc copy = {typeNull, nullptr};
    OSErr err = MakeStorage(src->descriptorType, src->dataHandle->shape, &copy);
    if (err != noErr)
        return err;
    try {
        copy.dataHandle->bytes = src->dataHandle->bytes;
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&copy);
        return memFullErr;
    }
    err = CopyItems(src->dataHandle->items, &copy.dataHandle->items);
    if (err == noErr)
        err = CopyItems(src->dataHandle->attrs, &copy.dataHandle->attrs);
    if (err != noErr) {
        AEDisposeDesc(&copy);
        return err;
    }
    *dst = copy;
    return noErr;
}

const UInt8* DataPtr(const AEDesc* d) {
    if (!d->dataHandle || d->dataHandle->shape != AEShape::kData || d->dataHandle->bytes.empty())
        return nullptr;
    return d->dataHandle->bytes.data();
}

Size DataSize(const AEDesc* d) {
    if (!d->dataHandle || d->dataHandle->shape != AEShape::kData)
        return 0;
    return Size(d->dataHandle->bytes.size());
}

std::string CodeText(FourCharCode code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[i] = char((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

} // namespace pxae

// ---- Plain descriptors ----

void AEInitializeDesc(AEDesc* desc) {
    if (!desc)
        return;
    desc->descriptorType = typeNull;
    desc->dataHandle = nullptr;
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    if (dataSize < 0 || (dataSize > 0 && !dataPtr))
        return paramErr;
    if (typeCode == typeNull && dataSize == 0)
        return noErr;
    if (typeCode == typeAEList || typeCode == typeAERecord)
        return AECreateList(nullptr, 0, typeCode == typeAERecord, result);
    AEDesc desc = {typeNull, nullptr};
    OSErr err = pxae::MakeStorage(typeCode, AEShape::kData, &desc);
    if (err != noErr)
        return err;
    try {
        const UInt8* p = static_cast<const UInt8*>(dataPtr);
        desc.dataHandle->bytes.assign(p, p + dataSize);
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&desc);
        return memFullErr;
    }
    *result = desc;
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
    if (!desc)
        return noErr;
    delete desc->dataHandle;
    AEInitializeDesc(desc);
    return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
    if (!desc || !result)
        return paramErr;
    if (desc == result)
        return paramErr;
    return pxae::Duplicate(desc, result);
}

Size AEGetDescDataSize(const AEDesc* desc) {
    return desc ? pxae::DataSize(desc) : 0;
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
    if (!desc || (maximumSize > 0 && !dataPtr) || maximumSize < 0)
        return paramErr;
    if (desc->dataHandle && desc->dataHandle->shape != AEShape::kData)
        return errAEWrongDataType;
    Size n = std::min(maximumSize, pxae::DataSize(desc));
    if (n > 0)
        std::memcpy(dataPtr, pxae::DataPtr(desc), size_t(n));
    return noErr;
}

OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* desc) {
    if (!desc)
        return paramErr;
    AEDesc fresh = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &fresh);
    if (err != noErr)
        return err;
    AEDisposeDesc(desc);
    *desc = fresh;
    return noErr;
}

Boolean AECheckIsRecord(const AEDesc* desc) {
    if (!desc || !desc->dataHandle)
        return false;
    AEShape shape = desc->dataHandle->shape;
    return shape == AEShape::kRecord || shape == AEShape::kEvent;
}

// ---- Lists and records ----

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    return pxae::MakeStorage(isRecord ? typeAERecord : typeAEList,
                             isRecord ? AEShape::kRecord : AEShape::kList, result);
}

static std::vector<AEItem>* ItemsOf(const AEDesc* d) {
    if (!d || !d->dataHandle || d->dataHandle->shape == AEShape::kData)
        return nullptr;
    return &d->dataHandle->items;
}

OSErr AECountItems(const AEDescList* list, long* count) {
    if (!list || !count)
        return paramErr;
    std::vector<AEItem>* items = ItemsOf(list);
    if (!items)
        return errAEWrongDataType;
    *count = long(items->size());
    return noErr;
}

OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr,
               Size dataSize) {
    AEDesc desc = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &desc);
    if (err != noErr)
        return err;
    err = AEPutDesc(list, index, &desc);
    AEDisposeDesc(&desc);
    return err;
}

OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc) {
    if (!list || !desc)
        return paramErr;
    std::vector<AEItem>* items = ItemsOf(list);
    if (!items || list->dataHandle->shape != AEShape::kList)
        return errAEWrongDataType;
    long count = long(items->size());
    if (index < 0 || index > count + 1)
        return errAEIllegalIndex;
    AEItem item{0, {typeNull, nullptr}, false};
    OSErr err = pxae::Duplicate(desc, &item.desc);
    if (err != noErr)
        return err;
    if (index == 0 || index == count + 1) {
        try {
            items->push_back(item);
        } catch (const std::bad_alloc&) {
            AEDisposeDesc(&item.desc);
            return memFullErr;
        }
    } else {
        AEDisposeDesc(&(*items)[size_t(index - 1)].desc);
        (*items)[size_t(index - 1)] = item;
    }
    return noErr;
}

// Copies a descriptor (coerced to desiredType) into the caller's buffer.
static OSErr CopyOut(const AEDesc* item, DescType desiredType, DescType* typeCode, void* dataPtr,
                     Size maximumSize, Size* actualSize) {
    AEDesc coerced = {typeNull, nullptr};
    OSErr err = AECoerceDesc(item, desiredType, &coerced);
    if (err != noErr)
        return err;
    if (pxae::ShapeOf(&coerced) != AEShape::kData) {
        AEDisposeDesc(&coerced);
        return errAEWrongDataType;
    }
    if (typeCode)
        *typeCode = coerced.descriptorType;
    if (actualSize)
        *actualSize = pxae::DataSize(&coerced);
    err = AEGetDescData(&coerced, dataPtr, maximumSize);
    AEDisposeDesc(&coerced);
    return err;
}

// The type and data size of an item, for the AESizeOf... calls.
static void TellSize(const AEDesc* item, DescType* typeCode, Size* dataSize) {
    if (typeCode)
        *typeCode = item->descriptorType;
    if (dataSize)
        *dataSize = pxae::DataSize(item);
}

static OSErr NthItem(const AEDescList* list, long index, AEItem** item) {
    if (!list)
        return paramErr;
    std::vector<AEItem>* items = ItemsOf(list);
    if (!items)
        return errAEWrongDataType;
    if (index < 1 || index > long(items->size()))
        return errAEIllegalIndex;
    *item = &(*items)[size_t(index - 1)];
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    AEItem* item = nullptr;
    OSErr err = NthItem(list, index, &item);
    if (err != noErr)
        return err;
    if (keyword)
        *keyword = item->key;
    return CopyOut(&item->desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                   AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    AEItem* item = nullptr;
    OSErr err = NthItem(list, index, &item);
    if (err != noErr)
        return err;
    if (keyword)
        *keyword = item->key;
    item->accessed = true;
    return AECoerceDesc(&item->desc, desiredType, result);
}

OSErr AESizeOfNthItem(const AEDescList* list, long index, DescType* typeCode, Size* dataSize) {
    AEItem* item = nullptr;
    OSErr err = NthItem(list, index, &item);
    if (err != noErr)
        return err;
    TellSize(&item->desc, typeCode, dataSize);
    return noErr;
}

OSErr AEDeleteItem(AEDescList* list, long index) {
    AEItem* item = nullptr;
    OSErr err = NthItem(list, index, &item);
    if (err != noErr)
        return err;
    AEDisposeDesc(&item->desc);
    list->dataHandle->items.erase(list->dataHandle->items.begin() + (index - 1));
    return noErr;
}

// ---- Keyed items (records and event parameters) ----

static std::vector<AEItem>* KeyedItems(const AEDesc* d, bool attributes) {
    if (!d || !d->dataHandle)
        return nullptr;
    AEShape shape = d->dataHandle->shape;
    if (attributes)
        return shape == AEShape::kEvent ? &d->dataHandle->attrs : nullptr;
    if (shape != AEShape::kRecord && shape != AEShape::kEvent)
        return nullptr;
    return &d->dataHandle->items;
}

static AEItem* FindKey(std::vector<AEItem>* items, AEKeyword key) {
    for (AEItem& item : *items)
        if (item.key == key)
            return &item;
    return nullptr;
}

static OSErr PutKeyed(AEDesc* target, bool attributes, AEKeyword key, const AEDesc* desc) {
    if (!target || !desc)
        return paramErr;
    std::vector<AEItem>* items = KeyedItems(target, attributes);
    if (!items)
        return attributes ? OSErr(errAENotAppleEvent) : OSErr(errAEWrongDataType);
    AEItem fresh{key, {typeNull, nullptr}, false};
    OSErr err = pxae::Duplicate(desc, &fresh.desc);
    if (err != noErr)
        return err;
    if (AEItem* old = FindKey(items, key)) {
        AEDisposeDesc(&old->desc);
        *old = fresh;
        return noErr;
    }
    try {
        items->push_back(fresh);
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&fresh.desc);
        return memFullErr;
    }
    return noErr;
}

static OSErr PutKeyedPtr(AEDesc* target, bool attributes, AEKeyword key, DescType typeCode,
                         const void* dataPtr, Size dataSize) {
    AEDesc desc = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &desc);
    if (err != noErr)
        return err;
    err = PutKeyed(target, attributes, key, &desc);
    AEDisposeDesc(&desc);
    return err;
}

static OSErr FindKeyed(const AEDesc* source, bool attributes, AEKeyword key, AEItem** found) {
    if (!source)
        return paramErr;
    std::vector<AEItem>* items = KeyedItems(source, attributes);
    if (!items)
        return attributes ? OSErr(errAENotAppleEvent) : OSErr(errAEWrongDataType);
    *found = FindKey(items, key);
    if (!*found)
        return errAEDescNotFound;
    (*found)->accessed = true;
    return noErr;
}

OSErr AEPutKeyPtr(AERecord* record, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                  Size dataSize) {
    return PutKeyedPtr(record, false, keyword, typeCode, dataPtr, dataSize);
}

OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc) {
    return PutKeyed(record, false, keyword, desc);
}

OSErr AEGetKeyPtr(const AERecord* record, AEKeyword keyword, DescType desiredType,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    AEItem* item = nullptr;
    OSErr err = FindKeyed(record, false, keyword, &item);
    if (err != noErr)
        return err;
    return CopyOut(&item->desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType,
                   AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    AEItem* item = nullptr;
    OSErr err = FindKeyed(record, false, keyword, &item);
    if (err != noErr)
        return err;
    return AECoerceDesc(&item->desc, desiredType, result);
}

OSErr AESizeOfKeyDesc(const AERecord* record, AEKeyword keyword, DescType* typeCode,
                      Size* dataSize) {
    AEItem* item = nullptr;
    OSErr err = FindKeyed(record, false, keyword, &item);
    if (err != noErr)
        return err;
    TellSize(&item->desc, typeCode, dataSize);
    return noErr;
}

OSErr AEDeleteKeyDesc(AERecord* record, AEKeyword keyword) {
    std::vector<AEItem>* items = KeyedItems(record, false);
    if (!items)
        return errAEWrongDataType;
    for (auto it = items->begin(); it != items->end(); ++it) {
        if (it->key == keyword) {
            AEDisposeDesc(&it->desc);
            items->erase(it);
            return noErr;
        }
    }
    return errAEDescNotFound;
}

// ---- Apple Events ----

static AEReturnID NextReturnID() {
    static SInt16 next = 0;
    next = SInt16(next + 1);
    if (next <= 0)
        next = 1;
    return next;
}

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    AppleEvent event = {typeNull, nullptr};
    OSErr err = pxae::MakeStorage(typeAppleEvent, AEShape::kEvent, &event);
    if (err != noErr)
        return err;
    if (returnID == kAutoGenerateReturnID)
        returnID = NextReturnID();
    AEDesc nullDesc = {typeNull, nullptr};
    err = AEPutAttributePtr(&event, keyEventClassAttr, typeType, &eventClass, sizeof eventClass);
    if (err == noErr)
        err = AEPutAttributePtr(&event, keyEventIDAttr, typeType, &eventID, sizeof eventID);
    if (err == noErr)
        err = AEPutAttributeDesc(&event, keyAddressAttr, target ? target : &nullDesc);
    if (err == noErr)
        err = AEPutAttributePtr(&event, keyReturnIDAttr, typeSInt16, &returnID, sizeof returnID);
    if (err == noErr)
        err = AEPutAttributePtr(&event, keyTransactionIDAttr, typeSInt32, &transactionID,
                                sizeof transactionID);
    if (err != noErr) {
        AEDisposeDesc(&event);
        return err;
    }
    *result = event;
    return noErr;
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                    Size dataSize) {
    return PutKeyedPtr(event, false, keyword, typeCode, dataPtr, dataSize);
}

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
    return PutKeyed(event, false, keyword, desc);
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    return AEGetKeyPtr(event, keyword, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                     AEDesc* result) {
    return AEGetKeyDesc(event, keyword, desiredType, result);
}

OSErr AESizeOfParam(const AppleEvent* event, AEKeyword keyword, DescType* typeCode,
                    Size* dataSize) {
    return AESizeOfKeyDesc(event, keyword, typeCode, dataSize);
}

OSErr AEDeleteParam(AppleEvent* event, AEKeyword keyword) {
    return AEDeleteKeyDesc(event, keyword);
}

OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword keyword, DescType typeCode,
                        const void* dataPtr, Size dataSize) {
    return PutKeyedPtr(event, true, keyword, typeCode, dataPtr, dataSize);
}

OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
    if (keyword == keyMissedKeywordAttr)
        return errAENotASpecialFunction; // computed, never stored
    return PutKeyed(event, true, keyword, desc);
}

// 'miss': the first parameter the handler has not read.
static OSErr MissedKeyword(const AppleEvent* event, AEItem** missed) {
    std::vector<AEItem>* params = KeyedItems(event, false);
    if (!params || event->dataHandle->shape != AEShape::kEvent)
        return errAENotAppleEvent;
    for (AEItem& item : *params) {
        if (!item.accessed) {
            *missed = &item;
            return noErr;
        }
    }
    return errAEDescNotFound;
}

static OSErr GetAttributeItem(const AppleEvent* event, AEKeyword keyword, AEDesc* out) {
    if (keyword == keyMissedKeywordAttr) {
        AEItem* missed = nullptr;
        OSErr err = MissedKeyword(event, &missed);
        if (err != noErr)
            return err;
        return AECreateDesc(typeKeyword, &missed->key, sizeof missed->key, out);
    }
    AEItem* item = nullptr;
    OSErr err = FindKeyed(event, true, keyword, &item);
    if (err != noErr)
        return err;
    return pxae::Duplicate(&item->desc, out);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    AEDesc item = {typeNull, nullptr};
    OSErr err = GetAttributeItem(event, keyword, &item);
    if (err != noErr)
        return err;
    err = CopyOut(&item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
    AEDisposeDesc(&item);
    return err;
}

OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                         AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    AEDesc item = {typeNull, nullptr};
    OSErr err = GetAttributeItem(event, keyword, &item);
    if (err != noErr)
        return err;
    err = AECoerceDesc(&item, desiredType, result);
    AEDisposeDesc(&item);
    return err;
}

OSErr AESizeOfAttribute(const AppleEvent* event, AEKeyword keyword, DescType* typeCode,
                        Size* dataSize) {
    AEDesc item = {typeNull, nullptr};
    OSErr err = GetAttributeItem(event, keyword, &item);
    if (err != noErr)
        return err;
    TellSize(&item, typeCode, dataSize);
    AEDisposeDesc(&item);
    return noErr;
}
