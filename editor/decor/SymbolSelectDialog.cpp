/*
 * Builds a grid of symbol buttons from the SymbolSets tables and appends each clicked symbol to a
 * line edit, whose text the caller reads afterwards. A click also records the symbol in
 * SymbolSets, outside the dialog, so the next dialog can scroll to it while it is being built.
 * Placement beside the parent comes last and relies on the fixed size set at the start.
 */
#include "editor/decor/SymbolSelectDialog.h"

#include "editor/decor/SymbolSets.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kCellsPerRow = 10;
// Ten cells of 34 and the two side margins of 12 add up to 364, the dialog's fixed width, so these
// values change together.
const int kCellSize = 34;

} // namespace

QList<QStringList> SymbolSelectDialog::symbolRows()
{
    QList<QStringList> rows;
    for (const SymbolSets::Category& category : SymbolSets::categories()) {
        for (const QStringList& cells : SymbolSets::groups(category.glyphs)) {
            // Each group starts a new row: 26 letters give rows of 10, 10 and 6.
            for (int at = 0; at < cells.size(); at += kCellsPerRow)
                rows.append(cells.mid(at, kCellsPerRow));
        }
    }
    return rows;
}

SymbolSelectDialog::SymbolSelectDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("object/symbols"));
    setFixedSize(364, 500);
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

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("middle"));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget;
    m_grid->setMinimumWidth(1);
    QFont font = m_grid->font();
    font.setPointSize(19);
    m_grid->setFont(font);
    auto* cells = new QGridLayout(m_grid);
    cells->setContentsMargins(12, 4, 12, 4);
    cells->setSpacing(0);
    int row = 0;
    QToolButton* current = nullptr;
    for (const QStringList& symbols : symbolRows()) {
        for (int column = 0; column < symbols.size(); ++column) {
            const QString symbol = symbols.at(column);
            if (symbol.isEmpty())
                continue;
            auto* cell = new QToolButton(m_grid);
            cell->setText(symbol);
            cell->setAutoRaise(true);
            cell->setFixedSize(kCellSize, kCellSize);
            cells->addWidget(cell, row, column);
            connect(cell, &QToolButton::clicked, this, [this, symbol] { onSelectChar(symbol); });
            // Some symbols occur in several groups; the first occurrence wins.
            if (!current && !SymbolSets::lastSymbol().isEmpty() && symbol == SymbolSets::lastSymbol())
                current = cell;
        }
        ++row;
    }
    // The area takes ownership of the grid here. The grid already has its layout, which
    // QScrollArea needs in order to size it.
    m_area->setWidget(m_grid);
    layout->addWidget(m_area, 1);
    if (current)
        m_area->ensureWidgetVisible(current);
    if (parent)
        placeNearParent(parent);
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
    // Recorded at once, so the choice is remembered even if the dialog is then cancelled.
    SymbolSets::setLastSymbol(symbol);
    m_edit->setText(m_edit->text() + symbol);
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
    if (y + h > area.bottom()) {
        // With a screen bottom of 1039 and a parent from 760 to 799, y = 800 would end at 1300, so
        // the dialog goes above, to 760 - 1 - 500 = 259. If that doesn't fit either, the limits
        // below decide.
        const int above = anchor.top() - 1 - h;
        if (above >= area.top())
            y = above;
    }
    // The outer qMax keeps the top left corner visible on a screen smaller than the dialog.
    x = qMax(area.left(), qMin(x, area.right() - w));
    y = qMax(area.top(), qMin(y, area.bottom() - h));
    move(x, y);
}
