#pragma once

#include "browser/viewer/MetaDataLoadDialog.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class MetaTimeEditItemModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTreeView;

// Corrects the capture time of one or more files: typed directly for one file; for several,
// shifted by the difference set on the first file, or set to one time stepping by an interval.
// Times are clock times without a zone, so a shift moves every file by the same clock amount.
class MetaTimeEditDialog : public MetaDataLoadDialog {
    Q_OBJECT
public:
    explicit MetaTimeEditDialog(QWidget* parent = nullptr);

    bool exec(const QList<QString>& files);
    void getResult(QList<QString>& files, QVariantList& dates, QVariantMap& parameters) const;

    // "0 days, 1 hour, 0 minutes, 0 seconds" for a difference in milliseconds.
    static QString differenceText(qint64 milliseconds);

    MetaTimeEditItemModel* model() const { return m_model; }
    QFrame* singleFrame() const { return m_singleFrame; }
    QFrame* multiFrame() const { return m_multiFrame; }
    QDateTimeEdit* singleCorrectedEdit() const { return m_singleCorrected; }
    QDateTimeEdit* shiftCorrectedEdit() const { return m_shiftCorrected; }
    QDateTimeEdit* setTimeEdit() const { return m_setTime; }
    QRadioButton* shiftRadio() const { return m_shiftRadio; }
    QRadioButton* setRadio() const { return m_setRadio; }
    QCheckBox* intervalCheckBox() const { return m_intervalCheck; }
    QSpinBox* intervalSpinBox() const { return m_intervalSpin; }
    QComboBox* unitComboBox() const { return m_unitCombo; }
    QLabel* differenceLabel() const { return m_differenceLabel; }
    QLabel* commentLabel() const { return m_commentLabel; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

signals:
    void loadRequested(QList<QString> fileList);
    void workerFinished();

public slots:
    void onProgressChanged(int progress);
    void onLoadFinished(QVariantList list);
    void onValueChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QDateTimeEdit* makeTimeEdit(QWidget* parent);
    void fitColumns();

    MetaTimeEditItemModel* m_model = nullptr;
    bool m_includeDateTime = true;

    QFrame* m_singleFrame = nullptr;
    QDateTimeEdit* m_singleOriginal = nullptr;
    QDateTimeEdit* m_singleCorrected = nullptr;
    QCheckBox* m_singleTiffCheck = nullptr;
    QFrame* m_multiFrame = nullptr;
    QRadioButton* m_shiftRadio = nullptr;
    QFrame* m_shiftPanel = nullptr;
    QDateTimeEdit* m_shiftOriginal = nullptr;
    QDateTimeEdit* m_shiftCorrected = nullptr;
    QLabel* m_differenceLabel = nullptr;
    QLabel* m_commentLabel = nullptr;
    QRadioButton* m_setRadio = nullptr;
    QButtonGroup* m_radioGroup = nullptr;
    QFrame* m_setPanel = nullptr;
    QDateTimeEdit* m_setTime = nullptr;
    QCheckBox* m_intervalCheck = nullptr;
    QFrame* m_intervalFrame = nullptr;
    QSpinBox* m_intervalSpin = nullptr;
    QComboBox* m_unitCombo = nullptr;
    QCheckBox* m_multiTiffCheck = nullptr;
    QTreeView* m_list = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
