/*
 * Declares a page whose edits live in a 9 x 4 table, while the widgets show one row of it at a
 * time. The private helpers keep table, sliders and buttons in step and start the runs.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterSelectiveColorWorker;
class QButtonGroup;
class QComboBox;
class QRadioButton;

// The "Selective Color" page: cyan, magenta, yellow and black in nine colour ranges, relative or
// absolute, mixed over the photo by an amount.
class EditorPropertySelectiveColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    // Sizes the table and is also saved in the property as "channel", so a change would make
    // loadValues() pass over the inks of maps saved before.
    enum { ChannelCount = 9 };

    explicit EditorPropertySelectiveColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySelectiveColor() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QComboBox* channelBox() const { return m_channelBox; }
    // 0 cyan, 1 magenta, 2 yellow, 3 black.
    CoSliderBox* inkBox(int ink) const { return m_inks[qBound(0, ink, 3)]; }
    CoSliderBox* amountBox() const { return m_amount; }
    QRadioButton* relativeButton() const { return m_relative; }
    QRadioButton* absoluteButton() const { return m_absolute; }
    // Gives -1 when no ink is set in any range.
    int firstModifiedChannel() const;

public slots:
    void onChannelButtonClicked(int index);
    void onGroupButtonClicked(int id);
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();

private:
    void syncSliders(int channel);
    bool updateButtons();
    void resetValues();
    void loadValues(const QVariantMap& parameters);
    void processNow();

    QComboBox* m_channelBox = nullptr;
    // These show the row of the range chosen in m_channelBox, not the whole edit.
    CoSliderBox* m_inks[4] = {nullptr, nullptr, nullptr, nullptr};
    CoSliderBox* m_amount = nullptr;
    QButtonGroup* m_method = nullptr;
    QRadioButton* m_relative = nullptr;
    QRadioButton* m_absolute = nullptr;
    // Rows follow the combo box and columns follow inkBox(). Values are whole numbers from -100 to
    // 100, and 0 means no change.
    int m_values[ChannelCount][4] = {};
    // Owned by the page and deleted in its destructor after stopRuns().
    FilterSelectiveColorWorker* m_worker = nullptr;
    QImage m_result;
};
