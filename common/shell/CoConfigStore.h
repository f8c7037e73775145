#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSqlQuery;
class QTimer;

// The one settings store of the application ("config.sqlite" in the application data folder).
// Keys are "Category/Name", case-insensitive. Reads come from a cache; writes are cached and
// flushed every 15 s and when the store is destroyed. Listeners get a queued call of their
// invokable slot configChanged(QString key, QVariant value).
class CoConfigStore : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        QVariant value;
        bool dirty = false;
    };

    static QVariant value(const QString& key, const QVariant& defaultValue = QVariant());
    static QString stringValue(const QString& key, const QString& defaultValue = QString());
    static int intValue(const QString& key, int defaultValue = 0);
    static unsigned int uintValue(const QString& key, unsigned int defaultValue = 0);
    static double doubleValue(const QString& key, double defaultValue = 0.0);
    static QVariantMap mapValue(const QString& key, const QVariantMap& defaultValue = QVariantMap());

    static bool setValue(const QString& key, const QVariant& value);
    static bool setMapValue(const QString& key, const QVariantMap& map);

    static void addListener(const QString& key, QObject* listener);
    static void linkKeys(const QString& firstKey, const QString& secondKey);
    static bool reset();

    // Writes every dirty value now (normally done by the 15 s timer and at destruction).
    static void flushNow();

    ~CoConfigStore() override;

private slots:
    void onTimeout();
    void onListenerDestroyed();

private:
    explicit CoConfigStore(QObject* parent);
    static CoConfigStore* instance();

    bool lookup(const QString& key, QVariant* value);
    QVariant readValue(const QString& key, bool* found);
    bool writeValue(const QString& key, const QVariant& value);
    bool store(const QString& key, const QVariant& value);
    void notifyAndCache(const QString& key, const QVariant& value);
    void flush();

    QSqlDatabase m_db;
    // The read statement, parsed once per connection: every page's first read of a key runs it.
    std::unique_ptr<QSqlQuery> m_read;
    QHash<QString, Entry> m_cache;
    QHash<QString, QStringList> m_links;
    QHash<QString, QList<QObject*>> m_listeners;
    QTimer* m_timer = nullptr;
};
