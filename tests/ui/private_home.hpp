// A home folder of the test's own for the window under test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

/// Points the test's HOME at a new, empty folder and puts QStandardPaths in test mode: the
/// logbook and the user's settings the window finds there belong to this run alone. Several
/// runs of the suite at once on one machine would otherwise all write the one ~/.qttest logbook.
class PrivateHome {
public:
    PrivateHome() : earlier_(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(folder_.path()));
        QStandardPaths::setTestModeEnabled(true);
    }
    ~PrivateHome() { qputenv("HOME", earlier_); }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool isValid() const { return folder_.isValid(); }

private:
    QByteArray earlier_;
    QTemporaryDir folder_;
};
