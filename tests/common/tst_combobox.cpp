/*
 * Exercises combo boxes that preview the highlighted row while their popup is open, along with
 * separator rows, pixmap items and the hiding of the arrow. The tracking tests start at row 1,
 * move the highlight in the popup view and compare the emitted indexes with the index the box
 * reports, which must fall back to 1 when the preview ends. The drawing tests paint through the
 * delegate or drawItem() into an image, or grab the widget, and then read single pixels.
 */
#include <QtTest>

#include "common/widgets/CoComboBoxArrow.h"
#include "common/widgets/CoComboBoxDelegate.h"
#include "common/widgets/CoPixmapComboBox.h"
#include "common/widgets/CoTrackingComboBox.h"

namespace {

// Starts at row 1 rather than 0, so that a return to the old choice cannot be mistaken for a reset
// to the first row. Each text names its row. The parent owns the box.
CoTrackingComboBox* makeBox(QWidget* parent)
{
    auto* box = new CoTrackingComboBox(parent);
    box->addItems({"zero", "one", "two", "three", "four"});
    box->setCurrentIndex(1);
    return box;
}

// Moves the current index of the popup's view, not that of the box, as browsing the open list
// does. Nothing is chosen by it.
void highlight(QComboBox* box, int row)
{
    box->view()->setCurrentIndex(box->model()->index(row, 0));
}

} // namespace

class TestComboBox : public QObject {
    Q_OBJECT
private slots:
    void trackingPreviewsAndRestores()
    {
        QWidget top;
        CoTrackingComboBox* box = makeBox(&top);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        box->setTracking(true);
        // QOverload selects the int form of the signal, so the spy records row numbers.
        QSignalSpy spy(box, QOverload<int>::of(&QComboBox::currentIndexChanged));

        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        // Drops whatever opening the popup may have emitted, so the counts below cover the
        // highlights alone.
        spy.clear();
        highlight(box, 2);
        highlight(box, 3);
        highlight(box, 4);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toInt(), 2);
        QCOMPARE(spy.at(2).at(0).toInt(), 4);
        // The qualified call bypasses the box's own currentIndex(). The base class still holds the
        // chosen row 1 while the box reports the previewed row 4, so code that goes through a
        // QComboBox pointer sees the former.
        QCOMPARE(box->QComboBox::currentIndex(), 1);
        QCOMPARE(box->currentIndex(), 4);

        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        // Cancelling emits once more, with the old row, so listeners that followed the preview to
        // 4 are brought back to 1.
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(3).at(0).toInt(), 1);
        QCOMPARE(box->currentIndex(), 1);
    }

    void noTrackingIsPlain()
    {
        QWidget top;
        CoTrackingComboBox* box = makeBox(&top);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QSignalSpy spy(box, QOverload<int>::of(&QComboBox::currentIndexChanged));
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        spy.clear();
        highlight(box, 3);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(box->currentIndex(), 1);
        box->hidePopup();
        QCOMPARE(spy.count(), 0);
    }

    void trackingOffResets()
    {
        QWidget top;
        CoTrackingComboBox* box = makeBox(&top);
        top.show();
        box->setTracking(true);
        box->showPopup();
        highlight(box, 3);
        QCOMPARE(box->currentIndex(), 3);
        // Switching tracking off while the popup is open must end the preview at once; the index
        // is back at 1 before hidePopup() is called.
        box->setTracking(false);
        QCOMPARE(box->currentIndex(), 1);
        box->hidePopup();
    }

    void separatorRow()
    {
        CoTrackingComboBox box;
        box.addItems({"a", "b"});
        // Goes between the two items, so "b" moves from row 1 to row 2.
        box.insertSeparator(1);
        const QModelIndex sep = box.model()->index(1, 0);
        QVERIFY(CoComboBoxDelegate::isSeparator(sep));
        QVERIFY(!CoComboBoxDelegate::isSeparator(box.model()->index(0, 0)));
        QStyleOptionViewItem option;
        QCOMPARE(box.itemDelegate()->sizeHint(option, sep), QSize(9, 9));

        // Drawn as one thin line across the middle.
        QImage image(40, 9, QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground the alpha alone tells whether a pixel was drawn, whatever the
        // colour.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            option.rect = image.rect();
            option.palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
            box.itemDelegate()->paint(&painter, option, sep);
        }
        // Of the rows 0..8, row 4 is the middle one; the first and last must stay empty.
        QVERIFY(qAlpha(image.pixel(20, 4)) > 0);
        QCOMPARE(qAlpha(image.pixel(20, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(20, 8)), 0);
    }

    void pixmapItems()
    {
        QWidget top;
        auto* box = new CoPixmapComboBox(&top);
        QPixmap red(30, 10);
        red.fill(Qt::red);
        box->addItem(QString());
        box->setItemData(0, red, CoPixmapComboBox::PixmapRole);
        box->addItem(QString());
        // Pushes the second, empty item to row 2, so the rows are pixmap, separator, blank.
        box->insertSeparator(1);
        QStyleOptionViewItem option;
        // The width is the pixmap's 30, but its height of 10 is raised to 16. The blank item in
        // row 2 gets 24 x 24.
        QCOMPARE(box->itemDelegate()->sizeHint(option, box->model()->index(0, 0)), QSize(30, 16));
        QCOMPARE(box->itemDelegate()->sizeHint(option, box->model()->index(1, 0)), QSize(9, 9));
        QCOMPARE(box->itemDelegate()->sizeHint(option, box->model()->index(2, 0)), QSize(24, 24));

        // The pixmap is centred on the rectangle; an item without one stays blank.
        QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            box->drawItem(&painter, option, box->model()->index(0, 0), image.rect());
        }
        QCOMPARE(QColor(image.pixel(30, 15)), QColor(Qt::red));
        // Centre (29, 14): the 30 x 10 pixmap spans x 14..43 and y 9..18.
        QCOMPARE(QColor(image.pixel(13, 14)), QColor(Qt::white));
        // Pixels on both sides of the left, right and top edges are checked, so a shift by one
        // pixel fails.
        QCOMPARE(QColor(image.pixel(14, 14)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(43, 14)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(44, 14)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(29, 8)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(29, 9)), QColor(Qt::red));
        // Wipes the red of the first drawing, which would otherwise hide whether the blank item
        // paints anything.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            box->drawItem(&painter, option, box->model()->index(2, 0), image.rect());
        }
        QCOMPARE(QColor(image.pixel(30, 15)), QColor(Qt::white));

        // The closed face shows the current item's pixmap.
        box->setCurrentIndex(0);
        box->resize(80, 30);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        const QImage face = box->grab().toImage();
        bool sawRed = false;
        // Searches the whole middle row, because where the pixmap lands in the closed box depends
        // on frame and style.
        for (int x = 0; x < face.width() && !sawRed; ++x)
            sawRed = QColor(face.pixel(x, face.height() / 2)) == QColor(Qt::red);
        QVERIFY(sawRed);
    }

    void hideArrow()
    {
        QComboBox box;
        hideComboBoxArrow(&box);
        QVERIFY(box.styleSheet().contains("::drop-down { width: 0px; border-style: none}"));
        // A null box must be accepted and do nothing.
        hideComboBoxArrow(nullptr);
    }
};

QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"
