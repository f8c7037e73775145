#pragma once

#include "browser/viewer/MetaDataEditBaseFrame.h"

#include <QModelIndex>

class QStandardItemModel;

// A field whose value is one string (the line and text fields): the values found in the files,
// the more list with "add" and replace, and the read-only text outside the edit mode. The
// subclass owns the two editors and says how "add" joins a picked value.
class MetaDataEditStringFrame : public MetaDataEditBaseFrame {
    Q_OBJECT
public:
    QVariant value() const override;
    void modeChanged(int mode) override;
    void showMoreMenu() override;
    void setValues(const QVariantMap& values) override;

    QString loadedText() const { return m_loaded; }
    QStandardItemModel* valueModel() const { return m_model; }

public slots:
    void onListDoubleClicked(const QModelIndex& index);
    void onListButtonClicked();

protected:
    explicit MetaDataEditStringFrame(const QString& title, QWidget* parent = nullptr);

    bool editorDiffers() const override;

    virtual QWidget* editorWidget() const = 0;
    virtual QWidget* readOnlyWidget() const = 0;
    virtual QString editorText() const = 0;
    virtual void setEditorText(const QString& text) = 0;
    virtual void setReadOnlyText(const QString& text) = 0;
    // "add" on a field that already holds text (trimmed, not empty).
    virtual QString joinPicked(const QString& text, const QString& picked) const = 0;

private:
    QStandardItemModel* m_model = nullptr;
    QString m_loaded;
};
