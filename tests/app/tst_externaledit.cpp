/*
 * Plays another program that hands a picture over for editing: a file is sent to the application
 * as an open event, changed in the extension window's editor, and read back from disk after the
 * window closes. A file in the photo library folder must be overwritten in place, while an edited
 * dmxext file must give way to a JPEG beside it. The edits differ in how far they got, from a
 * recorded history step to a moved object or a stroke nobody applied. The tests share one
 * application, so each that opens an extension window waits for it to be gone before ending.
 */
#include "app/MainApplication.h"
#include "app/MainWindow.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrushColor.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "common/graphics/GraphicsView.h"
#include "editor/page/EditorWidget.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"
#include "editor/shell/modes/EditorObjectMode.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Relative to homePath(). Each test adds a folder of its own below it, so no two work on the same
// file.
const char* const PhotosFolder = "Pictures/Photos Library.photoslibrary/private/com.apple.Photos/ExternalEditSessions/";
const QRgb Grey = 0xff808080;
const QRgb Blue = 0xff0000ff;

QImage picture(QRgb colour, int w = 24, int h = 16)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // With a QRgb this overload stores the raw pixel value. That fits the premultiplied format
    // because both colours are opaque, where plain and premultiplied values are equal.
    image.fill(colour);
    return image;
}

// A file that cannot be opened reads as empty, so comparing the result with bytes read earlier
// also catches a file that has disappeared.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The edit a filter page records: the new picture on the document and a step in its history.
void paintBlue(EditorWidget* page)
{
    EditorDocument* document = page->document();
    // Takes the size of the current picture, so the edit changes colour and nothing else, and the
    // size checks after closing stay meaningful.
    const QImage image = picture(Blue, document->document().image().width(), document->document().image().height());
    document->replaceImage(image, 1);
    page->area()->historyManager()->add(document, ActionProperty("blue", {}), image, 3000, true,
                                        document->currentState(), 0);
}

// The widget a drag over pos of window would be offered to, as Qt's window looks for it:
// the deepest widget there that accepts drops, or none.
QWidget* dropTarget(QWidget* window, const QPoint& pos)
{
    // childAt() gives null where no child lies under the point; the window itself is then the
    // candidate.
    QWidget* widget = window->childAt(pos);
    if (!widget)
        widget = window;
    while (widget && !widget->isWindow() && !widget->acceptDrops())
        widget = widget->parentWidget();
    // The loop also ends on reaching a window, whose own setting has not been tested yet, so it is
    // asked here.
    return widget && widget->acceptDrops() ? widget : nullptr;
}

// The result is in the window's coordinates, which dropTarget needs for childAt(). mapTo()
// requires the view to lie inside that window.
QPoint viewCentre(MainWindow* window, EditorWidget* page)
{
    QWidget* viewport = page->area()->view()->viewport();
    return viewport->mapTo(window, viewport->rect().center());
}

} // namespace

class TestExternalEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void editGoesBackOnClose_data();
    void editGoesBackOnClose();
    void failedWriteKeepsWindowOpen();
    void movedObjectGoesBackOnClose();
    void unappliedStrokeGoesBackOnClose();
    void refusesDrops();

private:
    // The cast is unchecked and relies on main creating a MainApplication.
    MainApplication* app() const { return static_cast<MainApplication*>(qApp); }
    // Hands path over as the system does and waits until the extension window's editor shows it.
    EditorWidget* handOver(const QString& path);
    // Holds the dmxext files and is deleted with its contents along with the test object. The
    // photo library files live under homePath() instead.
    QTemporaryDir m_dir;
};

// The main window appears once the event loop runs, hence the wait. If this fails, QtTest skips
// the other tests.
void TestExternalEdit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow() != nullptr, 10000);
}

EditorWidget* TestExternalEdit::handOver(const QString& path)
{
    QFileOpenEvent event(path);
    // sendEvent() runs the handler before it returns and passes on its result, so an event nobody
    // handled and a window that was not created both end here.
    if (!QCoreApplication::sendEvent(app(), &event) || !app()->extensionWindow())
        return nullptr;
    auto* page = qobject_cast<EditorWidget*>(app()->extensionWindow()->extensionEditor());
    if (!page)
        return nullptr;
    // The page can exist before its picture has been loaded, and an edit made too early would find
    // no image to take its size from.
    if (!QTest::qWaitFor([page] { return !page->document()->document().isNull(); }, 10000))
        return nullptr;
    return page;
}

void TestExternalEdit::editGoesBackOnClose_data()
{
    QTest::addColumn<bool>("photoLibrary");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("editorAsks"); // the editor's close request instead of the window's close

    QTest::newRow("photo library file, edited, window closed") << true << true << false;
    QTest::newRow("photo library file, edited, editor asks to close") << true << true << true;
    QTest::newRow("photo library file, unchanged") << true << false << false;
    QTest::newRow("dmxext file, edited, window closed") << false << true << false;
    QTest::newRow("dmxext file, edited, editor asks to close") << false << true << true;
    QTest::newRow("dmxext file, unchanged") << false << false << false;
}

void TestExternalEdit::editGoesBackOnClose()
{
    QFETCH(bool, photoLibrary);
    QFETCH(bool, edit);
    QFETCH(bool, editorAsks);

    // Static because each row is a separate call. The fresh number gives each row an empty folder,
    // so a JPEG from an earlier row cannot be taken for this one's.
    static int serial = 0;
    ++serial;
    QString folder = m_dir.filePath(QStringLiteral("handover%1").arg(serial));
    if (photoLibrary)
        folder = homePath() + QLatin1Char('/') + QLatin1String(PhotosFolder) + QStringLiteral("session%1").arg(serial);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + (photoLibrary ? QStringLiteral("/photo.png") : QStringLiteral("/photo.dmxext"));
    // The format is named because the dmxext suffix tells QImage nothing; the content is PNG in
    // both cases.
    QVERIFY(picture(Grey).save(path, "PNG"));
    const QByteArray before = readAll(path);

    EditorWidget* page = handOver(path);
    QVERIFY(page);
    // Becomes null when the window is destroyed, which may happen a turn of the event loop after
    // it closes. The check after closing therefore polls this pointer.
    QPointer<MainWindow> window = app()->extensionWindow();
    QCOMPARE(page->document()->editInPlace(), photoLibrary);
    QCOMPARE(page->document()->document().image().pixel(0, 0), Grey);

    if (edit)
        paintBlue(page);
    if (editorAsks)
        page->triggerExtensionClose();
    else
        window->close();
    QTRY_VERIFY(!window);
    QVERIFY(!app()->extensionWindow());

    const QString jpegCopy = path + QStringLiteral(".jpg");
    if (!edit) {
        QCOMPARE(readAll(path), before);
        QVERIFY(!QFile::exists(jpegCopy));
        return;
    }
    if (photoLibrary) {
        // Written over itself, in its own format.
        QVERIFY(!QFile::exists(jpegCopy));
        const QImage written(path, "PNG");
        QVERIFY(!written.isNull());
        QCOMPARE(written.size(), QSize(24, 16));
        QCOMPARE(written.pixel(12, 8), Blue);
    } else {
        // Written beside it as JPEG; the handed-over file is gone.
        QVERIFY(!QFile::exists(path));
        const QImage written(jpegCopy, "JPEG");
        QVERIFY(!written.isNull());
        QCOMPARE(written.size(), QSize(24, 16));
        const QColor centre = written.pixelColor(12, 8);
        // JPEG is lossy, so the blue need not be exact: (3, 2, 252) would pass, while the original
        // grey, with 128 in each channel, fails all three limits.
        QVERIFY2(centre.blue() > 230 && centre.red() < 25 && centre.green() < 25, qPrintable(centre.name()));
    }
}

void TestExternalEdit::failedWriteKeepsWindowOpen()
{
    const QString folder = homePath() + QLatin1Char('/') + QLatin1String(PhotosFolder) + QStringLiteral("vanishing");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/photo.png");
    QVERIFY(picture(Grey).save(path, "PNG"));
    EditorWidget* page = handOver(path);
    QVERIFY(page);
    QPointer<MainWindow> window = app()->extensionWindow();
    paintBlue(page);

    // The folder goes away before the edit comes back: nothing can be written.
    QVERIFY(QDir(folder).removeRecursively());
    QString said;
    // Arranged before close(), because the box is expected to come up inside that call. A text in
    // said then proves that the user was told.
    TestSupport::answerMessageBox(&said);
    QVERIFY(!window->close());
    QVERIFY(!said.isEmpty());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The edit must still count as unsaved, or the second close would have nothing to write.
    QVERIFY(page->document()->isModified());

    // Once the folder is back, the next close writes the edit and ends the window.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window->close());
    QTRY_VERIFY(!window);
    QCOMPARE(QImage(path, "PNG").pixel(3, 3), Blue);
}

void TestExternalEdit::movedObjectGoesBackOnClose()
{
    const QString folder = homePath() + QLatin1Char('/') + QLatin1String(PhotosFolder) + QStringLiteral("moved");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/photo.png");
    QVERIFY(picture(Grey, 200, 100).save(path, "PNG"));
    EditorWidget* page = handOver(path);
    QVERIFY(page);
    QPointer<MainWindow> window = app()->extensionWindow();

    // A blue object at the left, kept in the history as saved; then moved to the right and the
    // window closed before anything committed the move.
    EditorTopFrame* top = page->area()->topFrame();
    top->setCurrentIndex(1);
    EditorObjectItem* item = top->objectMode()->ensurePropertyDialog()->addImageObjectFromImage(picture(Blue, 10, 10));
    QVERIFY(item);
    // Selected, as an object the user drags is.
    page->area()->objectItem()->selectItem(item, true);
    // The scene's origin is the photo's centre: (-70, -20) is pixel (30, 30).
    item->setPos(-70, -20);
    page->area()->objectItem()->commitChange();
    // Without this the added object alone would leave the history unsaved, and the file could be
    // written without the move having been noticed.
    page->area()->historyManager()->markSaved();
    // Reckoned from the centre (100, 50), this is pixel (150, 60). The shift of 120 pixels across
    // is far more than the object's 10, so its old place must show the photo's grey again.
    item->setPos(50, 10);
    window->close();
    QTRY_VERIFY(!window);

    const QImage written(path, "PNG");
    QCOMPARE(written.size(), QSize(200, 100));
    QCOMPARE(written.pixel(150, 60), Blue);
    QCOMPARE(written.pixel(30, 30), Grey);
}

void TestExternalEdit::unappliedStrokeGoesBackOnClose()
{
    const QString folder = homePath() + QLatin1Char('/') + QLatin1String(PhotosFolder) + QStringLiteral("stroke");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/photo.png");
    QVERIFY(picture(Grey, 300, 200).save(path, "PNG"));
    EditorWidget* page = handOver(path);
    QVERIFY(page);
    QPointer<MainWindow> window = app()->extensionWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));

    // The colour brush (brighten) dragged along row 100 in the brush mode, and the window closed
    // while Apply still waits for the stroke.
    EditorArea* area = page->area();
    area->topFrame()->setCurrentIndex(2);
    EditorBrushControlItem* item = area->brushControlItem();
    EditorBrushPropertyDialog* dialog = area->topFrame()->brushMode()->propertyDialog();
    CoIconButton* tool = nullptr;
    // Picks the tool by its property rather than its position; the cast after the click confirms
    // that it brought up the colour brush.
    for (CoIconButton* button : dialog->toolButtons())
        if (button->property("_brushType").toInt() == 6)
            tool = button;
    QVERIFY(tool);
    tool->click();
    QVERIFY(qobject_cast<EditorBrushColor*>(item->currentBrush()));
    // The width follows the zoom: 20 becomes 10 at a zoom of 0.5. qMax() keeps a very small zoom
    // from rounding it to 0.
    dialog->sizeSlider()->setValue(qMax(1, qRound(20 * area->view()->zoom())));
    const QRectF r = item->itemRect();
    // Turns photo pixels into viewport positions by way of the item's rectangle and the scene.
    // (60, 100) in the 300 by 200 photo is a fifth of the way across and halfway down, whatever
    // the zoom.
    auto viewPoint = [&](double x, double y) {
        return area->view()->mapFromScene(
                item->mapToScene(QPointF(r.left() + r.width() * x / 300, r.top() + r.height() * y / 200)));
    };
    QWidget* viewport = area->view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, viewPoint(60, 100));
    for (int x = 64; x <= 240; x += 4) {
        // Built by hand because a drag needs the left button among those held, which
        // QTest::mouseMove() has no argument for. The loop sends 45 moves, from 64 to 240.
        QMouseEvent move(QEvent::MouseMove, viewPoint(x, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, viewPoint(240, 100));
    // Polled, as the button may become enabled some time after the release.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->applyButton()->isEnabled(), 20000);
    // Shows that the stroke has not reached the history, so the close has to pick it up from the
    // brush itself.
    QVERIFY(area->historyManager()->isSaved());
    window->close();
    QTRY_VERIFY(!window);

    const QImage written(path, "PNG");
    QCOMPARE(written.size(), QSize(300, 200));
    // The exact result of brightening is not fixed here, just that red exceeds the grey's 128 on
    // the stroke's row. Row 170 lies 70 rows below the stroke and must be exactly as before.
    QVERIFY2(qRed(written.pixel(150, 100)) > 128, qPrintable(QString::number(qRed(written.pixel(150, 100)))));
    QCOMPARE(written.pixel(150, 170), Grey);
}

void TestExternalEdit::refusesDrops()
{
    const QString path = m_dir.filePath(QStringLiteral("drop.dmxext"));
    QVERIFY(picture(Grey).save(path, "PNG"));
    EditorWidget* page = handOver(path);
    QVERIFY(page);
    QPointer<MainWindow> window = app()->extensionWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    QVERIFY(!dropTarget(window, viewCentre(window, page)));
    // A second spot, five pixels above the lower edge, so that the refusal is not judged by the
    // work area alone.
    QVERIFY(!dropTarget(window, QPoint(window->width() / 2, window->height() - 5)));

    // The editor page of the main window takes the same drop on its work area.
    MainWindow* main = app()->mainWindow();
    main->showNormal();
    // The page has to be on screen, because childAt() passes over hidden widgets and would miss
    // its viewport.
    main->showTab(QStringLiteral("editor"));
    auto* mainEditor = qobject_cast<EditorWidget*>(main->page(QStringLiteral("editor")));
    QVERIFY(mainEditor);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // Also serves as a check on dropTarget itself: it does find a widget that accepts drops, so
    // the nulls above mean refusal.
    QCOMPARE(dropTarget(main, viewCentre(main, mainEditor)), mainEditor->area()->view()->viewport());

    window->close();
    QTRY_VERIFY(!window);
    // Nothing was edited, so the handed-over file must not have been replaced.
    QVERIFY(QFile::exists(path));
}

int main(int argc, char** argv)
{
    MainApplication application(argc, argv);
    TestExternalEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_externaledit.moc"
