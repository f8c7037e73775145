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

// The last few texts written, each beside the value it was written from, for values written
// again and again (an object save writes a dozen brushes, most of them alike). Kept per thread:
// the values themselves are not shared between threads.
template <typename Key>
class WrittenTexts {
public:
    // The text kept for a value `same` accepts, or null.
    template <typename Same>
    const QString* find(Same same) const
    {
        for (const Entry& entry : m_entries)
            if (!entry.text.isNull() && same(entry.key))
                return &entry.text;
        return nullptr;
    }

    const QString& keep(Key key, QString text)
    {
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % Size;
        entry.key = std::move(key);
        entry.text = std::move(text);
        return entry.text;
    }

private:
    static constexpr int Size = 4;
    struct Entry {
        Key key;
        QString text;
    };
    Entry m_entries[Size];
    int m_next = 0;
};

// The last few texts read, each beside the value read from it, for texts read again and again
// (an object's load reads a dozen brushes, most of them the defaults). Per thread, as above.
template <typename Value>
class ReadTexts {
public:
    const Value* find(const QString& text) const
    {
        for (const Entry& entry : m_entries)
            if (entry.filled && entry.text == text)
                return &entry.value;
        return nullptr;
    }

    void keep(const QString& text, const Value& value)
    {
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % Size;
        entry.text = text;
        entry.value = value;
        entry.filled = true;
    }

private:
    static constexpr int Size = 4;
    struct Entry {
        QString text;
        Value value;
        bool filled = false;
    };
    Entry m_entries[Size];
    int m_next = 0;
};
