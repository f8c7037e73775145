#pragma once

#include <QAbstractItemModel>
#include <QStringList>

class QMimeData;

// The numbered file list of the batch dialogs: "#" and the file name; the user role gives the
// path. Video and audio files are left out.
class BatchFilenameListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit BatchFilenameListModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int insertFiles(const QStringList& paths, int row, int* first, int* last);
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    void clear();
    QStringList fileList() const;
    static QStringList filesFromMimeData(const QMimeData* data);

private:
    struct Row {
        QString path;
        QString name;
    };
    QList<Row> m_rows;
};
