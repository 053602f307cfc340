#include "decoding/frame_table.hpp"

namespace orvane {

TLM_Table::TLM_Table() : slots_(1) {}

TLM_Record& TLM_Table::append() {
    ++frame_count_;
    if (static_cast<std::size_t>(frame_count_) >= slots_.size()) {
        slots_.emplace_back();
    }
    return slots_[static_cast<std::size_t>(frame_count_)];
}

} // namespace orvane
