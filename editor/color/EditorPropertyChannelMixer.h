/*
 * Declares the channel mixer page, which keeps one row of percentages per output and shows a
 * single row at a time in its sliders. Tab and checkbox choose the row, slider changes are written
 * into it, and the whole set goes to the worker as an ActionProperty.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class CoTabWidget;
class FilterChannelMixerWorker;
class QCheckBox;

// The "Channel Mixer" page: each output channel, or one grey, as a weighted sum of red, green
// and blue plus a constant.
class EditorPropertyChannelMixer : public EditorPropertyWidget {
    Q_OBJECT
public:
    // Rows of the matrix: red, green, blue and monochrome outputs.
    enum { Red, Green, Blue, Mono, RowCount };

    explicit EditorPropertyChannelMixer(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyChannelMixer() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void moreButtonToggled(int index, bool on) override;

    QImage resultImage() const { return m_result; }
    CoTabWidget* tabs() const { return m_tabs; }
    // Out-of-range numbers are clamped: -1 gives the red slider and 5 the blue one.
    CoSliderBox* sourceBox(int source) const { return m_sources[qBound(0, source, 2)]; }
    CoSliderBox* constantBox() const { return m_constant; }
    QCheckBox* monochromeBox() const { return m_monochrome; }

public slots:
    void onTabSelected(int id);
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();

private:
    // From red, green, blue, then the constant.
    struct Row {
        // Whole percentages from -200 to 200, the range of the sliders.
        int from[3];
        int constant;
    };
    int selectedRow() const;
    bool isIdentity(int row) const;
    int firstModifiedChannel() const;
    bool changesImage() const;
    void syncSliders();
    // Returns true if the current values change the photo; otherwise it also puts the source back
    // as result and preview.
    bool updateButtons();
    void resetValues();
    void loadValues(const QVariantMap& parameters);

    CoTabWidget* m_tabs = nullptr;
    CoSliderBox* m_sources[3] = {nullptr, nullptr, nullptr};
    CoSliderBox* m_constant = nullptr;
    QCheckBox* m_monochrome = nullptr;
    // Has no initializer; the constructor fills it through resetValues() before anything reads it.
    Row m_rows[RowCount];
    // Owned by the page, whose destructor stops the runs and then deletes it.
    FilterChannelMixerWorker* m_worker = nullptr;
    QImage m_result;
};
