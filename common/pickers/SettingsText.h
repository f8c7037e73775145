#pragma once

#include <QLatin1String>
#include <QString>
#include <QUrl>

#include <utility>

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

// The last few values met, each beside what was made from it, for work done again and again
// on values mostly alike (an object's save writes a dozen brushes, its load reads as many, most
// of them the defaults). Kept per thread: the values themselves are not shared between threads.
template <typename Key, typename Made>
class RecentlyMade {
public:
    // What was kept for a key `same` accepts, or null.
    template <typename Same>
    const Made* find(Same same) const
    {
        for (const Entry& entry : m_entries)
            if (entry.filled && same(entry.key))
                return &entry.made;
        return nullptr;
    }

    const Made& keep(Key key, Made made)
    {
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % Size;
        entry.key = std::move(key);
        entry.made = std::move(made);
        entry.filled = true;
        return entry.made;
    }

private:
    static constexpr int Size = 4;
    struct Entry {
        Key key;
        Made made;
        bool filled = false;
    };
    Entry m_entries[Size];
    int m_next = 0;
};

// The texts written from values, and the values read from texts.
template <typename Value>
using WrittenTexts = RecentlyMade<Value, QString>;
template <typename Value>
using ReadTexts = RecentlyMade<QString, Value>;
