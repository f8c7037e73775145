/*
 * Tests the brush shape popup through its own widgets: it clicks tiles in the shape grid, sends
 * rotation changes and closes the popup by OK, Cancel, a double click or a plain close, then
 * counts and reads the shapeChanged reports. Tiles are painted by a renderer set once per process,
 * so the tests install it first, and the one that removes it puts it back. For the screenshot the
 * program runs a second time as a child, which saves the screen together with notes of two tiles.
 * The parent process then checks the pixels in those tiles.
 */
#include "common/graphics/BrushShapeImage.h"
#include "common/shell/AppLog.h"
#include "common/widgets/BrushShapePopup.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageListWidgetPrivate.h"
#include "common/widgets/CoSliderBox.h"
#include "imageworker/BrushMask.h"

#include "TestSupport.h"

#include <QtTest>
#include <QtWidgets>

namespace {

const char* const ChildSwitch = "--under-xvfb";

// Finds a button by its role, as the order of buttons in a QDialogButtonBox depends on the
// platform. Gives null when no button has the role.
QAbstractButton* buttonOf(BrushShapePopup& popup, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton* button : popup.buttonBox()->buttons()) {
        if (popup.buttonBox()->buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

// Reaches the private grid widget, whose m_entries tell where the tiles lie. The cast is not
// checked at run time, so it holds only while listWidget() returns that class.
CoImageListWidgetPrivate::ListWidget* gridOf(BrushShapePopup& popup)
{
    return static_cast<CoImageListWidgetPrivate::ListWidget*>(popup.shapeList()->listWidget());
}

// The row is an index into m_entries, not the entry's own row field, which is 0 for all four
// shapes. The rectangle is in the grid's coordinates.
QRect tileRect(BrushShapePopup& popup, int row)
{
    return gridOf(popup)->m_entries.at(row).tileRect;
}

// With twice set, a plain click comes first and the double click follows at the same point, so the
// shape is already chosen when the double click arrives.
void clickShape(BrushShapePopup& popup, int row, bool twice = false)
{
    const QPoint centre = gridOf(popup)->m_entries.at(row).imageRect.center();
    QTest::mouseClick(gridOf(popup), Qt::LeftButton, Qt::NoModifier, centre);
    if (twice)
        QTest::mouseDClick(gridOf(popup), Qt::LeftButton, Qt::NoModifier, centre);
}

QImage cellImage(BrushShapePopup& popup, int row)
{
    // Renders the tile from the widget itself and not from the screen, so windows lying on top
    // have no influence.
    return gridOf(popup)->grab(tileRect(popup, row)).toImage();
}

// Puts the popup on the shape and rotation and shows it; false when it never comes on screen.
bool showAt(BrushShapePopup& popup, const QString& shape, int rotation)
{
    // Set before the popup is shown, so that this pair is the starting choice to which a cancel
    // goes back.
    popup.setShape(shape, rotation);
    popup.show();
    return QTest::qWaitForWindowExposed(&popup);
}

int darkGreyPixels(const QImage& image)
{
    // The wide tolerance of 40 also counts the softened pixels at the edge of a tip.
    return TestSupport::pixelsNear(image, image.rect(), QColor(Qt::darkGray), 40);
}

// Under Xvfb: the popup over a window, "004" chosen and turned by 30°; the screen is saved with
// notes of the chosen cell (highlight colour) and of the round shape's cell (its grey).
int runChild(const QString& output)
{
    // The child is a process of its own in which initTestCase does not run, so it needs the
    // renderer set here.
    setBrushShapeRenderer(&makeBrushDab);
    QWidget window;
    window.resize(500, 400);
    window.show();
    auto* anchor = new QPushButton(QStringLiteral("shape"), &window);
    anchor->move(200, 20);
    anchor->show();
    QTest::qWaitForWindowExposed(&window);
    BrushShapePopup popup(&window);
    popup.setAnchor(anchor, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter);
    if (!showAt(popup, QStringLiteral("004"), 30))
        return 2;
    QTest::qWait(300);
    QWidget* grid = popup.shapeList()->listWidget();
    // Entry 2 is "004" and entry 0 is "000", in the order that layout() checks. The rectangles are
    // mapped to global coordinates because the shot below covers the whole screen.
    const QRect chosen(grid->mapToGlobal(tileRect(popup, 2).topLeft()), tileRect(popup, 2).size());
    const QRect round(grid->mapToGlobal(tileRect(popup, 0).topLeft()), tileRect(popup, 0).size());
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!shot.save(output, "PNG"))
        return 1;
    // Read from the grid's property, so the check follows the widget's own highlight colour if
    // that changes.
    const QColor highlight = grid->property("selectedColor").value<QColor>();
    // The second note gets the suffix ".round", under which screenshot() looks for it. If either
    // note cannot be written, the child reports failure, since the picture could not be checked
    // without them.
    return TestSupport::writeCellNote(output, chosen, highlight)
                   && TestSupport::writeCellNote(output + QStringLiteral(".round"), round, QColor(Qt::darkGray))
               ? 0
               : 1;
}

} // namespace

// Tests one popup per function. The main rule under test is when shapeChanged is sent: once on
// closing without tracking, at each change with it, and on a cancel either not at all or with the
// starting values.
class TestBrushShapePopup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setBrushShapeRenderer(&makeBrushDab);
    }

    void layout()
    {
        BrushShapePopup popup;
        // Qt::Popup consists of more than one bit and includes the bit of an ordinary window.
        // Comparing with the full value avoids a match on any window.
        QCOMPARE(popup.windowFlags() & Qt::Popup, Qt::Popup);
        QVERIFY(!popup.isCloseButtonVisible());
        QCOMPARE(popup.buttonBox()->objectName(), QStringLiteral("bottom"));
        QCOMPARE(popup.buttonBox()->buttons().size(), 2);
        QVERIFY(qobject_cast<CoIconButton*>(buttonOf(popup, QDialogButtonBox::AcceptRole)));
        CoImageListWidget* list = popup.shapeList();
        const auto& entries = gridOf(popup)->m_entries;
        QCOMPARE(entries.size(), 4);
        QStringList shapes;
        for (const auto& e : entries) {
            shapes << e.filePath;
            QCOMPARE(e.row, 0); // one untitled category, four columns
            QVERIFY(e.categoryTitle.isEmpty());
            QCOMPARE(e.imageRect.size(), QSize(48, 48));
            QCOMPARE(e.color, QColor(Qt::darkGray));
        }
        // The other tests address shapes by their place in this list: 0 is "000", 1 is "002", 2 is
        // "004" and 3 is "014". A change of order would need a change in all of them.
        QCOMPARE(shapes, QStringList({"000", "002", "004", "014"}));
        QCOMPARE(popup.rotationBox()->minimum(), -180.0);
        QCOMPARE(popup.rotationBox()->maximum(), 180.0);
        QVERIFY(!popup.rotationBox()->isDecimal());
        // Two rows of 48-pixel tips would need at least 96 pixels, so this limit holds the list to
        // a single row.
        QVERIFY(list->height() <= 84);
    }

    void textsOnlyInTestingMode_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::newRow("normal") << false;
        QTest::newRow("testing mode") << true;
    }

    void textsOnlyInTestingMode()
    {
        QFETCH(bool, testing);
        // The mode is global and is read while the popup is built. It is switched back at once,
        // before any check can leave the function, so that it does not reach later tests.
        setTestingMode(testing);
        BrushShapePopup popup;
        setTestingMode(false);
        const auto& entry = gridOf(popup)->m_entries.at(1);
        // The title is stored in both modes; the mode decides only whether the text is shown.
        QCOMPARE(entry.title, QStringLiteral("002"));
        QCOMPARE(entry.filePath, QStringLiteral("002"));
        QCOMPARE(gridOf(popup)->m_textVisible, testing);
        if (testing) {
            // The text line below the tip is drawn on the item's grey.
            popup.show();
            QVERIFY(QTest::qWaitForWindowExposed(&popup));
            const QImage shot = gridOf(popup)->grab().toImage();
            QVERIFY(TestSupport::pixelsNear(shot, entry.titleRect, QColor(Qt::darkGray), 10) > 0);
        }
    }

    void setShapeSelectsQuietly()
    {
        BrushShapePopup popup;
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        QSignalSpy rotation(popup.rotationBox(), &CoSliderBox::valueChanged);
        // Neither the popup nor its rotation box may signal here, or setting a value from code
        // would look like a choice by the user.
        popup.setShape(QStringLiteral("014"), -90);
        QCOMPARE(popup.shapeList()->currentIndex(), 3);
        QCOMPARE(popup.shapeList()->currentFilePath(), QStringLiteral("014"));
        QCOMPARE(popup.rotationBox()->intValue(), -90);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(rotation.count(), 0);
    }

    void okReportsOnce()
    {
        BrushShapePopup popup;
        QVERIFY(showAt(popup, QStringLiteral("000"), 0));
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        clickShape(popup, 2);
        // Emits the signal for the box, as a move by the user would. The 44.7 degrees must arrive
        // as 44: the fraction is cut off, while rounding would give 45.
        emit popup.rotationBox()->valueChanged(44.7);
        QCOMPARE(spy.count(), 0); // tracking is off: nothing before the popup closes
        QTest::mouseClick(buttonOf(popup, QDialogButtonBox::AcceptRole), Qt::LeftButton);
        // The popup may finish closing only when events are processed, hence the waiting form.
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("004"));
        QCOMPARE(spy.at(0).at(1).toInt(), 44);
    }

    void cancelReportsNothing()
    {
        BrushShapePopup popup;
        QVERIFY(showAt(popup, QStringLiteral("002"), 10));
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        QSignalSpy closed(&popup, &CoPopup::closed);
        // Both the shape and the rotation are changed before the cancel, and neither may be
        // reported. The popup still announces that it closed.
        clickShape(popup, 3);
        emit popup.rotationBox()->valueChanged(120);
        QTest::mouseClick(buttonOf(popup, QDialogButtonBox::RejectRole), Qt::LeftButton);
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(spy.count(), 0);
    }

    void closingOtherwiseReportsTheChoice()
    {
        // As when a click outside closes the popup: neither accepted nor rejected.
        BrushShapePopup popup;
        QVERIFY(showAt(popup, QStringLiteral("000"), 0));
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        clickShape(popup, 3);
        emit popup.rotationBox()->valueChanged(-60);
        // The report is expected as soon as close() returns, with no wait.
        popup.close();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("014"));
        QCOMPARE(spy.at(0).at(1).toInt(), -60);
    }

    void trackingCancelTakesChangesBack()
    {
        BrushShapePopup popup;
        popup.setTracking(true);
        QVERIFY(showAt(popup, QStringLiteral("002"), 10));
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        clickShape(popup, 3);
        emit popup.rotationBox()->valueChanged(90);
        QTest::mouseClick(buttonOf(popup, QDialogButtonBox::RejectRole), Qt::LeftButton);
        QTRY_VERIFY(!popup.isVisible());
        // The count is one for the shape, one for the rotation and one for the cancel, which sends
        // the starting pair "002" and 10 so that the owner returns to it.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("002"));
        QCOMPARE(spy.last().at(1).toInt(), 10);
    }

    void trackingHoverWithoutClickIsTakenBack()
    {
        BrushShapePopup popup;
        popup.setTracking(true);
        QVERIFY(showAt(popup, QStringLiteral("000"), 0));
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        // Hovering previews a shape live without making it the list's current one.
        QTest::mouseMove(gridOf(popup), gridOf(popup)->m_entries.at(2).imageRect.center());
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("004"));
        // Even an accept takes the preview back: the chosen shape is still "000", so the last
        // report has to name that and not the hovered "004".
        popup.accept();
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("000"));
        QCOMPARE(spy.last().at(1).toInt(), 0);
    }

    void doubleClickAccepts()
    {
        BrushShapePopup popup;
        QVERIFY(showAt(popup, QStringLiteral("000"), 5));
        QSignalSpy accepted(&popup, &CoPopup::accepted);
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        clickShape(popup, 1, true);
        QTRY_COMPARE(accepted.count(), 1);
        // The clicks of a double click select and accept, but they make a single report, with the
        // rotation of 5 left as it was.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("002"));
        QCOMPARE(spy.at(0).at(1).toInt(), 5);
    }

    void trackingReportsEveryChange()
    {
        BrushShapePopup popup;
        popup.setTracking(true);
        QVERIFY(showAt(popup, QStringLiteral("000"), 0));
        QSignalSpy spy(&popup, &BrushShapePopup::shapeChanged);
        clickShape(popup, 3);
        emit popup.rotationBox()->valueChanged(-33.2);
        // One report per change, sent while the popup is still open. The -33.2 degrees arrive as
        // -33, so the cut goes towards zero and not down to -34.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("014"));
        QCOMPARE(spy.at(1).at(1).toInt(), -33);
    }

    void cellsFollowTheRotation()
    {
        BrushShapePopup popup;
        QVERIFY(showAt(popup, QStringLiteral("000"), 0));
        // The unselected square cell shows the grey tip.
        const QImage upright = cellImage(popup, 2);
        const QImage roundBefore = cellImage(popup, 0);
        // Makes sure that a tip is drawn at all; otherwise two empty cells could take part in the
        // comparisons below.
        QVERIFY(darkGreyPixels(upright) > 100);
        emit popup.rotationBox()->valueChanged(45);
        const QImage diamond = cellImage(popup, 2);
        QVERIFY(darkGreyPixels(diamond) > 100);
        QVERIFY(upright != diamond);
        // A round tip looks the same at any angle.
        QCOMPARE(cellImage(popup, 0), roundBefore);
    }

    void withoutRendererCellsStayEmpty()
    {
        // The renderer is a setting of the process, so a popup made after this line has nothing to
        // draw its tips with. The cells must stay empty without failing.
        setBrushShapeRenderer(nullptr);
        BrushShapePopup popup;
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(darkGreyPixels(cellImage(popup, 2)), 0);
        setBrushShapeRenderer(&makeBrushDab);
        // Shows that the renderer is back for the tests that follow. The size argument 10 gives a
        // picture of 20 by 20, twice its value.
        QCOMPARE(brushShapeImage(QStringLiteral("004"), 10.0f, 0.0f).size(), QSize(20, 20));
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        const QString output = TestSupport::screenshotPath(QStringLiteral("brushshapepopup.png"), m_dir.path());
        // Starts the child with the switch and the output path, on a virtual screen of its own
        // with a fixed size.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch), output}));
        const QString problem = TestSupport::checkCellShowsPicture(output);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QRect round;
        QColor grey;
        // The general check covers the chosen tile; this note leads to the unselected round one,
        // whose tip must appear in grey.
        QVERIFY(TestSupport::readCellNote(output + QStringLiteral(".round"), &round, &grey));
        const QImage shot(output);
        // More than 200 pixels near the grey are needed, and the count is printed when there are
        // fewer.
        QVERIFY2(TestSupport::pixelsNear(shot, round, grey, 40) > 200,
                 qPrintable(QString::number(TestSupport::pixelsNear(shot, round, grey, 40))));
    }
};

int main(int argc, char** argv)
{
    // Without the switch the tests run; with it, runChild makes the picture and its result becomes
    // the exit code.
    return TestSupport::mainWithScreenshotChild<TestBrushShapePopup>(argc, argv, ChildSwitch, runChild);
}

#include "tst_brushshapepopup.moc"
