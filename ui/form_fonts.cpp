/*
 * Makes the two designed fonts from a family name, a style hint, a size and a weight. Both public
 * functions go through one maker, which registers the substitute families before it builds a font,
 * so callers need no setup call.
 */
#include "ui/form_fonts.hpp"

#include <QStringList>

namespace orvane::ui {

namespace {

const QString SansSerif = QStringLiteral("MS Sans Serif");
const QString Courier = QStringLiteral("Courier New");

void add_substitutes() {
    // Metric neighbours first, so the captions keep the widths they were designed for.
    static const bool added = [] {
        QFont::insertSubstitutions(
            SansSerif, {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Arimo"), QStringLiteral("Arial"),
                        QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(
            Courier, {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                      QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")});
        // The value itself is unused: initialising a function-local static runs the lambda on the
        // first call and skips it on later ones, so the lists are registered once.
        return true;
    }();
    (void)added;
}

QFont make(const QString& family, QFont::StyleHint hint, double point_size, bool bold) {
    add_substitutes();
    QFont font(family);
    font.setStyleHint(hint);
    font.setPointSizeF(point_size);
    font.setBold(bold);
    return font;
}

} // namespace

QFont sans_serif_font(double point_size, bool bold) {
    return make(SansSerif, QFont::SansSerif, point_size, bold);
}

QFont courier_font(double point_size, bool bold) {
    return make(Courier, QFont::TypeWriter, point_size, bold);
}

} // namespace orvane::ui
