#pragma once

#include <QStandardItemModel>

// The two-column model of the metadata tree.
class ImageInfoFrame_Model : public QStandardItemModel {
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;
};
