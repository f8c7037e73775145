#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class CoSliderBox;
class FilterWorker;
class QButtonGroup;

// A page of one filter with a list of types and an "amount" starting at 50; every committed
// change runs the worker on the full-size photo.
class EditorTypeAmountPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    struct Setup {
        QString actionName;
        // Language key of the recorded action's text.
        const char* textKey = "";
        // The radio buttons' texts, type 0 first.
        QStringList typeNames;
        // The amount slider's minimum, maximum and, with three numbers, its middle stop between.
        QList<double> amountRange;
    };

    // The page owns worker.
    EditorTypeAmountPage(EditorArea* area, QWidget* parent, FilterWorker* worker, const Setup& setup);
    ~EditorTypeAmountPage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* amountBox() const { return m_amount; }
    QButtonGroup* typeGroup() const { return m_types; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    FilterWorker* m_worker;
    QString m_actionName;
    const char* m_textKey = "";
    QButtonGroup* m_types = nullptr;
    CoSliderBox* m_amount = nullptr;
    QImage m_result;
};
