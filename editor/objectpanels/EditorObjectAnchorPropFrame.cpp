/*
 * Edits the anchor and offset of one object through a 3 by 3 block of radio buttons and two spin
 * boxes. setItem() and refresh() bring the object's state into the widgets; a click or a changed
 * number goes the other way and is followed by requestCommitStateChange(). A refresh must not
 * count as an edit, so the button handler ignores the anchor already set, and the boxes are
 * silenced while they are filled. The object is held by a QPointer, so a deleted one reads as no
 * object.
 */
#include "editor/objectpanels/EditorObjectAnchorPropFrame.h"

#include "common/pickers/WheelEventEater.h"
#include "editor/objects/EditorObjectItem.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

namespace {
// The order fixes both place and id: index 5, the centre right key, lands in row 5 / 3 = 1, column
// 5 % 3 = 2, with id 6. The macro only marks the keys for translation; tr() looks them up when the
// buttons are made.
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
    layout->setSpacing(8);
    auto* points = new QFrame(this);
    points->setObjectName(QStringLiteral("anchorFrame"));
    auto* grid = new QGridLayout(points);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QRadioButton(points);
        button->setCheckable(true);
        button->setToolTip(tr("object/anchorpoint") + QStringLiteral(" (") + tr(kAnchorKeys[i]) + QLatin1Char(')'));
        grid->addWidget(button, i / 3, i % 3);
        // Ids start at 1 because an anchor of 0 means that the object has none.
        m_group->addButton(button, i + 1);
    }
    layout->addWidget(points);
    auto* offsets = new QGridLayout;
    offsets->setContentsMargins(0, 0, 0, 0);
    offsets->setSpacing(8);
    m_x = new QSpinBox(this);
    m_y = new QSpinBox(this);
    for (QSpinBox* box : {m_x, m_y}) {
        // The boxes clamp what they are given: an offset of 12000 shows as 10000, while refresh()
        // leaves the object's own value as it is.
        box->setRange(-10000, 10000);
        WheelEventEater::instance()->attachWidget(box);
    }
    offsets->addWidget(new QLabel(tr("object/anchorpoint"), this), 0, 0, 1, 3);
    offsets->addWidget(new QLabel(QStringLiteral("X:"), this), 1, 0);
    offsets->addWidget(m_x, 1, 1);
    offsets->addWidget(new QLabel(QStringLiteral("Y:"), this), 2, 0);
    offsets->addWidget(m_y, 2, 1);
    layout->addLayout(offsets);
    layout->addStretch();
    connect(m_group, &QButtonGroup::idClicked, this, &EditorObjectAnchorPropFrame::onAnchorButtonClicked);
    connect(m_x, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorObjectAnchorPropFrame::onSpinBoxChanged);
    connect(m_y, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorObjectAnchorPropFrame::onSpinBoxChanged);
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
    show();
    // click() emits idClicked just as a user's click does, but onAnchorButtonClicked() returns at
    // once because the id equals the object's anchor. An anchor without a button leaves the
    // checked one as it was.
    if (QAbstractButton* button = m_group->button(m_item->anchor()))
        button->click();
    // Without the blockers setValue() would reach onSpinBoxChanged(), which would write the
    // truncated number back into the object and request a commit.
    const QSignalBlocker bx(m_x);
    const QSignalBlocker by(m_y);
    // Whole pixels toward zero: -12.7 shows as -12.
    m_x->setValue(int(std::trunc(m_item->anchorOffset().x())));
    m_y->setValue(int(std::trunc(m_item->anchorOffset().y())));
}

void EditorObjectAnchorPropFrame::onAnchorButtonClicked(int id)
{
    // The comparison with the present anchor also makes a second click on the checked button do
    // nothing, so its offset is kept.
    if (!m_item || id < 1 || id > 9 || id == m_item->anchor())
        return;
    // A new anchor starts at no offset; the object's anchor report refreshes the boxes.
    m_item->setAnchor(id);
    refresh();
    emit requestCommitStateChange();
}

void EditorObjectAnchorPropFrame::onSpinBoxChanged(int value)
{
    if (!m_item || m_item->anchor() == 0)
        return;
    // The other axis is read from the object and not from its box, so its fraction survives: from
    // (10.6, -12.7), entering 20 for X gives (20, -12.7), although the Y box shows -12.
    const QPointF present = m_item->anchorOffset();
    // sender() tells the two boxes apart, so this slot has to be reached through their signals;
    // called directly, it would take the value for Y.
    m_item->applyAnchor(sender() == m_x ? QPointF(value, present.y()) : QPointF(present.x(), value));
    emit requestCommitStateChange();
}
