#pragma once

#include "common/pickers/CoBrush.h"
#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objectpanels/ObjectItemGuards.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class CoBrushButton;
class CoFontButton;
class CoIconButton;
class CoSlider;
class CompositionModeComboBox;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectParamFrame;
class EditorObjectTextItem;
class QButtonGroup;
class QCheckBox;
class QSpinBox;
class QTextEdit;

// The property frame of text objects (one, or several with the multi flag): the text, font,
// styles, fill, background and effects, and the object's last style, which every new text
// object takes.
class EditorObjectTextPropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    EditorObjectTextPropFrame(const QString& groupName, void* hostContext, QWidget* parent, bool multi);
    ~EditorObjectTextPropFrame() override;

    EditorObjectTextItem* addTextObject(EditorObjectControlItem* control);
    void setItems(const QList<EditorObjectItem*>& items);
    QList<EditorObjectItem*> items() const;
    void insertText(const QString& text);
    void saveLastState();
    void setTagButtonVisible(bool visible);
    bool isMulti() const { return m_multi; }
    CoIconButton* tagButton() const { return m_tagButton; }
    CoIconButton* symbolButton() const { return m_symbolButton; }
    QTextEdit* textEdit() const { return m_edit; }
    // The rotation shown, in whole degrees (-180 .. 180); none in the multi frame.
    QSpinBox* angleBox() const { return m_angleBox; }
    // The font size of the first object; a change goes to every selected one.
    QSpinBox* sizeBox() const { return m_sizeBox; }
    CoFontButton* fontButton() const { return m_fontButton; }
    // Bold, italic, underline, strike-through.
    QList<CoIconButton*> styleButtons() const { return m_styleButtons; }
    // Left, centre, right.
    QList<CoIconButton*> alignButtons() const { return m_alignButtons; }
    CoBrushButton* brushButton() const { return m_brushButton; }
    QCheckBox* keepAspectBox() const { return m_keepAspectBox; }
    QCheckBox* backgroundBox() const { return m_backgroundBox; }
    CoIconButton* backgroundButton() const { return m_backgroundButton; }
    QSpinBox* opacityBox() const { return m_opacityBox; }
    QSpinBox* letterSpacingBox() const { return m_letterSpacingBox; }
    QSpinBox* lineSpacingBox() const { return m_lineSpacingBox; }
    CompositionModeComboBox* blendBox() const { return m_blendBox; }
    EditorObjectParamFrame* paramFrame() const { return m_paramFrame; }
    QVariantMap lastState() const { return m_lastState; }
    // The style-only save of a text object as the last state keeps it: without the text, the
    // spacings, the aspect lock and the background switch.
    static QVariantMap styleState(EditorObjectTextItem* item);
    static QString lastStateKey(const QString& groupName);

public slots:
    void updateState();
    void onAngleChanged(qreal angle);
    void showSymbolDialog();
    void onTextHeightChanged(qreal textHeight);
    void onItemDestroyed();
    void onTextMetaButtonClicked();
    void onTextChanged();
    void onFontChanged(QFont font);
    void onStyleButtonClicked();
    void onSpinBoxValueChanged(int value);
    void onSliderValueChanged(int value);
    void onCheckBoxClicked();
    void onBrushChanged(CoBrush brush);
    void onParameterChanged(int type, QVariant value);
    void onCompositionModeChanged(int index);
    void onUpdateBackground();
    void onUpdateBackgroundBrushLive(const CoBrush& brush);
    void onBackgroundButtonClicked();

private:
    void loadFromItem(EditorObjectTextItem* item);
    // The item whose values the controls show: the first live selected text, else the template.
    EditorObjectTextItem* currentItem() const;
    // The selected text objects still on their layer: a deleted object waits detached for undo
    // and takes no more changes.
    QList<EditorObjectTextItem*> liveTexts() const;
    void applyTransparentTextRule();
    void redrawBackgroundButton();

    QString m_groupName;
    bool m_multi = false;
    ObjectItemGuards m_items;
    QVariantMap m_lastState;
    std::unique_ptr<EditorObjectTextItem> m_template;
    QPointer<EditorObjectTextItem> m_current;
    bool m_updating = false;
    QTextEdit* m_edit = nullptr;
    CoIconButton* m_tagButton = nullptr;
    CoIconButton* m_symbolButton = nullptr;
    CoFontButton* m_fontButton = nullptr;
    QSpinBox* m_sizeBox = nullptr;
    QList<CoIconButton*> m_styleButtons;
    QList<CoIconButton*> m_alignButtons;
    QButtonGroup* m_alignGroup = nullptr;
    CoBrushButton* m_brushButton = nullptr;
    // Redraws the background button once a user's fill tile it waits for comes.
    QMetaObject::Connection m_tileRedraw;
    QCheckBox* m_keepAspectBox = nullptr;
    QCheckBox* m_backgroundBox = nullptr;
    CoIconButton* m_backgroundButton = nullptr;
    CoSlider* m_angleSlider = nullptr;
    QSpinBox* m_angleBox = nullptr;
    CoSlider* m_opacitySlider = nullptr;
    QSpinBox* m_opacityBox = nullptr;
    CompositionModeComboBox* m_blendBox = nullptr;
    QSpinBox* m_letterSpacingBox = nullptr;
    QSpinBox* m_lineSpacingBox = nullptr;
    EditorObjectParamFrame* m_paramFrame = nullptr;
    // Set once the frame showed an object: a frame that never did keeps the stored style.
    bool m_showedObject = false;
};
