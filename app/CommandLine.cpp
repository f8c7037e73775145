#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace CommandLine {

bool isSwitch(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('/')))
        return false;
    return !QFileInfo::exists(argument);
}

QStringList fileArguments(const QStringList& arguments)
{
    QStringList files;
    for (int i = 1; i < arguments.size(); ++i) {
        if (!isSwitch(arguments.at(i)))
            files << QDir::fromNativeSeparators(arguments.at(i));
    }
    return files;
}

QString firstFileArgument(const QStringList& arguments)
{
    const QStringList files = fileArguments(arguments);
    return files.isEmpty() ? QString() : files.first();
}

} // namespace CommandLine
