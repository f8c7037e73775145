#pragma once

#include <QLatin1String>
#include <QString>
#include <QUrl>

// Writes the "key=value&key=value" text that brushes and gradients are stored as, entry by entry
// in the caller's order. Keys and plain values are unreserved characters, which percent-encoding
// leaves as they are, so only free text goes through `encoded`.
class SettingsText {
public:
    explicit SettingsText(int reserve) { m_text.reserve(reserve); }

    void entry(QLatin1String key, const QString& value)
    {
        if (!m_text.isEmpty())
            m_text += QLatin1Char('&');
        m_text += key;
        m_text += QLatin1Char('=');
        m_text += value;
    }

    void encoded(QLatin1String key, const QString& value)
    {
        entry(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }

    const QString& text() const { return m_text; }

private:
    QString m_text;
};
