#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QGradient>
#include <QImage>
#include <QString>

class CoGradientPolyButton;
class CoGradientStyleButton;
class CoIconButton;
class CoSliderBox;
class EditorPointSelectFrame;
class FilterWorker;
class QCheckBox;
class QGridLayout;

// A page laying a colour and opacity ramp (with favourites) over the photo in one of four
// shapes, reversed, turned, sized and centred on a point picked over a small copy of the
// photo, with an opacity. The constructor builds rows 0 to 5 of the options grid; the page
// may add rows after them, then calls finishPage.
class EditorGradientRampPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    struct Setup {
        QString actionName;
        // Language key of the recorded action's text and of the ramp's presets.
        const char* textKey = "";
        // The ramp presets' folder.
        QString presetFolder;
        // The ramp editor's mode; below 0 its own.
        int editMode = -1;
        int compareMode = 0;
        // Previews run on a screen-sized copy of the photo.
        bool screenSizedPreview = false;
    };

    // The page owns worker.
    EditorGradientRampPage(EditorArea* area, QWidget* parent, FilterWorker* worker, const Setup& setup);
    ~EditorGradientRampPage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoGradientStyleButton* styleButton() const { return m_style; }
    CoGradientPolyButton* gradientButton() const { return m_gradient; }
    CoIconButton* favoritesButton() const { return m_favorites; }
    QCheckBox* reverseBox() const { return m_reverse; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* opacityBox() const { return m_opacity; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);

protected:
    // The shape without an angle.
    static constexpr int RadialStyle = 1;

    FilterWorker* filterWorker() const { return m_worker; }
    // The point frame below the grid, then the buttons and the mask.
    void finishPage();
    // The controls as a fresh page shows them; the caller blocks the signals.
    void resetRamp();
    // The stored reverse flag and ramps; the caller blocks the signals.
    void loadRamp(const ActionProperty& stored);
    // The frame reports its point once it shows the picture, which starts the first preview.
    void startFirstPreview();

    QGridLayout* m_grid = nullptr;
    CoGradientStyleButton* m_style = nullptr;
    CoGradientPolyButton* m_gradient = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_opacity = nullptr;
    EditorPointSelectFrame* m_point = nullptr;

private:
    FilterWorker* m_worker;
    QString m_actionName;
    const char* m_textKey = "";
    int m_compareMode = 0;
    bool m_screenSizedPreview = false;
    CoIconButton* m_favorites = nullptr;
    QCheckBox* m_reverse = nullptr;
    QImage m_result;
};
