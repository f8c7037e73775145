#include "editor/brush/EditorBrushPropertyDialog.h"

#include "common/widgets/CoIconButton.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushFactory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
QString tr_(const char* key)
{
    return QCoreApplication::translate("", key);
}
} // namespace

EditorBrushPropertyDialog::EditorBrushPropertyDialog(EditorBrushControlItem* controlItem, QWidget* parent)
    : EditorCommonPropertyDialog(parent)
    , m_controlItem(controlItem)
{
    setObjectName(QStringLiteral("EditorBrushPropertyDialog"));
    setTitle(tr_("tools/title"), QString());

    m_brushGroup = new QFrame(this);
    auto* grid = new QGridLayout(m_brushGroup);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    int row = 0;
    int column = 0;
    const QList<EditorBrush*> tools =
        controlItem && controlItem->engine() && controlItem->engine()->factory()
            ? controlItem->engine()->factory()->brushes()
            : QList<EditorBrush*>();
    for (EditorBrush* tool : tools) {
        auto* button = new CoIconButton(tool->iconName(), m_brushGroup);
        button->setText(tool->title());
        button->setProperty("_brushType", tool->toolId());
        connect(button, &QAbstractButton::clicked, this, &EditorBrushPropertyDialog::onButtonClicked);
        grid->addWidget(button, row, column);
        m_toolButtons.append(button);
        if (++column == 2) {
            column = 0;
            ++row;
        }
        if (tool->toolId() == 6 || tool->toolId() == 10) {
            if (column == 1) {
                column = 0;
                ++row;
            }
            auto* line = new QFrame(m_brushGroup);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, row++, 0, 1, 2);
        }
    }
    contentLayout()->addWidget(m_brushGroup);

    m_settingsFrame = new QFrame(this);
    auto* settings = new QHBoxLayout(m_settingsFrame);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(2);
    m_backButton = new CoIconButton(QStringLiteral("nav_backward"), m_settingsFrame);
    m_undoAllButton = new CoIconButton(QStringLiteral("nav_undoall"), m_settingsFrame);
    m_undoButton = new CoIconButton(QStringLiteral("nav_undo"), m_settingsFrame);
    m_redoButton = new CoIconButton(QStringLiteral("nav_redo"), m_settingsFrame);
    m_applyButton = new CoIconButton(QStringLiteral("common_apply"), m_settingsFrame);
    m_applyButton->setText(tr_("apply"));
    settings->addWidget(m_backButton);
    settings->addStretch(1);
    for (CoIconButton* button : {m_undoAllButton, m_undoButton, m_redoButton, m_applyButton})
        settings->addWidget(button);
    contentLayout()->addWidget(m_settingsFrame);
    connect(m_backButton, &QAbstractButton::clicked, this, &EditorBrushPropertyDialog::onButtonClicked);
    if (controlItem) {
        connect(m_undoAllButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::undoAll);
        connect(m_undoButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::undo);
        connect(m_redoButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::redo);
        connect(m_applyButton, &QAbstractButton::clicked, controlItem, &EditorBrushControlItem::apply);
        connect(controlItem, &EditorBrushControlItem::brushTypeChanged, this,
                &EditorBrushPropertyDialog::onBrushTypeChanged);
        connect(controlItem, &EditorBrushControlItem::strokeChanged, this, &EditorBrushPropertyDialog::onStrokeChanged);
    }
    onStrokeChanged(false, 0, 0);
    updateForBrush();
}

void EditorBrushPropertyDialog::onButtonClicked()
{
    if (!m_controlItem)
        return;
    if (sender() == m_backButton)
        m_controlItem->setBrushType(0);
    else if (auto* button = qobject_cast<CoIconButton*>(sender()))
        m_controlItem->setBrushType(button->property("_brushType").toInt());
}

void EditorBrushPropertyDialog::onBrushTypeChanged()
{
    updateForBrush();
}

void EditorBrushPropertyDialog::updateForBrush()
{
    const bool tool = m_controlItem && m_controlItem->currentBrush();
    m_brushGroup->setVisible(!tool);
    m_settingsFrame->setVisible(tool);
}

void EditorBrushPropertyDialog::onStrokeChanged(bool isModified, int undoCount, int redoCount)
{
    m_undoAllButton->setEnabled(isModified);
    m_applyButton->setEnabled(isModified);
    m_undoButton->setEnabled(undoCount > 0);
    m_redoButton->setEnabled(redoCount > 0);
}

bool EditorBrushPropertyDialog::updateContent()
{
    updateForBrush();
    return true;
}

bool EditorBrushPropertyDialog::handleShortcut(const QKeySequence& sequence)
{
    if (sequence == QKeySequence(Qt::Key_Return) || sequence == QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) ||
        sequence == QKeySequence(Qt::Key_Enter)) {
        if (!m_applyButton->isEnabled() || !m_settingsFrame->isVisible())
            return false;
        m_applyButton->click();
        return true;
    }
    return false;
}

bool EditorBrushPropertyDialog::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        if (m_brushGroup->isVisible())
            close();
        else
            m_backButton->click();
        return true;
    }
    if (event->type() == QEvent::Close)
        emit closed();
    return EditorCommonPropertyDialog::event(event);
}
