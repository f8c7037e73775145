#pragma once

#include "image/save/SaveConfig.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPair>
#include <QStringList>

class QMimeData;

// The rename list: "#", the present name and the name the naming settings give. The names are
// recomputed from the model's own copy of the naming whenever files come in or it changes.
class BatchRenameListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit BatchRenameListModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int insertFiles(const QStringList& paths, int row, int* first, int* last);
    int insertMimeData(const QMimeData* data, int row, int* first, int* last);
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    void clear();

    void setSaveNameConfig(const SaveNameConfig& config);
    SaveNameConfig saveNameConfig() const { return m_config; }
    // (folder/original name, folder/new name) for every row, in row order.
    QList<QPair<QString, QString>> renamePairs() const;
    QString newName(int row) const;

    int rowOf(const QString& path) const;
    void setRenamed(const QString& path, bool renamed);
    void removeRenamed();

private:
    struct Row {
        QString folder;
        QString path;
        QString name;
        QString newName;
        qint64 takenTime = 0;
        qint64 fileTime = 0;
        bool renamed = false;
    };
    void updateNewNames();

    QList<Row> m_rows;
    SaveNameConfig m_config;
};
