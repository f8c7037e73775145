#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

class QScrollArea;
class QTimer;

// One of the picker's eight symbol groups: rows separated by ",", cells by " ", empty parts
// kept (a trailing blank makes an empty cell). The names only tell the groups apart.
struct SymbolGroup {
    QString name;
    QString symbols;
};
const QVector<SymbolGroup>& symbolGroups();

// The symbol chosen last in any picker of the process; empty at start, never stored.
QString lastSymbol();
void setLastSymbol(const QString& symbol);

// A grid row: a gap between groups (kind 0, no cells) or up to ten symbols (kind 1).
struct SymbolRow {
    enum Kind { Gap = 0, Symbols = 1 };
    int kind = Symbols;
    QStringList cells;
};

// The painted symbol grid of the picker, shown by a vertical scroll area whose key presses it
// filters. Cells are (column, row) pairs, row counting every row, gaps included.
class SymbolViewFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int Top = 4;
    static constexpr int Left = 12;
    static constexpr int CellSize = 34;
    static constexpr int GapHeight = 20;
    static constexpr int Columns = 10;

    explicit SymbolViewFrame(QScrollArea* area, QWidget* parent = nullptr);
    ~SymbolViewFrame() override;

    void addGroup(const QString& symbols);
    const QList<SymbolRow>& rows() const { return m_rows; }

    // 0 for the first row, else 4 plus the heights of the rows above.
    int rowTop(int row) const;
    // The area repainted when a cell changes state.
    QRect cellRect(const QPoint& cell) const;
    // The symbol cell under a point, or (-1, -1).
    QPoint cellAt(const QPoint& pos) const;

    QPoint selected() const { return m_selected; }
    QPoint focused() const { return m_focused; }
    void setSelected(const QPoint& cell) { m_selected = cell; }
    void setFocused(const QPoint& cell) { m_focused = cell; }
    // The first cell holding the text, searched row by row from the top; (-1, -1) if none.
    QPoint find(const QString& symbol) const;
    // Emits the selected cell's text and keeps it as the last symbol.
    void chooseSelected();

    QSize sizeHint() const override;

signals:
    void selectChar(const QString& symbol);
    void accepted();

public slots:
    // A tick of the drag scrolling: moves the area by the step the pointer set.
    void onScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the row's band starts (rowTop but for the first row, whose band starts at 4).
    int bandTop(int row) const;
    int rowHeight(int row) const;
    bool isSymbolRow(int row) const;
    bool handleKey(int key);
    void repaintCell(const QPoint& cell);
    void keepRowVisible(int row);

    QPoint m_selected{0, 0};
    QPoint m_focused{0, 0};
    QList<SymbolRow> m_rows;
    QScrollArea* m_area = nullptr;
    int m_scrollStep = 0;
    QTimer* m_scrollTimer = nullptr;
};
