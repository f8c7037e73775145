#pragma once

#include "tools/batch/BatchFilenameListModel.h"

// The frame list of the image stacks dialog: the batch file list with its own header texts.
class BatchImageStacksListModel : public BatchFilenameListModel {
    Q_OBJECT
public:
    using BatchFilenameListModel::BatchFilenameListModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
