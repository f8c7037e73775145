#pragma once

#include "browser/viewer/MetaDataEditBaseFrame.h"

#include <QModelIndex>
#include <QPoint>

class DpiComboBox;
class QStandardItemModel;

// The resolution field: horizontal and vertical dots per inch, "none" (0) on top.
class MetaDataEditDpiFrame : public MetaDataEditBaseFrame {
    Q_OBJECT
public:
    explicit MetaDataEditDpiFrame(const QString& title, QWidget* parent = nullptr);

    int kind() const override { return 4; }
    void setSingleFile(bool single) override;
    QVariant value() const override;
    void modeChanged(int mode) override;
    void showMoreMenu() override;
    void setValues(const QVariantMap& values) override;

    QPoint loadedResolution() const { return m_loaded; }
    QStandardItemModel* valueModel() const { return m_model; }
    DpiComboBox* xComboBox() const { return m_x; }
    DpiComboBox* yComboBox() const { return m_y; }

public slots:
    void onDpiChanged(int dpi);
    void onListViewClicked(const QModelIndex& index);

protected:
    bool editorDiffers() const override;

private:
    QStandardItemModel* m_model = nullptr;
    QPoint m_loaded;
    QFrame* m_resolutionFrame = nullptr;
    DpiComboBox* m_x = nullptr;
    DpiComboBox* m_y = nullptr;
    // What the choosers showed after loading: a stored resolution they have no entry for
    // (254 shown as 240) is not a change until the user picks another value.
    QPoint m_shown;
};
