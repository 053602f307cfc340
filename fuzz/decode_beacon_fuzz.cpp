// Any bytes decode without a crash, and the decoder's promises hold for them.
#include "decoding/beacon_decoder.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t count_lines(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < text.size(); ++lines) {
        const std::size_t end = text.find("\r\n", pos);
        pos = end == std::string_view::npos ? text.size() : end + 2;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvane::TLM_Table table;
    orvane::Decode_Beacon(text, table);
    check(static_cast<std::size_t>(table.FrameCount()) <= count_lines(text));

    for (int k = 1; k <= table.FrameCount(); ++k) {
        const orvane::TLM_Record& record = table.slot(k);
        check(record.Text.rfind("CW beacon: T1", 0) == 0);
        // Seven lines, more only where removing a space joined a CR and an LF inside the line.
        check(count_lines(record.Text) >= 7);
        check(record.Text.find('\0') == std::string::npos);
        check(record.Text.size() >= 2 && record.Text.substr(record.Text.size() - 2) == "\r\n");
        const double uptime = record.value(orvane::Quantity::Uptime);
        check(uptime >= 0 && uptime <= 1295);
    }

    // Decoding the same text again finds the same frames and changes nothing.
    const int frames = table.FrameCount();
    check(!orvane::Decode_Beacon(text, table).frames_changed);
    check(table.FrameCount() == frames);
    return 0;
}
