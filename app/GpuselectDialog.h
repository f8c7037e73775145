#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// Which GPU device the filter kernels use. Nothing is stored until saveSelection().
class GpuselectDialog : public CoDialog {
    Q_OBJECT
public:
    explicit GpuselectDialog(QWidget* parent = nullptr);
    // For a given description (tests, or a caller that enumerated already).
    GpuselectDialog(const QVariantMap& devices, QWidget* parent);

    // The number of GPU devices; a stored choice that matches none becomes the first GPU.
    int loadSelection();
    void checkSelected();
    void saveSelection();

    QVariantMap selection() const { return m_selection; }

public slots:
    void onChanged(bool checked);
    void onInfo();

private:
    void build();

    QVariantMap m_devices;
    QVariantMap m_selection;
    QVariantList m_gpus;
};
