// The input box's frames followed edit by edit: after random typing, deleting, pasting and undoing
// (within lines and across line breaks) the frame table and each frame's line are always those a
// decode of the whole text gives.
#include "decoding/beacon_decoder.hpp"
#include "ui/beacon_text.hpp"
#include "ui/incremental_decode.hpp"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <random>

using namespace orvane;

class IncrementalDecodeTest : public QObject {
    Q_OBJECT

private:
    /// The box and the decode that follows it, as the main window wires them: `inserting` is
    /// told with the edit, as the window tells the piece of a large text going in.
    struct Box {
        QPlainTextEdit edit;
        TLM_Table table;
        ui::IncrementalDecode decode{table};
        QString inserting;
        Box() {
            QObject::connect(edit.document(), &QTextDocument::contentsChange, &edit,
                             [this](int position, int removed, int added) {
                                 decode.changed(*edit.document(), position, removed, added,
                                                inserting);
                             });
        }
    };

    /// Fails, naming the step, unless `box` holds what a whole decode of its text gives.
    static bool same_as_whole_decode(Box& box, const QString& step) {
        TLM_Table whole;
        const DecodeOutcome outcome =
            Decode_Beacon(ui::beacon_text_utf8(box.edit.document()->toRawText()), whole);
        bool same = box.table.FrameCount() == whole.FrameCount() &&
                    box.decode.frame_lines() == outcome.frame_lines;
        for (int k = 1; same && k <= whole.FrameCount(); ++k) {
            same = box.table.line(k) == whole.line(k);
        }
        if (!same) {
            qWarning() << "after" << step << ":" << box.table.FrameCount() << "frames against"
                       << whole.FrameCount() << "in" << box.edit.toPlainText().left(400);
        }
        return same;
    }

    static QString random_text(std::mt19937& rng, int pieces) {
        static const QStringList parts = {QStringLiteral("T1"),
                                          QStringLiteral("t1"),
                                          QStringLiteral("KCAJXA05"),
                                          QStringLiteral("A"),
                                          QStringLiteral("z"),
                                          QStringLiteral("0"),
                                          QStringLiteral(" "),
                                          QStringLiteral("\n"),
                                          QStringLiteral("\n"),
                                          QStringLiteral("\u00e9"),
                                          QStringLiteral("\u00a0"),
                                          QStringLiteral("\t"),
                                          QStringLiteral("T1KCAJXA05\n"),
                                          QStringLiteral("\U0001F600")};
        std::uniform_int_distribution<qsizetype> pick(0, parts.size() - 1);
        QString text;
        for (int i = 0; i < pieces; ++i) {
            text += parts[pick(rng)];
        }
        return text;
    }

private slots:
    void randomEditsKeepTheWholeDecode() {
        Box box;
        std::mt19937 rng(19);
        box.edit.setPlainText(random_text(rng, 400));
        QVERIFY(same_as_whole_decode(box, QStringLiteral("the first text")));
        for (int step = 0; step < 3000; ++step) {
            QTextDocument& document = *box.edit.document();
            const int length = document.characterCount() - 1;
            std::uniform_int_distribution<int> position(0, std::max(0, length));
            QTextCursor cursor(&document);
            cursor.setPosition(position(rng));
            QString what;
            switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
            case 0:
            case 1:
                what = QStringLiteral("typing");
                cursor.insertText(random_text(rng, 1));
                break;
            case 2:
            case 3: {
                what = QStringLiteral("deleting");
                const int end = std::min(
                    length, cursor.position() + std::uniform_int_distribution<int>(1, 40)(rng));
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            }
            case 4: {
                what = QStringLiteral("pasting over a selection");
                const int end = std::min(
                    length, cursor.position() + std::uniform_int_distribution<int>(0, 80)(rng));
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.insertText(random_text(rng, 30));
                break;
            }
            case 5:
                what = QStringLiteral("undo");
                document.undo();
                break;
            case 6:
                what = QStringLiteral("redo");
                document.redo();
                break;
            default:
                what = QStringLiteral("a key");
                box.edit.setTextCursor(cursor);
                QTest::keyClick(&box.edit, step % 2 == 0 ? Qt::Key_Backspace : Qt::Key_Delete);
                break;
            }
            QVERIFY2(same_as_whole_decode(box, what), qPrintable(what));
        }
    }

    void pastesToldWithTheirTextKeepTheWholeDecode() {
        Box box;
        std::mt19937 rng(23);
        box.edit.setPlainText(random_text(rng, 400));
        // Every break the document starts a block at.
        const QStringList breaks = {QStringLiteral("\r\n"), QStringLiteral("\r"),
                                    QStringLiteral("\n"), QStringLiteral("\u2029"),
                                    QStringLiteral("\r\r\n\n")};
        for (int step = 0; step < 2000; ++step) {
            QTextDocument& document = *box.edit.document();
            if (step % 10 == 9) {
                document.undo();
                QVERIFY2(same_as_whole_decode(box, QStringLiteral("undo")), "undo");
                continue;
            }
            const int length = document.characterCount() - 1;
            QTextCursor cursor(&document);
            cursor.setPosition(std::uniform_int_distribution<int>(0, std::max(0, length))(rng));
            const int end = std::min(length, cursor.position() +
                                                 std::uniform_int_distribution<int>(0, 30)(rng));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            QString pasted = random_text(rng, 20);
            for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i) {
                const auto at = std::uniform_int_distribution<qsizetype>(0, pasted.size())(rng);
                pasted.insert(
                    at,
                    breaks[std::uniform_int_distribution<qsizetype>(0, breaks.size() - 1)(rng)]);
            }
            box.inserting = pasted;
            cursor.insertText(pasted);
            box.inserting.clear();
            QVERIFY2(same_as_whole_decode(box, QStringLiteral("a paste")), qPrintable(pasted));
        }
    }

    void largePasteAndNewTextAreDecodedWhole() {
        Box box;
        std::mt19937 rng(5);
        box.edit.setPlainText(random_text(rng, 100));
        QString large;
        for (int i = 0; i < 6000; ++i) {
            large += QStringLiteral("T1KCAJXA%1\n")
                         .arg(i % 36 < 10 ? QString::number(i % 10) : QStringLiteral("Z5"));
        }
        QTextCursor cursor(box.edit.document());
        cursor.setPosition(5);
        cursor.insertText(large);
        QVERIFY(same_as_whole_decode(box, QStringLiteral("a large paste")));
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        QVERIFY(same_as_whole_decode(box, QStringLiteral("everything deleted")));
        QCOMPARE(box.table.FrameCount(), 0);
        box.edit.setPlainText(large);
        QVERIFY(same_as_whole_decode(box, QStringLiteral("a new text")));
        box.edit.document()->undo();
        QVERIFY(same_as_whole_decode(box, QStringLiteral("undo")));
    }

    void frameChangeIsToldOnceAndOnlyWhenAFrameChanged() {
        Box box;
        box.edit.setPlainText(QStringLiteral("T1KCAJXA05\nQSB\nT1KCAJXA06"));
        QVERIFY(box.decode.take_frame_changes().any());
        QVERIFY(!box.decode.take_frame_changes().any());
        QTextCursor cursor(box.edit.document()->findBlockByNumber(1));
        cursor.insertText(QStringLiteral("73 "));
        QVERIFY(!box.decode.take_frame_changes().any());
        cursor.insertText(QStringLiteral("\n"));
        QVERIFY(!box.decode.take_frame_changes().any());
        QCOMPARE(box.decode.frame_lines(), (std::vector<int>{0, 3}));
        cursor = QTextCursor(box.edit.document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.deletePreviousChar();
        QVERIFY(box.decode.take_frame_changes().any());
        QCOMPARE(box.table.FrameCount(), 1);
    }
};

QTEST_MAIN(IncrementalDecodeTest)
#include "incremental_decode_test.moc"
