#pragma once

#include "decoding/beacon_decoder.hpp"

#include <string>
#include <vector>

namespace orvane::test {

/// The lines of a frame text, with their CR LF removed; fails the test on a line without one.
std::vector<std::string> lines_of(const std::string& text);

/// Decodes a single beacon line in a fresh table and returns its record.
TLM_Record decode_one(const std::string& beacon);

} // namespace orvane::test
