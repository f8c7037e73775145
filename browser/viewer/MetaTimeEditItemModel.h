#pragma once

#include <QAbstractItemModel>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantList>

// One file of the capture time dialog.
struct MetaTimeEditItem {
    QString path;
    QString name;
    QDateTime original;
    QDateTime corrected;
};

// The files of the capture time dialog: name, original and corrected time. The corrected
// times are always recomputed as a whole by applyTime, never edited cell by cell.
class MetaTimeEditItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit MetaTimeEditItemModel(QObject* parent = nullptr);
    ~MetaTimeEditItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    void clear();
    // Each element a QPair<QString, QDateTime> (path, capture time).
    void appendItems(const QVariantList& items);
    // Shift: every file moves by the first file's distance to time. Otherwise the first file
    // gets time and each next one the previous one's plus interval. True when any time changed.
    bool applyTime(const QDateTime& time, bool shift, qint64 interval);

    const QList<MetaTimeEditItem*>& items() const { return m_items; }

private:
    QList<MetaTimeEditItem*> m_items;
    QLocale m_locale;
    QString m_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
};
