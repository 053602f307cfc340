/*
 * Decides whether unsaved text may be dropped, and words the question put to the user.
 */
#include "ui/unsaved_changes.hpp"

#include <QFileInfo>

namespace orvane::ui {

bool may_drop_unsaved_text(bool modified, const std::function<UnsavedAnswer()>& ask,
                           const std::function<bool()>& save) {
    // Neither callback is called here, so nothing is asked when nothing would be lost.
    if (!modified) {
        return true;
    }
    switch (ask()) {
    case UnsavedAnswer::Save:
        return save();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

// For a log named a.txt with 2 heard lines, the first line ends "of a.txt has changes that are not
// saved; it holds 2 heard lines." and the second asks.
QString unsaved_question(const QString& log_path, int heard_lines) {
    const QString what =
        log_path.isEmpty()
            ? QStringLiteral("The beacon text has")
            : QStringLiteral("The beacon text of %1 has").arg(QFileInfo(log_path).fileName());
    const QString heard = heard_lines == 0 ? QString()
                          : heard_lines == 1
                              ? QStringLiteral("; it holds 1 heard line")
                              : QStringLiteral("; it holds %1 heard lines").arg(heard_lines);
    return what + QStringLiteral(" changes that are not saved") + heard +
           QStringLiteral(".\nSave them first?");
}

} // namespace orvane::ui
