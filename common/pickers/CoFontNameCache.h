#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// A family's name in the user's language, looked up by its English name. Filled once when the
// application-wide instance is made; GUI thread only.
class CoFontNameCache : public QObject {
    Q_OBJECT
public:
    using NameSource = QHash<QString, QString> (*)();

    static CoFontNameCache* instance();
    // The localized name when there is a non-empty one, else the family itself.
    static QString displayName(const QString& family);

    // Replaces where the names come from (fontconfig by default) and reloads them.
    static void setNameSource(NameSource source);

    void loadLocalizedNames();
    const QHash<QString, QString>& localizedNames() const { return m_localizedNames; }

private:
    explicit CoFontNameCache(QObject* parent);
    QHash<QString, QString> m_localizedNames;
};
