#include "editor/objectpanels/EditorObjectMergeDialog.h"

#include "common/widgets/CoIconButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>

EditorObjectMergeDialog::EditorObjectMergeDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("", "object/merge"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_clipButton = new CoIconButton(QStringLiteral("object_merge_clip"), this);
    m_clipButton->setText(QCoreApplication::translate("", "object/mergeclip"));
    m_expandButton = new CoIconButton(QStringLiteral("object_merge_expand"), this);
    m_expandButton->setText(QCoreApplication::translate("", "object/mergeexpand"));
    for (CoIconButton* button : {m_clipButton, m_expandButton}) {
        button->setIconPosition(CoIconButton::iconTop);
        button->useBoxColorSet();
        layout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, &EditorObjectMergeDialog::onButtonClicked);
    }
}

void EditorObjectMergeDialog::onButtonClicked()
{
    m_expand = sender() == m_expandButton;
    accept();
}
