/*
 * Declares a page that joins a curve editor, a channel group and an amount box, and builds on
 * EditorChannelHistoryPage for its undo and redo buttons. The private slots receive what the
 * controls report, and updateButtons settles which buttons can be used.
 */
#pragma once

#include "editor/color/EditorChannelHistoryPage.h"

class CoIconButton;
class CoSliderBox;
class EditorCurveFrame;
class FilterCurveWorker;
class QButtonGroup;

// The "Curves" page: the curve editor with its channel boxes, an amount that weakens the curve,
// per-channel undo and redo, and curve presets.
class EditorPropertyCurve : public EditorChannelHistoryPage {
    Q_OBJECT
public:
    explicit EditorPropertyCurve(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCurve() override;

    void activate() override;
    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    // Starts a run from the curve and amount as they are at the time of the call, so it takes no
    // arguments.
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    EditorCurveFrame* curveFrame() const { return m_curveFrame; }
    QButtonGroup* channelGroup() const { return m_channelGroup; }
    CoSliderBox* amountSlider() const { return m_amount; }
    CoIconButton* loadButton() const { return m_loadButton; }
    CoIconButton* saveButton() const { return m_saveButton; }

private slots:
    void onChannelButtonClicked(QAbstractButton* button);
    void onCurveChanged();
    void onCurveStateChanged(int channel, int undoCount, int redoCount, bool canReset);

private:
    void updateButtons();
    void showChannelHistogram(int channel);

    EditorCurveFrame* m_curveFrame = nullptr;
    QButtonGroup* m_channelGroup = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoIconButton* m_loadButton = nullptr;
    CoIconButton* m_saveButton = nullptr;
    // Created in the constructor and deleted by hand in the destructor, once the runs have
    // stopped; the widgets above are left to their Qt parents.
    FilterCurveWorker* m_worker = nullptr;
};
