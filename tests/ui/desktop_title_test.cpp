// The window titles as the desktop shows them: read from the X server, where the window
// system puts whatever Qt adds to a title, not from the widgets.
#include "ui/form1.hpp"
#include "ui/form2.hpp"

#include <QAction>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

using orvane::ui::Form1;

namespace {

const QString MainTitle = QStringLiteral("ORVANE-1 CW SAFE Mode Telemetry Decoder [QZ4KLM]");

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
    const auto cookie =
        xcb_intern_atom(connection(), 0, static_cast<uint16_t>(qstrlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection(), cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

/// The bytes of property `name` of `window`, or nothing when it has none.
std::optional<QByteArray> property(xcb_window_t window, const char* name) {
    const auto cookie =
        xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection(), cookie, nullptr), &free);
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

/// The title the desktop shows for `window`: its _NET_WM_NAME, UTF-8.
QString desktop_title(xcb_window_t window) {
    return QString::fromUtf8(property(window, "_NET_WM_NAME").value_or(QByteArray()));
}

/// The top-level windows of the process `pid` that have a title.
QStringList titles_of_process(qint64 pid) {
    QStringList titles;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), root), nullptr), &free);
    if (!tree) {
        return titles;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto owner = property(children[i], "_NET_WM_PID");
        if (owner && owner->size() == 4 &&
            *reinterpret_cast<const quint32*>(owner->constData()) == pid) {
            const QString title = desktop_title(children[i]);
            if (!title.isEmpty()) {
                titles << title;
            }
        }
    }
    return titles;
}

} // namespace

class DesktopTitleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (connection() == nullptr) {
            QSKIP("needs an X display (run through on_virtual_display.sh)");
        }
    }

    void the_program_shows_exactly_its_title() {
        QTemporaryDir home;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORVANE_DECODER_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        // The window may first carry the program's name until its title is set; a busy machine
        // shows that in between.
        QTRY_COMPARE_WITH_TIMEOUT(titles_of_process(program.processId()), QStringList{MainTitle},
                                  20000);
        program.terminate();
        QVERIFY(program.waitForFinished());
    }

    void both_windows_show_exactly_their_titles() {
        QTemporaryDir folder;
        Form1 form(folder.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QAction*>(QStringLiteral("MnuInfo"))->trigger();
        QVERIFY(form.info_window() != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(form.info_window()));
        QTRY_COMPARE(desktop_title(static_cast<xcb_window_t>(form.winId())), MainTitle);
        // The leading space is part of the title.
        QTRY_COMPARE(desktop_title(static_cast<xcb_window_t>(form.info_window()->winId())),
                     QStringLiteral(" Info"));
    }
};

QTEST_MAIN(DesktopTitleTest)
#include "desktop_title_test.moc"
