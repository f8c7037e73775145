#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QVariantMap>

// The resize list: "#", the file name, its pixel size and the size the resize parameters give
// it. Sizes are read from the file headers when files come in.
class BatchResizeListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit BatchResizeListModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int insertFiles(const QStringList& paths, int row, int* first, int* last);
    void setParameters(const QVariantMap& parameters);
    QVariantMap parameters() const { return m_parameters; }
    QSize originalSize(int row) const;
    QSize newSize(int row) const;

private:
    struct Row {
        QString folder;
        QString name;
        QSize originalSize;
        QSize newSize;
    };
    void updateNewSizes();

    QList<Row> m_rows;
    QVariantMap m_parameters;
};
