/*
 * Declares a settings page that brings together input widgets, a filter worker and two stored
 * images. The overrides of the base class are how the editor drives the page: it is activated,
 * asked for its settings, told to process and handed the result. The result image and the mask
 * image are kept apart, each with its own getter. The widget getters expose the page's live
 * controls, so a change made through them is a change to the page itself.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

// This header uses these types only through pointers, so forward declarations are enough; code
// that calls into an object it got from a getter must include that type's own header.
class BackgroundBrushButton;
class CoColorButton;
class CoFontButton;
class CoSliderBox;
class FilterTypemaskWorker;
class QAction;
class QButtonGroup;
class QCheckBox;
class QMenu;
class QSpinBox;
class QTextEdit;

// The "TypeMask" page: a text, its font and placement, and the fill around it; the photo
// shows only through the letters (or around them when inverted). The fill is shared with the
// other pages that uncover canvas through "Editor/Filter.TransformBack".
class EditorPropertyTypemask : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyTypemask(EditorArea* area, QWidget* parent = nullptr);
    // The widget and worker members are raw pointers, which C++ does not free with the page: each
    // object needs a Qt parent or an explicit delete.
    ~EditorPropertyTypemask() override;

    void activate() override;
    void deactivate() override;
    // Returns an implicitly shared copy, so the pixels are not duplicated until one side writes to
    // them. It is null until a result has been stored.
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // Const protects only the pointer: a caller holding a const page can still alter the widget.
    QTextEdit* textEdit() const { return m_text; }
    CoFontButton* fontButton() const { return m_font; }
    CoIconButton* boldButton() const { return m_bold; }
    CoIconButton* italicButton() const { return m_italic; }
    CoIconButton* underlineButton() const { return m_underline; }
    CoIconButton* strikeButton() const { return m_strike; }
    CoIconButton* leftButton() const { return m_left; }
    CoIconButton* centreButton() const { return m_centre; }
    CoIconButton* rightButton() const { return m_right; }
    QSpinBox* letterSpacingBox() const { return m_letterSpacing; }
    QSpinBox* lineSpacingBox() const { return m_lineSpacing; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* xBox() const { return m_x; }
    CoSliderBox* yBox() const { return m_y; }
    CoSliderBox* angleBox() const { return m_angle; }
    BackgroundBrushButton* brushButton() const { return m_brush; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QCheckBox* invertBox() const { return m_invert; }
    QCheckBox* shadowBox() const { return m_dropShadow; }
    QFrame* shadowFrame() const { return m_shadowFrame; }
    CoColorButton* shadowColorButton() const { return m_shadowColor; }
    CoSliderBox* shadowDistanceBox() const { return m_shadowDistance; }
    CoSliderBox* shadowBlurBox() const { return m_shadowBlur; }
    CoSliderBox* shadowAngleBox() const { return m_shadowAngle; }
    CoIconButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_moreMenu; }
    QAction* copyMaskAction() const { return m_copyMask; }
    // Null until a mask has been stored, so test isNull() before use.
    QImage maskImage() const { return m_maskImage; }
    FilterTypemaskWorker* worker() const { return m_worker; }

private slots:
    void onTextChanged();
    void onFontChanged(QFont font);
    // Carries no argument, so the button concerned has to be found through sender() or the
    // buttons' own state.
    void onStyleButtonClicked();
    void onValueChanged();
    void onButtonClicked();
    void onMoreActionTriggered();

private:
    void saveLastState();
    void updateShadowControls();

    QTextEdit* m_text = nullptr;
    CoFontButton* m_font = nullptr;
    CoIconButton* m_bold = nullptr;
    CoIconButton* m_italic = nullptr;
    CoIconButton* m_underline = nullptr;
    CoIconButton* m_strike = nullptr;
    CoIconButton* m_left = nullptr;
    CoIconButton* m_centre = nullptr;
    CoIconButton* m_right = nullptr;
    // A QButtonGroup is a plain QObject: it draws nothing and does not own its buttons.
    QButtonGroup* m_alignGroup = nullptr;
    QSpinBox* m_letterSpacing = nullptr;
    QSpinBox* m_lineSpacing = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_x = nullptr;
    CoSliderBox* m_y = nullptr;
    CoSliderBox* m_angle = nullptr;
    BackgroundBrushButton* m_brush = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_invert = nullptr;
    QCheckBox* m_dropShadow = nullptr;
    QFrame* m_shadowFrame = nullptr;
    CoColorButton* m_shadowColor = nullptr;
    CoSliderBox* m_shadowDistance = nullptr;
    CoSliderBox* m_shadowBlur = nullptr;
    CoSliderBox* m_shadowAngle = nullptr;
    CoIconButton* m_more = nullptr;
    QImage m_resultImage;
    QMenu* m_moreMenu = nullptr;
    QAction* m_copyMask = nullptr;
    FilterTypemaskWorker* m_worker = nullptr;
    QImage m_maskImage;
    bool m_maskWanted = false;
};
