/*
 * Builds the fixed-size Info window with the program's title, version, contact lines and a
 * picture. The constructor does all the work: it sets the window's palette and font first, then
 * places labels through label() at positions given in twips, and lastly shows the picture that
 * render_svg has drawn. The widgets are children of the window or of its frame, so Qt deletes them
 * with it. No signals are connected here, and the contents stay as built.
 */
#include "ui/form2.hpp"

#include "ui/form_fonts.hpp"
#include "ui/light_palette.hpp"
#include "ui/resources.hpp"
#include "ui/twips.hpp"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace orvane::ui {

namespace {

const QString NoticeLine = QStringLiteral("ORVANE-1 decoder project");
const QString Homepage = QStringLiteral("orvane.example.org");
const QString Email = QStringLiteral("orvane@example.org");

// Draws the SVG at the screen's real resolution so that it stays sharp. A size of 177 by 172 at
// ratio 2 gives a pixmap of 354 by 344 pixels; once the ratio is set, the painter still works in
// 177 by 172.
QPixmap render_svg(const QString& resource, QSize size, qreal device_pixel_ratio) {
    QPixmap pixmap(size * device_pixel_ratio);
    pixmap.setDevicePixelRatio(device_pixel_ratio);
    // A new pixmap holds undefined pixels, and the SVG need not cover all of them.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace

QString Form2::version_text() {
    return QStringLiteral("Version ") + QStringLiteral("Ver. 1.0") + QStringLiteral("    (") +
           QStringLiteral("September 24, 2014") + QStringLiteral(")");
}

// Without a parent this is a window of its own, and whoever creates it owns it.
// CustomizeWindowHint switches off the default title bar buttons, so just the hints listed apply,
// with no minimize or maximize.
Form2::Form2()
    : QDialog(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    // Comes before anything is read from a resource path, as the picture is at the end.
    init_resources();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral(" Info"));
    setWindowIcon(program_icon());
    setFixedSize(twips(6495), twips(3000));
    use_light_palette(*this, Qt::white);
    setAutoFillBackground(true);
    // Set before the labels are made: several are passed font(), and Frame1 and Label2 inherit it.
    setFont(sans_serif_font(8.25));

    auto* Label1 =
        label(twips_rect(120, 240, 6015, 375),
              QStringLiteral("ORVANE CW SAFE Mode Telemetry Decoder"), sans_serif_font(12, true));
    Label1->setObjectName(QStringLiteral("Label1"));
    label(twips_rect(120, 720, 3015, 255), NoticeLine, font())
        ->setObjectName(QStringLiteral("Label3"));
    auto* Label8 = label(twips_rect(120, 1080, 735, 255), QStringLiteral("QZ4KLM"),
                         sans_serif_font(8.25, true));
    Label8->setObjectName(QStringLiteral("Label8"));

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips_rect(120, 1440, 3495, 615));
    // Made without label(), which would make it a child of the window; here the place counts from
    // Frame1's corner.
    auto* Label2 = new QLabel(version_text(), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twips_rect(120, 240, 3255, 255));
    Label2->setAlignment(Qt::AlignCenter);

    label(twips_rect(360, 2280, 855, 255), QStringLiteral("Homepage:"), font())
        ->setObjectName(QStringLiteral("Label6"));
    label(twips_rect(360, 2640, 615, 255), QStringLiteral("e-mail:"), font())
        ->setObjectName(QStringLiteral("Label7"));
    QFont link = sans_serif_font(8.25);
    link.setUnderline(true);
    for (const auto& [name, place, text] :
         {std::tuple{QStringLiteral("Label4"), twips_rect(1320, 2280, 1815, 255), Homepage},
          std::tuple{QStringLiteral("Label5"), twips_rect(1320, 2640, 1815, 255), Email}}) {
        QLabel* address = label(place, text, link);
        address->setObjectName(name);
        QPalette blue = address->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        address->setPalette(blue);
        // The addresses look like links but are plain text: they can be selected and copied, and a
        // click opens nothing.
        address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QRect picture = twips_rect(3720, 600, 2655, 2580);
    Image1->setGeometry(picture);
    Image1->setPixmap(render_svg(QStringLiteral(":/orvane/info_picture.svg"), picture.size(),
                                 devicePixelRatioF()));
    Image1->setAccessibleName(QStringLiteral("Picture of the satellite"));
}

// The window owns the new label through its parent; the pointer is returned for further setup, not
// for deleting.
QLabel* Form2::label(const QRect& place, const QString& text, const QFont& font) {
    auto* created = new QLabel(text, this);
    created->setGeometry(place);
    created->setFont(font);
    return created;
}

} // namespace orvane::ui
