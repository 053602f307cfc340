// Readable test names for tables of cases.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace orvane::test {

/// Names each instance of a parameterised test after its case's `name` (letters, digits and
/// underscores), so that test listings and failures say which case it is.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

} // namespace orvane::test
