#include "editor/distort/EditorWarpPanel.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "editor/distort/EditorTransformPreviewWidget.h"
#include "editor/distort/EditorTransformRubberBand.h"

#include <QCheckBox>
#include <QVBoxLayout>

EditorWarpPanel::EditorWarpPanel(QWidget* host, const QMargins& margins)
    : EditorTransformPanelBase(host, margins, tr("filter/warp"))
{
    QVBoxLayout* controls = controlLayout();
    controls->addStretch();
    controls->addWidget(keepOriginalBox());
    controls->addWidget(backgroundButton());
    controls->addStretch();
}

EditorWarpPanel::~EditorWarpPanel() = default;

void EditorWarpPanel::bandShown(bool)
{
    // A recorded map may carry another type; this panel only ever warps.
    preview()->setType(EditorTransformRubberBand::Warp);
}
