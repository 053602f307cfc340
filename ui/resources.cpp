#include "ui/resources.hpp"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser requires; a static library's resources
// are kept by the linker only when something calls it.
static void init_orvane_resources() {
    Q_INIT_RESOURCE(orvane);
}

namespace orvane::ui {

void init_resources() {
    static const bool done = (init_orvane_resources(), true);
    (void)done;
}

} // namespace orvane::ui
