#include "editor/objectpanels/EditorObjectBrushPopup.h"

#include "common/pickers/CoBrushButton.h"
#include "common/widgets/CoIconButton.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QVBoxLayout>

EditorObjectBrushPopup::EditorObjectBrushPopup(const CoBrush& brush, QWidget* parent)
    : CoPopup(parent, Qt::Popup)
    , m_savedBrush(brush)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    m_brushButton = new CoBrushButton(content);
    m_brushButton->setOpacityEnabled(false, 2);
    m_brushButton->setTracking(true);
    m_brushButton->setBrush(brush);
    m_brushButton->addPopupToHide(this);
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorObjectBrushPopup::onBrushChanged);
    layout->addWidget(m_brushButton);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_buttonBox = new QDialogButtonBox(content);
    m_buttonBox->setObjectName(QStringLiteral("bottom"));
    auto* ok = new CoIconButton(content);
    ok->setText(tr("ok"));
    auto* cancel = new CoIconButton(content);
    cancel->setText(tr("cancel"));
    m_buttonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &CoPopup::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &CoPopup::reject);

    setContentWidget(content);
    connect(this, &CoPopup::rejected, this, &EditorObjectBrushPopup::onRejected);
    connect(this, &CoPopup::accepted, this, &EditorObjectBrushPopup::onAccepted);
}

void EditorObjectBrushPopup::onAccepted()
{
    // The brush was applied while it changed; the opener records the step.
}

void EditorObjectBrushPopup::onRejected()
{
    emit requestBrushChanged(m_savedBrush);
}

void EditorObjectBrushPopup::onBrushChanged(CoBrush brush)
{
    emit requestBrushChanged(brush);
}
