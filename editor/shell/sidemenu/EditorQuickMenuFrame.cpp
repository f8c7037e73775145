/*
 * Turns a list of menu sections into columns of titled button grids and reports which action was
 * clicked. setMenus() builds the widgets in one pass and stores each action pointer as a property
 * on its button. onButtonClicked() reads that pointer back and emits it, leaving the triggering to
 * the receiver.
 */
#include "editor/shell/sidemenu/EditorQuickMenuFrame.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>


EditorQuickMenuFrame::EditorQuickMenuFrame(QWidget* parent)
    : QFrame(parent)
{
    // Lets the pointer type be looked up by name, which a queued connection to clicked() needs.
    qRegisterMetaType<QAction*>("QAction*");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Buttons copy text and enabled state now and do not follow later changes of the action. The
// actions are not owned and must outlive the buttons.
void EditorQuickMenuFrame::setMenus(const QuickMenuSectionList& sections)
{
    m_sections = sections;
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    QVBoxLayout* column = nullptr;
    bool columnStarted = false;
    int count = 0;
    for (const QuickMenuSection& section : sections) {
        // A null column means that the next section has to open a new one, either at the start or
        // after the first column was closed.
        if (!column) {
            auto* content = new QFrame(this);
            content->setObjectName(QStringLiteral("content"));
            column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            layout->addWidget(content, 1);
            columnStarted = false;
        }
        auto* label = new QLabel(section.title, this);
        label->setObjectName(QStringLiteral("title"));
        // True for the first title of a column only, which is section 1 and section 10.
        label->setProperty("_top", !columnStarted);
        column->addWidget(label);
        columnStarted = true;

        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        int row = 0;
        int next = 0;
        for (QAction* action : section.actions) {
            if (!action || action->isSeparator())
                continue;
            int col = next;
            // The wrap is made when the next button arrives, so a full last row leaves no empty
            // one behind. With 2 columns, three actions go to (0,0), (0,1) and (1,0); null actions
            // and separators use no cell.
            if (next == section.columns) {
                ++row;
                col = 0;
            }
            auto* button = new CoIconButton(this);
            button->setText(action->text());
            button->setEnabled(action->isEnabled());
            button->setProperty("_action", QVariant::fromValue(action));
            connect(button, &QAbstractButton::clicked, this, &EditorQuickMenuFrame::onButtonClicked);
            grid->addWidget(button, row, col);
            next = col + 1;
        }
        // This also moves the buttons into the column's content frame, as the grid had no parent
        // widget before.
        column->addLayout(grid);

        ++count;
        if (count == FirstColumnSections) {
            // The first column ends here; every later section goes to the second one.
            column->addStretch(1);
            auto* line = new QFrame(this);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::VLine);
            layout->addWidget(line, 1);
            column = nullptr;
        }
    }
    // Closes the last column; after exactly nine sections that is still the first one.
    if (column) {
        column->addStretch(1);
    } else if (layout->count() > 0) {
        // Walks back from the end, past the separator line, to the last content frame.
        for (int i = layout->count() - 1; i >= 0; --i) {
            QWidget* w = layout->itemAt(i)->widget();
            if (w && w->objectName() == QLatin1String("content")) {
                static_cast<QVBoxLayout*>(w->layout())->addStretch(1);
                break;
            }
        }
    }
}

void EditorQuickMenuFrame::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    // Done before the emit, because directly connected slots run inside it and the popup closes
    // there.
    clearHoverState(button);
    const QVariant value = button->property("_action");
    // Any other type in the property gives null, and clicked is emitted all the same.
    QAction* action = value.userType() == qMetaTypeId<QAction*>() ? value.value<QAction*>() : nullptr;
    emit clicked(action);
}
