#pragma once

#include <csignal>
#include <sys/resource.h>

namespace orvane::test {

/// While it lives, no file of this process may grow beyond `bytes`: a write past it fails
/// with EFBIG, as on a full disk, even for root, for whom permission bits stop nothing.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// Whether the limit could be set.
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
    bool active_ = false;
};

} // namespace orvane::test
