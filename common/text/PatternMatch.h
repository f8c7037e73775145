#pragma once

#include <QList>
#include <QRegExp>
#include <QString>

// True when the list is empty or one pattern matches the whole text (file-name filters).
bool matchesAnyPattern(const QString& text, const QList<QRegExp>& patterns);
