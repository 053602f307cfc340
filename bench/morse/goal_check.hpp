#pragma once

#include "bench/morse/table_format.hpp"

#include <ostream>
#include <vector>

namespace orvane::morsebench {

/// Prints each goal of the field and confidence work with pass or fail and the cells that miss
/// it; goals whose cells were not measured are left out.
void print_goals(std::ostream& out, const std::vector<Row>& rows,
                 const std::vector<TrafficRow>& traffic);

} // namespace orvane::morsebench
