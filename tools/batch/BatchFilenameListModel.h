#pragma once

#include "tools/batch/BatchFlatListModel.h"

#include <QStringList>

class QMimeData;

// The numbered file list of the batch dialogs: "#" and the file name; the user role gives the
// path. Video and audio files are left out.
class BatchFilenameListModel : public BatchFlatListModel {
    Q_OBJECT
public:
    explicit BatchFilenameListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int insertFiles(const QStringList& paths, int row, int* first, int* last);
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    void clear();
    QStringList fileList() const;
    static QStringList filesFromMimeData(const QMimeData* data);

protected:
    int listSize() const override { return m_rows.size(); }

private:
    struct Row {
        QString path;
        QString name;
    };
    QList<Row> m_rows;
};
