#pragma once

#include <QImage>
#include <QString>
#include <QtTest>

namespace TestSupport {

// Folder of third-party conformance files, or empty when it is not present.
QString testDataDir();

// Absolute path of a file under the conformance folder ("png/basn0g01.png").
QString testDataFile(const QString& relative);

// Root of the source tree (for tests that scan the sources).
QString sourceDir();

// Folder of the build tree.
QString buildDir();

// Whether xvfb-run is installed (the screenshot tests skip without it).
bool hasXvfb();

// Where a screenshot named fileName goes: the build tree's "screenshots" folder when the build
// folder is known, else fallbackDir. The folder exists and no old file of that name is left.
QString screenshotPath(const QString& fileName, const QString& fallbackDir);

// The number of distinct colours among every step-th pixel of every step-th row; a drawn window
// has many, a bare background one.
int distinctColours(const QImage& image, int step);

// Runs this test executable again on a fresh X server (xvfb-run, the xcb platform) with the
// given screen ("1000x800x24") and arguments, its output forwarded; true when it exited with 0.
bool runUnderXvfb(const QString& screen, const QStringList& arguments, int timeoutMs = 120000);

} // namespace TestSupport

// Skips the current test function when the conformance folder is absent.
#define DMX_REQUIRE_TESTDATA()                                                   \
    do {                                                                         \
        if (TestSupport::testDataDir().isEmpty())                                \
            QSKIP("conformance files not present");                              \
    } while (0)
