/*
 * Declares an editor page where the target size can be reached from several controls: a size
 * editor, a ratio slider and a presets popup, next to an aspect check box and a resampling list.
 * Their slots share the source size held here, while the overridden page hooks build, load and
 * process the resulting action. Two worker pointers are kept side by side, so code that stops or
 * frees runs has both to consider.
 */
#pragma once

#include "common/widgets/CoPopup.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QPointer>
#include <QSize>

// Forward declarations are enough for members held as plain pointers, but code that uses a
// getter's result needs that class's own header. CoPopup is included in full because QPointer
// converts back from QObject and needs the complete type.
class CoIconButton;
class CoSliderBox;
class FilterResizeWorker;
class ImageSizeWidget;
class QCheckBox;
class QComboBox;
class QLabel;

// The "Resize" page: a size in pixels, inches or centimetres, a percentage, or a preset; the
// photo is processed only on apply.
class EditorPropertyResize : public EditorPropertyWidget {
    Q_OBJECT
public:
    // The size editor's limit, also applied to a stored or macro size.
    static const int MaximumSide = 20000; // FilterResizeWorker::MaximumSide
    static const int SuperResolutionLimit = 1024;

    explicit EditorPropertyResize(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyResize() override;

    void activate() override;
    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QLabel* sourceLabel() const { return m_sourceLabel; }
    QLabel* resultLabel() const { return m_resultLabel; }
    ImageSizeWidget* sizeWidget() const { return m_sizeWidget; }
    CoSliderBox* ratioSlider() const { return m_slider; }
    QCheckBox* aspectBox() const { return m_aspectBox; }
    QComboBox* resampleCombo() const { return m_resampleCombo; }
    CoIconButton* superResolutionButton() const { return m_superButton; }
    CoPopup* presetsPopup() const { return m_popup; }

public slots:
    void onSizeChanged(int width, int height);
    void onSliderValueChanged(double value);
    void onCheckBoxClicked(bool checked);
    void onButtonClicked();
    void onPopupButtonClicked();

private:
    void showPresets();
    void updateApply(const QSize& size);

    QSize m_sourceSize;
    QLabel* m_sourceLabel = nullptr;
    QLabel* m_resultLabel = nullptr;
    ImageSizeWidget* m_sizeWidget = nullptr;
    CoSliderBox* m_slider = nullptr;
    QCheckBox* m_aspectBox = nullptr;
    QComboBox* m_resampleCombo = nullptr;
    CoIconButton* m_superButton = nullptr;
    FilterResizeWorker* m_edgeWorker = nullptr;
    FilterResizeWorker* m_ratioWorker = nullptr;
    // QPointer turns null by itself when the popup is destroyed, so test it before use; the plain
    // pointers around it give no such signal.
    QPointer<CoPopup> m_popup;
    int m_lastUnit = 0;
};
