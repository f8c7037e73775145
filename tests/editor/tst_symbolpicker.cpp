// The symbol picker: the painted grid's geometry, keys on the scroll area, clicks, drag
// scrolling, reopening at the last symbol, and what the cells paint.
#include "editor/objectpanels/SymbolSelectDialog.h"
#include "editor/objectpanels/SymbolViewFrame.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Row indices of the full table: 74 symbol rows, a gap after each group.
constexpr int LastNumberRow = 12; // "⓪ ⓿ 🄀", three cells
// The gap has an index of its own, so row numbers and symbol rows drift apart: numbers end at 12,
// the gap is 13 and the alphabet begins at 14.
constexpr int FirstAlphabetRow = 14; // after the gap at 13
constexpr int CharacterShortRow = 46; // "@ © ® ℗ ™ ℠"
constexpr int KeyboardFirstRow = 59; // "✲" in its third cell
constexpr int EtcFirstRow = 72; // "♠ … ♢" and an empty cell
// Zero-based index of the last of the 81 rows. The key tests take column 5 as its last cell.
constexpr int LastRow = 80;

// Gives the centre in the grid's own coordinates, not the viewport's, so the point stays right for
// a row that is scrolled out of view. The cell must exist in that row for a click there to choose
// it.
QPoint cellCentre(const SymbolViewFrame* grid, int column, int row)
{
    return grid->cellRect(QPoint(column, row)).center();
}

// Waits until the window is exposed, so that layout and scroll range are settled before a test
// sends events or reads the scroll bar.
void showDialog(SymbolSelectDialog& dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

} // namespace

// Qt Test runs the slots in the order of declaration and in one process, so the last chosen symbol
// carries over from one slot to the next. A new dialog starts at that symbol, which is why tests
// that depend on a position set it themselves. Slots ending in _data supply the rows for the slot
// of the same name.
class TestSymbolPicker : public QObject {
    Q_OBJECT
private slots:
    // Runs first: nothing has been chosen yet in this process.
    void firstPickerStartsAtTheFirstCellAndClicksAppend()
    {
        // Holds only while no earlier slot has chosen a symbol, so a new test that clicks or
        // presses Space must be declared after this one.
        QVERIFY(lastSymbol().isEmpty());
        SymbolSelectDialog dialog;
        showDialog(dialog);
        QCOMPARE(dialog.size(), QSize(364, 500));
        QCOMPARE(dialog.grid()->font().pointSize(), 19);
        QCOMPARE(dialog.grid()->selected(), QPoint(0, 0));
        QCOMPARE(dialog.grid()->rows().at(0).cells.at(0), QStringLiteral("❶"));
        QVERIFY(dialog.text().isEmpty());
        QCOMPARE(dialog.scrollArea()->verticalScrollBar()->value(), 0);
        SymbolViewFrame* grid = dialog.grid();
        // The three clicks reach a full row, the start of the second row and the short row 12. The
        // text must collect them in click order: the third cell of row 0 is ❸, row 1 begins with ⓫
        // and the second cell of row 12 is ⓿.
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 2, 0));
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 0, 1));
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 1, LastNumberRow));
        QCOMPARE(dialog.text(), QStringLiteral("❸⓫⓿"));
        QCOMPARE(grid->selected(), QPoint(1, LastNumberRow));
        QCOMPARE(lastSymbol(), QStringLiteral("⓿"));
        // The empty cell after "♢" paints nothing and appends nothing.
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 8, EtcFirstRow));
        QCOMPARE(dialog.text(), QStringLiteral("❸⓫⓿"));
    }

    void geometry_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("cell");
        // The 12 pixels left of the first column still count as column 0, while the right side is
        // strict: x 352 is already no cell.
        QTest::newRow("left of the first column is column 0") << QPoint(5, 20) << QPoint(0, 0);
        // x is 12 + 306 + 33 = 351, the last pixel of column 9, and y 4 is the first pixel of row
        // 0. The next two rows step one pixel over each of these edges, to x 352 and y 3.
        QTest::newRow("last column") << QPoint(12 + 34 * 9 + 33, 4) << QPoint(9, 0);
        QTest::newRow("past the tenth column") << QPoint(12 + 34 * 10, 20) << QPoint(-1, -1);
        QTest::newRow("above the first row") << QPoint(20, 3) << QPoint(-1, -1);
        QTest::newRow("second row") << QPoint(20, 38) << QPoint(0, 1);
        // The gap band runs from y 446 to 465. This point, at 456, lies in its middle, and the
        // next row tests 466, the first pixel after it.
        QTest::newRow("a gap row is no cell") << QPoint(20, 4 + 13 * 34 + 10) << QPoint(-1, -1);
        QTest::newRow("the row after the gap") << QPoint(20, 4 + 13 * 34 + 20) << QPoint(0, FirstAlphabetRow);
        // x is 183, and (183 - 12) / 34 gives column 5, the last of the six cells. The next row's
        // x of 217 gives column 6, which a full row has but this one lacks.
        QTest::newRow("last cell of a short row") << QPoint(12 + 34 * 5 + 1, 0) << QPoint(5, CharacterShortRow);
        QTest::newRow("right of a short row") << QPoint(12 + 34 * 6 + 1, 0) << QPoint(-1, -1);
    }

    void geometry()
    {
        QFETCH(QPoint, at);
        QFETCH(QPoint, cell);
        SymbolSelectDialog dialog;
        SymbolViewFrame* grid = dialog.grid();
        // The width is 12 + 10 * 34 + 12 = 364. The height is 4 + 74 * 34 + 7 * 20 = 2660 plus 4
        // at the bottom, where 7 is the 81 rows less the 74 that hold symbols.
        QCOMPARE(grid->sizeHint(), QSize(364, 2664));
        QCOMPARE(grid->size(), QSize(364, 2664));
        QCOMPARE(grid->rows().size(), 81);
        // Row 0 reports 0 although its cells begin at y 4, so scrolling to it shows the top margin
        // as well. Later rows include the margin: row 1 is at 4 + 34 = 38.
        QCOMPARE(grid->rowTop(0), 0);
        QCOMPARE(grid->rowTop(1), 38);
        QCOMPARE(grid->rowTop(13), 4 + 13 * 34);
        QCOMPARE(grid->rowTop(FirstAlphabetRow), 4 + 13 * 34 + 20);
        // The rectangle reaches one pixel beyond the 34-pixel cell on each side: cell (2, 1)
        // starts at (80, 38), its rectangle at (79, 37) with a side of 36.
        QCOMPARE(grid->cellRect(QPoint(2, 1)), QRect(11 + 68, 37, 36, 36));
        // Points given at y 0 are taken at the short row's middle.
        if (at.y() == 0)
            at.setY(grid->rowTop(CharacterShortRow) + 17);
        QCOMPARE(grid->cellAt(at), cell);
    }

    void keysMoveTheFocus_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("left at the very first cell stays") << QPoint(0, 0) << int(Qt::Key_Left) << QPoint(0, 0);
        QTest::newRow("left wraps to the previous row") << QPoint(0, 1) << int(Qt::Key_Left) << QPoint(9, 0);
        // Row 13 has no cells, so moving left from the start of row 14 must land on the last cell
        // of row 12, which is column 2 and not 9.
        QTest::newRow("left skips a gap") << QPoint(0, FirstAlphabetRow) << int(Qt::Key_Left)
                                          << QPoint(2, LastNumberRow);
        QTest::newRow("right wraps to the next row") << QPoint(9, 0) << int(Qt::Key_Right) << QPoint(0, 1);
        QTest::newRow("right skips a gap") << QPoint(2, LastNumberRow) << int(Qt::Key_Right)
                                           << QPoint(0, FirstAlphabetRow);
        QTest::newRow("right at the very last cell stays") << QPoint(5, LastRow) << int(Qt::Key_Right)
                                                           << QPoint(5, LastRow);
        // Row 12 has three cells, so column 9 is cut to 2. Without the clamp the focus would stand
        // on a cell that does not exist.
        QTest::newRow("down clamps the column") << QPoint(9, LastNumberRow - 1) << int(Qt::Key_Down)
                                                << QPoint(2, LastNumberRow);
        QTest::newRow("down skips a gap") << QPoint(2, LastNumberRow) << int(Qt::Key_Down)
                                          << QPoint(2, FirstAlphabetRow);
        QTest::newRow("up skips a gap and clamps") << QPoint(7, FirstAlphabetRow) << int(Qt::Key_Up)
                                                   << QPoint(2, LastNumberRow);
        QTest::newRow("up on the first row stays") << QPoint(4, 0) << int(Qt::Key_Up) << QPoint(4, 0);
        QTest::newRow("down on the last row stays") << QPoint(3, LastRow) << int(Qt::Key_Down) << QPoint(3, LastRow);
    }

    void keysMoveTheFocus()
    {
        QFETCH(QPoint, start);
        QFETCH(int, key);
        QFETCH(QPoint, expected);
        SymbolSelectDialog dialog;
        showDialog(dialog);
        SymbolViewFrame* grid = dialog.grid();
        // Set explicitly because the dialog opens with the focus on whatever symbol an earlier
        // slot chose last.
        grid->setFocused(start);
        QTest::keyClick(dialog.scrollArea(), Qt::Key(key));
        QCOMPARE(grid->focused(), expected);
        // Moving the focus must not append anything; that takes a click or Space.
        QVERIFY(dialog.text().isEmpty());
        // A key that moves nothing need not scroll either, and the start cell, such as one in row
        // 80, was only set and is not expected to be in view.
        if (start == expected)
            return;
        // The focused row is brought into view.
        const QScrollBar* bar = dialog.scrollArea()->verticalScrollBar();
        const int top = grid->rowTop(expected.y());
        // The whole 34-pixel row must lie between the scroll position and the lower edge of the
        // area, not just its top line.
        QVERIFY2(top >= bar->value() && top + 34 <= bar->value() + dialog.scrollArea()->height(),
                 qPrintable(QStringLiteral("%1 at %2").arg(top).arg(bar->value())));
    }

    void spaceChoosesTheFocusedCell()
    {
        SymbolSelectDialog dialog;
        showDialog(dialog);
        SymbolViewFrame* grid = dialog.grid();
        grid->setFocused(QPoint(3, 0));
        // Keys reach the area from the focused grid too.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->focused(), QPoint(4, 0));
        QTest::keyClick(dialog.scrollArea(), Qt::Key_Space);
        QCOMPARE(grid->selected(), QPoint(4, 0));
        QCOMPARE(dialog.text(), QStringLiteral("❺"));
    }

    void reopensAtTheLastSymbol()
    {
        {
            // The inner scope destroys the first dialog before the second is built, so only the
            // remembered symbol can carry the choice across.
            SymbolSelectDialog first;
            showDialog(first);
            QTest::mouseClick(first.grid(), Qt::LeftButton, {}, cellCentre(first.grid(), 2, KeyboardFirstRow));
            QCOMPARE(first.text(), QStringLiteral("✲"));
        }
        SymbolSelectDialog dialog;
        // "✲" is also in "ETC"; its first place is taken.
        QCOMPARE(dialog.grid()->selected(), QPoint(2, KeyboardFirstRow));
        QCOMPARE(dialog.grid()->focused(), QPoint(2, KeyboardFirstRow));
        showDialog(dialog);
        const QScrollBar* bar = dialog.scrollArea()->verticalScrollBar();
        // Makes sure the bar can reach this row at all. With a smaller maximum the value would be
        // clamped and the exact comparison below could not hold.
        QVERIFY(bar->maximum() >= dialog.grid()->rowTop(KeyboardFirstRow));
        QCOMPARE(bar->value(), dialog.grid()->rowTop(KeyboardFirstRow));
        // Reopening marks the old symbol but does not append it, so accepting at once yields no
        // text.
        QVERIFY(dialog.text().isEmpty());
    }

    // Calls onScroll by hand and sends the mouse events synchronously, so each scroll step can be
    // counted. A step moves the bar by the pointer's distance outside the area.
    void dragOutsideTheAreaScrolls()
    {
        SymbolSelectDialog dialog;
        showDialog(dialog);
        SymbolViewFrame* grid = dialog.grid();
        QScrollArea* area = dialog.scrollArea();
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(500);
        // Row 16 starts at 446 + 20 + 2 * 34 = 534, so with the bar at 500 this press falls inside
        // the visible part.
        const QPoint inside = cellCentre(grid, 0, 16);
        QMouseEvent press(QEvent::MouseButtonPress, inside, grid->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        const QRect global(area->mapToGlobal(QPoint(0, 0)), area->size());
        // The position is mapped anew on each call because the grid moves under the area as the
        // bar changes. A move names no button of its own but carries the left one as held, which
        // marks it as a drag.
        const auto moveTo = [grid](const QPoint& globalPos) {
            QMouseEvent move(QEvent::MouseMove, grid->mapFromGlobal(globalPos), globalPos, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid, &move);
        };
        // The pointer is 30 pixels above the area, so each call takes 30 off the bar, 500 to 470
        // to 440, with no further move between the calls.
        moveTo(QPoint(global.center().x(), global.top() - 30));
        grid->onScroll();
        QCOMPARE(bar->value(), 470);
        grid->onScroll();
        QCOMPARE(bar->value(), 440);
        // Below the area the distance counts from the bottom pixel row: 25 pixels further down
        // gives 440 + 25 = 465.
        moveTo(QPoint(global.center().x(), global.bottom() + 25));
        grid->onScroll();
        QCOMPARE(bar->value(), 465);
        // Clamped at the ends.
        bar->setValue(bar->maximum() - 5);
        grid->onScroll();
        QCOMPARE(bar->value(), bar->maximum());
        // Back inside the area the drag is still on, but the distance is nil and the bar must stay
        // where it is.
        moveTo(global.center());
        grid->onScroll();
        QCOMPARE(bar->value(), bar->maximum());
        moveTo(QPoint(global.center().x(), global.top() - 40));
        bar->setValue(10);
        grid->onScroll();
        QCOMPARE(bar->value(), 0);
        // Released, the drag scrolls no more.
        bar->setValue(300);
        // The release happens outside, at a point that would scroll by 40 if the drag were still
        // on, so an unchanged 300 shows that it has ended.
        const QPoint outside = grid->mapFromGlobal(QPoint(global.center().x(), global.top() - 40));
        QMouseEvent release(QEvent::MouseButtonRelease, outside, grid->mapToGlobal(outside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &release);
        grid->onScroll();
        QCOMPARE(bar->value(), 300);
    }

    void doubleClickAcceptsAndEscapeRejects()
    {
        SymbolSelectDialog accepting;
        showDialog(accepting);
        QSignalSpy accepted(&accepting, &QDialog::accepted);
        QTest::mouseDClick(accepting.grid(), Qt::LeftButton, {}, cellCentre(accepting.grid(), 1, 1));
        // A double click also contains ordinary presses and releases; a count of one shows that
        // the dialog is accepted once for the whole sequence.
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepting.result(), int(QDialog::Accepted));

        SymbolSelectDialog rejecting;
        showDialog(rejecting);
        QSignalSpy rejected(&rejecting, &QDialog::rejected);
        // Sent to the grid rather than the dialog, so the key must pass up through the scroll area
        // to reject.
        QTest::keyClick(rejecting.grid(), Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
    }

    void cellsPaintTheirState()
    {
        SymbolSelectDialog dialog;
        SymbolViewFrame* grid = dialog.grid();
        grid->setSelected(QPoint(1, 0));
        grid->setFocused(QPoint(3, 0));
        // RGB32 gives opaque pixels in one known layout, so they can be compared directly with the
        // palette's rgb() values. The grab works without showing the dialog.
        const QImage image = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPalette& pal = grid->palette();
        const QRgb highlight = pal.color(QPalette::Highlight).rgb();
        // The selected box (30 x 30 at (12 + 34 + 2, 6)) is filled, its corners rounded off.
        const QRect selected(12 + 34 + 2, 4 + 2, 30, 30);
        // One pixel below the top edge and 6 in from the left, past the rounding, the fill must be
        // there; the corner pixel itself must lie outside it.
        QCOMPARE(image.pixel(selected.left() + 6, selected.top() + 1), highlight);
        QVERIFY(image.pixel(selected.topLeft()) != highlight);
        // The focused box has a ring, and nothing inside it near the edge.
        const QRect focused(12 + 3 * 34 + 2, 4 + 2, 30, 30);
        QCOMPARE(image.pixel(focused.left(), focused.center().y()), highlight);
        QVERIFY(image.pixel(focused.left() + 4, focused.center().y()) != highlight);
        // An unmarked cell has neither.
        QVERIFY(image.pixel(12 + 5 * 34 + 2 + 6, 4 + 2 + 1) != highlight);
        // The empty cell after "♢" draws nothing: it looks like the frame behind it.
        const int etcTop = grid->rowTop(EtcFirstRow);
        // Column 9 has no cell in this row, so its centre gives the plain background for comparing
        // all 30 x 30 pixels of the empty cell in column 8.
        const QRgb ground = image.pixel(12 + 9 * 34 + 17, etcTop + 17);
        for (int y = etcTop + 2; y < etcTop + 32; ++y)
            for (int x = 12 + 8 * 34 + 2; x < 12 + 8 * 34 + 32; ++x)
                QCOMPARE(image.pixel(x, y), ground);
        // The gap after the numbers: a dotted shadow-coloured line 15 pixels in from each side,
        // in the middle of its 20-pixel band.
        const int gapY = grid->rowTop(13) + 10;
        const QRgb shadow = pal.color(QPalette::Shadow).rgb();
        int dots = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, gapY) == shadow) {
                ++dots;
                QVERIFY2(x >= 15 && x < image.width() - 15, qPrintable(QString::number(x)));
            }
        }
        // The line may use x 15 to 348, which is 334 pixels. Fewer than that shows it is broken
        // into dots, and more than 60 that it spans a real length.
        QVERIFY(dots > 60 && dots < image.width() - 30);
        // Three pixels above the line the band is clear, so the line is thin and not a filled
        // strip.
        QVERIFY(image.pixel(100, gapY - 3) != shadow);
    }
};

// Widgets need a QApplication, which this main creates. The moc include has to follow because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestSymbolPicker)
#include "tst_symbolpicker.moc"
