#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QtTest>

// Files the picture reader refuses from their headers, with the words a user reads for each once
// the English texts are loaded.
namespace RefusedPictures {

// A BMP stating 12000 x 12000 over no pixels.
inline QByteArray statingMoreThanItsData()
{
    return TestSupport::topDownBmp(12000, 12000, false);
}

inline QString statingMoreThanItsDataWords()
{
    return QStringLiteral("The file states a picture larger than its data can hold. It is a BMP file stating 12000 x "
                          "12000 pixels. Its picture data is 54 bytes; a picture of that size needs at least 432.0 MB.");
}

// Both refusals as rows of a table of columns "bytes" and "reason".
inline void addRows()
{
    QTest::newRow("stating more than its data") << statingMoreThanItsData() << statingMoreThanItsDataWords();
    QTest::newRow("too large") << TestSupport::topDownBmp(30000, 30000, false)
                               << QStringLiteral("The picture is too large to open. It is a BMP file stating 30000 x "
                                                 "30000 pixels.");
}

} // namespace RefusedPictures
