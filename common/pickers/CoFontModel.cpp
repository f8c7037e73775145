/*
 * Fills a sorted list of font families and ties it to the two shared caches. Each family added
 * gets its display name from the name cache and has a placeholder drawing requested from the path
 * cache. Finished font drawings are announced through onFontPathCached(), which only passes on the
 * row; the path it is handed is not kept.
 */
#include "common/pickers/CoFontModel.h"

#include "common/pickers/CoFontNameCache.h"
#include "common/pickers/CoFontPathCache.h"

#include <QFontDatabase>
#include <algorithm>

CoFontModel::CoFontModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // The signal carries a QPainterPath out of the worker thread, and a queued connection can
    // deliver only registered types.
    qRegisterMetaType<QPainterPath>("QPainterPath");
    connect(CoFontPathCache::instance(), &CoFontPathCache::cached, this, &CoFontModel::onFontPathCached,
            Qt::QueuedConnection);
}

void CoFontModel::loadSystemFonts()
{
    const QFontDatabase database;
    QStringList installed;
    for (const QString& family : database.families()) {
        if (!database.isPrivateFamily(family))
            installed << family;
    }
    loadFontFamilies(installed);
}

void CoFontModel::loadFontFamilies(const QStringList& installed)
{
    beginResetModel();
    m_entries.clear();
    for (const QString& family : installed) {
        // fontconfig has no private flag; its hidden families start with ".".
        if (family.startsWith(QLatin1Char('.')) || family.startsWith(QLatin1Char('=')))
            continue;
        append(family);
    }
    sortEntries();
    endResetModel();
}

void CoFontModel::setFamilies(const QStringList& families)
{
    beginResetModel();
    m_entries.clear();
    for (const QString& family : families) {
        if (!family.trimmed().isEmpty())
            append(family);
    }
    sortEntries();
    endResetModel();
}

void CoFontModel::append(const QString& family)
{
    const QString display = CoFontNameCache::displayName(family);
    m_entries.append(qMakePair(family, display));
    CoFontPathCache::instance()->request(family, display);
}

void CoFontModel::sortEntries()
{
    // Plain QString order, so "Zeta" sorts before "alpha"; equal display names keep the order they
    // came in.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
                         return a.second < b.second;
                     });
}

// An exact, case-sensitive search on the family, not on the display name.
QModelIndex CoFontModel::indexOf(const QString& family) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first == family)
            return index(i, 0);
    }
    return QModelIndex();
}

int CoFontModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant CoFontModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_entries.at(index.row()).second;
    if (role == Qt::UserRole)
        return m_entries.at(index.row()).first;
    return QVariant();
}

void CoFontModel::onFontPathCached(QString name, QPainterPath path)
{
    Q_UNUSED(path);
    // The cache is shared by all models, so a family not listed in this one is announced with an
    // invalid index.
    emit rowUpdated(indexOf(name));
}
