/*
 * Offers two ways to merge as icon buttons, and a click on either accepts the dialog at once, with
 * no separate confirmation. Both buttons share one slot, which tells them apart by the "_mode"
 * property set in the constructor.
 */
#include "editor/objectpanels/EditorObjectMergeDialog.h"

#include "common/widgets/CoIconButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>

EditorObjectMergeDialog::EditorObjectMergeDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("", "object/merge"));
    setMinimumSize(360, 160);
    auto* layout = new QHBoxLayout(this);
    m_clipButton = new CoIconButton(QStringLiteral("object_merge_clip"), this);
    m_clipButton->setProperty("_mode", QStringLiteral("clip"));
    m_expandButton = new CoIconButton(QStringLiteral("object_merge_expand"), this);
    m_expandButton->setProperty("_mode", QStringLiteral("expand"));
    // Equal stretches around and between the buttons keep them evenly spaced as the dialog grows.
    layout->addStretch(1);
    layout->addWidget(m_clipButton);
    layout->addStretch(1);
    layout->addWidget(m_expandButton);
    layout->addStretch(1);
    for (CoIconButton* button : {m_clipButton, m_expandButton}) {
        button->setStyleSheet(QStringLiteral("CoIconButton { background: transparent; margin: 0px; padding: 0px; "
                                             "qproperty-stretch: stretchIcon; } "
                                             "CoIconButton:hover { background-color: transparent; }"));
        connect(button, &QAbstractButton::clicked, this, &EditorObjectMergeDialog::onButtonClicked);
    }
}

void EditorObjectMergeDialog::onButtonClicked()
{
    // Stored before accept(), so the choice is in place when the caller regains control. Anything
    // but a sender marked "expand" means clip.
    m_expand = sender() && sender()->property("_mode").toString() == QLatin1String("expand");
    accept();
}
