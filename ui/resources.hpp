#pragma once

namespace orvane::ui {

/// Makes the icon and the Info picture available under ":/orvane/"; safe to call repeatedly.
void init_resources();

} // namespace orvane::ui
