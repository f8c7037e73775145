#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QGradient>
#include <QImage>
#include <QString>

class CoGradientPolyButton;
class CoIconButton;
class CoSliderBox;
class FilterWorker;
class QCheckBox;
class QGridLayout;

// A page running one worker over a multi-stop ramp (with favourites), optionally reversed, with
// an opacity. The page lays out its own grid from addGradientRows and addOpacityBox in the order
// its widgets tab, then calls finishGradientPage.
class EditorGradientPageBase : public EditorPropertyWidget {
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
    EditorGradientPageBase(EditorArea* area, QWidget* parent, FilterWorker* worker, const Setup& setup);
    ~EditorGradientPageBase() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoGradientPolyButton* gradientButton() const { return m_gradient; }
    CoIconButton* favoritesButton() const { return m_favorites; }
    QCheckBox* reverseBox() const { return m_reverse; }
    CoSliderBox* opacityBox() const { return m_opacity; }

public slots:
    virtual void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();
    void onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient);

protected:
    FilterWorker* filterWorker() const { return m_worker; }
    // The ramp button with its favourites at row, the reverse box on the row below.
    void addGradientRows(int row);
    // The opacity box across both columns of row.
    void addOpacityBox(int row);
    // The grid, then belowGrid if any, the buttons and the mask.
    void finishGradientPage(QWidget* belowGrid);
    // The opacity, reverse flag and ramp as a fresh page shows them; the caller blocks the signals.
    void resetGradientControls();
    // The stored reverse flag and ramps; the caller blocks the signals.
    void loadRamp(const ActionProperty& stored);

    QGridLayout* m_grid = nullptr;
    CoGradientPolyButton* m_gradient = nullptr;
    CoSliderBox* m_opacity = nullptr;

private:
    FilterWorker* m_worker;
    QString m_actionName;
    const char* m_textKey = "";
    QString m_presetFolder;
    int m_editMode = -1;
    int m_compareMode = 0;
    bool m_screenSizedPreview = false;
    CoIconButton* m_favorites = nullptr;
    QCheckBox* m_reverse = nullptr;
    QImage m_result;
};
