#include "decoding/frame_table.hpp"

#include <algorithm>

namespace orvane {

bool operator==(const TLM_Record& a, const TLM_Record& b) {
    return a.Text == b.Text &&
           std::equal(a.Value.begin(), a.Value.end(), b.Value.begin(),
                      [](double x, double y) { return x == y || (!is_known(x) && !is_known(y)); });
}

TLM_Table::TLM_Table() : slots_(1) {}

TLM_Record& TLM_Table::append() {
    ++frame_count_;
    if (static_cast<std::size_t>(frame_count_) >= slots_.size()) {
        slots_.emplace_back();
    }
    return slots_[static_cast<std::size_t>(frame_count_)];
}

} // namespace orvane
