#pragma once

#include "browser/viewer/MetaDataLoadDialog.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

class MetaDataEditBaseFrame;
class QDialogButtonBox;
class QLabel;

// Edits eight metadata fields of one or many files. The files are read on a worker thread and
// their values merged per field; the dialog writes nothing and hands back the changed fields.
class MetaDataEditDialog : public MetaDataLoadDialog {
    Q_OBJECT
public:
    explicit MetaDataEditDialog(QWidget* parent = nullptr);

    int exec(const QList<QString>& files);
    // Field name to new value, for the fields whose frame is modified.
    QVariantMap changedValues() const;

    MetaDataEditBaseFrame* frame(const QString& fieldName) const { return m_frames.value(fieldName); }
    QLabel* countLabel() const { return m_countLabel; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

signals:
    void loadRequested(QList<QString> fileList, QList<QString> exifIdList);
    void workerFinished();

public slots:
    void onProgressChanged(int progress);
    void onLoadFinished(QVariantMap result);
    void onUpdateApplyButton();

protected:

private:
    QLabel* m_countLabel = nullptr;
    QList<QPair<QString, int>> m_fields;
    QHash<QString, MetaDataEditBaseFrame*> m_frames;
    QDialogButtonBox* m_buttonBox = nullptr;
};
