/*
 * Checks which settings file and which output folder are chosen for a program folder, using real
 * files in a temporary tree. The fixture points the home folder, the configuration folder and the
 * application name into that tree before each test and puts the old values back afterwards. Each
 * test then adds settings files, spoils the program folder or swaps the writability check, and
 * compares the chosen path with the one expected from the tree.
 */
#include "output/output_paths.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane::output {
namespace {

/// A home and configuration folder of their own, so that the user's real ones are neither
/// read nor changed, and a program folder that holds no settings file.
class OutputPathsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        saved_home_ = qgetenv("HOME");
        saved_config_ = qgetenv("XDG_CONFIG_HOME");
        saved_name_ = QCoreApplication::applicationName();
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.filePath("config")));
        // The name is part of the expected path: user_settings() looks under
        // "config/orvane-decoder", so the two must change together.
        QCoreApplication::setApplicationName("orvane-decoder");
        // Only the home and program folders are made. The configuration folder is left out, and
        // write() makes it when a test needs it.
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(QDir().mkpath(program()));
    }
    void TearDown() override {
        qputenv("HOME", saved_home_);
        qputenv("XDG_CONFIG_HOME", saved_config_);
        QCoreApplication::setApplicationName(saved_name_);
    }

    QString home() const { return root_.filePath("home"); }
    QString program() const { return root_.filePath("program"); }
    QString user_settings() const { return root_.filePath("config/orvane-decoder/conf.ini"); }

    /// A program folder in which nobody can make files: it lies under a regular file.
    QString read_only_program() {
        // Opening for writing creates the file. Because "plain" is no folder, "plain/bin" cannot
        // be made even by root, so this works where permission bits would not.
        QFile plain(root_.filePath("plain"));
        EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
        return root_.filePath("plain/bin");
    }

    // Makes the parent folders first. The file is closed when the function returns, so the text is
    // on disk before the caller reads it.
    static void write(const QString& path, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir root_;
    QByteArray saved_home_;
    QByteArray saved_config_;
    QString saved_name_;
};

TEST_F(OutputPathsTest, SettingsFileBesideTheProgramComesFirst) {
    write(program() + "/conf.ini", "SCREENSHOT=no\r\n");
    write(user_settings(), "SCREENSHOT=yes\r\n");
    EXPECT_EQ(resolve_settings_file(program()), program() + "/conf.ini");
    EXPECT_FALSE(read_user_settings(program()).screenshot_visible);
}

TEST_F(OutputPathsTest, ElseTheUsersConfigurationFolder) {
    // No settings file exists yet, and the user's path is still the answer.
    EXPECT_EQ(resolve_settings_file(program()), user_settings());
    write(user_settings(), "SCREENSHOT=no\r\n");
    EXPECT_EQ(resolve_settings_file(program()), user_settings());
    EXPECT_FALSE(read_user_settings(program()).screenshot_visible);
}

TEST_F(OutputPathsTest, WritableProgramFolderTakesTheOutput) {
    EXPECT_TRUE(can_create_files_in(program()));
    EXPECT_EQ(writable_output_folder(program()), program());
    EXPECT_EQ(read_user_settings(program()).image_path, program() + "/");
    EXPECT_TRUE(QDir(program()).isEmpty()) << "the check leaves no file behind";
}

TEST_F(OutputPathsTest, ElseTheDocumentsFolderWhichIsMadeIfMissing) {
    const QString program_folder = read_only_program();
    EXPECT_FALSE(can_create_files_in(program_folder));
    const QString documents = home() + "/Documents";
    EXPECT_EQ(writable_output_folder(program_folder), documents);
    EXPECT_TRUE(QFileInfo(documents).isDir());
    EXPECT_EQ(read_user_settings(program_folder).image_path, documents + "/");
    // A configured folder still wins over the default.
    write(user_settings(), "IMAGE_PATH=/data/shots\r\n");
    // The configured folder is not made here; only the separator is added to its name.
    EXPECT_EQ(read_user_settings(program_folder).image_path, "/data/shots/");
}

TEST_F(OutputPathsTest, WritabilityIsDecidedByTheCheck) {
    // The second argument replaces the real check, so a writable program folder is passed over,
    // and "/usr/bin" is accepted below without being touched.
    EXPECT_EQ(writable_output_folder(program(), [](const QString&) { return false; }),
              home() + "/Documents");
    EXPECT_EQ(writable_output_folder("/usr/bin", [](const QString&) { return true; }), "/usr/bin");
}

TEST_F(OutputPathsTest, FolderWithoutWritePermission) {
    ASSERT_TRUE(QFile::setPermissions(program(), QFile::ReadOwner | QFile::ExeOwner));
    if (::geteuid() == 0) {
        // The permissions go back before the skip, because GTEST_SKIP leaves the function at once.
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running as root, whom permission bits do not stop";
    }
    EXPECT_FALSE(can_create_files_in(program()));
    EXPECT_EQ(writable_output_folder(program()), home() + "/Documents");
    QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(OutputPathsTest, MissingFolderIsNotWritable) {
    EXPECT_FALSE(can_create_files_in(root_.filePath("missing")));
}

} // namespace
} // namespace orvane::output
