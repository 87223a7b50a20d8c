// Docks written for the real program to open at its start, and small
// helpers of the tests that read the program from outside.
#pragma once

#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "support/ProgramHome.h"

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline CFStringRef Text(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// Sets the key to value and lets go of value.
inline void Put(CFMutableDictionaryRef d, const char* key, CFTypeRef value) {
    const CFRef<CFTypeRef> held(value);
    CFDictionarySetValue(d, CFRef<CFStringRef>(Text(key)), held);
}

inline CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

inline CFMutableArrayRef NewArray() {
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

// A layer of one row holding the items (let go of), with its tab's name.
inline CFMutableDictionaryRef Layer(const char* name, std::vector<CFMutableDictionaryRef> items) {
    const CFRef<CFMutableArrayRef> row(NewArray());
    for (CFMutableDictionaryRef item : items)
        CFArrayAppendValue(row, CFRef<CFMutableDictionaryRef>(item));
    CFMutableArrayRef rows = NewArray();
    CFArrayAppendValue(rows, row);
    CFMutableDictionaryRef layer = NewDictionary();
    Put(layer, "Name", Text(name));
    Put(layer, "Slots", rows);
    return layer;
}

inline void PutNumber(CFMutableDictionaryRef d, const char* key, SInt32 n) {
    Put(d, key, CFNumberCreate(nullptr, kCFNumberSInt32Type, &n));
}

// A dock of that name, columns by rows of slots, holding the layers (let go
// of).
inline CFMutableDictionaryRef GridDock(const char* name, SInt32 columns, SInt32 rows,
                                       std::vector<CFMutableDictionaryRef> layers) {
    CFMutableDictionaryRef dock = NewDictionary();
    Put(dock, "Name", Text(name));
    PutNumber(dock, "HorizontalSlots", columns);
    PutNumber(dock, "VerticalSlots", rows);
    CFMutableArrayRef all = NewArray();
    for (CFMutableDictionaryRef layer : layers)
        CFArrayAppendValue(all, CFRef<CFMutableDictionaryRef>(layer));
    Put(dock, "Layers", all);
    return dock;
}

// Writes the dock into the home's Docks folder as fileName and preferences
// that open it at the start (and ask no first-start questions), with the
// extra preferences given (plist XML). False when the dock cannot be written.
inline bool WriteDockOpenedAtStart(const ProgramHome& home, CFDictionaryRef dock,
                                   const std::string& fileName,
                                   const std::string& extraPrefs = "") {
    const std::filesystem::path dockFile = home.Config() / "pelorix" / "Docks" / fileName;
    CFRef<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, dock));
    if (!xml)
        return false;
    WriteText(dockFile, std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)),
                                    size_t(CFDataGetLength(xml))));
    home.WritePrefs("<key>HaveImportedAppleDock</key><true/>"
                    "<key>AskedAboutVersionChecking</key><true/>"
                    "<key>Docks</key><array><string>file://" +
                    dockFile.string() + "</string></array>" + extraPrefs);
    return true;
}

// The text, let go of.
inline std::string Owned(gchar* text) {
    std::string s = text ? text : "";
    g_free(text);
    return s;
}
