#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <deque>
#include <vector>

template <typename Key>
class CoReferenceManager;

// A counted handle to a shared entry of a CoReferenceManager. Copies count one more user,
// destruction one less; two handles refer to the same entry when index and manager match.
template <typename Key>
class CoReference {
public:
    CoReference() = default;
    // Defined per key type (CoImageStringKey: a handle for an image file path).
    explicit CoReference(const QString& key);
    CoReference(const CoReference& other)
        : m_index(other.m_index)
        , m_manager(other.m_manager)
    {
        if (m_manager)
            m_manager->retain(m_index);
    }
    CoReference& operator=(const CoReference& other)
    {
        if (&other == this || (other.m_index == m_index && other.m_manager == m_manager))
            return *this;
        if (m_manager)
            m_manager->release(m_index);
        m_index = other.m_index;
        m_manager = other.m_manager;
        if (m_manager)
            m_manager->retain(m_index);
        return *this;
    }
    virtual ~CoReference() { release(); }

    bool isNull() const { return m_manager == nullptr; }
    quint32 index() const { return m_index; }
    CoReferenceManager<Key>* manager() const { return m_manager; }
    bool operator==(const CoReference& other) const
    {
        return m_index == other.m_index && m_manager == other.m_manager;
    }
    bool operator!=(const CoReference& other) const { return !(*this == other); }

    // Defined per key type.
    QImage image() const;

private:
    friend class CoReferenceManager<Key>;
    void release()
    {
        if (m_manager)
            m_manager->release(m_index);
    }

    quint32 m_index = 0;
    CoReferenceManager<Key>* m_manager = nullptr;
};

// Owns the entries behind the handles of one key type. A freed slot keeps its key (and what the
// key's module caches for it) until the slot is reused for another key, most recently freed
// first.
template <typename Key>
class CoReferenceManager {
public:
    virtual ~CoReferenceManager();

    static CoReferenceManager* instance();

    // Stores the owned key in a slot; with a handle, the handle refers to it with count 1.
    void add(Key* key, CoReference<Key>* handle, int id);
    // One handle less. A release at count 0 is refused and logged: a counting fault elsewhere
    // must not take the program down from a destructor.
    void release(quint32 index);
    void retain(quint32 index);

    int count(quint32 index) const;
    int idAt(quint32 index) const;
    Key* keyAt(quint32 index) const;
    // The first entry holding the id, -1 when none.
    int indexOfId(int id) const;
    int size() const { return int(m_entries.size()); }

    CoReferenceManager();

private:
    struct Entry {
        int count = 0;
        Key* key = nullptr;
        int id = 0;
    };
    std::vector<Entry*> m_entries;
    // Used as a stack: the most recently freed slot is reused first.
    std::deque<quint32> m_free;
};

template <typename Key>
CoReferenceManager<Key>::CoReferenceManager()
{
    m_entries.reserve(10);
}

template <typename Key>
CoReferenceManager<Key>::~CoReferenceManager()
{
    for (Entry* entry : m_entries) {
        if (entry->key) {
            if (entry->key->releaseHook)
                entry->key->releaseHook(entry->key);
            delete entry->key;
        }
        delete entry;
    }
}

template <typename Key>
void CoReferenceManager<Key>::add(Key* key, CoReference<Key>* handle, int id)
{
    if (handle && handle->m_manager == this) {
        release(handle->m_index);
        handle->m_manager = nullptr;
    }
    while (!m_free.empty()) {
        const quint32 index = m_free.back();
        m_free.pop_back();
        if (index >= m_entries.size())
            continue;
        Entry* entry = m_entries[index];
        if (entry->count != 0)
            continue; // revived after it was freed
        if (entry->key) {
            if (entry->key->releaseHook)
                entry->key->releaseHook(entry->key);
            delete entry->key;
        }
        entry->key = key;
        entry->id = id;
        if (handle) {
            handle->m_index = index;
            handle->m_manager = this;
            entry->count = 1;
        }
        return;
    }
    auto* entry = new Entry;
    entry->key = key;
    entry->id = id;
    m_entries.push_back(entry);
    if (handle) {
        handle->m_index = quint32(m_entries.size() - 1);
        handle->m_manager = this;
        entry->count = 1;
    }
}

void coReferenceUnderflow(quint32 index);

template <typename Key>
void CoReferenceManager<Key>::release(quint32 index)
{
    if (index >= m_entries.size() || m_entries[index]->count <= 0) {
        coReferenceUnderflow(index);
        return;
    }
    Entry* entry = m_entries[index];
    if (--entry->count == 0)
        m_free.push_back(index);
}

template <typename Key>
void CoReferenceManager<Key>::retain(quint32 index)
{
    if (index < m_entries.size())
        ++m_entries[index]->count;
}

template <typename Key>
int CoReferenceManager<Key>::count(quint32 index) const
{
    return index < m_entries.size() ? m_entries[index]->count : 0;
}

template <typename Key>
int CoReferenceManager<Key>::idAt(quint32 index) const
{
    return index < m_entries.size() ? m_entries[index]->id : 0;
}

template <typename Key>
Key* CoReferenceManager<Key>::keyAt(quint32 index) const
{
    return index < m_entries.size() ? m_entries[index]->key : nullptr;
}

template <typename Key>
int CoReferenceManager<Key>::indexOfId(int id) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->id == id)
            return int(i);
    }
    return -1;
}
