/*
 * Keeps the opening brush beside the current one: changes from the button overwrite the current
 * copy and are signalled on, and rejecting copies the opening brush back and signals it the same
 * way.
 */
#include "editor/objectpanels/EditorObjectBrushPopup.h"

#include "common/pickers/CoBrushButton.h"

#include <QVBoxLayout>

EditorObjectBrushPopup::EditorObjectBrushPopup(const CoBrush& brush, QWidget* parent)
    : CoPopup(parent, Qt::Popup)
    , m_saved(brush)
    , m_brush(brush)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    m_brushButton = new CoBrushButton(content);
    m_brushButton->setTracking(true);
    m_brushButton->setBrush(brush);
    layout->addWidget(m_brushButton);
    setContentWidget(content);
    // Connected after setBrush, so filling the button is not reported as a change.
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorObjectBrushPopup::onBrushChanged);
    connect(this, &CoPopup::rejected, this, &EditorObjectBrushPopup::onRejected);
}

void EditorObjectBrushPopup::onBrushChanged(CoBrush brush)
{
    m_brush = brush;
    emit requestBrushChanged(m_brush);
}

void EditorObjectBrushPopup::onRejected()
{
    m_brush = m_saved;
    emit requestBrushChanged(m_brush);
}
