/*
 * Wires the panel's cancel and apply buttons to the base class's reject and accept.
 */
#include "tools/batch/BatchCurvePanel.h"

#include "common/widgets/CoIconButton.h"

#include <QAbstractButton>

BatchCurvePanel::BatchCurvePanel(QWidget* host, const QMargins& margins, int type) : EditorPanel(host, margins, type)
{
    setTitle(tr("curves/curves"));
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorPanel::accept);
}

// Ignores the image and result; it just lets the base class end the process.
void BatchCurvePanel::onProcessFinished(QImage, ActionProperty, int)
{
    finishProcess();
}
