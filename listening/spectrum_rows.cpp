/*
 * Passes spectra between threads through a bounded queue. One mutex covers both the queue and the
 * restart flag, so take() never pairs rows from before a restart with the flag of the new stream.
 */
#include "listening/spectrum_rows.hpp"

#include <utility>

namespace orvane::listening {

SpectrumRows::SpectrumRows(std::size_t capacity) : capacity_(capacity) {}

void SpectrumRows::push(morse::BandSpectrum spectrum) {
    const std::lock_guard lock(mutex_);
    // With a capacity of 3 and rows 1 to 3 waiting, row 4 pushes out row 1.
    if (pending_.size() == capacity_) {
        pending_.pop_front();
    }
    pending_.push_back(std::move(spectrum));
}

void SpectrumRows::restart() {
    const std::lock_guard lock(mutex_);
    pending_.clear();
    restarted_ = true;
}

SpectrumRows::Taken SpectrumRows::take() {
    Taken taken;
    const std::lock_guard lock(mutex_);
    taken.restarted = restarted_;
    restarted_ = false;
    taken.spectra.assign(std::make_move_iterator(pending_.begin()),
                         std::make_move_iterator(pending_.end()));
    pending_.clear();
    return taken;
}

} // namespace orvane::listening
