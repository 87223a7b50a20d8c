// Sound files for the tests: a short WAV file of silence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// Writes 0.3 s of silence, 8 kHz, 16-bit mono, as a WAV file.
inline void PXTestWriteSilentWave(const std::filesystem::path& path) {
    const uint32_t rate = 8000, samples = 2400, dataSize = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + dataSize);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataSize);
    out << std::string(dataSize, '\0');
}
