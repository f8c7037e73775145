#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace TestSupport {

QString testDataDir()
{
    const QString dir = qEnvironmentVariable("DMX_TESTDATA_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QString();
    return QDir(dir).absolutePath();
}

QString testDataFile(const QString& relative)
{
    const QString dir = testDataDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + relative;
}

QString sourceDir()
{
    return qEnvironmentVariable("DMX_SOURCE_DIR");
}

QString buildDir()
{
    return qEnvironmentVariable("DMX_BUILD_DIR");
}

} // namespace TestSupport
