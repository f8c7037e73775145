#pragma once

#include "browser/viewer/MetaDataEditBaseFrame.h"

#include <QModelIndex>

class QLineEdit;
class QStandardItemModel;

// A one-line text field (artist, copyright, keywords).
class MetaDataEditLineFrame : public MetaDataEditBaseFrame {
    Q_OBJECT
public:
    explicit MetaDataEditLineFrame(const QString& title, QWidget* parent = nullptr);

    int kind() const override { return 1; }
    bool isModified() const override;
    QVariant value() const override;
    void modeChanged(int mode) override;
    void showMoreMenu() override;
    void setValues(const QVariantMap& values) override;

    bool isMultiple() const { return m_multiple; }
    QString loadedText() const { return m_loaded; }
    QStandardItemModel* valueModel() const { return m_model; }
    QLineEdit* editLine() const { return m_edit; }
    QLineEdit* readOnlyLine() const { return m_readOnly; }

public slots:
    void onListDoubleClicked(const QModelIndex& index);
    void onListButtonClicked();

private:
    QStandardItemModel* m_model = nullptr;
    QString m_loaded;
    bool m_multiple = false;
    QLineEdit* m_edit = nullptr;
    QLineEdit* m_readOnly = nullptr;
};
