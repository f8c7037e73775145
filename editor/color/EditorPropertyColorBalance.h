/*
 * Declares a page that keeps nine colour shifts in one table and shows them three at a time. The
 * accessors give out the page's own widgets and values, and the worker and last result stay with
 * the page between runs.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class CoTabWidget;
class FilterColorBalanceWorker;
class QCheckBox;

// The "ColorBalance" page: cyan/red, magenta/green and yellow/blue for shadows, midtones and
// highlights, one tab per tone range, and the preserve-luminosity check box.
class EditorPropertyColorBalance : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorBalance(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorBalance() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoTabWidget* tabs() const { return m_tabs; }
    CoSliderBox* redBox() const { return m_boxes[0]; }
    CoSliderBox* greenBox() const { return m_boxes[1]; }
    CoSliderBox* blueBox() const { return m_boxes[2]; }
    QCheckBox* preserveBox() const { return m_preserve; }
    // Value of a channel (0 red, 1 green, 2 blue) in a tone range (0 shadows .. 2 highlights).
    int value(int range, int channel) const { return m_values[range][channel]; }

public slots:
    void onTabSelected(int id);
    void onSliderBoxValueChanged();
    void onButtonClicked();

private:
    // True when at least one of the nine shifts is not zero.
    bool hasChanges() const;
    // Returns hasChanges(), and at neutral values also restores the source image as the result.
    bool updateButtons();
    // Copies one row of m_values into the boxes without triggering their slot.
    void syncSliders(int range);
    void resetValues();

    CoTabWidget* m_tabs = nullptr;
    CoSliderBox* m_boxes[3] = {nullptr, nullptr, nullptr};
    QCheckBox* m_preserve = nullptr;
    // Owned by the page and deleted in the destructor after the runs have stopped.
    FilterColorBalanceWorker* m_worker = nullptr;
    // Indexed [range][channel], while the saved keys name the channel first.
    int m_values[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    QImage m_result;
};
