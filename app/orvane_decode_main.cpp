#include "app/decode_cli.hpp"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return static_cast<int>(orvane::cli::run(args, std::cin, std::cout, std::cerr));
}
