// Inside the CF layer: the property-list formats, shared by
// CFPropertyList.cpp (the public calls), CFBinaryPList.cpp and CFXMLPList.cpp.
#pragma once

#include "platform/cf/CFInternal.h"

#include <string>

// Reading: the value, or null with a reason in error.
CFPropertyListRef PXReadBinaryPList(const UInt8* bytes, size_t length, CFOptionFlags options,
                                    std::string& error);
CFPropertyListRef PXReadXMLPList(const UInt8* bytes, size_t length, CFOptionFlags options,
                                 std::string& error);
// Writing: false with a reason when a value cannot be written.
bool PXWriteBinaryPList(CFPropertyListRef plist, std::string& out, std::string& error);
bool PXWriteXMLPList(CFPropertyListRef plist, std::string& out, std::string& error);

// Values made while reading, with the mutability the options ask for.
CFTypeRef PXPListMakeString(std::u16string chars, CFOptionFlags options);
CFTypeRef PXPListMakeData(const UInt8* bytes, size_t length, CFOptionFlags options);
// The capacity is a hint: room for that many values is made at once.
CFMutableArrayRef PXPListMakeArray(CFIndex capacity = 0);
CFMutableDictionaryRef PXPListMakeDictionary(CFIndex capacity = 0);
// Freezes a container made by the helpers above unless the options keep it mutable.
void PXPListFinishContainer(CFTypeRef container, CFOptionFlags options);
