/*
 * Turns stored keys back into beacon lines and splices runs of frames in place. `slot` and `value`
 * both read through `line` and have the text or number made on demand. A line that is not ten
 * bytes long lives in `wide_lines_` with its index in the key, and `free_wide_` collects the
 * indices that released keys gave up for reuse.
 */
#include "decoding/frame_table.hpp"

#include "decoding/frame_text.hpp"

#include <algorithm>

namespace orvane {

bool operator==(const TLM_Record& a, const TLM_Record& b) {
    return a.Text == b.Text &&
           std::equal(a.Value.begin(), a.Value.end(), b.Value.begin(),
                      [](double x, double y) { return x == y || (!is_known(x) && !is_known(y)); });
}

// Slot 0 is a placeholder that lets 1-based frame numbers serve as indices.
TLM_Table::TLM_Table() : slots_(1) {}

std::uint32_t TLM_Table::wide_index(const Key& key) {
    std::uint32_t index = 0;
    // Copied as bytes, because offset 2 in the key need not be aligned for a 32-bit read.
    std::memcpy(&index, key.bytes.data() + 2, sizeof index);
    return index;
}

std::string_view TLM_Table::line(int k) const {
    // `at` throws for a slot that does not exist; a negative `k` converts to a huge index and
    // throws too.
    const Key& key = slots_.at(static_cast<std::size_t>(k));
    if (is_wide(key)) {
        return wide_lines_[wide_index(key)];
    }
    return key.bytes[0] == '\0' ? std::string_view() : std::string_view(key.bytes.data(), KeySize);
}

TLM_Record TLM_Table::slot(int k) const {
    const std::string_view frame = line(k);
    return frame.empty() ? TLM_Record{} : frame_record(frame);
}

double TLM_Table::value(int k, Quantity q) const {
    const std::string_view frame = line(k);
    return frame.empty() ? 0.0 : frame_value(frame, q);
}

bool TLM_Table::store_wide(Key& key, std::string_view line) {
    if (is_wide(key)) {
        std::string& held = wide_lines_[wide_index(key)];
        if (held == line) {
            return false;
        }
        held.assign(line);
        return true;
    }
    std::uint32_t index = 0;
    if (!free_wide_.empty()) {
        index = free_wide_.back();
        free_wide_.pop_back();
        wide_lines_[index].assign(line);
    } else {
        index = static_cast<std::uint32_t>(wide_lines_.size());
        wide_lines_.emplace_back(line);
    }
    key.bytes.fill('\0');
    // Tells a wide key with index 0 from an empty slot.
    key.bytes[1] = 1;
    std::memcpy(key.bytes.data() + 2, &index, sizeof index);
    return true;
}

bool TLM_Table::replace_frames(int first, int removed, std::span<const std::string> lines) {
    const auto begin = static_cast<std::ptrdiff_t>(first) + 1;
    const auto added = static_cast<std::ptrdiff_t>(lines.size());
    if (added == removed) {
        bool changed = false;
        const int count = frame_count_;
        // Rewinding the count makes `append` overwrite the slots from `first` + 1 on.
        frame_count_ = first;
        for (const std::string& line : lines) {
            // `append` stands left of the ||, so it still runs once a change was found.
            changed = append(line) || changed;
        }
        frame_count_ = count;
        return changed;
    }
    for (std::ptrdiff_t i = begin; i < begin + removed; ++i) {
        release(slots_[static_cast<std::size_t>(i)]);
        // Emptied so that the `append` below does not release the same index twice.
        slots_[static_cast<std::size_t>(i)] = Key{};
    }
    // The keys are small and lie in one block: moving those after the edit is one memmove.
    if (added > removed) {
        // With first 2, removed 1 and added 3, two empty keys go in at index 4 and slots 3 to 5
        // are refilled.
        slots_.insert(slots_.begin() + begin + removed, static_cast<std::size_t>(added - removed),
                      Key{});
    } else {
        slots_.erase(slots_.begin() + begin + added, slots_.begin() + begin + removed);
    }
    const int count = frame_count_ + static_cast<int>(added - removed);
    frame_count_ = first;
    for (const std::string& line : lines) {
        append(line);
    }
    frame_count_ = count;
    return true;
}

void TLM_Table::release(const Key& key) {
    if (is_wide(key)) {
        free_wide_.push_back(wide_index(key));
    }
}

} // namespace orvane
