#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QStringList>

// Font families as rows: display role the name in the user's language, user role the family
// as the font system knows it. Sorted by display name.
class CoFontModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CoFontModel(QObject* parent = nullptr);

    // The installed families, without private ones (a leading ".") and "=" aliases.
    void loadSystemFonts();
    // As loadSystemFonts, from the given list of installed families.
    void loadFontFamilies(const QStringList& installed);
    // Exactly the given names (blank ones dropped).
    void setFamilies(const QStringList& families);
    QModelIndex indexOf(const QString& family) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void rowUpdated(QModelIndex index);

public slots:
    void onFontPathCached(QString name, QPainterPath path);

private:
    void append(const QString& family);
    void sortEntries();

    // (family, display name)
    QList<QPair<QString, QString>> m_entries;
};
