#pragma once

// The [image] texts of the English file as a translator for the reader's own context only, so a
// test reads a refusal in the words the user sees.
#include "TestSupport.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QTranslator>

namespace TestSupport {

struct ImageTexts : QTranslator {
    QHash<QString, QString> texts;
    QString translate(const char* context, const char* key, const char*, int) const override
    {
        return qstrcmp(context, "IMG::Image") == 0 ? texts.value(QString::fromUtf8(key)) : QString();
    }
    bool isEmpty() const override { return false; }
    // False when the English file cannot be opened.
    bool load()
    {
        QFile ini(sourceDir() + QStringLiteral("/resources/res/lang/en.ini"));
        if (!ini.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        QString section;
        for (const QString& line : QString::fromUtf8(ini.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            else if (section == QLatin1String("image") && line.contains(QLatin1String(" = ")))
                texts.insert(QStringLiteral("image/") + line.section(QStringLiteral(" = "), 0, 0),
                             line.section(QStringLiteral(" = "), 1));
        }
        return true;
    }
};

} // namespace TestSupport
