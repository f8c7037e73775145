#pragma once

#include "browser/viewer/MetaDataLoadDialog.h"
#include "image/Exif.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class CoIconButton;
class CoElidedLabel;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QTimer;
class QTreeView;

namespace MetaDataPaste {
class Model;
class Delegate;
} // namespace MetaDataPaste

// Pastes metadata copied from one picture (a small JPEG on the clipboard) into other files:
// 37 fields as check boxes, and a table comparing each target's present value with the value
// that would be pasted. Writes nothing; hands back the checked fields' values.
class MetaDataPasteDialog : public MetaDataLoadDialog {
    Q_OBJECT
public:
    explicit MetaDataPasteDialog(QWidget* parent = nullptr);
    ~MetaDataPasteDialog() override;

    int exec(const QList<QString>& files);
    QVariantMap pasteData() const;

    // The offered field names, in display order.
    static QList<QString> offeredFields();

    QCheckBox* checkBox(const QString& name) const { return m_checkBoxes.value(name); }
    QMap<QString, QCheckBox*> checkBoxes() const { return m_checkBoxes; }
    CoIconButton* previousButton() const { return m_previous; }
    CoIconButton* nextButton() const { return m_next; }
    CoIconButton* checkAllButton() const { return m_checkAll; }
    CoIconButton* checkNoneButton() const { return m_checkNone; }
    CoElidedLabel* fileNameLabel() const { return m_fileName; }
    QLabel* counterLabel() const { return m_counter; }
    QTreeView* tableView() const { return m_table; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    int currentIndex() const { return m_index; }

signals:
    void loadRequested(QList<QString> fileList, QList<QString> exifIdList);
    void workerFinished();

public slots:
    void onProgressChanged(int progress);
    void onLoadFinished(QVariantList list);
    void onButtonClicked();
    void onCheckBoxClicked();
    void onSectionResize(int index, int oldSize, int newSize);
    void onTimeout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrentFile();

    IMG::Exif m_source;
    bool m_hasPastedValue = false;
    QMap<QString, QCheckBox*> m_checkBoxes;
    QVariantList m_results;
    int m_index = 0;
    QList<QString> m_fields;
    QTimer* m_rowTimer = nullptr;
    MetaDataPaste::Model* m_model = nullptr;
    MetaDataPaste::Delegate* m_delegate = nullptr;
    CoIconButton* m_previous = nullptr;
    CoIconButton* m_next = nullptr;
    CoIconButton* m_checkAll = nullptr;
    CoIconButton* m_checkNone = nullptr;
    CoElidedLabel* m_fileName = nullptr;
    QLabel* m_counter = nullptr;
    QTreeView* m_table = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
