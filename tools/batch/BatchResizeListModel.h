#pragma once

#include "tools/batch/BatchFlatListModel.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <QVariantMap>

// The resize list: "#", the file name, its pixel size and the size the resize parameters give
// it. Sizes are read from the file headers when files come in.
class BatchResizeListModel : public BatchFlatListModel {
    Q_OBJECT
public:
    explicit BatchResizeListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int insertFiles(const QStringList& paths, int row, int* first, int* last);
    void setParameters(const QVariantMap& parameters);
    QVariantMap parameters() const { return m_parameters; }
    QSize originalSize(int row) const;
    QSize newSize(int row) const;

protected:
    int listSize() const override { return m_rows.size(); }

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
