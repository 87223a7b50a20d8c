// A small owner for CF references in our own code: it releases what it holds.
//
//   CFRef<CFStringRef> name(CFStringCreateWithCString(...));   // adopts a Create/Copy
//   CFRef<CFStringRef> kept = CFRef<CFStringRef>::Retain(got); // keeps a Get
#pragma once

#include "platform/cf/CF.h"

#include <string>
#include <type_traits>
#include <utility>

// The string's text in UTF-8; empty for null or for a value that is not a string.
std::string PXStringUTF8(CFStringRef str);

template <typename T> class CFRef {
public:
    CFRef() = default;
    explicit CFRef(T ref) : ref_(ref) {}
    CFRef(const CFRef& other) : ref_(other.ref_) {
        if (ref_)
            CFRetain(ref_);
    }
    CFRef(CFRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
    CFRef& operator=(CFRef other) noexcept {
        std::swap(ref_, other.ref_);
        return *this;
    }
    ~CFRef() {
        if (ref_)
            CFRelease(ref_);
    }

    static CFRef Retain(T ref) {
        if (ref)
            CFRetain(ref);
        return CFRef(ref);
    }

    T get() const { return ref_; }
    operator T() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Gives up ownership to the caller.
    T release() { return std::exchange(ref_, nullptr); }
    void reset(T ref = nullptr) { CFRef(ref).swap(*this); }
    void swap(CFRef& other) noexcept { std::swap(ref_, other.ref_); }
    // For out-parameters: releases what is held and hands out the slot.
    T* adopt() {
        reset();
        return &ref_;
    }

private:
    T ref_ = nullptr;
};

// Adopts a Create/Copy result when it is of the type (a property list read
// from a file, say); anything else is released and the holder is empty.
template <typename T> CFRef<T> AdoptIfType(CFTypeRef value, CFTypeID type) {
    CFRef<CFTypeRef> held(value);
    if (!held || CFGetTypeID(held) != type)
        return CFRef<T>();
    return CFRef<T>(static_cast<T>(held.release()));
}

// A field of a record kept as plain memory (moved, copied and cleared whole,
// so it cannot hold a CFRef) owns a raw reference: this releases what the
// field held and has it own the new reference (a Create/Copy, or null).
template <typename T> void CFResetField(T& field, std::type_identity_t<T> owned = nullptr) {
    const CFRef<T> old(std::exchange(field, owned));
}
