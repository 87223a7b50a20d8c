#include "platform/resources/StringLists.h"

#include "platform/cf/CFRef.h"
#include "platform/files/FileBytes.h"
#include "platform/resources/Bundle.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <plist/plist.h>
#include <string>
#include <vector>

namespace {

typedef std::map<SInt16, std::string> StringList; // index -> UTF-8 text
std::map<SInt16, std::optional<StringList>> gLists;

// Lists are small; anything bigger than this is not one of ours.
constexpr size_t kMaxListFileSize = size_t(4) << 20;

// Keys are item numbers 1..32767 in decimal; other keys and non-text values
// are skipped.
bool ParseIndex(const char* key, SInt16* index) {
    if (!key || !*key || strlen(key) > 5)
        return false;
    char* end = nullptr;
    long value = strtol(key, &end, 10);
    if (*end != '\0' || value < 1 || value > 32767)
        return false;
    *index = SInt16(value);
    return true;
}

std::optional<StringList> LoadList(SInt16 listID) {
    std::string resources = PXGetBundleResourcesPath();
    if (resources.empty())
        return std::nullopt;
    std::vector<UInt8> bytes;
    std::string path = resources + "/Strings/" + std::to_string(listID) + ".plist";
    if (PXReadFileBytes(path, kMaxListFileSize, bytes) != noErr || bytes.empty())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<StringList> list;
    if (plist_get_node_type(root) == PLIST_DICT) {
        list.emplace();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(root, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(root, iter, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            SInt16 index;
            if (ParseIndex(key, &index) && plist_get_node_type(value) == PLIST_STRING) {
                char* text = nullptr;
                plist_get_string_val(value, &text);
                if (text)
                    (*list)[index] = text;
                free(text);
            }
            free(key);
        }
        free(iter);
    }
    plist_free(root);
    return list;
}

const std::string* FindItem(SInt16 listID, SInt16 index) {
    auto found = gLists.find(listID);
    if (found == gLists.end())
        found = gLists.emplace(listID, LoadList(listID)).first;
    if (!found->second)
        return nullptr;
    auto item = found->second->find(index);
    return item == found->second->end() ? nullptr : &item->second;
}

} // namespace

CFStringRef PXCopyIndString(SInt16 listID, SInt16 index) {
    const std::string* text = FindItem(listID, index);
    if (!text)
        return nullptr;
    return CFStringCreateWithBytes(kCFAllocatorDefault,
                                   reinterpret_cast<const UInt8*>(text->data()),
                                   CFIndex(text->size()), kCFStringEncodingUTF8, false);
}

void GetIndString(Str255 out, SInt16 listID, SInt16 index) {
    PXStringGetMacRomanPString(CFRef<CFStringRef>(PXCopyIndString(listID, index)), out);
}

void PXFlushStringLists() {
    gLists.clear();
}
