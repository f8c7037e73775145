#pragma once

#include "common/pickers/CoBrush.h"
#include "common/widgets/CoPopup.h"

class CoBrushButton;
class QDialogButtonBox;

// Picks the fill brush of an image object in place: every change goes out at once through
// requestBrushChanged, and Cancel or Escape sends the brush it was opened with.
class EditorObjectBrushPopup : public CoPopup {
    Q_OBJECT
public:
    EditorObjectBrushPopup(const CoBrush& brush, QWidget* parent);

    CoBrushButton* brushButton() const { return m_brushButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

signals:
    void requestBrushChanged(CoBrush brush);

private slots:
    void onAccepted();
    void onRejected();
    void onBrushChanged(CoBrush brush);

private:
    CoBrushButton* m_brushButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    CoBrush m_savedBrush;
};
