#pragma once

#include "common/pickers/CoBrush.h"
#include "common/widgets/CoPopup.h"

#include <QVariantMap>

class CoBrushButton;
class CoIconButton;
class CoSliderBox;
class EditorObjectItem;
class QCheckBox;
class QDialogButtonBox;

// Edits the background box of a text or image object in place: its four margins, its fill
// and, for text, the transparent-text switch. Margins and the switch reach the object at once,
// the brush through requestBrushChanged; Cancel puts the object back as it was at opening.
class EditorObjectBackgroundPopup : public CoPopup {
    Q_OBJECT
public:
    EditorObjectBackgroundPopup(EditorObjectItem* item, QWidget* parent);

    CoSliderBox* marginBox() const { return m_marginBox; }
    // Top, bottom, left, right.
    QList<CoSliderBox*> sideBoxes() const { return {m_topBox, m_bottomBox, m_leftBox, m_rightBox}; }
    QCheckBox* transparentBox() const { return m_transparentBox; }
    CoIconButton* restoreButton() const { return m_restoreButton; }
    CoBrushButton* brushButton() const { return m_brushButton; }

signals:
    void requestBrushChanged(CoBrush brush);

private slots:
    void onValueChanged();
    void onAccepted();
    void onRejected();
    void onRestoreButtonClicked();
    void onBrushChanged(CoBrush brush);

private:
    void updateRestoreButton();

    EditorObjectItem* m_item = nullptr;
    CoBrushButton* m_brushButton = nullptr;
    CoSliderBox* m_marginBox = nullptr;
    CoSliderBox* m_topBox = nullptr;
    CoSliderBox* m_bottomBox = nullptr;
    CoSliderBox* m_leftBox = nullptr;
    CoSliderBox* m_rightBox = nullptr;
    QCheckBox* m_transparentBox = nullptr;
    CoIconButton* m_restoreButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_isText = false;
    QVariantMap m_savedState;
    CoBrush m_savedBrush;
};
