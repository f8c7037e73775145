#pragma once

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

} // namespace TestSupport

// Skips the current test function when the conformance folder is absent.
#define DMX_REQUIRE_TESTDATA()                                                   \
    do {                                                                         \
        if (TestSupport::testDataDir().isEmpty())                                \
            QSKIP("conformance files not present");                              \
    } while (0)
