#pragma once

#include "browser/viewer/MetaDataEditBaseFrame.h"

#include <QModelIndex>

class QStandardItemModel;
class QTextEdit;

// A plain text field of several lines (description, user comment).
class MetaDataEditTextFrame : public MetaDataEditBaseFrame {
    Q_OBJECT
public:
    explicit MetaDataEditTextFrame(const QString& title, QWidget* parent = nullptr);

    int kind() const override { return 2; }
    bool isModified() const override;
    QVariant value() const override;
    void modeChanged(int mode) override;
    void showMoreMenu() override;
    void setValues(const QVariantMap& values) override;

    bool isMultiple() const { return m_multiple; }
    QString loadedText() const { return m_loaded; }
    QStandardItemModel* valueModel() const { return m_model; }
    QTextEdit* editText() const { return m_edit; }
    QTextEdit* readOnlyText() const { return m_readOnly; }

public slots:
    void onListDoubleClicked(const QModelIndex& index);
    void onListButtonClicked();

private:
    QStandardItemModel* m_model = nullptr;
    QString m_loaded;
    bool m_multiple = false;
    QTextEdit* m_edit = nullptr;
    QTextEdit* m_readOnly = nullptr;
};
