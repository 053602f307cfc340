// Cases that need the program as a process of its own: real standard streams, devices, links,
// signals and limits. Each names what it sets up, how the program is run and what must follow.
#include "app/decode_cli.hpp"
#include "decoding/beacon_decoder.hpp"
#include "output/csv_writer.hpp"
#include "tests/app/cli_run.hpp"
#include "tests/app/line_ends.hpp"

#include <QLocale>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// Two spellings of a frame: lower case with spaces, and upper case without. Both decode to a
// frame, so a test that uses this text covers the input's normalising as well.
const std::string Beacons = "t1 kcaj xa05\nT1AVZSXN1A\n";

// Reads until end of file, so on a pipe it blocks until the last writer has closed. A file that
// cannot be opened gives "", which then shows up as a difference in the comparison.
std::string file_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends, before a program started afterwards can read the file.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Enough text to run into the size limits of the cases below. One frame of this kind prints as 214
// bytes, so 200 of them make 42800 bytes of output, well over the limit of 10000.
std::string many_frames() {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "T1AVZSXN1A\n";
    }
    return text;
}

/// What the program prints and writes for `Beacons`, as the in-process run gives it.
std::string frames_text() {
    return run_cli({}, Beacons).out;
}

// The expected CSV, made by decoding the text in one go and calling the exporter directly. The
// bytes depend on the system locale, so the program has to run under the same locale as this test.
std::string csv_text(const std::string& beacons) {
    TLM_Table table;
    Decode_Beacon(to_crlf_lines(beacons), table);
    return output::csv_bytes(table, QLocale::system()).toStdString();
}

/// A folder of its own with "beacons.txt", "many.txt" and "earlier.csv" in it.
class ProcessTest : public testing::Test {
public:
    // The process id and the fixture's address keep tests running at the same time apart. The name
    // can still come up again later, so leftovers are removed first. Tests that count the folder's
    // entries rely on exactly three files being made here; a fourth would break their expected
    // number.
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("orvane_cli_process_" + std::to_string(::getpid()) + "_" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        write_text(at("beacons.txt"), Beacons);
        write_text(at("many.txt"), many_frames());
        write_text(at("earlier.csv"), "earlier\n");
    }
    // Removing the tree deletes symbolic links themselves and does not follow them, so a case may
    // leave links behind.
    void TearDown() override { fs::remove_all(folder_); }

    // An empty name gives the folder itself with a separator at its end, which is how the tests
    // list the folder or open it.
    std::string at(const std::string& name) const { return (folder_ / name).string(); }

    /// `word` with every "@" replaced by the folder's path.
    std::string expand(std::string word) const {
        // The search goes on behind the inserted path, so an "@" in the folder's own path is not
        // replaced again. With a path of 30 characters put in at position 0, the next search
        // starts at 30.
        for (std::size_t pos = word.find('@'); pos != std::string::npos;
             pos = word.find('@', pos + folder_.string().size())) {
            word.replace(pos, 1, folder_.string());
        }
        return word;
    }

private:
    fs::path folder_;
};

// The cases fill this aggregate by position, so a field added or moved here shifts the values in
// every case below.
struct ProcessCase {
    const char* name;
    std::function<void(const ProcessTest&)> prepare; ///< more files, links or devices
    std::vector<std::string> args;                   ///< "@" stands for the test's folder
    std::string in;                                  ///< "" empty, "closed", or a path
    std::string out;                                 ///< "" captured, "closed", or a path
    // Left empty, the case asks for no limit.
    std::optional<rlim_t> file_size_limit;
    // The plain number a shell would see, compared with the program's status after a cast. The
    // cases expect 0 for success, 1 for failed input or output and 2 for a CSV path that is the
    // input file.
    int status;
    std::string err;                                    ///< exactly, "@" for the folder
    std::function<void(const ProcessTest&)> afterwards; ///< what must hold for the files
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const ProcessCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ProgramProcess : public ProcessTest, public testing::WithParamInterface<ProcessCase> {};

// Turns a case's text into a stream. The word "closed" has to match exactly; other text that is
// not empty is a path, in which "@" is expanded. So "@" alone opens the folder itself as the
// stream, while "/dev/full" stays as it is.
StreamSource stream(const std::string& spec, const ProgramProcess& test) {
    if (spec.empty()) {
        return {};
    }
    return spec == "closed" ? StreamSource::closed() : StreamSource::file(test.expand(spec));
}

// Prepares the folder, runs the program once, then compares status and messages before looking at
// the files it left.
TEST_P(ProgramProcess, ReportsAndKeepsWhatItMust) {
    const ProcessCase& c = GetParam();
    // A case without preparation holds an empty function, and calling that would throw.
    if (c.prepare) {
        c.prepare(*this);
        // GTEST_SKIP inside the callback returns from the callback alone, so the body has to look
        // for the skip itself or it would run the program without the device or link it needs.
        if (IsSkipped()) {
            return;
        }
    }
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(expand(arg));
    }
    ProcessSetup setup;
    setup.in = stream(c.in, *this);
    setup.out = stream(c.out, *this);
    setup.file_size_limit = c.file_size_limit;

    const CliRun r = run_program(args, setup);

    EXPECT_EQ(static_cast<int>(r.status), c.status) << r.err;
    // The whole text is compared, so a successful case with "" also proves that no warning was
    // printed.
    EXPECT_EQ(r.err, expand(c.err));
    if (c.afterwards) {
        c.afterwards(*this);
    }
}

/// Makes a memory device (1, `minor`: 3 null, 7 full) of its own in the test's folder, so that a
/// program that replaced it would harm nothing else; needs the right to make devices.
std::function<void(const ProcessTest&)> make_device(const char* name, unsigned minor) {
    // The lambda keeps the pointer, not a copy of the text, so the name must outlive the
    // registered case. The string literals passed below do.
    return [name, minor](const ProcessTest& files) {
        if (::mknod(files.at(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
            GTEST_SKIP() << "devices cannot be made here";
        }
    };
}

// Compares the full content, so a program that truncated the file before noticing that it is the
// input would be caught too.
void beacons_unchanged(const ProcessTest& files) {
    EXPECT_EQ(file_text(files.at("beacons.txt")), Beacons);
}

// The last argument turns each case's name into the end of the test's name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramProcess,
    testing::Values(
        ProcessCase{"InputIsAFolder",
                    {},
                    {"@"},
                    "",
                    "",
                    {},
                    1,
                    "orvane-decode: @: Is a folder, not a file\n",
                    {}},
        ProcessCase{"StandardInputIsAFolder",
                    {},
                    {"-"},
                    "@",
                    "",
                    {},
                    1,
                    "orvane-decode: standard input: Is a folder, not a file\n",
                    {}},
        ProcessCase{"StandardInputClosed",
                    {},
                    {},
                    "closed",
                    "",
                    {},
                    1,
                    "orvane-decode: standard input: Bad file descriptor\n",
                    {}},
        ProcessCase{"InputCannotBeRead",
                    {},
                    {"/proc/self/mem"},
                    "",
                    "",
                    {},
                    1,
                    "orvane-decode: /proc/self/mem: Input/output error\n",
                    {}},
        ProcessCase{"StandardOutputFull",
                    {},
                    {"@/beacons.txt"},
                    "",
                    "/dev/full",
                    {},
                    1,
                    "orvane-decode: standard output: No space left on device\n",
                    {}},
        ProcessCase{"StandardOutputClosed",
                    {},
                    {"@/beacons.txt"},
                    "",
                    "closed",
                    {},
                    1,
                    "orvane-decode: standard output: Bad file descriptor\n",
                    {}},
        ProcessCase{"StandardOutputBeyondFileSizeLimit",
                    {},
                    {"@/many.txt"},
                    "",
                    "@/out.txt",
                    10000,
                    1,
                    "orvane-decode: standard output: File too large\n",
                    {}},
        ProcessCase{"CsvBeyondFileSizeLimitKeepsTheEarlierFile",
                    {},
                    {"--csv", "@/earlier.csv", "@/many.txt"},
                    "",
                    "/dev/null",
                    1000,
                    1,
                    "orvane-decode: @/earlier.csv: File too large\n",
                    [](const ProcessTest& files) {
                        // The frames go to /dev/null, which a file size limit does not affect, so
                        // the CSV file is what runs into the 1000 bytes.
                        EXPECT_EQ(file_text(files.at("earlier.csv")), "earlier\n");
                        // Three are the files made in SetUp; a temporary file left behind by the
                        // failed export would be the fourth.
                        EXPECT_EQ(std::distance(fs::directory_iterator(files.at("")), {}), 3);
                    }},
        ProcessCase{"CsvIsTheInputFile",
                    {},
                    {"--csv", "@/beacons.txt", "@/beacons.txt"},
                    "",
                    "",
                    {},
                    2,
                    "orvane-decode: @/beacons.txt: is the input file @/beacons.txt; the CSV "
                    "file would replace it\n",
                    beacons_unchanged},
        ProcessCase{"CsvIsTheInputFileOnStandardInput",
                    {},
                    {"--csv", "@/beacons.txt"},
                    "@/beacons.txt",
                    "",
                    {},
                    2,
                    "orvane-decode: @/beacons.txt: is the input file standard input; the CSV "
                    "file would replace it\n",
                    beacons_unchanged},
        ProcessCase{"CsvIsAHardLinkOfTheInput",
                    [](const ProcessTest& files) {
                        // A hard link has another path but the same inode, so comparing the paths
                        // as text would not find that both are one file.
                        fs::create_hard_link(files.at("beacons.txt"), files.at("same.csv"));
                    },
                    {"--csv", "@/same.csv", "@/beacons.txt"},
                    "",
                    "",
                    {},
                    2,
                    "orvane-decode: @/same.csv: is the input file @/beacons.txt; the CSV file "
                    "would replace it\n",
                    beacons_unchanged},
        ProcessCase{"CsvToStandardOutputFollowsTheFrames",
                    {},
                    {"--csv", "/dev/stdout", "@/beacons.txt"},
                    "",
                    "@/out.txt",
                    {},
                    0,
                    "",
                    [](const ProcessTest& files) {
                        // Both texts end up in one file. If the CSV were written through a fresh
                        // open of that file, it would start at offset 0 and overwrite the frames,
                        // and this comparison would fail.
                        EXPECT_EQ(file_text(files.at("out.txt")),
                                  frames_text() + csv_text(Beacons));
                    }},
        ProcessCase{"CsvToADeviceLeavesTheDevice",
                    make_device("null", 3),
                    {"--csv", "@/null", "@/beacons.txt"},
                    "",
                    "",
                    {},
                    0,
                    "",
                    [](const ProcessTest& files) {
                        struct stat device {};
                        ASSERT_EQ(::stat(files.at("null").c_str(), &device), 0);
                        // An export that renamed a finished file over the path would leave a
                        // regular file here instead of the device.
                        EXPECT_TRUE(S_ISCHR(device.st_mode));
                    }},
        ProcessCase{"CsvToAFullDevice",
                    make_device("full", 7),
                    {"--csv", "@/full", "@/beacons.txt"},
                    "",
                    "",
                    {},
                    1,
                    "orvane-decode: @/full: No space left on device\n",
                    {}},
        ProcessCase{"CsvThroughALinkReplacesItsPlainFile",
                    [](const ProcessTest& files) {
                        fs::create_symlink(files.at("earlier.csv"), files.at("link.csv"));
                    },
                    {"--csv", "@/link.csv", "@/beacons.txt"},
                    "",
                    "",
                    {},
                    0,
                    "",
                    [](const ProcessTest& files) {
                        // The check looks at the link itself. A rename onto the link's path would
                        // turn it into a plain file and leave the target with its old content.
                        EXPECT_TRUE(fs::is_symlink(files.at("link.csv")));
                        EXPECT_EQ(file_text(files.at("earlier.csv")), csv_text(Beacons));
                    }},
        ProcessCase{"CsvThroughAnotherUsersLinkInASharedFolderIsRefused",
                    [](const ProcessTest& files) {
                        fs::create_directory(files.at("shared"));
                        // Sets the mode to 1777, as a shared temporary folder has it. Creating the
                        // folder is subject to the umask, so its mode has to be set afterwards.
                        fs::permissions(files.at("shared"), fs::perms::all | fs::perms::sticky_bit);
                        // The link is given away with lchown, because chown would follow it and
                        // change the owner of earlier.csv instead.
                        fs::create_symlink(files.at("earlier.csv"), files.at("shared/link.csv"));
                        // Only root may give a link away; 65534 is nobody.
                        if (::lchown(files.at("shared/link.csv").c_str(), 65534, 65534) != 0) {
                            GTEST_SKIP() << "links cannot be given to another user here";
                        }
                    },
                    {"--csv", "@/shared/link.csv", "@/beacons.txt"},
                    "",
                    "",
                    {},
                    1,
                    "orvane-decode: @/shared/link.csv: It is a symbolic link another user left in "
                    "a folder open to everybody; such a link is not followed.\n",
                    [](const ProcessTest& files) {
                        EXPECT_EQ(file_text(files.at("earlier.csv")), "earlier\n");
                    }},
        ProcessCase{
            "CsvThroughALinkToNothingCreatesNothing",
            [](const ProcessTest& files) {
                // A symbolic link can be made without its target, so nowhere.csv does not exist
                // before the run and would exist afterwards only if the program created it.
                fs::create_symlink(files.at("nowhere.csv"), files.at("link.csv"));
            },
            {"--csv", "@/link.csv", "@/beacons.txt"},
            "",
            "",
            {},
            1,
            "orvane-decode: @/link.csv: It is a symbolic link to a file that does not "
            "exist; a link is followed only to a file.\n",
            [](const ProcessTest& files) { EXPECT_FALSE(fs::exists(files.at("nowhere.csv"))); }},
        ProcessCase{"AudioFromAFolder",
                    {},
                    {"--audio", "@"},
                    "",
                    "",
                    {},
                    1,
                    "orvane-decode: @: Is a folder, not a sound file\n",
                    {}}),
    [](const auto& test) { return std::string(test.param.name); });

// A reader thread drains the pipe while the program writes. The order at the end matters: the
// program finishes, the descriptor held here is closed, and only then is the reader joined.
// Joining first would wait forever, as a pipe gives no end of file while a writer has it open.
TEST_F(ProcessTest, CsvToAPipeIsStreamedToItsReader) {
    const std::string pipe = at("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open for writing too, so that the reader neither waits for the program to open the
    // pipe nor misses its end when the program does not.
    const int held = ::open(pipe.c_str(), O_RDWR);
    // Checked before the thread starts: a fatal assertion that returned while the thread was still
    // joinable would end the whole test process.
    ASSERT_GE(held, 0);
    std::string read;
    // The thread writes to this string without a lock, so it must not be looked at before the
    // join.
    std::thread reader([&] { read = file_text(pipe); });
    const CliRun r = run_program({"--csv", pipe, at("beacons.txt")});
    ::close(held);
    reader.join();
    EXPECT_EQ(static_cast<int>(r.status), 0) << r.err;
    EXPECT_EQ(read, csv_text(Beacons));
    EXPECT_EQ(r.out, frames_text());
}

// The CSV file is written while the frames come, but a decode that never ends leaves nothing of
// it: no partial file, no hidden one, the earlier file as it was.
TEST_F(ProcessTest, KilledDecodeLeavesNoPartOfTheCsvFile) {
    // An unnamed file disappears when its last descriptor is closed, so this probe adds nothing to
    // the folder entries counted at the end.
    const int unnamed = ::open(at("").c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0) {
        GTEST_SKIP() << "no unnamed files on this file system";
    }
    ::close(unnamed);
    // Index 0 is the read end, which becomes the child's standard input; index 1 is the write end,
    // which stays with the parent.
    int log[2];
    ASSERT_EQ(::pipe(log), 0);
    const std::string csv = at("earlier.csv");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Between fork and exec the child makes plain system calls and allocates nothing. It also
    // closes its copy of the write end, since a process holding that itself would never see the
    // end of its input.
    if (child == 0) {
        ::dup2(log[0], STDIN_FILENO);
        ::close(log[0]);
        ::close(log[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(ORVANE_DECODE_PROGRAM, "orvane-decode", "--csv", csv.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(log[0]);
    // Far more than one block of CSV text: the pipe holds little, so most of it is decoded.
    std::string frames;
    // This makes 2200000 bytes. A Linux pipe holds 65536 by default, so once the write has
    // returned, the program has taken in more than two million of them.
    for (int i = 0; i < 200000; ++i) {
        frames += "T1AVZSXN1A\n";
    }
    // The result is stored and asserted only after the child has been killed and reaped; asserting
    // here could return and leave it running.
    const bool written =
        ::write(log[1], frames.data(), frames.size()) == static_cast<ssize_t>(frames.size());
    ::kill(child, SIGKILL);
    // The write end is closed only after the child is gone. Closed earlier, it could give the
    // program an end of input and a chance to finish the CSV file before the kill.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(log[1]);
    ASSERT_TRUE(written);
    // Shows that the signal ended the program, and that it had not exited by itself before.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(file_text(csv), "earlier\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(at("")), {}), 3);
}

/// A WAV file of `seconds` of silence, 8 kHz mono 16 bit.
std::string silent_wav(int seconds) {
    // Writes the lowest byte first, as WAV requires: 8000 is 0x1F40 and becomes 40 1F 00 00. The
    // count must not exceed 4, as a shift by 32 is undefined for a 32 bit value.
    const auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFFU);
        }
        return out;
    };
    // For 3 seconds this is 8000 * 2 * 3 = 48000 bytes. Zero is the middle of signed 16 bit
    // samples, hence silence.
    const std::uint32_t data_bytes = 8000U * 2U * static_cast<std::uint32_t>(seconds);
    // The RIFF size counts what follows its own field: 4 bytes "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36, plus the samples. The byte rate is 8000 * 2 = 16000.
    return "RIFF" + le(36 + data_bytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(data_bytes, 4) +
           std::string(data_bytes, '\0');
}

// sox in.mp3 -t wav - | orvane-decode --audio /dev/stdin: a pipe can be read only once, so
// nothing may read its header before the recording is decoded.
TEST_F(ProcessTest, AudioFromAPipeIsDecoded) {
    write_text(at("silence.wav"), silent_wav(3));
    ProcessSetup setup;
    // The program and its arguments follow the wrapper, so the shell sees them as $0 and $@. A
    // pipeline's status is that of its last command, here the program's and not that of cat.
    setup.wrapper = {"sh", "-c", "cat '" + at("silence.wav") + "' | \"$0\" \"$@\""};
    // "-" names standard input as it does for a log.
    for (const std::string name : {"/dev/stdin", "-"}) {
        // The shell starts cat anew in each round, so both names get a full, unread pipe.
        const CliRun r = run_program({"--audio", name, "--verbose"}, setup);
        EXPECT_EQ(static_cast<int>(r.status), 0) << name << ": " << r.err;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(r.out, "") << name;
    }
}

// A file system that is read-only for everybody, root included, in a mount namespace of its own.
// The mount, not the file system, is made read-only: an ordinary user's namespace may do that.
TEST_F(ProcessTest, ReadOnlyFileSystemIsNamedAndTheFileKept) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no user and mount namespaces here";
    }
    ProcessSetup setup;
    // Behind the script, "sh" is $0, the mount point $1, the beacon file $2, and the program comes
    // next as $3. The earlier file has to be written before the remount. With exec the program's
    // status becomes the shell's, and 99 keeps a failed mount from passing for the expected status
    // 1.
    setup.wrapper = {"unshare",
                     "-rm",
                     "sh",
                     "-c",
                     "mount -t tmpfs tmpfs \"$1\" && echo earlier > \"$1/good.csv\" && "
                     "mount -o remount,bind,ro \"$1\" && exec \"$3\" --csv \"$1/good.csv\" \"$2\"; "
                     "exit 99",
                     "sh",
                     at("ro"),
                     at("beacons.txt")};
    // The mount point must exist before the script runs. The mount is seen only inside the
    // namespace and goes away with it, so TearDown finds an ordinary empty folder.
    fs::create_directories(at("ro"));
    const CliRun r = run_program({}, setup);
    EXPECT_EQ(static_cast<int>(r.status), 1) << r.err;
    EXPECT_EQ(r.err, "orvane-decode: " + at("ro") + "/good.csv: The folder " + at("ro") +
                         " is on a read-only file system (Read-only file system).\n");
}

} // namespace
} // namespace orvane::cli
