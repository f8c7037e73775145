#pragma once

#include "image/save/SaveConfig.h"
#include "tools/batch/BatchFlatListModel.h"

#include <QList>
#include <QPair>
#include <QStringList>

class QMimeData;

// The rename list: "#", the present name and the name the naming settings give. The names are
// recomputed from the model's own copy of the naming whenever files come in or it changes.
class BatchRenameListModel : public BatchFlatListModel {
    Q_OBJECT
public:
    explicit BatchRenameListModel(QObject* parent = nullptr);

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

protected:
    int listSize() const override { return m_rows.size(); }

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
