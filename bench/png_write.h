#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bench {

// An 8-bit RGBA PNG compressed with zlib, as label pictures arrive (the tests' own PNG
// writer stores its data uncompressed). `row` fills row y (width x 4 bytes); the picture is
// never held whole.
std::string compressedPng(uint32_t width, uint32_t height,
                          const std::function<void(uint32_t y, uint8_t* rgba)>& row);

// The same picture encoded by libspng with its own choices (adaptive row filters), as the
// PNGs a browser makes are; the picture is held whole while it is encoded.
std::string filteredPng(uint32_t width, uint32_t height,
                        const std::function<void(uint32_t y, uint8_t* rgba)>& row);

// The first 29 bytes of a PNG: its signature and its header chunk without the checksum.
std::string pngHeaderOnly(uint32_t width, uint32_t height);

}  // namespace bench
