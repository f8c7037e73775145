/*
 * Drives the 3D table page as a user would, by clicks, drops and an answered save dialog, and
 * compares the pictures and parameters that come out. The usual test opens the page over a
 * generated photo, waits until it has a result and has settled, acts, and waits again, because
 * previews and picture decoding finish later than the call that starts them. Applied results are
 * followed into the history and, for a dropped .cube, replayed through the macro table. Messages
 * are seen by spies on the toast holder, which has to exist before a spy is made. The last test
 * runs the worker without a page to check the limits of a stored scale.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/color/EditorProperty3Dlut.h"
#include "editor/pageparts/PagePictureLoader.h"
#include "editor/workers/Filter3DlutWorker.h"
#include "editor/filter/Lut3D.h"
#include "editor/json/JsonConverter.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// A 2-grid .cube that inverts every colour.
QByteArray invertingCube()
{
    QByteArray text = "TITLE \"invert\"\nLUT_3D_SIZE 2\n";
    // A .cube file lists its entries with red changing fastest, so red is the innermost loop. The
    // eight lines run from "1 1 1" for black to "0 0 0" for white.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                text += QByteArray::number(1 - r) + ' ' + QByteArray::number(1 - g) + ' ' +
                        QByteArray::number(1 - b) + '\n';
    return text;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    // Returns the full path, or an empty string if the file cannot be opened. The file is closed
    // when the function returns, so the data is on disk before a page reads it.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(data);
    return path;
}

// Opaque, so that inverting a colour means the same to every kernel.
QImage opaquePicture(int w, int h, quint32 seed)
{
    // RGB32 has no alpha, so the way back gives each pixel alpha 255. With that, premultiplied and
    // plain colour values are the same.
    return generatedPicture(w, h, seed)
        .convertToFormat(QImage::Format_RGB32)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

quint32 inverted(quint32 p)
{
    // Alpha is kept and the three colour bytes are flipped: ff204060 becomes ffdfbf9f.
    return (p & 0xff000000u) | (~p & 0x00ffffffu);
}

// Sends a drop of the urls to the page; whether the page took it.
bool drop(QWidget* page, const QList<QUrl>& urls)
{
    // The event keeps only a pointer to the mime data, so both live here until the page has
    // handled the drop. A drop event starts out ignored, and isAccepted turns true only if the
    // page accepts it.
    QMimeData mime;
    mime.setUrls(urls);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the page: the application would hand a drop only to the widget that took the
    // drag in, and the choice among the dropped files is what is tested here.
    static_cast<QObject*>(page)->event(&event);
    return event.isAccepted();
}

bool dragEnters(QWidget* page, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &move);
    // The page has to give the same answer to the enter and to the move. If the two differ, the
    // result is false, as for a refusal.
    if (enter.isAccepted() != move.isAccepted())
        return false;
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

QStringList toastTexts(const QSignalSpy& spy)
{
    QStringList texts;
    // The message text is the second argument of the signal.
    for (const auto& call : spy)
        texts << call.at(1).toString();
    return texts;
}

// Saves the page's table through its dialog, answered with the name and the filter.
QString saveThroughDialog(EditorProperty3Dlut* page, const QString& path, const QString& filter, QString* startedIn)
{
    // The answer is prepared before the click, because the dialog is modal and the click does not
    // come back until it is closed.
    auto answer = TestSupport::answerModals([&](QWidget* modal) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (startedIn)
                *startedIn = files->directory().absolutePath();
            // An empty path stands for a user who cancels.
            if (path.isEmpty()) {
                files->reject();
            } else {
                // The filter is chosen before the name is accepted, since the page takes the
                // format and a missing extension from it: "look" with the Cube filter is saved as
                // "look.cube".
                files->selectNameFilter(filter);
                TestSupport::acceptFileDialog(files, path);
            }
        }
        return false;
    });
    page->saveButton()->click();
    // Read after the dialog has closed, so it is the folder the page will start from next time.
    return page->saveFolder();
}

QVariantMap throughMacroFile(const QVariantMap& parameters)
{
    // Goes to JSON text and back, so a replay works from what a stored macro can hold and not from
    // the live QVariants of the page.
    return JsonConverter::fromJsonString(JsonConverter::toJsonString(parameters, QJsonDocument::Compact, nullptr),
                                         nullptr);
}

} // namespace

class TestLut3DPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The toast holder comes with the first message; the spies below listen to it.
        CoToastHolder::postMessage(QPoint(), QString());
        QVERIFY(CoToastHolder::holder());
    }
    // A fixed screen size keeps the page layout independent of the machine that runs the tests.
    // The empty size in cleanup removes the override again.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void pageOpens()
    {
        QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
        const QImage photo = opaquePicture(40, 30, 5);
        PageEditor editor(photo);
        auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
        QVERIFY(page);
        // The first result is computed after the page is shown, so it is waited for; reading it at
        // once could find a null picture.
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(page->actionName(), QStringLiteral("3Dlut"));
        QCOMPARE(page->haldBox()->text(), QStringLiteral("hald"));
        QVERIFY(!page->haldBox()->isChecked());
        QCOMPARE(page->scaleCombo()->count(), 8);
        QCOMPARE(page->scaleCombo()->itemText(0), QStringLiteral("1"));
        QCOMPARE(page->scaleCombo()->itemText(7), QStringLiteral("8"));
        QCOMPARE(page->scaleCombo()->currentText(), QStringLiteral("1"));
        QVERIFY(!page->scaleCombo()->isEnabled());
        QCOMPARE(page->dropButton()->text(), QStringLiteral("Drop here."));
        QCOMPARE(page->saveButton()->text(), QStringLiteral("save"));
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(page->acceptDrops());
        QVERIFY(page->isHistogramEnabled());
        QVERIFY(page->maskFrame());
        QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());

        const ActionProperty property = page->buildActionProperty(false);
        QCOMPARE(property.name(), QStringLiteral("3Dlut"));
        QCOMPARE(property.text(), QStringLiteral("filter/3dlut"));
        // A QVariantMap keeps its keys sorted, so the list can be compared directly. It also shows
        // that "lutimage" is absent while no picture table is loaded.
        QCOMPARE(property.parameters().keys(), (QStringList{"hald", "haldsize", "lutpath"}));
        QCOMPARE(property.value("lutpath").toString(), QString());
        QCOMPARE(property.value("haldsize").toInt(), 1);
        // No table: the photo as it was, and nothing said.
        QCOMPARE(page->resultImage(), photo);
        // Gives a queued message the chance to arrive; without this the spy could be empty just
        // because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QVERIFY(toasts.isEmpty());
        page->deactivate();
        QVERIFY(page->resultImage().isNull());
    }

    void haldGivesTheIdentityChart()
    {
        PageEditor editor(opaquePicture(30, 20, 2));
        auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        page->haldBox()->click();
        QVERIFY(page->scaleCombo()->isEnabled());
        // The index is one less than the scale, so index 1 is scale 2.
        page->scaleCombo()->setCurrentIndex(1);
        QVERIFY(pageSettled(page.get()));
        // The chart sizes in these tests fit 512 * scale + 32 by 512 * scale + 256: scale 2 gives
        // 1056 x 1280 and scale 1 gives 544 x 768. The size of the photo plays no part.
        QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().size(), QSize(1056, 1280), 10000);
        QCOMPARE(page->resultImage(), makeLutChart(2));
        QVERIFY(page->saveButton()->isEnabled());
        QVERIFY(page->lastProperty().value("hald").toBool());
        QCOMPARE(page->lastProperty().value("haldsize").toInt(), 2);
        // Unchecked again: the photo comes back and the scale is locked.
        page->haldBox()->click();
        QVERIFY(!page->scaleCombo()->isEnabled());
        QVERIFY(pageSettled(page.get()));
        QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().size(), QSize(30, 20), 10000);
        // The photo is not a chart, so there is no table in the result that could be saved.
        QVERIFY(!page->saveButton()->isEnabled());
    }

    void dragAcceptsTablesAndPictures_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("cube") << QStringList{"a.cube"} << true;
        QTest::newRow("capitals") << QStringList{"A.CUBE"} << true;
        QTest::newRow("look") << QStringList{"a.look"} << true;
        QTest::newRow("csp") << QStringList{"a.Csp"} << true;
        QTest::newRow("picture") << QStringList{"a.png"} << true;
        QTest::newRow("text") << QStringList{"a.txt"} << false;
        // The first file alone decides while dragging; the table behind it does not help. The drop
        // itself has its own rules, tested further down.
        QTest::newRow("text first") << QStringList{"a.txt", "b.cube"} << false;
        QTest::newRow("remote") << QStringList{"http://example.com/a.cube"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }

    void dragAcceptsTablesAndPictures()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, accepted);
        PageEditor editor(opaquePicture(10, 10, 1));
        // The page is declared after the editor and is therefore destroyed first, while the area
        // it was given still exists.
        EditorProperty3Dlut page(editor.area);
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << (name.startsWith("http") ? QUrl(name) : QUrl::fromLocalFile("/tmp/" + name));
        QCOMPARE(dragEnters(&page, urls), accepted);
    }

    void dropChoosesTheFile_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("taken");
        QTest::newRow("table") << QStringList{"look.cube"} << "look.cube";
        QTest::newRow("capitals") << QStringList{"LOOK.CUBE"} << "LOOK.CUBE";
        // The files are searched in order, and the first table ends the search at once.
        QTest::newRow("first table ends the search") << QStringList{"a.3dl", "b.cube"} << "a.3dl";
        // A picture is kept as a candidate while the search goes on, and a table directly behind
        // it takes its place.
        QTest::newRow("table after a picture replaces it") << QStringList{"p.png", "t.cube"} << "t.cube";
        // With a candidate in hand, a file that is not a table stops the search. The text file
        // does so here, and t.cube is never reached.
        QTest::newRow("picture kept before another kind") << QStringList{"p.png", "n.txt", "t.cube"} << "p.png";
        QTest::newRow("picture kept before a picture") << QStringList{"p.png", "q.png"} << "p.png";
        // A remote url is skipped without stopping the search, unlike a local file of an unknown
        // kind.
        QTest::newRow("remote passed over") << QStringList{"http://example.com/x.cube", "t.dat"} << "t.dat";
        QTest::newRow("other kind first takes nothing") << QStringList{"n.txt", "t.cube"} << "";
        QTest::newRow("text only") << QStringList{"n.txt"} << "";
    }

    void dropChoosesTheFile()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, taken);
        QTemporaryDir dir;
        PageEditor editor(opaquePicture(12, 8, 1));
        auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QList<QUrl> urls;
        for (const QString& name : names)
            urls << (name.startsWith("http") ? QUrl(name) : QUrl::fromLocalFile(dir.filePath(name)));
        // Made after the page has settled, so the requests from opening it are not counted.
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        QCOMPARE(drop(page.get(), urls), !taken.isEmpty());
        // A refused drop must leave no trace: no path, the old button text and no new preview.
        if (taken.isEmpty()) {
            QCOMPARE(page->lutPath(), QString());
            QCOMPARE(page->dropButton()->text(), QStringLiteral("Drop here."));
            QCOMPARE(requests.count(), 0);
            return;
        }
        // The files were not written, so the path is taken from the name before it is known
        // whether the table can be loaded.
        QCOMPARE(page->lutPath(), dir.filePath(taken));
        QCOMPARE(page->dropButton()->text(), taken);
        QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 10000);
        QVERIFY(pageSettled(page.get()));
        QVERIFY(requests.count() >= 1);
        QCOMPARE(page->lastProperty().value("lutpath").toString(), dir.filePath(taken));
    }

    void droppedTableAppliesAndReplays()
    {
        QTemporaryDir dir;
        // The capital extension is there to test loading as well, not just the choice of the file.
        const QString cube = writeFile(dir, "invert.CUBE", invertingCube());
        const QImage photo = opaquePicture(24, 18, 6);
        PageEditor editor(photo);
        auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QVERIFY(drop(page.get(), {QUrl::fromLocalFile(cube)}));
        QVERIFY(pageSettled(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != photo, 10000);
        // A table file is recorded by its path alone; "lutimage" is for tables that came as
        // pictures.
        QVERIFY(!page->lastProperty().contains("lutimage"));
        // Two corners and a point inside are compared. A difference of 1 is allowed for rounding
        // in the lookup.
        for (const QPoint& p : {QPoint(0, 0), QPoint(7, 3), QPoint(23, 17)})
            QVERIFY(largestChannelDifference(row({px(page->resultImage(), p.x(), p.y())}),
                                             row({inverted(px(photo, p.x(), p.y()))})) <= 1);
        QVERIFY(!page->saveButton()->isEnabled());

        page->applyButton()->click();
        HistoryManager* history = editor.area->historyManager();
        // The opened photo is the first history entry, so the applied table is the second, at
        // index 1.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
        const ActionProperty recorded = history->actionList(false).at(1);
        QCOMPARE(recorded.name(), QStringLiteral("3Dlut"));
        QCOMPARE(recorded.value("lutpath").toString(), cube);
        const QImage applied = editor.area->currentImage();
        // A placeholder under this name would mean that there is no working filter for the replay.
        FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("3Dlut");
        QVERIFY(replay && !replay->isPlaceholder());
        const ActionProperty stored("3Dlut", throughMacroFile(recorded.parameters()));
        // The replay reads the table again from its path, so the temporary folder must still exist
        // here. Both pictures are brought to one format, so a difference in format alone does not
        // count.
        QCOMPARE(replayThroughMacroTable(stored, photo).convertToFormat(QImage::Format_ARGB32),
                 applied.convertToFormat(QImage::Format_ARGB32));
    }

    void dropButtonClearsTheTable()
    {
        QTemporaryDir dir;
        const QString cube = writeFile(dir, "invert.cube", invertingCube());
        const QImage photo = opaquePicture(16, 10, 8);
        PageEditor editor(photo);
        auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QVERIFY(drop(page.get(), {QUrl::fromLocalFile(cube)}));
        QVERIFY(pageSettled(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != photo, 10000);
        page->dropButton()->click();
        QCOMPARE(page->dropButton()->text(), QStringLiteral("Drop here."));
        // The path has to be gone as soon as the click returns; the preview follows later and is
        // waited for.
        QCOMPARE(page->lutPath(), QString());
        QVERIFY(pageSettled(page.get()));
        QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), photo, 10000);
        // The "hald" box also forgets a dropped table.
        QVERIFY(drop(page.get(), {QUrl::fromLocalFile(cube)}));
        page->haldBox()->click();
        QCOMPARE(page->lutPath(), QString());
    }

    void droppedPictures_data()
    {
        QTest::addColumn<int>("kind"); // 0 HALD, 1 chart, 2 other picture, 3 standard HALD of level 4
        QTest::newRow("HALD picture") << 0;
        QTest::newRow("LUT chart") << 1;
        QTest::newRow("picture of another shape") << 2;
        QTest::newRow("standard HALD of level 4 (64 x 64)") << 3;
    }

    void droppedPictures()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        QImage table = kind == 0 ? makeHaldImage(1) : (kind == 1 ? makeLutChart(1) : opaquePicture(64, 48, 3));
        if (kind == 3) {
            // One pixel an entry of 16 levels, red fastest.
            table = QImage(64, 64, QImage::Format_RGB32);
            for (int n = 0; n < 4096; ++n)
                table.setPixel(n % 64, n / 64, qRgb(n % 16 * 17, n / 16 % 16 * 17, n / 256 * 17));
        }
        const bool isTable = kind != 2;
        // An identity table would leave the photo as it is, and a table that was never applied
        // would look right. Inverted, it has a visible effect.
        if (isTable)
            table.invertPixels();
        const QString file = dir.filePath("table.png");
        // PNG is lossless, so the entries come back exactly as they were written.
        QVERIFY(table.save(file, "PNG"));
        QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
        const QImage photo = opaquePicture(20, 14, 9);
        PageEditor editor(photo);
        auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QVERIFY(drop(page.get(), {QUrl::fromLocalFile(file)}));
        // Decoded off the GUI thread, behind the page's busy overlay; the preview follows.
        QVERIFY(page->pictureLoader()->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->pictureLoader()->isLoading(), 10000);
        QVERIFY(pageSettled(page.get()));
        QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("lutpath").toString(), file, 10000);
        // The decoded picture goes along as "lutimage" only if its shape is that of a table; the
        // path is recorded in both cases.
        QCOMPARE(page->lastProperty().contains("lutimage"), isTable);
        if (isTable) {
            QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != photo, 10000);
            QVERIFY(largestChannelDifference(row({px(page->resultImage(), 4, 4)}), row({inverted(px(photo, 4, 4))})) <=
                    2);
            // Lets a waiting message arrive before its absence is checked.
            QCoreApplication::processEvents();
            QVERIFY(!toastTexts(toasts).contains("load/failed"));
        } else {
            // Read as a table file by its extension, which fails and says so.
            QTRY_VERIFY_WITH_TIMEOUT(toastTexts(toasts).contains("load/failed"), 10000);
            // A failed table leaves the photo unchanged rather than giving an empty result.
            QCOMPARE(page->resultImage(), photo);
        }
    }

    void chartEditedAndSaved()
    {
        QTemporaryDir dir;
        PageEditor editor(opaquePicture(20, 10, 4));
        HistoryManager* history = editor.area->historyManager();
        {
            // The block ends the life of the first page before the second one is opened over the
            // applied chart.
            auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
            QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
            QVERIFY(pageSettled(page.get()));
            page->haldBox()->click();
            QVERIFY(pageSettled(page.get()));
            QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().size(), QSize(544, 768), 10000);
            page->applyButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
            page->deactivate();
        }
        // Applying the chart replaces the picture together with its size, which was 20 x 10
        // before.
        QCOMPARE(editor.area->currentImage().size(), QSize(544, 768));

        // Reopened over the chart: its result is the chart, which may be saved.
        auto page = openShownPage<EditorProperty3Dlut>(editor, "3Dlut");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QVERIFY(!page->haldBox()->isChecked());
        // The box is unchecked this time, so saving depends on the result having the shape of a
        // chart and not on the box.
        QVERIFY(page->saveButton()->isEnabled());
        QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);

        // Cancelled: nothing written, but the dialog started in the home folder.
        QString startedIn;
        QCOMPARE(saveThroughDialog(page.get(), QString(), QString(), &startedIn), QDir::homePath());
        QCOMPARE(startedIn, QDir(QDir::homePath()).absolutePath());
        QCoreApplication::processEvents();
        QVERIFY(toasts.isEmpty());

        // The name has no extension, so ".cube" must be added. The folder of the file becomes the
        // save folder.
        QCOMPARE(saveThroughDialog(page.get(), dir.filePath("look"), "Cube (*.cube)", nullptr),
                 QDir(dir.path()).absolutePath());
        QVERIFY(QFile::exists(dir.filePath("look.cube")));
        QTRY_COMPARE_WITH_TIMEOUT(toastTexts(toasts), QStringList{"msg/saved"}, 5000);
        QFile written(dir.filePath("look.cube"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // readLine keeps the line end, so it is part of the expected text.
        QCOMPARE(written.readLine(), QByteArray("# Created by DuskmeadowX\n"));
        written.close();
        Lut3D cube;
        QVERIFY(cube.load(dir.filePath("look.cube")));
        // A saved .cube has 32 points per axis, while the .3dl below has 17.
        QCOMPARE(cube.size(), 32);
        float rgb[3];
        for (int r : {0, 5, 31})
            for (int g : {0, 17, 31})
                for (int b : {0, 9, 31}) {
                    cube.point(r, g, b, rgb);
                    // On an axis of 32 points, point r stands for r / 31. The limit of 0.004 is
                    // just above one 8-bit step, 1 / 255 or about 0.0039, because the chart is an
                    // 8-bit picture.
                    QVERIFY(qAbs(rgb[0] - r / 31.0f) < 0.004f);
                    QVERIFY(qAbs(rgb[1] - g / 31.0f) < 0.004f);
                    QVERIFY(qAbs(rgb[2] - b / 31.0f) < 0.004f);
                }

        // The "3dl" filter keeps a name that already ends in its extension, in any case.
        toasts.clear();
        saveThroughDialog(page.get(), dir.filePath("look.3DL"), "3dl (*.3dl)", &startedIn);
        // The dialog opens in the folder of the previous save, no longer in the home folder.
        QCOMPARE(startedIn, QDir(dir.path()).absolutePath());
        QVERIFY(QFile::exists(dir.filePath("look.3DL")));
        QVERIFY(!QFile::exists(dir.filePath("look.3DL.3dl")));
        Lut3D small;
        QVERIFY(small.load(dir.filePath("look.3DL")));
        QCOMPARE(small.size(), 17);
        QTRY_COMPARE_WITH_TIMEOUT(toastTexts(toasts), QStringList{"msg/saved"}, 5000);

        // A file that cannot be created gives the failure and why.
        toasts.clear();
        // On Linux no file can be created in /proc, whatever the rights of the user, so the
        // failure is certain.
        saveThroughDialog(page.get(), "/proc/look.cube", "Cube (*.cube)", nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(toastTexts(toasts).size(), 1, 5000);
        QVERIFY2(toastTexts(toasts).first().startsWith("msg/failedtosave error/cannotcreate"),
                 qPrintable(toastTexts(toasts).first()));
    }

    void workerKeepsStoredScalesInRange_data()
    {
        QTest::addColumn<QVariant>("scale");
        QTest::addColumn<QSize>("size");
        // Values that are missing, too small or not numbers are expected to give scale 1, which is
        // 544 x 768.
        QTest::newRow("missing") << QVariant() << QSize(544, 768);
        QTest::newRow("zero") << QVariant(0) << QSize(544, 768);
        QTest::newRow("negative") << QVariant(-3) << QSize(544, 768);
        QTest::newRow("not a number") << QVariant(std::nan("")) << QSize(544, 768);
        QTest::newRow("text") << QVariant("junk") << QSize(544, 768);
        QTest::newRow("two") << QVariant(2) << QSize(1056, 1280);
        // The upper limit is scale 8: 512 * 8 + 32 is 4128 and 512 * 8 + 256 is 4352. A double
        // this large, like NaN, has no defined conversion to int in C++, so the limit has to hold
        // before such a conversion.
        QTest::newRow("far above") << QVariant(1e300) << QSize(4128, 4352);
    }

    void workerKeepsStoredScalesInRange()
    {
        QFETCH(QVariant, scale);
        QFETCH(QSize, size);
        Filter3DlutWorker worker;
        QVariantMap parameters{{"hald", true}};
        // For the "missing" row the key is left out altogether, which is not the same as storing
        // an invalid value.
        if (scale.isValid())
            parameters.insert("haldsize", scale);
        // The size alone tells which scale was used, since the chart does not depend on the 8 x 8
        // photo.
        QCOMPARE(runWorker(worker, 2, opaquePicture(8, 8, 1), parameters).size(), size);
    }
};

// The test class is declared in a source file, so the moc output included below has to be compiled
// together with it; without it the class has no meta-object to link to.
QTEST_MAIN(TestLut3DPage)
#include "tst_lut3dpage.moc"
