#include "editor/objectpanels/EditorObjectAnchorPropFrame.h"

#include "common/widgets/CoIconButton.h"
#include "editor/objects/EditorObjectItem.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
const char* const kAnchorKeys[9] = {
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.topleft"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.topcenter"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.topright"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.centerleft"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.centercenter"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.centerright"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.bottomleft"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.bottomcenter"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "option/anchor.bottomright"),
};
} // namespace

EditorObjectAnchorPropFrame::EditorObjectAnchorPropFrame(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < 9; ++i) {
        auto* button = new CoIconButton(this);
        button->setCheckable(true);
        button->setText(QStringLiteral("\u2022"));
        button->setToolTip(tr(kAnchorKeys[i]));
        grid->addWidget(button, i / 3, i % 3);
        m_group->addButton(button, i + 1);
    }
    layout->addLayout(grid);
    auto* offsets = new QGridLayout;
    m_x = new QSpinBox(this);
    m_y = new QSpinBox(this);
    for (QSpinBox* box : {m_x, m_y})
        box->setRange(-10000, 10000);
    offsets->addWidget(new QLabel(QStringLiteral("X"), this), 0, 0);
    offsets->addWidget(m_x, 0, 1);
    offsets->addWidget(new QLabel(QStringLiteral("Y"), this), 1, 0);
    offsets->addWidget(m_y, 1, 1);
    layout->addLayout(offsets, 1);
    connect(m_group, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &EditorObjectAnchorPropFrame::onAnchorButtonClicked);
    connect(m_x, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorObjectAnchorPropFrame::onOffsetChanged);
    connect(m_y, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorObjectAnchorPropFrame::onOffsetChanged);
    hide();
}

void EditorObjectAnchorPropFrame::setItem(EditorObjectItem* item)
{
    m_item = item;
    refresh();
}

void EditorObjectAnchorPropFrame::refresh()
{
    if (!m_item || m_item->anchor() == 0) {
        hide();
        return;
    }
    const QSignalBlocker bx(m_x);
    const QSignalBlocker by(m_y);
    if (QAbstractButton* button = m_group->button(m_item->anchor()))
        button->setChecked(true);
    m_x->setValue(qRound(m_item->anchorOffset().x()));
    m_y->setValue(qRound(m_item->anchorOffset().y()));
    show();
}

void EditorObjectAnchorPropFrame::onAnchorButtonClicked(int id)
{
    if (!m_item || id < 1 || id > 9)
        return;
    m_item->setAnchor(id);
    refresh();
    emit requestCommitStateChange();
}

void EditorObjectAnchorPropFrame::onOffsetChanged()
{
    if (!m_item || m_item->anchor() == 0)
        return;
    m_item->applyAnchor(QPointF(m_x->value(), m_y->value()));
    emit requestCommitStateChange();
}
