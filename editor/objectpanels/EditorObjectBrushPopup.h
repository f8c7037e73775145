#pragma once

#include "common/pickers/CoBrush.h"
#include "common/widgets/CoPopup.h"

class CoBrushButton;

// A popup that edits one brush: every change is reported at once (requestBrushChanged); a
// rejected popup reports the brush it was opened with again.
class EditorObjectBrushPopup : public CoPopup {
    Q_OBJECT
public:
    EditorObjectBrushPopup(const CoBrush& brush, QWidget* parent);

    CoBrush brush() const { return m_brush; }
    CoBrushButton* brushButton() const { return m_brushButton; }

signals:
    void requestBrushChanged(const CoBrush& brush);

private slots:
    void onBrushChanged(CoBrush brush);
    void onRejected();

private:
    CoBrush m_saved;
    CoBrush m_brush;
    CoBrushButton* m_brushButton = nullptr;
};
