/*
 * Declares a page that turns four type buttons, a check box and a slider into noise runs, keeping
 * the last finished image for the preview and for applying. The page owns the worker, while the
 * controls belong to Qt's parent tree.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterNoiseWorker;
class QButtonGroup;
class QCheckBox;
class QRadioButton;

// The "Add Noise" page: the noise type, one noise value for all channels, and the amount.
class EditorPropertyNoise : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyNoise(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyNoise() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    void refreshPreview() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    FilterNoiseWorker* worker() const { return m_worker; }
    QButtonGroup* typeGroup() const { return m_group; }
    // Unlike the other accessors, this one checks its argument and can return null.
    QRadioButton* typeButton(int type) const;
    QCheckBox* monoBox() const { return m_mono; }
    CoSliderBox* amountBox() const { return m_amount; }

public slots:
    void onParameterChanged();
    void onButtonClicked();

private:
    // Deleted by the destructor after the runs have stopped, so a pointer taken from worker() must
    // not be kept longer than the page.
    FilterNoiseWorker* m_worker;
    QButtonGroup* m_group = nullptr;
    // Indexed by noise type, with the same numbers as the ids in m_group.
    QRadioButton* m_buttons[4] = {};
    QCheckBox* m_mono = nullptr;
    CoSliderBox* m_amount = nullptr;
    QImage m_result;
};
