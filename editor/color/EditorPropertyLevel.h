#pragma once

#include "editor/filter/Histogram.h"
#include "editor/shell/pages/EditorPropertyWidget.h"

class CoIconButton;
class EditorLevelFrame;
class FilterHistogramWorker;
class FilterLevelWorker;
class QButtonGroup;

// The "Levels" page: the levels editor over the source histogram, which the page measures
// before its first preview, with channel boxes and per-channel undo and redo.
class EditorPropertyLevel : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLevel(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLevel() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    EditorLevelFrame* levelFrame() const { return m_levelFrame; }
    QButtonGroup* channelGroup() const { return m_channelGroup; }
    CoIconButton* undoButton() const { return m_undoButton; }
    CoIconButton* redoButton() const { return m_redoButton; }
    bool isHistogramPending() const { return m_histogramPending; }
    const Histogram& measuredHistogram() const { return m_histogram; }

private slots:
    void onChannelButtonClicked(QAbstractButton* button);
    void onLevelChanged();
    void onLevelStateChanged(int channel, int undoCount, int redoCount, bool canReset);
    void onButtonClicked();

private:
    ActionProperty histogramProperty();

    EditorLevelFrame* m_levelFrame = nullptr;
    QButtonGroup* m_channelGroup = nullptr;
    CoIconButton* m_undoButton = nullptr;
    CoIconButton* m_redoButton = nullptr;
    Histogram m_histogram;
    bool m_histogramPending = false;
    QImage m_result;
    FilterLevelWorker* m_levelWorker = nullptr;
    FilterHistogramWorker* m_histogramWorker = nullptr;
};
