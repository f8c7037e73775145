/*
 * Adds the three type buttons and the grid box to the shared transform panel and passes their
 * clicks to the preview. The button ids are the band's type numbers, used both when a type is
 * chosen and when a recorded one is shown again. Building the action and running the preview are
 * left to the base class.
 */
#include "editor/distort/EditorTransformPanel.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "editor/distort/EditorTransformPreviewWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

EditorTransformPanel::EditorTransformPanel(QWidget* host, const QMargins& margins)
    : EditorTransformPanelBase(host, margins, tr("filter/transform"))
{
    QWidget* column = optionColumn() ? optionColumn() : this;
    m_typeGroup = new QButtonGroup(this);
    auto* types = new QVBoxLayout;
    types->setContentsMargins(11, 0, 0, 0);
    types->setSpacing(0);
    const char* const labels[3] = {QT_TR_NOOP("filter/distort"), QT_TR_NOOP("filter/perspective"),
                                   QT_TR_NOOP("filter/skew")};
    // The position in the list becomes the button id, which goes unchanged to setType();
    // reordering the labels would attach them to other types.
    for (int id = 0; id < 3; ++id) {
        auto* button = new QRadioButton(tr(labels[id]), column);
        m_typeGroup->addButton(button, id);
        types->addWidget(button);
    }
    m_typeGroup->button(0)->setChecked(true);
    m_transparentBox = new QCheckBox(tr("transparent"), column);
    m_transparentBox->hide();
    m_gridBox = new QCheckBox(tr("filteroption/showgrid"), column);

    QVBoxLayout* controls = controlLayout();
    controls->addStretch();
    controls->addWidget(new QLabel(tr("type"), column));
    controls->addLayout(types);
    controls->addWidget(m_transparentBox);
    controls->addWidget(keepOriginalBox());
    controls->addWidget(backgroundButton());
    controls->addWidget(m_gridBox);
    controls->addStretch();

    // buttonClicked comes from user clicks and not from setChecked(), so bandShown() can tick a
    // button without sending the type back to the band.
    connect(m_typeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &EditorTransformPanel::onTypeChanged);
    connect(m_transparentBox, &QCheckBox::clicked, this, &EditorTransformPanel::onCommit);
    connect(m_gridBox, &QCheckBox::clicked, this, &EditorTransformPanel::onGridChanged);
}

EditorTransformPanel::~EditorTransformPanel() = default;

bool EditorTransformPanel::applyAllowed() const
{
    return preview()->canTransform();
}

void EditorTransformPanel::bandShown(bool loaded)
{
    if (!loaded)
        return;
    // The buttons show the type the band took from the recorded action.
    const int type = preview()->parameters().value(QStringLiteral("transformParameters")).toMap()
                         .value(QStringLiteral("mode")).toInt();
    // button() returns null for a number outside 0 to 2, and the present choice then stays.
    if (QAbstractButton* button = m_typeGroup->button(type))
        button->setChecked(true);
}

void EditorTransformPanel::onTypeChanged()
{
    // Choosing a type starts no run. The action takes the new type the next time it is built, at
    // the latest in onAccepted().
    preview()->setType(m_typeGroup->checkedId());
}

void EditorTransformPanel::onGridChanged()
{
    preview()->setGridVisible(m_gridBox->isChecked());
}
