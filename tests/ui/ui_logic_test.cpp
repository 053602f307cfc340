// The window's logic without a window: input text, frame browser, chart model, layout rules,
// start-up check, file reading and large texts going in by pieces.
#include "decoding/beacon_decoder.hpp"
#include "decoding/edit_decoder.hpp"
#include "output/text_log_reader.hpp"
#include "tests/case_name.hpp"
#include "ui/beacon_text.hpp"
#include "ui/chart_model.hpp"
#include "ui/display_check.hpp"
#include "ui/form1_layout.hpp"
#include "ui/frame_browser.hpp"
#include "ui/heard_text.hpp"
#include "ui/large_text.hpp"
#include "ui/text_file.hpp"
#include "ui/unsaved_changes.hpp"
#include "ui/window_memory.hpp"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>

using namespace orvane;
using namespace orvane::ui;

namespace {

// Gives n values rising by 1 from `start`. Neighbours differ, so a shift by one frame changes each
// bar: ramp(1001, -1) is ramp(1000) with one frame of -1 put before it.
std::vector<double> ramp(int n, double start = 0) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(start + i);
    }
    return v;
}

// The input is held in UTF-16 units, so that a case can contain an unpaired surrogate; `expected`
// holds the UTF-8 bytes.
struct TextCase {
    const char* name;
    std::u16string input;
    std::string expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be printed as raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.input.size() << " UTF-16 units to " << c.expected.size() << " bytes";
}

class BeaconText : public testing::TestWithParam<TextCase> {};

TEST_P(BeaconText, EveryLineBreakBecomesCrLfAndTextUtf8) {
    const TextCase& c = GetParam();
    // The size is passed along, so the text does not have to end at a zero unit.
    const QString input =
        QString::fromUtf16(c.input.data(), static_cast<qsizetype>(c.input.size()));
    EXPECT_EQ(beacon_text_utf8(input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BeaconText,
    testing::Values(
        TextCase{"Empty", u"", ""}, TextCase{"Beacon", u"T1KCAJXA05", "T1KCAJXA05"},
        TextCase{"LineBreaks", u"a\nb\n", "a\r\nb\r\n"},
        TextCase{"EmptyLines", u"\n\n", "\r\n\r\n"},
        TextCase{"TwoAndThreeByteCharacters", u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        TextCase{"FourByteCharacter", u"\U0001F4E1", "\xF0\x9F\x93\xA1"},
        TextCase{"LoneHighSurrogate", std::u16string(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx"},
        TextCase{"LoneLowSurrogate", std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
        // The document's own breaks, and a non-breaking space kept as it is.
        TextCase{"DocumentBreaks", u"a\u2029b\u2028c", "a\r\nb\r\nc"},
        TextCase{"NonBreakingSpaceKept", u"T1KCAJ\u00a0XA05", "T1KCAJ\xC2\xA0XA05"}),
    test::CaseName());

// Both lines hold the same letters. The one with a plain space decodes and the one with a
// non-breaking space does not, so the count is 1. If beacon_text_utf8 turned the second kind into
// the first, this would read 2.
TEST(BeaconText, ANonBreakingSpaceSpoilsTheFrameAsInAFile) {
    TLM_Table table;
    Decode_Beacon(beacon_text_utf8(u"T1KCAJ XA05\u2029T1KCAJ\u00a0XA05"), table);
    EXPECT_EQ(table.FrameCount(), 1);
}

TEST(BeaconText, ALogFileHasLfLineEndsAndKeepsEveryCharacter) {
    // Unlike beacon_text_utf8, which writes CR LF for the decoder, the log form writes a single LF
    // for each paragraph separator. Lower case and the kind of space come through unchanged.
    EXPECT_EQ(beacon_log_bytes(u"t1 kcaj\u00a0xa05\u2029T1AVZSXN1A\u2029\u00e9"),
              QByteArray("t1 kcaj\xC2\xA0xa05\nT1AVZSXN1A\n\xC3\xA9"));
    // An empty and a null QByteArray compare equal, so this asks for no bytes and not for one of
    // the two.
    EXPECT_EQ(beacon_log_bytes(u""), QByteArray());
}

// `modified`, `answer` and `saved` are what the function is given or gets back from its callbacks;
// `goes_on`, `asked` and `save_calls` are what it has to return and how often it may call each of
// them.
struct UnsavedCase {
    const char* name;
    bool modified;
    UnsavedAnswer answer;
    bool saved;
    bool goes_on;
    int asked;
    int save_calls;
};

void PrintTo(const UnsavedCase& c, std::ostream* os) {
    *os << c.name;
}

class MayDropUnsavedText : public testing::TestWithParam<UnsavedCase> {};

TEST_P(MayDropUnsavedText, AsksOnlyWhenSomethingIsUnsaved) {
    const UnsavedCase& c = GetParam();
    // The counters tell apart cases with the same result: Saved and Discarded both go on, but only
    // the first may call save.
    int asked = 0;
    int save_calls = 0;
    const bool goes_on = may_drop_unsaved_text(
        c.modified,
        [&] {
            ++asked;
            return c.answer;
        },
        [&] {
            ++save_calls;
            return c.saved;
        });
    EXPECT_EQ(goes_on, c.goes_on);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(save_calls, c.save_calls);
}

// The inputs that should not matter are set to the value that would show a mistake. NothingUnsaved
// carries the answer Cancel and still has to go on, which works only if nobody is asked. Cancelled
// carries a save that would succeed and still has to stop with no save call. When the save fails,
// the text is kept and the result is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, MayDropUnsavedText,
    testing::Values(UnsavedCase{"NothingUnsaved", false, UnsavedAnswer::Cancel, false, true, 0, 0},
                    UnsavedCase{"Saved", true, UnsavedAnswer::Save, true, true, 1, 1},
                    UnsavedCase{"SaveFailedOrCancelled", true, UnsavedAnswer::Save, false, false, 1,
                                1},
                    UnsavedCase{"Discarded", true, UnsavedAnswer::Discard, false, true, 1, 0},
                    UnsavedCase{"Cancelled", true, UnsavedAnswer::Cancel, true, false, 1, 0}),
    test::CaseName());

TEST(UnsavedQuestion, NamesTheLogItCameFromAndTheHeardLines) {
    // An empty path means that the text came from no log, so no name is put into the question;
    // with a path only the file name appears, without its folder.
    EXPECT_TRUE(unsaved_question(QString(), 0).startsWith(QStringLiteral("The beacon text has")));
    EXPECT_TRUE(unsaved_question(QStringLiteral("/home/ann/pass.txt"), 0)
                    .startsWith(QStringLiteral("The beacon text of pass.txt has")));
    // Only typed changes: nothing heard is claimed.
    EXPECT_EQ(unsaved_question(QString(), 0),
              QStringLiteral("The beacon text has changes that are not saved.\nSave them first?"));
    // One heard line takes the singular and twelve the plural, so both forms are checked with the
    // full stop right behind them.
    EXPECT_TRUE(unsaved_question(QString(), 1).contains(QStringLiteral("it holds 1 heard line.")));
    EXPECT_TRUE(
        unsaved_question(QString(), 12).contains(QStringLiteral("it holds 12 heard lines.")));
}

TEST(RecentFiles, NewestFirstOnceAndAtMostEight) {
    QStringList files;
    for (int i = 1; i <= 10; ++i) {
        // The list is passed in and the new one returned, so each round builds on the last. After
        // ten files the two oldest, 1 and 2, have fallen out and the rest run from 10 down to 3.
        files = with_recent_file(files, QStringLiteral("/logs/%1.txt").arg(i));
    }
    // An ASSERT, since front() and back() below must not be called on an empty list.
    ASSERT_EQ(files.size(), MaxRecentFiles);
    EXPECT_EQ(files.front(), QStringLiteral("/logs/10.txt"));
    EXPECT_EQ(files.back(), QStringLiteral("/logs/3.txt"));
    // File 5 is already in the list: it moves to the front instead of being entered twice, and the
    // length stays the same.
    files = with_recent_file(files, QStringLiteral("/logs/5.txt"));
    EXPECT_EQ(files.size(), MaxRecentFiles);
    EXPECT_EQ(files.front(), QStringLiteral("/logs/5.txt"));
    EXPECT_EQ(files.count(QStringLiteral("/logs/5.txt")), 1);
}

TEST(WindowMemory, KeepsFoldersAndRecentFilesAcrossRuns) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("window.ini"));
    const QString logs = dir.filePath(QStringLiteral("logs"));
    // The folder has to exist on disk, because a remembered folder is offered only while it is
    // there. The files named below are never made: the list of recent files is expected to hold
    // them all the same.
    ASSERT_TRUE(QDir().mkpath(logs));
    {
        // The inner block ends the life of this object before `again` is made, so what `again`
        // knows can only have come through the ini file.
        WindowMemory memory(path);
        EXPECT_EQ(memory.folder(DialogKind::Log, QStringLiteral("/fallback")),
                  QStringLiteral("/fallback"));
        // Takes the path of the chosen file and keeps its folder, which is why folder() later
        // answers with `logs`.
        memory.remember_folder(DialogKind::Log, logs + QStringLiteral("/pass.txt"));
        memory.add_recent_file(logs + QStringLiteral("/pass.txt"));
        memory.add_recent_file(logs + QStringLiteral("/other.txt"));
        memory.remove_recent_file(logs + QStringLiteral("/pass.txt"));
    }
    WindowMemory again(path);
    EXPECT_EQ(again.folder(DialogKind::Log, QStringLiteral("/fallback")), logs);
    // Each kind of dialog has a folder of its own: remembering one for logs leaves recordings at
    // the fallback.
    EXPECT_EQ(again.folder(DialogKind::Recording, QStringLiteral("/fallback")),
              QStringLiteral("/fallback"));
    EXPECT_EQ(again.recent_files(), QStringList{logs + QStringLiteral("/other.txt")});
    // A folder that went away is not offered again.
    ASSERT_TRUE(QDir(logs).removeRecursively());
    // Asked of the same object as before, so the folder's existence is looked up at each question
    // and not once when the memory is read.
    EXPECT_EQ(again.folder(DialogKind::Log, QStringLiteral("/fallback")),
              QStringLiteral("/fallback"));
}

TEST(BeaconText, DecodesLikeTheFileItCameFrom) {
    TLM_Table table;
    // Lower case and spaces within a frame do not matter to the decoder, and the line of noise
    // takes no slot.
    Decode_Beacon(beacon_text_utf8(u"t1 kcaj xa05\nnoise\nT1AVZSXN1A"), table);
    ASSERT_EQ(table.FrameCount(), 2);
    // Slots count from 1, so this is the second frame. Its last two characters, 1A, give 46, that
    // is 1 * 36 + 10.
    EXPECT_EQ(table.slot(2).value(Quantity::Uptime), 46);
}

// `frames` and `selected` go in and the other fields are expected back. `selected` may lie outside
// the frames, for it can be left over from a longer text.
struct BrowseCase {
    int frames;
    int selected;
    bool enabled;
    int maximum;
    int value;
    const char* position;
};

void PrintTo(const BrowseCase& c, std::ostream* os) {
    *os << c.frames << " frames, selected " << c.selected;
}

class Browse : public testing::TestWithParam<BrowseCase> {};

TEST_P(Browse, KeepsTheSelectionWithinTheFrames) {
    const BrowseCase& c = GetParam();
    const BrowserView view = browse(c.frames, c.selected);
    EXPECT_EQ(view.enabled, c.enabled);
    // Compared with the same expected field as `enabled`: the two flags agree in each case here.
    EXPECT_EQ(view.has_frame, c.enabled);
    // The minimum is 1 even without frames; the maximum is then 1 as well, so the range is never
    // upside down.
    EXPECT_EQ(view.minimum, 1);
    EXPECT_EQ(view.maximum, c.maximum);
    EXPECT_EQ(view.value, c.value);
    EXPECT_EQ(view.position.toStdString(), c.position);
}

// A selection past the end falls back to the last frame, as 3 of 2 becomes 2/2, and 0 rises to the
// first, as in 1/12. Without frames the value rests at 1 while the position reads 0/0, whatever
// was selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, Browse,
    testing::Values(BrowseCase{0, 1, false, 1, 1, "0/0"}, BrowseCase{0, 7, false, 1, 1, "0/0"},
                    BrowseCase{3, 1, true, 3, 1, "1/3"}, BrowseCase{2, 3, true, 2, 2, "2/2"},
                    BrowseCase{12, 0, true, 12, 1, "1/12"},
                    BrowseCase{100000, 100000, true, 100000, 100000, "100000/100000"}),
    [](const auto& test) {
        // GoogleTest allows only letters, digits and underscores in these names and wants each one
        // once. The pair of numbers does that: the two cases without frames become
        // Frames0Selected1 and Frames0Selected7.
        return "Frames" + std::to_string(test.param.frames) + "Selected" +
               std::to_string(test.param.selected);
    });

// An empty `expected` means that the key chooses no frame; that differs from a step that stops at
// the end, which gives the current frame again.
struct KeyCase {
    const char* name;
    int key;
    int current;
    int frames;
    std::optional<int> expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameAfterKey : public testing::TestWithParam<KeyCase> {};

TEST_P(FrameAfterKey, StepsWithinTheFrames) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(frame_after_key(c.key, c.current, c.frames), c.expected);
}

// A page is a tenth of the frames, so with 100 frames 5 goes to 15 and 50 to 40. It is at least
// one frame: with 7 frames a tenth would be less than one, and 2 still goes to 3. Steps are held
// between 1 and the last frame, as 3 minus 10 gives 1. A current frame of 0 means none is marked,
// and Right then reaches frame 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameAfterKey,
    testing::Values(KeyCase{"LeftGoesBack", Qt::Key_Left, 5, 12, 4},
                    KeyCase{"RightGoesOn", Qt::Key_Right, 5, 12, 6},
                    KeyCase{"UpGoesBack", Qt::Key_Up, 5, 12, 4},
                    KeyCase{"DownGoesOn", Qt::Key_Down, 5, 12, 6},
                    KeyCase{"LeftStopsAtTheFirst", Qt::Key_Left, 1, 12, 1},
                    KeyCase{"RightStopsAtTheLast", Qt::Key_Right, 12, 12, 12},
                    KeyCase{"PageDownATenth", Qt::Key_PageDown, 5, 100, 15},
                    KeyCase{"PageUpATenth", Qt::Key_PageUp, 50, 100, 40},
                    KeyCase{"PageUpStopsAtTheFirst", Qt::Key_PageUp, 3, 100, 1},
                    KeyCase{"PageDownOneOfFewFrames", Qt::Key_PageDown, 2, 7, 3},
                    KeyCase{"HomeTheFirst", Qt::Key_Home, 57, 100, 1},
                    KeyCase{"EndTheLast", Qt::Key_End, 3, 100, 100},
                    KeyCase{"NoMarkedFrameYet", Qt::Key_Right, 0, 3, 1},
                    KeyCase{"OtherKeys", Qt::Key_A, 5, 12, std::nullopt},
                    KeyCase{"NoFrames", Qt::Key_Right, 1, 0, std::nullopt}),
    test::CaseName());

TEST(FrameOnLine, OnlyLinesThatHoldAFrame) {
    const std::vector<int> lines{1, 4, 5};
    EXPECT_EQ(frame_on_line(lines, 1), 1);
    EXPECT_EQ(frame_on_line(lines, 4), 2);
    EXPECT_EQ(frame_on_line(lines, 5), 3);
    EXPECT_EQ(frame_on_line(lines, 0), std::nullopt);
    EXPECT_EQ(frame_on_line(lines, 3), std::nullopt);
    EXPECT_EQ(frame_on_line(lines, 6), std::nullopt);
    EXPECT_EQ(frame_on_line({}, 0), std::nullopt);
}

TEST(ChartData, OneBarPerFrameInFrameOrder) {
    TLM_Table table;
    Decode_Beacon("T1ACAJXA05\r\nT1BCAJXA05\r\nT1ZCAJXA05\r\nT1KCAJXA05\r\nT1KCAJXA05", table);
    const ChartData data = chart_data(table, Quantity::BatteryVoltage);
    // Here the third character sets the voltage: A gives 5.5, B 6.05, Z 8.45 and K 6.95. The same
    // value twice in a row still gives two bars.
    EXPECT_EQ(data.values, (std::vector<double>{5.5, 6.05, 8.45, 6.95, 6.95}));
    EXPECT_EQ(data.quantity, Quantity::BatteryVoltage);

    // The table is used again on purpose of the check: two values have to come out and not seven,
    // so a new decoding replaces the earlier frames.
    Decode_Beacon("T1ACAJXA05\r\nT1BCAJXA1A", table);
    EXPECT_EQ(chart_data(table, Quantity::Uptime).values, (std::vector<double>{5, 46}));
    EXPECT_TRUE(chart_data(TLM_Table{}, Quantity::Uptime).values.empty());
}

TEST(ChartData, AnUnknownCodeHasNoBarAndItsTooltipNamesTheLetter) {
    TLM_Table table;
    Decode_Beacon("T1KCAJXA05\r\nT1K6AJXA05\r\nT1KEAJXA05", table);
    const ChartData data = chart_data(table, Quantity::SystemCurrent);
    ASSERT_EQ(data.values.size(), 3u);
    // The value for an unknown code is asked about through is_known and not compared with a
    // number, since it must not pass for a measured one.
    EXPECT_FALSE(is_known(data.values[1]));
    // `unknown` counts frames from 1 while `values` is indexed from 0, so values[1] and the entry
    // for frame 2 are the same frame.
    EXPECT_EQ(data.unknown, (std::vector<UnknownCode>{{2, QStringLiteral("6")}}));
    EXPECT_EQ(data.unknown_code(2), QStringLiteral("6"));
    EXPECT_TRUE(data.unknown_code(1).isEmpty());
    // The scale holds the numbers only, and the unknown frame has no height.
    EXPECT_EQ(data.scale, value_scale(250, 450));
    // Three frames in 560 columns have a bar each, so bar indexes 1 and 2 below are frames 2 and
    // 3.
    const BarLayout layout = bar_layout(3, 560);
    EXPECT_EQ(bar_heights(data.values, layout), (std::vector<double>{250, 0, 450}));
    // The locale is given outright, so the texts do not depend on the settings of the machine that
    // runs the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(bar_tooltip(data, layout, 1, english), QStringLiteral("Frame 2: unknown code 6"));
    EXPECT_EQ(bar_tooltip(data, layout, 2, english), QStringLiteral("Frame 3: 450 mA"));
    EXPECT_EQ(chart_summary(data, english),
              QStringLiteral("System Current of 3 frames, 250 mA to 450 mA, 1 unknown"));
    // Decoded again, the same data compares equal, so the chart is not redrawn.
    EXPECT_EQ(chart_data(table, Quantity::SystemCurrent), data);
}

TEST(ChartData, FollowsEachSpliceAsAWholeReadWould) {
    // Lines with known and unknown codes, and lines that hold no frame, edited at random: the
    // bars spliced after each edit are those read from the whole table, scale included.
    const std::vector<std::string> kinds{"T1KCAJXA05", "T1K6AJXA05", "T1ZEAJXA1A", "QSB", ""};
    // The fixed seed repeats the same edits from run to run with one standard library, so the edit
    // number in a failure can be followed up.
    std::mt19937 random(7);
    // Gives a number from 0 to n - 1, so pick(4) means up to three lines. n must not be 0, or n -
    // 1 would wrap round to the largest size; the callers pass a fixed count or text.size() + 1.
    const auto pick = [&](std::size_t n) {
        return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    // At the start the system current is unknown in each line, so the scale has no number to hold
    // until an edit brings the first one in.
    std::vector<std::string> text(40, "T1K6AJXA05");
    std::string joined;
    for (const std::string& line : text) {
        joined += line + "\r\n";
    }
    TLM_Table table;
    EditDecoder decoder;
    decoder.decode_all(joined, table);
    for (const Quantity quantity : {Quantity::SystemCurrent, Quantity::Uptime}) {
        // The table and the decoder carry the edits of the first quantity over to the second, so
        // the data is read once from the table as it now stands before the splices go on.
        ChartData data = chart_data(table, quantity);
        for (int edit = 0; edit < 300; ++edit) {
            // The upper bound is text.size() + 1, so an edit can also begin behind the last line
            // and append.
            const int first = pick(text.size() + 1);
            // Cut to the lines that are left: with 40 lines, an edit at 38 that wants 3 removes 2,
            // and one at 40 removes none.
            const int removed = std::min(pick(4), static_cast<int>(text.size()) - first);
            std::vector<std::string> added(static_cast<std::size_t>(pick(4)));
            for (std::string& line : added) {
                line = kinds[static_cast<std::size_t>(pick(kinds.size()))];
            }
            // `text` follows each edit for the sake of its length, which sets the range of the
            // next one. The old lines are erased first, so that `first` is still the right place
            // for the new ones.
            text.erase(text.begin() + first, text.begin() + first + removed);
            text.insert(text.begin() + first, added.begin(), added.end());
            // No splice means that there is nothing to carry over to the chart. The comparison
            // below runs in that case too, so a change that was not reported would be found.
            if (const auto splice = decoder.replace_lines(first, removed, added, table)) {
                splice_chart_data(data, table, *splice);
            }
            // Stops at the first difference, because each later edit builds on this data and would
            // only repeat it.
            ASSERT_EQ(data, chart_data(table, quantity)) << "edit " << edit;
        }
    }
}

TEST(ChartData, TheRightMarginHoldsTheLastLabelUnderTheLastBar) {
    const BarLayout million = bar_layout(1000000, 560);
    // Centred under the last bar, at the plot's right end, half of the label stands beyond it.
    EXPECT_GE(label_right_margin(46.0, million.bars - 1, million, 560.0, 8), 23);
    EXPECT_LE(label_right_margin(46.0, million.bars - 1, million, 560.0, 8), 25);
    // A label well inside the plot, or a narrow one, needs no more than the margin there is.
    EXPECT_EQ(label_right_margin(46.0, million.bars / 2, million, 560.0, 8), 8);
    // Seven bars in 560 pixels are 80 apart, so the last centre is some 40 from the plot's end and
    // a label 6 wide reaches only 3 beyond it.
    EXPECT_EQ(label_right_margin(6.0, 6, bar_layout(7, 560), 560.0, 8), 8);
    // Without bars there is no place for a label, and the margin passed in comes back.
    EXPECT_EQ(label_right_margin(46.0, 0, bar_layout(0, 560), 560.0, 8), 8);
}

TEST(ChartData, GroupsLeaveUnknownFramesOut) {
    std::vector<double> values(1000, 6.95);
    // With ten frames to a bar, these are the whole of bar 0. Indexes 15 and 16 both fall into bar
    // 1, which therefore mixes an unknown frame, a higher value and eight ordinary ones.
    std::fill(values.begin(), values.begin() + 10, UnknownValue);
    values[15] = UnknownValue;
    values[16] = 7.35;
    const BarLayout layout = bar_layout(1000, 100);
    ASSERT_EQ(layout.group, 10);
    const std::vector<double> heights = bar_heights(values, layout);
    EXPECT_EQ(heights[0], 0.0);
    EXPECT_EQ(heights[1], 7.35);
    const std::vector<QPointF> lows = group_lows(values, layout);
    // There are 100 bars but 99 lows, as the group without a number has none. The index into this
    // list is thus not the bar; the bar is in x, and the first entry stands at 1.
    ASSERT_EQ(lows.size(), 99u);
    EXPECT_EQ(lows[0], QPointF(1, 6.95));
    // The quantity keeps its default, which the tooltips below show in volts.
    ChartData data;
    data.values = values;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_TRUE(bar_has_no_number(data, layout, 0));
    EXPECT_FALSE(bar_has_no_number(data, layout, 1));
    // Bars run from 0 to 99, so 100 is no bar, and the answer there is false and not a read past
    // the end.
    EXPECT_FALSE(bar_has_no_number(data, layout, 100));
    EXPECT_EQ(bar_tooltip(data, layout, 0, english), QStringLiteral("Frames 1 to 10: all unknown"));
    EXPECT_EQ(bar_tooltip(data, layout, 1, english),
              QStringLiteral("Frames 11 to 20: 6.95 V to 7.35 V, 1 unknown"));
}

struct ScaleCase {
    double low;
    double high;
    ValueScale expected;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.low << " to " << c.high;
}

class Scale : public testing::TestWithParam<ScaleCase> {};

// Besides the exact numbers, each case checks the general rules: the data lies within the scale,
// and the scale has from 2 to 7 ticks.
TEST_P(Scale, HoldsTheDataInRoundSteps) {
    const ScaleCase& c = GetParam();
    const ValueScale scale = value_scale(c.low, c.high);
    EXPECT_DOUBLE_EQ(scale.minimum, c.expected.minimum);
    EXPECT_DOUBLE_EQ(scale.maximum, c.expected.maximum);
    EXPECT_DOUBLE_EQ(scale.step, c.expected.step);
    EXPECT_LE(scale.minimum, c.low);
    EXPECT_GE(scale.maximum, c.high);
    EXPECT_GE(scale.tick_count(), 2);
    EXPECT_LE(scale.tick_count(), 7);
}

// Data from -25 to 65 runs from -40 to 80 in steps of 20, which makes 7 ticks, the most allowed.
// One value alone is measured from 0, as 5 gives 0 to 5, and 0 alone still gets a scale of height
// 1. With 6.8 to 7.2 the lowest value would sit on the scale's end and have no bar, so the scale
// begins a step lower at 6.7; below 0 the same holds for the upper end, where -22.5 gets -22.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scale,
    testing::Values(ScaleCase{5.5, 8.45, {0, 10, 2}}, ScaleCase{50, 2050, {0, 2500, 500}},
                    ScaleCase{-25, 65, {-40, 80, 20}}, ScaleCase{-25, -2.5, {-25, 0, 5}},
                    ScaleCase{0, 1295, {0, 1500, 500}}, ScaleCase{5, 5, {0, 5, 1}},
                    ScaleCase{0, 0, {0, 1, 0.2}},
                    // Close together: the changes fill the scale, and the
                    // bar nearest the scale's end keeps a height.
                    ScaleCase{6.85, 7.15, {6.8, 7.2, 0.1}}, ScaleCase{6.8, 7.2, {6.7, 7.2, 0.1}},
                    ScaleCase{1000, 1050, {990, 1050, 10}}, ScaleCase{-25, -22.5, {-25, -22, 0.5}}),
    [](const auto& test) {
        // The numbers make the name, but a minus sign and a point are not allowed in one: -25 to
        // -2.5 becomes FromMinus25ToMinus2_5.
        std::ostringstream numbers;
        numbers << "From" << test.param.low << "To" << test.param.high;
        std::string name;
        for (const char c : numbers.str()) {
            name += c == '-' ? "Minus" : c == '.' ? "_" : std::string(1, c);
        }
        return name;
    });

TEST(LabelledFrames, EveryFrameWhileTheyFit) {
    EXPECT_EQ(labelled_frames(3, 40), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(labelled_frames(0, 40).empty());
    // Eleven labels fit and exactly eleven are used: frame 1 and then each tenth. In the next case
    // steps of 1 would need 12 labels where 8 fit, so the step is 2 and the labels begin at 2.
    EXPECT_EQ(labelled_frames(100, 11),
              (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(labelled_frames(12, 8), (std::vector<int>{2, 4, 6, 8, 10, 12}));
}

TEST(LabelledFrames, NeverMoreThanFitAtAnyCount) {
    for (const int frames : {1, 7, 41, 99, 100, 101, 999, 1000, 4321, 10000, 100000, 2000000}) {
        for (const int fit : {2, 3, 5, 8, 13, 40}) {
            const std::vector<int> labels = labelled_frames(frames, fit);
            // front() and back() below need at least one label, hence the ASSERT.
            ASSERT_FALSE(labels.empty()) << frames << " " << fit;
            EXPECT_LE(static_cast<int>(labels.size()), fit) << frames << " " << fit;
            EXPECT_GE(labels.front(), 1);
            EXPECT_LE(labels.back(), frames);
            EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
            // Sorted and without equal neighbours together mean strictly rising, so no frame is
            // labelled twice.
            EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end());
        }
    }
}

TEST(BarLayout, OneBarPerFrameWhileEachHasAColumn) {
    const BarLayout layout = bar_layout(3, 560);
    EXPECT_FALSE(layout.grouped());
    EXPECT_EQ(layout.bars, 3);
    // Bars and frames both count from 0 in the layout; the 1 is added only where a frame is shown
    // to the user.
    EXPECT_EQ(layout.first_frame(2), 2);
    EXPECT_EQ(layout.bar_of(2), 2);
    EXPECT_EQ(bar_heights({6.95, 5.5, 8.45}, layout), (std::vector<double>{6.95, 5.5, 8.45}));
    // A low is the second value of a group, so without groups there are none.
    EXPECT_TRUE(group_lows({6.95, 5.5, 8.45}, layout).empty());
    EXPECT_EQ(bar_layout(0, 560).bars, 0);
}

TEST(BarLayout, GroupsCoverEveryFrameOnceInOrder) {
    // 561 frames are one too many for 560 columns: groups of two give 281 bars, just above the
    // lower limit of half the columns. 2000003 frames in 7 columns do not divide evenly, so the
    // last group is shorter than the others.
    for (const auto& [frames, columns] : std::vector<std::pair<int, int>>{
             {561, 560}, {1000, 560}, {10000, 557}, {100000, 560}, {2000003, 7}}) {
        const BarLayout layout = bar_layout(frames, columns);
        ASSERT_TRUE(layout.grouped());
        ASSERT_LE(layout.bars, columns);
        // A larger group than needed would also fit the columns but waste them; this limit keeps
        // the bars as fine as whole groups allow.
        ASSERT_GT(layout.bars, columns / 2);
        EXPECT_EQ(layout.first_frame(0), 0);
        // end_frame is one past the last frame of a bar, and for the last bar it must stop at the
        // frame count even if the group is not full.
        EXPECT_EQ(layout.end_frame(layout.bars - 1), frames);
        for (int bar = 0; bar < layout.bars; ++bar) {
            ASSERT_LT(layout.first_frame(bar), layout.end_frame(bar));
            if (bar > 0) {
                // Each bar begins where the one before ends. With the checks of both ends above,
                // that leaves no gap and no overlap.
                ASSERT_EQ(layout.first_frame(bar), layout.end_frame(bar - 1));
            }
            // bar_of is the way back from a frame to its bar; the first and the last frame of a
            // bar are where a rounding mistake would show.
            ASSERT_EQ(layout.bar_of(layout.first_frame(bar)), bar);
            ASSERT_EQ(layout.bar_of(layout.end_frame(bar) - 1), bar);
        }
    }
}

TEST(BarLayout, AFrameTypedAtTheEndChangesTheLastBarOnly) {
    std::vector<double> values = ramp(10000);
    const std::vector<double> before = bar_heights(values, bar_layout(10000, 560));
    // Far below all other values, so it is the farthest from 0 in its group and is sure to change
    // the height of the last bar.
    values.push_back(-1e6);
    const std::vector<double> after = bar_heights(values, bar_layout(10001, 560));
    // The number of bars has to stay the same: the new frame goes into the last group, which still
    // has room, and the other groups keep their limits.
    ASSERT_EQ(after.size(), before.size());
    const BarEdit edit = plan_bar_edit(before, after);
    EXPECT_EQ(edit.kind, BarEdit::Kind::Replace);
    EXPECT_EQ(edit.changed, std::vector<int>{static_cast<int>(before.size()) - 1});
}

TEST(BarLayout, AGroupShowsItsFarthestAndItsNearestValue) {
    std::vector<double> values(10000, 6.95);
    values[5000] = 8.45; // a spike: the group's bar
    values[7000] = 5.5;  // a dip: the group's low
    values[300] = -2.5;  // below the base: farther from 0 than nothing, nearer than its group
    // Twenty frames share a bar, so index 5000 is in bar 250, 7000 in bar 350 and 300 in bar 15.
    const BarLayout layout = bar_layout(10000, 500);
    const std::vector<double> heights = bar_heights(values, layout);
    const std::vector<QPointF> lows = group_lows(values, layout);
    ASSERT_EQ(heights.size(), 500u);
    ASSERT_EQ(lows.size(), 500u);
    EXPECT_EQ(heights[250], 8.45);
    // The spike is the bar, and the ordinary 6.95 is then the value nearest to 0. For the dip it
    // is the other way round.
    EXPECT_EQ(lows[250].y(), 6.95);
    EXPECT_EQ(heights[350], 6.95);
    EXPECT_EQ(lows[350].y(), 5.5);
    EXPECT_EQ(lows[350].x(), 350);
    // Distance from 0 decides and not the sign: 2.5 is less than 6.95, so -2.5 is the low of its
    // group and 6.95 stays the bar.
    EXPECT_EQ(lows[15].y(), -2.5);
    EXPECT_EQ(heights[15], 6.95);
}

// `shown` is what the chart has and `wanted` what it should have. `changed` lists bars counted
// from 0.
struct EditCase {
    const char* name;
    std::vector<double> shown;
    std::vector<double> wanted;
    BarEdit::Kind kind;
    int keep;
    std::vector<int> changed;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class PlanBarEdit : public testing::TestWithParam<EditCase> {};

TEST_P(PlanBarEdit, EditsOnlyWhatChanged) {
    const EditCase& c = GetParam();
    const BarEdit edit = plan_bar_edit(c.shown, c.wanted);
    EXPECT_EQ(edit.kind, c.kind);
    // `keep` has a meaning only for a change at the end, so the 0 in the other cases is a filler
    // that is not checked.
    if (c.kind == BarEdit::Kind::Tail) {
        EXPECT_EQ(edit.keep, c.keep);
    }
    EXPECT_EQ(edit.changed, c.changed);
}

// Tail covers a longer and a shorter list: with `keep` at 1000 or 999, the bars before that point
// are untouched. A frame put in at the start moves each value on by one bar, so little is left to
// keep and the bars are built anew, as they are when the list was empty or becomes so.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanBarEdit,
    testing::Values(
        EditCase{"Same", ramp(5), ramp(5), BarEdit::Kind::None, 0, {}},
        EditCase{"FrameAppended", ramp(1000), ramp(1001), BarEdit::Kind::Tail, 1000, {}},
        EditCase{"LastFrameDeleted", ramp(1000), ramp(999), BarEdit::Kind::Tail, 999, {}},
        EditCase{"OneValueChanged", {1, 2, 3}, {1, 5, 3}, BarEdit::Kind::Replace, 0, {1}},
        EditCase{"AllValuesChanged", ramp(100), ramp(100, 1), BarEdit::Kind::Rebuild, 0, {}},
        EditCase{
            "FrameInsertedAtTheStart", ramp(1000), ramp(1001, -1), BarEdit::Kind::Rebuild, 0, {}},
        EditCase{"FirstFrames", {}, ramp(3), BarEdit::Kind::Rebuild, 0, {}},
        EditCase{"NoFramesLeft", ramp(3), {}, BarEdit::Kind::Rebuild, 0, {}}),
    test::CaseName());

TEST(ChartTexts, NumbersFollowTheLocaleWithoutGroupSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Builds the layout from the number of values, so `columns` alone decides whether a bar is one
    // frame or a group.
    const auto tooltip = [](Quantity q, std::vector<double> values, int columns, int bar,
                            const QLocale& locale) {
        ChartData shown;
        shown.quantity = q;
        shown.values = std::move(values);
        const BarLayout layout = bar_layout(static_cast<int>(shown.values.size()), columns);
        return bar_tooltip(shown, layout, bar, locale).toStdString();
    };
    EXPECT_EQ(tooltip(Quantity::BatteryVoltage, {5.5, 6.05, 6.95}, 500, 2, german),
              "Frame 3: 6,95 V");
    // The last of the twelve values is 1284 + 11 = 1295. It is written without the comma that
    // English would put after the 1.
    EXPECT_EQ(tooltip(Quantity::Uptime, ramp(12, 1284), 500, 11, english), "Frame 12: 1295 min");
    EXPECT_EQ(tooltip(Quantity::BatteryTemperature, {-17.5}, 500, 0, english),
              "Frame 1: -17.5 \u00b0C");
    // A thousand values in 100 columns put ten in each bar. Bar 1 holds indexes 10 to 19, which
    // are frames 11 to 20 with 1010 to 1019 minutes, and German would otherwise write 1.010.
    EXPECT_EQ(tooltip(Quantity::Uptime, ramp(1000, 1000), 100, 1, german),
              "Frames 11 to 20: 1010 min to 1019 min");
    ChartData data;
    data.quantity = Quantity::SystemCurrent;
    EXPECT_EQ(chart_summary(data, english).toStdString(), "No frames");
    // One value takes the singular, and the range is still written with both ends.
    data.values = {250};
    EXPECT_EQ(chart_summary(data, english).toStdString(),
              "System Current of 1 frame, 250 mA to 250 mA");
}

TEST(Form1Layout, PositionLabelGrowsLeftAndTheStatusLineGivesWay) {
    namespace layout = form1_layout;
    // A text that fits leaves the label exactly at its designed place.
    EXPECT_EQ(layout::position_label_rect(20), layout::Label2);
    const QRect wide = layout::position_label_rect(70);
    EXPECT_EQ(wide.width(), 70);
    // The right edge is the fixed one, so a longer text pushes the left edge towards the status
    // line.
    EXPECT_EQ(wide.right(), layout::Label2.right());
    const QRect status = layout::status_label_rect(wide);
    EXPECT_EQ(status.left(), layout::Label3.left());
    EXPECT_LT(status.right(), wide.left());
    // QRect::right() is the last pixel inside, so the free pixels between two rectangles are left
    // - right - 1: from 99 to 104 there are 4. The gap has to stay as wide as in the design.
    EXPECT_EQ(wide.left() - status.right() - 1, layout::Label2.left() - layout::Label3.right() - 1);
}

TEST(DisplayCheck, FindsAnyWayToAWindowSystem) {
    // A variable that is set but empty counts as missing, as DISPLAY shows, and one that has
    // nothing to do with windows does not count. A Qt platform named outright is enough even
    // without a display.
    const std::vector<std::pair<std::map<std::string, std::string>, bool>> cases = {
        {{}, false},
        {{{"DISPLAY", ""}}, false},
        {{{"DISPLAY", ":99"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"HOME", "/root"}}, false},
    };
    for (const auto& [variables, expected] : cases) {
        // Stands in for getenv and, like it, gives a null pointer for a variable that is not set,
        // which keeps that apart from an empty one. The pointer it returns belongs to the map,
        // which outlives the call.
        const Environment environment = [&variables](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(has_display(environment), expected);
    }
    const std::string message = no_display_message("build/app/orvane-decoder");
    EXPECT_NE(message.find("no display"), std::string::npos);
    // The command is repeated as it was given, path included, so the user can copy the line.
    EXPECT_NE(message.find("xvfb-run -a build/app/orvane-decoder"), std::string::npos);
}

class TextFileTest : public testing::Test {
protected:
    // Each test has its own folder, which is deleted with its files when the test ends.
    QTemporaryDir dir;
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        // An EXPECT, because an ASSERT returns without a value and so cannot stand in a function
        // that returns the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are sure to be on disk only after the file is closed, which happens on return,
        // before the caller reads the path.
        file.write(bytes);
        return path;
    }
};

TEST_F(TextFileTest, ReadsUtf8AndByteOrderMarkedUtf16) {
    const TextFile utf8 = read_text_file(write("a.txt", "t1 kcaj xa05\r\n\xC3\xA9"));
    ASSERT_TRUE(utf8.ok);
    EXPECT_EQ(utf8.text, QStringLiteral("t1 kcaj xa05\r\n\u00e9"));
    // The bytes FF FE mark little-endian UTF-16; behind them come T and 1 with a zero byte each.
    // The size 6 is needed because the text would otherwise end at the first zero. The octal
    // escape takes three digits, so the 1 after it is a character of its own.
    const TextFile utf16 = read_text_file(write("b.txt", QByteArray("\xFF\xFET\0001\0", 6)));
    ASSERT_TRUE(utf16.ok);
    EXPECT_EQ(utf16.text, QStringLiteral("T1"));
}

TEST_F(TextFileTest, ARecordingOrAPictureIsRefusedAsNotText) {
    // The sizes are given for the zero bytes here as well. One of the files is named like a text,
    // so the refusal has to come from what is in it and not from its name.
    const QByteArray wav("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00", 22);
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
    for (const auto& [name, bytes] :
         {std::pair{"pass.wav.txt", wav}, std::pair{"window.png", png}}) {
        const TextFile file = read_text_file(write(name, bytes));
        EXPECT_FALSE(file.ok) << name;
        EXPECT_TRUE(file.error.contains(QStringLiteral("not a text file"))) << name;
        EXPECT_TRUE(file.text.isEmpty()) << name;
    }
    // Tabs, line ends, a form feed and bytes of UTF-8 belong to text. The escape character that
    // starts a terminal colour code does not.
    EXPECT_TRUE(output::looks_like_text("T1KCAJXA05\tnote\r\n\f\xC3\xA9"));
    EXPECT_FALSE(output::looks_like_text("T1KCAJXA05\x1b[0m"));
}

TEST_F(TextFileTest, SaysWhyAFileCannotBeRead) {
    const TextFile missing = read_text_file(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    // A folder has an error text of its own, where a missing file only has to say something.
    const TextFile folder = read_text_file(dir.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_TRUE(folder.error.contains(QStringLiteral("folder")));
    // Neither read without end nor waited for before the window shows.
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe for reading waits until someone writes to it, and nobody does here. Reading
    // /dev/zero would never end. Both have to be turned away by the kind of file before any
    // reading begins, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& device : {QStringLiteral("/dev/zero"), pipe}) {
        const TextFile endless = read_text_file(device);
        EXPECT_FALSE(endless.ok);
        EXPECT_TRUE(endless.error.contains(QStringLiteral("not a saved file")));
    }
}

// An empty answer stands for a drop that is not taken: a remote address, more than one file, or
// text without a file. Two files are refused as a whole, and the first is not picked out of them.
TEST(DroppedFile, OnlyOneLocalFile) {
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/log.txt"))});
    EXPECT_EQ(dropped_file(one), QStringLiteral("/tmp/log.txt"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/log.txt"))});
    EXPECT_TRUE(dropped_file(remote).isEmpty());
    QMimeData two;
    two.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/a")), QUrl::fromLocalFile(QStringLiteral("/b"))});
    EXPECT_TRUE(dropped_file(two).isEmpty());
    QMimeData text;
    text.setText(QStringLiteral("T1KCAJXA05"));
    EXPECT_TRUE(dropped_file(text).isEmpty());
}

// Lines below the trusted confidence are added with their unsure characters marked, and the
// status line says how many there are.
TEST(HeardLinesStatus, CountsTheUnsureLines) {
    // Only the number of lines decides between line and lines. If the unsure count is left out,
    // that part of the text is missing too.
    EXPECT_EQ(beacon_lines_text(12, 2).toStdString(), "12 beacon lines heard, 2 unsure");
    EXPECT_EQ(beacon_lines_text(1, 1).toStdString(), "1 beacon line heard, 1 unsure");
    EXPECT_EQ(beacon_lines_text(3).toStdString(), "3 beacon lines heard");
    // The whole path goes in and only the file name is shown.
    EXPECT_EQ(reading_status_text(QStringLiteral("/rec/pass.wav"), 4, 1).toStdString(),
              "Reading pass.wav: 4 beacon lines heard, 1 unsure");
    EXPECT_EQ(
        recording_status_text(QStringLiteral("/rec/pass.wav"), 4, std::nullopt, 2).toStdString(),
        "pass.wav: 4 beacon lines heard, 2 unsure");
}

// An empty `expected` means that the recording may be opened.
struct RefusalCase {
    const char* name;
    bool listening;
    bool reading;
    std::optional<std::string> expected;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordingRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RecordingRefusal, SaysWhatToDoOrLetsTheRecordingOpen) {
    const std::optional<QString> refusal =
        recording_refusal(GetParam().listening, GetParam().reading);
    // Turned into standard strings on both sides, so that a missing refusal and a wrong text are
    // told apart in one comparison.
    EXPECT_EQ(refusal ? std::optional<std::string>(refusal->toStdString()) : std::nullopt,
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    OpeningRecording, RecordingRefusal,
    testing::Values(RefusalCase{"Idle", false, false, std::nullopt},
                    RefusalCase{"Listening", true, false,
                                "Stop listening before opening a recording."},
                    RefusalCase{"Reading", false, true,
                                "A recording is being read; cancel it or wait until it ends."}),
    test::CaseName());

struct ListeningCase {
    const char* name;
    morse::ListenerStatus status;
    double input_dbfs;
    bool sound_arriving;
    const char* expected;
};

void PrintTo(const ListeningCase& c, std::ostream* os) {
    *os << c.name;
}

class ListeningStatus : public testing::TestWithParam<ListeningCase> {};

TEST_P(ListeningStatus, TellsWhatIsHeardNowNeverTheLastNumbers) {
    EXPECT_EQ(
        listening_status_text(GetParam().status, GetParam().input_dbfs, GetParam().sound_arriving)
            .toStdString(),
        GetParam().expected);
}

// The last beacon's tone, speed and S/N stay in the listener's status after the signal goes:
// they are shown only while a tone stands out.
const morse::ListenerStatus Heard{true, 702.4, 19.6, 12.2, false};
// The same as Heard but for the first flag. The old numbers are still there, so a status line that
// showed them would fail the ToneLost case.
const morse::ListenerStatus Gone{false, 702.4, 19.6, 12.2, false};
// A locked tone with no speed and no S/N yet; both are left out of the text instead of being shown
// as 0.
const morse::ListenerStatus Locked{true, 911.0, 0.0, 0.0, true};

INSTANTIATE_TEST_SUITE_P(
    Listening, ListeningStatus,
    testing::Values(
        ListeningCase{"ToneHeard", Heard, -23.4, true,
                      "Listening: 702 Hz, 20 WPM, S/N 12 dB, -23 dBFS"},
        ListeningCase{"ToneLocked", Locked, -30.0, true, "Listening: 911 Hz (locked), -30 dBFS"},
        ListeningCase{"ToneLost", Gone, -41.0, true, "Listening: no tone, -41 dBFS"},
        ListeningCase{"InputSilent", Heard, -120.0, true, "Listening: the input is silent"},
        ListeningCase{"NoSoundComing", Heard, -23.0, false,
                      "Listening: no sound is coming from the input"}),
    test::CaseName());

} // namespace

namespace {

// `from` and `end` are positions in UTF-16 units; `end` is the first one that no longer belongs to
// the piece, so the next piece can start there.
struct PieceCase {
    const char* name;
    std::u16string text;
    qsizetype from;
    int max_lines;
    qsizetype end;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.text.size() << " units from " << c.from << ", " << c.max_lines << " lines";
}

class PieceEnd : public testing::TestWithParam<PieceCase> {};

} // namespace

// If a piece ended between CR and LF, each half would count as a break when it goes in, and the
// text would gain an empty line.
TEST_P(PieceEnd, EndsAfterALineBreakAndNeverBetweenCrAndLf) {
    const PieceCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text.data(), static_cast<qsizetype>(c.text.size()));
    EXPECT_EQ(piece_end(text, c.from, c.max_lines), c.end);
}

// In the first case the second break is at position 3, so the piece ends at 4. CR LF at 1 and 2 is
// one break and gives 3. U+2028 does not end a line, so that piece runs on to the LF and ends at
// 4. If the breaks run out, the end of the text is the end of the piece, and from there the
// position no longer moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieceEnd,
    testing::Values(PieceCase{"Lf", u"a\nb\nc\n", 0, 2, 4},
                    PieceCase{"FromTheMiddle", u"a\nb\nc\n", 2, 1, 4},
                    PieceCase{"CrLfIsOneBreak", u"a\r\nb\r\n", 0, 1, 3},
                    PieceCase{"LoneCr", u"a\rb\rc", 0, 2, 4},
                    PieceCase{"CrAtTheEnd", u"ab\r", 0, 1, 3},
                    PieceCase{"ParagraphSeparator", u"a\u2029b\u2029", 0, 1, 2},
                    PieceCase{"LineSeparatorStaysInTheLine", u"a\u2028b\nc", 0, 1, 4},
                    PieceCase{"FewerLinesThanAPiece", u"a\nbc", 0, 5, 4},
                    PieceCase{"NoBreak", u"abc", 0, 1, 3}, PieceCase{"AtTheEnd", u"ab", 2, 1, 2}),
    orvane::test::CaseName{});

// Either limit is enough by itself: more than 20000 line breaks, or more than 1000000 characters.
// A text exactly at a limit is not yet large, and 20001 breaks make one large though it is short.
TEST(LargeText, TypingAndOrdinaryPastesGoInAtOnce) {
    EXPECT_FALSE(is_large_text(QString(20000, u'\n')));
    EXPECT_TRUE(is_large_text(QString(20001, u'\n')));
    EXPECT_FALSE(is_large_text(QString(1000000, u'T')));
    EXPECT_TRUE(is_large_text(QString(1000001, u'T')));
}

TEST(LargeText, TheStatusLineSaysWhatGoesInAndHowFar) {
    // A paste has no file, so its name stays empty and does not appear in the text.
    EXPECT_EQ(large_text_status(LargeTextKind::Paste, QString(), 45), u"Pasting \u2026 45%");
    EXPECT_EQ(large_text_status(LargeTextKind::Open, QStringLiteral("beacons.txt"), 0),
              u"Opening beacons.txt \u2026 0%");
}
