#include "ui/resources.hpp"

#include <QString>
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

QIcon program_icon() {
    init_resources();
    return QIcon(QStringLiteral(":/orvane/icon.svg"));
}

} // namespace orvane::ui
