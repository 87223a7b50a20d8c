// Facts about the running system and its user, and random bytes, for the
// code above this layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The running kernel as uname(2) names it; all empty when it cannot be told.
struct PXKernelNames {
    std::string system;  // "Linux"
    std::string release; // "6.1.0-13-amd64"
    std::string machine; // "x86_64"
};
PXKernelNames PXRunningKernel();

// The real user id of this process.
std::uint32_t PXCurrentUserID();

// Fills out with bytes from the kernel's random source; false when it could
// not fill all of them (the caller falls back on something of its own).
bool PXFillRandom(void* out, std::size_t size);
