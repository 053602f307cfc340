#pragma once

#include <QIcon>

namespace orvane::ui {

/// Makes the icon and the Info picture available under ":/orvane/"; safe to call repeatedly.
void init_resources();

/// The program's icon, which every one of its windows shows.
QIcon program_icon();

} // namespace orvane::ui
