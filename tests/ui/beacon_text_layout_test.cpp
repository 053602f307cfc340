// The beacon box's own layout against the toolkit's: after each edit, the widest line shortened
// and lengthened among them, the box shows and places its text exactly as a plain text box does.
// The lines stay narrower than the boxes: one wider scrolls further sideways in the beacon box
// once the widest grew shorter, as that layout keeps the widest width.
#include "ui/beacon_text_box.hpp"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <random>

using orvane::ui::BeaconTextBox;

class BeaconTextLayoutTest : public QObject {
    Q_OBJECT

private:
    BeaconTextBox* beacon = nullptr;
    QPlainTextEdit* plain = nullptr;
    std::unique_ptr<QWidget> window;

    /// Both boxes, the same edit made through each one's text cursor.
    void edit(const std::function<void(QPlainTextEdit&)>& change) {
        change(*beacon);
        change(*plain);
        QApplication::processEvents();
    }

    /// Fails, naming the step, unless both boxes show the same pixels, put the text cursor in
    /// the same place and give each line the same extent.
    static bool look_alike(QPlainTextEdit& a, QPlainTextEdit& b, const QString& step) {
        if (a.viewport()->grab().toImage() != b.viewport()->grab().toImage()) {
            qWarning("%s: the boxes look different", qPrintable(step));
            return false;
        }
        if (a.cursorRect() != b.cursorRect()) {
            qWarning("%s: the text cursors are in different places", qPrintable(step));
            return false;
        }
        for (QTextBlock x = a.document()->firstBlock(), y = b.document()->firstBlock();
             x.isValid() && y.isValid(); x = x.next(), y = y.next()) {
            const QRectF rx = a.document()->documentLayout()->blockBoundingRect(x);
            const QRectF ry = b.document()->documentLayout()->blockBoundingRect(y);
            if (rx != ry || x.layout()->lineCount() != y.layout()->lineCount()) {
                qWarning("%s: line %d differs", qPrintable(step), x.blockNumber());
                return false;
            }
        }
        return true;
    }

private slots:
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(420, 330);
        beacon = new BeaconTextBox(window.get());
        plain = new QPlainTextEdit(window.get());
        for (QPlainTextEdit* box : {static_cast<QPlainTextEdit*>(beacon), plain}) {
            box->setLineWrapMode(QPlainTextEdit::NoWrap);
            // Neither draws a text cursor, which only the focused box would.
            box->setFocusPolicy(Qt::NoFocus);
            box->resize(420, 160);
        }
        plain->move(0, 170);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void shortening_and_lengthening_the_widest_line_looks_as_in_a_plain_box() {
        edit([](QPlainTextEdit& box) {
            box.setPlainText(QStringLiteral("T1 KC AJ XA 05\nT1KCAJXA05\nQSB\nT1KCAJXA06"));
        });
        QVERIFY(look_alike(*beacon, *plain, QStringLiteral("the text set")));
        std::mt19937 random(11);
        const QString typed = QStringLiteral("T1 kcajxa05\n");
        for (int step = 0; step < 200; ++step) {
            const int blocks = beacon->document()->blockCount();
            const int line = std::uniform_int_distribution<int>(0, blocks - 1)(random);
            const QTextBlock block = beacon->document()->findBlockByNumber(line);
            const int next = block.next().isValid() ? block.next().length() : 0;
            // Kept under 40 characters, about two thirds of the box.
            int what = std::uniform_int_distribution<int>(0, 3)(random);
            if ((what == 1 && block.length() + next > 40) || block.length() > 40) {
                what = 0;
            }
            const QChar c = typed[std::uniform_int_distribution<int>(0, typed.size() - 1)(random)];
            edit([&](QPlainTextEdit& box) {
                QTextCursor cursor(box.document()->findBlockByNumber(line));
                cursor.movePosition(QTextCursor::EndOfBlock);
                box.setTextCursor(cursor);
                if (what == 0) {
                    QTest::keyClick(&box, Qt::Key_Backspace);
                } else if (what == 1) {
                    QTest::keyClick(&box, Qt::Key_Delete);
                } else if (c == QLatin1Char('\n')) {
                    QTest::keyClick(&box, Qt::Key_Return);
                } else {
                    QTest::keyClicks(&box, QString(c));
                }
            });
            QVERIFY(look_alike(*beacon, *plain, QStringLiteral("step %1").arg(step)));
        }
    }
};

QTEST_MAIN(BeaconTextLayoutTest)
#include "beacon_text_layout_test.moc"
