#pragma once

#include <QString>
#include <QStringList>

// On Linux an absolute path starts with '/', like the program's switches. An argument that
// names an existing file or folder is therefore a file; any other argument starting with
// '/' is a switch.
namespace CommandLine {

bool isSwitch(const QString& argument);

// The first file argument of arguments[1..], with '/' separators; empty when there is none.
QString firstFileArgument(const QStringList& arguments);

// Every file argument of arguments[1..], in order.
QStringList fileArguments(const QStringList& arguments);

} // namespace CommandLine
