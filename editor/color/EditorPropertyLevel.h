/*
 * Declares a page that owns two filter workers and one Histogram, which the measuring run fills
 * and the levels frame displays. The pending flag links the two: while it is set, a preview
 * measures, and once it is cleared, a preview applies the levels.
 */
#pragma once

#include "editor/color/EditorChannelHistoryPage.h"
#include "editor/filter/Histogram.h"

class EditorLevelFrame;
class FilterHistogramWorker;
class FilterLevelWorker;
class QButtonGroup;

// The "Levels" page: the levels editor over the source histogram, which the page measures
// before its first preview, with channel boxes and per-channel undo and redo.
class EditorPropertyLevel : public EditorChannelHistoryPage {
    Q_OBJECT
public:
    explicit EditorPropertyLevel(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLevel() override;

    void activate() override;
    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    EditorLevelFrame* levelFrame() const { return m_levelFrame; }
    QButtonGroup* channelGroup() const { return m_channelGroup; }
    bool isHistogramPending() const { return m_histogramPending; }
    const Histogram& measuredHistogram() const { return m_histogram; }

private slots:
    void onChannelButtonClicked(QAbstractButton* button);
    void onLevelChanged();
    void onLevelStateChanged(int channel, int undoCount, int redoCount, bool canReset);

private:
    // Not const, because the property it builds carries a writable pointer to m_histogram.
    ActionProperty histogramProperty();

    EditorLevelFrame* m_levelFrame = nullptr;
    QButtonGroup* m_channelGroup = nullptr;
    Histogram m_histogram;
    // Starts false and is set by loadActionProperty, so loading has to come before the first
    // preview for the histogram to be measured.
    bool m_histogramPending = false;
    // Both workers are created in the constructor and deleted in the destructor, after the runs
    // have been stopped.
    FilterLevelWorker* m_levelWorker = nullptr;
    FilterHistogramWorker* m_histogramWorker = nullptr;
};
