// Synthetic themes for drawing tests: pictures made from a pixel rule,
// theme images of up to nine pieces, and theme trees written as plist text
// (the body of the "Theme" dictionary) with the images of their image slices
// filled in by name, as loading would.
#pragma once

#include "foundation/PXDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/ImageValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A w x h picture whose pixel at (x, y) (y up, as drawing counts) is
// colour(x, y), 0xAARRGGBB premultiplied.
inline CGRef<CGImageRef> MakePicture(int w, int h, const std::function<UInt32(int, int)>& colour) {
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst));
    auto* data = static_cast<UInt8*>(CGBitmapContextGetData(c));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<UInt32*>(
                data + size_t(h - 1 - y) * CGBitmapContextGetBytesPerRow(c))[x] = colour(x, y);
    return CGRef<CGImageRef>(CGBitmapContextCreateImage(c));
}

inline CGRef<CGImageRef> SolidPicture(int w, int h, UInt32 colour) {
    return MakePicture(w, h, [colour](int, int) { return colour; });
}

inline CFMutableDictionaryRef NewDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

inline CFStringRef NewString(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// One piece of a theme image: its name ("TopLeft" ... "Main"), picture and
// tiling.
struct PieceSpec {
    const char* name;
    CGImageRef image;
    bool tileHorizontally = false, tileVertically = false;
    CGImageRef graphite = nullptr;
};

inline CFRef<CFDictionaryRef> MakeThemeImage(const std::vector<PieceSpec>& pieces) {
    CFRef<CFMutableDictionaryRef> root(NewDictionary()), all(NewDictionary());
    for (const PieceSpec& p : pieces) {
        CFRef<CFMutableDictionaryRef> piece(NewDictionary());
        if (p.image)
            CFDictionarySetValue(piece, CFSTR("Image"),
                                 CFRef<CFTypeRef>(PXImageValueCreate(p.image)));
        if (p.graphite)
            CFDictionarySetValue(piece, CFSTR("GraphiteImage"),
                                 CFRef<CFTypeRef>(PXImageValueCreate(p.graphite)));
        SetDictionaryBoolean(piece, CFSTR("TileHorizontally"), p.tileHorizontally);
        SetDictionaryBoolean(piece, CFSTR("TileVertically"), p.tileVertically);
        CFRef<CFStringRef> name(NewString(p.name));
        CFDictionarySetValue(all, name, piece);
    }
    CFDictionarySetValue(root, CFSTR("ThemeImage"), all);
    return CFRef<CFDictionaryRef>(root.release());
}

// Stores images into every image slice whose "Name" is a key of images.
inline void FillThemeImages(CFTypeRef value, const std::map<std::string, CFDictionaryRef>& images) {
    if (!value)
        return;
    if (CFGetTypeID(value) == CFArrayGetTypeID()) {
        for (CFIndex i = 0; i < CFArrayGetCount(CFArrayRef(value)); ++i)
            FillThemeImages(CFArrayGetValueAtIndex(CFArrayRef(value), i), images);
        return;
    }
    if (CFGetTypeID(value) != CFDictionaryGetTypeID())
        return;
    auto dict = CFMutableDictionaryRef(const_cast<void*>(value));
    CFStringRef kind = GetDictionaryString(dict, CFSTR("Kind"));
    CFStringRef name = GetDictionaryString(dict, CFSTR("Name"));
    if (kind && CFEqual(kind, CFSTR("Image")) && name) {
        auto found = images.find(PXStringUTF8(name));
        if (found != images.end())
            CFDictionarySetValue(dict, CFSTR("Image"), found->second);
        return;
    }
    std::vector<const void*> values(size_t(CFDictionaryGetCount(dict)));
    CFDictionaryGetKeysAndValues(dict, nullptr, values.data());
    for (const void* v : values)
        FillThemeImages(v, images);
}

// A theme tree whose "Theme" dictionary has the body given as plist text.
inline CFRef<CFMutableDictionaryRef>
ThemeFromText(const std::string& themeBody,
              const std::map<std::string, CFDictionaryRef>& images = {}) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                       "<key>Theme</key><dict>" +
                       themeBody + "</dict></dict></plist>";
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
    CFPropertyListRef plist = CFPropertyListCreateWithData(
        nullptr, data, kCFPropertyListMutableContainers, nullptr, nullptr);
    EXPECT_TRUE(plist) << text;
    CFRef<CFMutableDictionaryRef> theme(CFMutableDictionaryRef(const_cast<void*>(plist)));
    FillThemeImages(theme.get(), images);
    return theme;
}

// Plist text of a part that holds one variant, layer, state and sub-state
// with the slices (each a <dict> ... </dict>).
struct PartText {
    std::string name = "Slot", position = "North", layer = "Background", state = "Active",
                subState = "Normal", partKeys, layerKeys;
    std::string Text(const std::string& slices) const {
        return "<key>" + name + "</key><dict>" + partKeys + "<key>" + position +
               "</key><dict><key>" + layer + "</key><dict>" + layerKeys + "<key>" + state +
               "</key><dict><key>" + subState + "</key><dict><key>Slices</key><array>" + slices +
               "</array></dict></dict></dict></dict></dict>";
    }
};

// A slice dictionary from its keys as plist text.
inline std::string SliceText(const std::string& kind, const std::string& name,
                             const std::string& keys = "") {
    std::string s = "<dict><key>Kind</key><string>" + kind + "</string>";
    if (!name.empty())
        s += "<key>Name</key><string>" + name + "</string>";
    return s + keys + "</dict>";
}

inline std::string ColourText(const char* key, double r, double g, double b) {
    return std::string("<key>") + key + "</key><dict><key>Red</key><real>" + std::to_string(r) +
           "</real><key>Green</key><real>" + std::to_string(g) + "</real><key>Blue</key><real>" +
           std::to_string(b) + "</real></dict>";
}

// A theme tree whose "Content" part named framePart (the dock frame's part,
// GetDockFramePartName) is a plain fill of the colour, active or not, with a
// 10-pixel border round the slots.
inline std::string ContentThemeText(const std::string& framePart, double r, double g, double b) {
    const std::string fill = "<key>Slices</key><array>" +
                             SliceText("Fill", "Plain", ColourText("MainColour", r, g, b)) +
                             "</array>";
    const std::string states = "<key>Active</key><dict><key>Normal</key><dict>" + fill +
                               "</dict></dict><key>Inactive</key><dict><key>Normal</key>"
                               "<dict>" +
                               fill + "</dict></dict>";
    return "<key>Content</key><dict><key>" + framePart +
           "</key><dict><key>Border</key><dict><key>Top</key><integer>10</integer>"
           "<key>Left</key><integer>10</integer><key>Bottom</key><integer>10</integer>"
           "<key>Right</key><integer>10</integer></dict><key>Background</key><dict>" +
           states + "</dict></dict></dict>";
}
