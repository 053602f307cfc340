// The input menu from a sound server's listing, and what Listen says when no server answers.
#include "listening/live_input.hpp"
#include "listening/sound_sources.hpp"
#include "tests/case_name.hpp"

#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>

using orvane::listening::InputChoice;
using orvane::listening::SoundSourceList;

namespace {

/// A desktop's listing: a microphone, the monitor of the speakers and a virtual cable's.
SoundSourceList desktop() {
    SoundSourceList listing;
    listing.server_answered = true;
    // Equals the name of the first source below, which is how the default entry of the menu gets
    // "Built-in Audio Analog Stereo" in its brackets.
    listing.default_name = QStringLiteral("alsa_input.pci.analog-stereo");
    // Each source is given as name, description and a flag that is true for the two monitors.
    listing.sources = {
        {QStringLiteral("alsa_input.pci.analog-stereo"),
         QStringLiteral("Built-in Audio Analog Stereo"), false},
        {QStringLiteral("alsa_output.pci.analog-stereo.monitor"),
         QStringLiteral("Monitor of Built-in Audio Analog Stereo"), true},
        {QStringLiteral("sdr_cable.monitor"), QStringLiteral("Monitor of SDR Cable"), true},
    };
    return listing;
}

// Turns each choice and its flags into one text, so that a whole menu can be compared as a list:
// [x] marks the chosen entry and [off] one that is not present.
QStringList labels(const std::vector<InputChoice>& choices) {
    QStringList texts;
    for (const InputChoice& choice : choices) {
        texts << choice.label + (choice.chosen ? QStringLiteral(" [x]") : QString()) +
                     (choice.present ? QString() : QStringLiteral(" [off]"));
    }
    return texts;
}

// A remembered choice, as source name and description, with the menu it must give for desktop().
// An empty name means the system default.
struct ChoiceCase {
    const char* name;
    const char* chosen;
    const char* chosen_description;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class InputChoices : public testing::TestWithParam<ChoiceCase> {};

TEST_P(InputChoices, ListEveryMonitorByItsDesktopName) {
    EXPECT_EQ(
        labels(orvane::listening::input_choices(desktop(), QString::fromUtf8(GetParam().chosen),
                                                QString::fromUtf8(GetParam().chosen_description))),
        GetParam().expected);
}

// In each case the default comes first and the sources follow in the order of the listing, with
// one entry marked as chosen. A chosen source that is gone comes last; its label is made from the
// remembered description, as the listing no longer has one.
INSTANTIATE_TEST_SUITE_P(
    Desktop, InputChoices,
    testing::Values(
        ChoiceCase{"DefaultChosen",
                   "",
                   "",
                   {"System Default (Built-in Audio Analog Stereo) [x]",
                    "Built-in Audio Analog Stereo", "Monitor of Built-in Audio Analog Stereo",
                    "Monitor of SDR Cable"}},
        ChoiceCase{"MonitorChosen",
                   "sdr_cable.monitor",
                   "Monitor of SDR Cable",
                   {"System Default (Built-in Audio Analog Stereo)", "Built-in Audio Analog Stereo",
                    "Monitor of Built-in Audio Analog Stereo", "Monitor of SDR Cable [x]"}},
        // A USB sound card chosen last time and not plugged in now stays chosen, greyed.
        ChoiceCase{"ChosenSourceGone",
                   "alsa_input.usb-dongle",
                   "USB Dongle Mono",
                   {"System Default (Built-in Audio Analog Stereo)", "Built-in Audio Analog Stereo",
                    "Monitor of Built-in Audio Analog Stereo", "Monitor of SDR Cable",
                    "USB Dongle Mono (not present) [x] [off]"}}),
    orvane::test::CaseName());

// With no server the remembered monitor is not added as a missing source, and the default entry
// has neither a device name in brackets nor the mark of a chosen one.
TEST(InputChoices, WithoutAServerOnlyTheDefaultIsOffered) {
    EXPECT_EQ(labels(orvane::listening::input_choices(
                  SoundSourceList{}, QStringLiteral("x.monitor"), QStringLiteral("Monitor of X"))),
              QStringList{QStringLiteral("System Default")});
}

// Points PULSE_SERVER at a socket that does not exist, so that no server is reached even on a
// desktop that runs one. The variable belongs to the whole process, so each test has to put it
// back for those after it.
class NoSoundServer : public testing::Test {
protected:
    void SetUp() override {
        const char* earlier = std::getenv("PULSE_SERVER");
        // The value is copied before qputenv changes the environment, since the pointer from
        // getenv may not survive that.
        earlier_ = earlier != nullptr ? QByteArray(earlier) : QByteArray();
        // An unset variable and an empty one both leave earlier_ empty; this flag lets TearDown
        // unset the first and restore the second.
        had_ = earlier != nullptr;
        qputenv("PULSE_SERVER", "unix:/nonexistent/orvane-test/native");
    }
    void TearDown() override {
        if (had_) {
            qputenv("PULSE_SERVER", earlier_);
        } else {
            qunsetenv("PULSE_SERVER");
        }
    }

private:
    QByteArray earlier_;
    bool had_ = false;
};

TEST_F(NoSoundServer, TheListingSaysNoServerAnswered) {
    EXPECT_FALSE(orvane::listening::list_sound_sources().server_answered);
}

TEST_F(NoSoundServer, ListenSaysSoAndHowToStartOne) {
    // QCoreApplication keeps a reference to argc, so it has to be a variable that lives as long as
    // the application.
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    orvane::listening::LiveInput input;
    const std::optional<QString> problem = input.start(QString(), QStringLiteral("System Default"));
    // An empty optional would mean that listening had started; the test must stop here then, as
    // the next line reads the text.
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith(QStringLiteral("No sound server answered")))
        << problem->toStdString();
    EXPECT_FALSE(input.listening());
}

} // namespace
