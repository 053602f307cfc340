#include "morse/mp3_length_header.hpp"

#include <array>
#include <cstddef>
#include <fstream>
#include <string_view>

namespace orvane::morse {

namespace {

/// Enough for an ID3v2 tag of ordinary size and the first frame after it.
constexpr std::size_t ReadBytes = 64 * 1024;
/// The length headers stand right after the frame header and side information (at most 36
/// bytes in); VBRI at 36.
constexpr std::size_t HeaderSearchBytes = 48;

} // namespace

bool mp3_states_its_length(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, ReadBytes> buffer{};
    file.read(buffer.data(), buffer.size());
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(file.gcount()));
    std::size_t pos = 0;
    // An ID3v2 tag first: ten bytes, then a size in four bytes of seven bits each.
    if (bytes.size() >= 10 && bytes.starts_with("ID3")) {
        std::size_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            size = (size << 7U) | (static_cast<unsigned char>(bytes[i]) & 0x7FU);
        }
        const bool footer = (static_cast<unsigned char>(bytes[5]) & 0x10U) != 0;
        pos = 10 + size + (footer ? 10 : 0);
    }
    // The first frame starts with eleven set bits.
    while (pos + 1 < bytes.size() &&
           !(static_cast<unsigned char>(bytes[pos]) == 0xFFU &&
             (static_cast<unsigned char>(bytes[pos + 1]) & 0xE0U) == 0xE0U)) {
        ++pos;
    }
    if (pos + 1 >= bytes.size()) {
        return false;
    }
    const std::string_view frame = bytes.substr(pos, HeaderSearchBytes);
    for (const std::string_view tag : {"Xing", "Info", "VBRI"}) {
        if (frame.find(tag) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace orvane::morse
