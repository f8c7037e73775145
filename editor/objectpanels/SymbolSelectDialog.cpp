/*
 * Shows a text field and an OK button above a scrolled symbol grid, and collects the picked
 * symbols in the field. Each symbol the grid emits is appended through onSelectChar, so several
 * picks build up one string before the dialog is closed. The OK button and the grid's own accepted
 * signal both end in onAccepted. The constructor fills the grid and marks the symbol chosen last,
 * and showEvent scrolls to it.
 */
#include "editor/objectpanels/SymbolSelectDialog.h"

#include "common/widgets/CoScrollArea.h"
#include "editor/objectpanels/SymbolViewFrame.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

SymbolSelectDialog::SymbolSelectDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("object/symbols"));
    setFixedSize(364, 500);
    // Placement reads width() and height(), so the fixed size has to be set before this.
    if (parent)
        placeNearParent(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 10, 10, 10);
    top->setSpacing(10);
    m_edit = new QLineEdit(this);
    top->addWidget(m_edit, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    top->addWidget(box);
    layout->addLayout(top);
    connect(box, &QDialogButtonBox::accepted, this, &SymbolSelectDialog::onAccepted);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* area = new CoScrollArea(Qt::Vertical, this);
    area->setObjectName(QStringLiteral("middle"));
    m_area = area;
    m_grid = new SymbolViewFrame(m_area);
    m_grid->setMinimumWidth(1);
    for (const SymbolGroup& group : symbolGroups())
        m_grid->addGroup(group.symbols);
    // The hint adds up the rows present now, so every group must be added first; a group added
    // later would not make the grid taller.
    m_grid->setFixedSize(m_grid->sizeHint());
    QFont font = m_grid->font();
    font.setPointSize(19);
    m_grid->setFont(font);
    area->setWidget(m_grid);
    layout->addWidget(m_area, 1);

    // Marking the cell emits nothing, so the field starts empty. A symbol the grid doesn't hold
    // leaves the first cell marked.
    const QString last = lastSymbol();
    if (!last.isEmpty()) {
        const QPoint cell = m_grid->find(last);
        if (cell.x() >= 0) {
            m_grid->setSelected(cell);
            m_grid->setFocused(cell);
        }
    }
    connect(m_grid, &SymbolViewFrame::selectChar, this, &SymbolSelectDialog::onSelectChar);
    connect(m_grid, &SymbolViewFrame::accepted, this, &SymbolSelectDialog::onAccepted);
    m_grid->setFocus();
}

SymbolSelectDialog::~SymbolSelectDialog() = default;

QString SymbolSelectDialog::text() const
{
    return m_edit->text();
}

void SymbolSelectDialog::onAccepted()
{
    accept();
}

void SymbolSelectDialog::onSelectChar(const QString& symbol)
{
    m_edit->setText(m_edit->text() + symbol);
}

void SymbolSelectDialog::showEvent(QShowEvent* event)
{
    CoDialog::showEvent(event);
    // Done on showing because the bar clips the value to its range, which isn't settled until the
    // area has been laid out.
    m_area->verticalScrollBar()->setValue(m_grid->rowTop(m_grid->selected().y()));
}

void SymbolSelectDialog::placeNearParent(QWidget* parent)
{
    QScreen* screen = parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect anchor(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    const int w = width();
    const int h = height();
    int x = anchor.center().x() - w / 2;
    int y = anchor.bottom() + 1;
    // With a screen bottom of 1079 and a parent spanning 700 to 729, y starts at 730 and 730 + 500
    // overshoots, so the dialog goes above, at 700 - 1 - 500 = 199.
    if (y + h > area.bottom()) {
        const int above = anchor.top() - 1 - h;
        if (above >= area.top())
            y = above;
    }
    // The outer qMax wins when the dialog is larger than the screen, which keeps its top left
    // corner in view.
    x = qMax(area.left(), qMin(x, area.right() - w));
    y = qMax(area.top(), qMin(y, area.bottom() - h));
    move(x, y);
}
