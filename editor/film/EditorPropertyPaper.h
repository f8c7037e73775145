#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QString>
#include <QVector>

class CoSliderBox;
class FilterPaperWorker;
class QComboBox;

// One paper picture of the resource folder.
struct PaperEntry {
    // Lower-case complete base name, shown in the combo box.
    QString name;
    QString path;
    // Neutral red level: the number after the name's last "-", 128 without one.
    int base = 128;
};

// The "Paper" page: one of the paper pictures of the resource tree laid over the photo as
// luminance grain, with its amount and the neutral level of the paper.
class EditorPropertyPaper : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyPaper(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyPaper() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // The entry a paper file lists as.
    static PaperEntry paperEntry(const QString& path);

    QImage resultImage() const { return m_result; }
    const QVector<PaperEntry>& papers() const { return m_papers; }
    QComboBox* paperCombo() const { return m_paper; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* baseBox() const { return m_base; }
    FilterPaperWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    // Fills the list once per page; true when this call filled it.
    bool listPapers();
    void applyPaperBase();

    FilterPaperWorker* m_worker;
    QComboBox* m_paper = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_base = nullptr;
    QVector<PaperEntry> m_papers;
    bool m_listed = false;
    QImage m_result;
};
