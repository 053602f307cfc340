// A folder of a test's own for its files.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvane::test {

/// A new, empty folder under the system's temporary folder, removed with what it holds when the
/// object goes. Its name is unique, so the same test run at the same time from another build
/// (several people run the suite on one machine) never shares or removes it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "orvane_test_") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (error) {
            std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(),
                         error.message().c_str());
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace orvane::test
