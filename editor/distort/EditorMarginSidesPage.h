#pragma once

#include "editor/distort/MarginPageSupport.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QPoint>
#include <QVariantMap>

class CoIconButton;
class CoSliderBox;
class FilterWorker;
class QGridLayout;

// A page that grows the canvas by four margins, in pixels or percent, the first row setting
// all four at once. Every change previews on the full-size photo; the editor's objects move
// with the photo while the canvas grows, and go back on cancel.
class EditorMarginSidesPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    // Slider indexes of the margin rows.
    enum Side { AllSides = 0, Top, Bottom, Left, Right, SideCount };

    // The page owns worker.
    EditorMarginSidesPage(EditorArea* area, QWidget* parent, FilterWorker* worker);
    ~EditorMarginSidesPage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    void refreshPreview() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QPoint centreShift() const { return m_shift.offset(); }
    CoSliderBox* pixelSlider(int side) const { return m_pixel[side]; }
    CoSliderBox* percentSlider(int side) const { return m_percent[side]; }

public slots:
    void onSliderTemporaryChanged();
    void onValueChanged();
    void onButtonClicked();

protected:
    static CoSliderBox* makeSlider(QWidget* parent, const QString& label, const QString& unit, int maximum);
    static CoIconButton* makeUnitSwitch(QWidget* parent, bool checked);
    // The five margin rows under row 0 of grid, wired to the page.
    void addSideRows(QGridLayout* grid, QWidget* parent);
    // Compare, cancel and apply; cancel and apply wired to onButtonClicked.
    void addPageButtons();
    // Sets every margin to 0; the caller blocks the signals.
    void clearSides();
    // The unit and the margins of stored parameters; the caller blocks the signals.
    void loadSides(const QVariantMap& parameters);
    // "marginPercent" and the four margins as the unit switch chooses.
    void writeSides(ActionProperty* property) const;
    virtual void updateUnitVisibility();
    // A value of the page's own controls has changed, before the preview is asked for.
    virtual void ownValueChanged(QObject* from) { Q_UNUSED(from); }
    // A button other than cancel and apply, while no run is in flight.
    virtual void ownButtonClicked(QObject* from) { Q_UNUSED(from); }

    CoIconButton* m_unit = nullptr;
    CoSliderBox* m_pixel[SideCount] = {};
    CoSliderBox* m_percent[SideCount] = {};
    MarginObjectShift m_shift;

private:
    void copyToSides(CoSliderBox** sliders, int value);

    FilterWorker* m_worker = nullptr;
    QImage m_result;
};
