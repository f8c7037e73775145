/*
 * Drives an EditorWidget through its own calls, its signals and its modal boxes, then checks the
 * document, the history, the waiting overlay and the files left on disk. The helpers up front
 * build pictures, project archives and a history action that can be replayed; the test slots below
 * create their own pages, so no member state passes between them. Opening and saving mostly finish
 * on later turns of the event loop, hence the many waits with a time limit. An answer to a message
 * box or file dialog has to be armed before the call that opens it, because that call does not
 * return while the box is up.
 */
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaveDialog.h"
#include "common/graphics/DropHintLabel.h"
#include "common/graphics/GraphicsView.h"
#include "editor/page/EditorWidget.h"
#include "common/pickers/CoBrush.h"
#include "editor/project/ProjectWriter.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/pagebase/EditorPropertyWidget.h"
#include "editor/pagebase/EditorPanel.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "common/pages/CommExplorer.h"
#include "editor/shell/bars/EditorBottomFrame.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/dialogs/EditorCreateNewDialog.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"

#include "HostilePictures.h"
#include "SlowPictures.h"
#include "TestSupport.h"
#include "image/Loader.h"

#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>

using TestSupport::answerMessageBox;

namespace {

// The colour goes in as a raw pixel value of the premultiplied format. The callers pass alpha
// 0xff, for which premultiplied and plain values are equal, so a test can compare a pixel with the
// same constant.
QImage picture(QRgb colour, int w = 12, int h = 8)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Makes one change that can be undone, as a filter would: the picture turns blue and the history
// gets an entry for it. Needs an open document, since the new picture takes its size from the
// present one.
void modify(EditorWidget& page)
{
    EditorDocument* document = page.document();
    const QImage image = picture(0xff0000ff, document->document().image().width(), document->document().image().height());
    document->replaceImage(image, 1);
    // The entry follows the replacement, so the state passed along is read from the document after
    // the change.
    page.area()->historyManager()->add(document, ActionProperty("blue", {}), image, 3000, true,
                                       document->currentState(), 0);
}

// A filter whose replay reports half way, then answers with the inverted source on the next
// turn of the event loop, as a worker would.
class ReportingAction : public HistoryAction {
public:
    // Borrowed from the test, and to be set before the first apply() or replay(), which use it
    // without a check.
    EditorWidget* page = nullptr;
    // Gets one value per replay() call, as the progress bar showed it just after the step reported
    // 50. The size of the list thus tells how many steps were recomputed.
    QList<int> shownProgress;
    QList<bool> waitingDuringReplay;
    QImage currentImage() override { return page->document()->document().image(); }
    void showHistoryState(const QImage& image, const ActionProperty&, const QVariantMap&, int direction) override
    {
        // Passes the direction on unchanged, so the document can tell an undo from a redo.
        page->document()->replaceImage(image, direction);
    }
    void replay(const QImage& source, const ActionProperty&) override
    {
        // The step reports 50 of its own work. The bar is read straight afterwards, so what gets
        // recorded is the share of the whole replay that the page made of it.
        page->area()->setWaitingProgress(50);
        shownProgress << page->waitingWidget()->findChild<QProgressBar*>()->value();
        waitingDuringReplay << page->waitingWidget()->isWaiting();
        QImage result = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        result.invertPixels();
        HistoryManager* history = page->area()->historyManager();
        // The answer must not come from inside this call, so it waits for the next turn of the
        // loop. The picture is captured by value because the local one is gone by then, and with
        // the history manager as context the call is dropped if the manager dies first.
        QTimer::singleShot(0, history, [history, result] { history->replayStepFinished(result); });
    }
    // Answers at once with the picture it was given, adding no work of its own.
    void finishReplay(const QImage& result) override { page->area()->historyManager()->replayStepFinished(result); }

    // Does the step for the first time, with the same inversion replay() uses, so a recomputed
    // step matches the one first shown. The cost is the weight the step has in the progress of a
    // replay.
    void apply(qint64 cost)
    {
        EditorDocument* document = page->document();
        QImage result = document->document().image();
        result.invertPixels();
        document->replaceImage(result, 1);
        page->area()->historyManager()->add(this, ActionProperty("invert", {}), result, cost, true,
                                            document->currentState(), 0);
    }
};

// A picture whose every pixel differs from its neighbours, so flips and colour steps show.
QImage gradient(int w, int h)
{
    // At the 60 x 40 used below, red grows by at least 4 a column and green by at least 6 a row,
    // so neighbours differ even after the divisions round down.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) * 127 / (w + h)));
    return image;
}

// QImage's comparison also looks at the pixel format, so two pictures with the same colours in
// different formats count as unequal. Both sides of a comparison go through here first.
QImage premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// True once the page holds count entries and nothing runs.
// The bottom bar's "Save Project" action of the page; null when it has none.
QAction* saveProjectAction(EditorWidget& page)
{
    // Looks the action up by its command property rather than its text, which could change with
    // the language. The action stays the property of the bar.
    for (QAction* action : page.area()->bottomBar()->actions())
        if (action->property("_cmd").toString() == QLatin1String("saveProject"))
            return action;
    return nullptr;
}

// Waits for a step or an undo to be over in full. The entry count by itself would not do: it can
// be right while a replay still runs or the basic mode is still animating, and a picture read then
// might not be the final one. Gives false after 10 seconds.
bool settled(EditorWidget& page, int count)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (page.area()->historyManager()->count() == count && !page.isWaiting() &&
            !page.area()->historyManager()->isReplaying() &&
            page.area()->topFrame()->basicMode()->animation()->state() != QAbstractAnimation::Running)
            return true;
        // Runs the event loop for a moment; without it neither workers' answers nor the animation
        // would get on.
        QTest::qWait(5);
    }
    return false;
}

// A border of 10 pixels with an opaque white background and a hard black shadow 20 pixels
// away towards the lower right.
const QRgb Photo = 0xff336699;
QVariantMap borderAndShadow()
{
    // At 45 degrees a distance of 20 gives 20 x 0.707 = 14.1 pixels on both axes. The blur radius
    // of 0 keeps the shadow's edge hard, so a test can ask for exact black or white close to it.
    return {{"mode", "border"},
            {"border", QVariantMap{{"margins", "10,10,10,10"},
                                   {"marginsUnit", "px"},
                                   {"backgroundBrush", CoBrush(QColor(Qt::white), QString(), 255).toString()},
                                   {"shadowEnabled", true},
                                   {"shadowDistance", 20},
                                   {"shadowDistanceUnit", "px"},
                                   {"shadowAngle", 45},
                                   {"shadowBlurRadius", 0},
                                   {"shadowBlurRadiusUnit", "px"},
                                   {"shadowColor", uint(0xff000000)}}}};
}

// Stores both pictures whatever the list says; the list decides which of them the project names,
// and a version other than 1 makes a project for the refusal test. Returns the writer's error
// text, which is empty after success.
QString writeProject(const QString& path, const QStringList& list, int version = 1)
{
    ProjectWriter writer;
    writer.addImage("0.png", picture(0xff112233));
    writer.addImage("1.png", picture(0xff445566));
    writer.addJson("dmxproject.json", {{"version", version}, {"imageList", list}});
    QString error;
    writer.writeFile(path, &error);
    return error;
}

// The file browser beside the page, noting the visibility mode it is asked for.
class ModeExplorer : public CommExplorer {
public:
    // The overrides do nothing or answer with empty values, so the page can have a browser beside
    // it without any folder being read. The request for a visibility mode is a signal of the base
    // class, which the test watches with a spy.
    void setWaitingWidget(CoWaitingWidget*) override {}
    FS::PathInfo currentPath() const override { return {}; }
    PathHistory* pathHistory() const override { return nullptr; }
    void navigateTo(const FS::PathInfo&, int) override {}
    void stepImage(const QString&, int) override {}
    void setPreview(const QString&) override {}
    void selectImage(const QString&) override {}
    void saveState() override {}
    void setPendingLayout(int) override {}
    void applyPendingLayout() override {}
    bool onDirListPathChanged(FS::PathInfo) override { return true; }
    void pauseThumbnail() override {}
    void resumeThumbnail() override {}
};

// A floating panel with nothing to run.
class IdlePanel : public EditorPanel {
public:
    using EditorPanel::EditorPanel;

protected:
    // With both hooks empty the panel starts no processing when shown, so a test can look at
    // nothing but its showing and closing.
    void onProcessFinished(QImage, ActionProperty, int) override {}
    void preparePanel() override {}
};

// Returns the path so that a caller can create and name a file in one expression; an empty string
// means the file could not be opened or took fewer bytes than given. The file is closed on return,
// so it can be read right away.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// Qt Test calls the private slots one by one. A slot with a partner ending in _data runs once per
// row of that partner's table, and QFETCH picks the row's values by column name.
class TestEditorWidget : public QObject {
    Q_OBJECT
private slots:
    void loadsImageFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        picture(0xff336699).save(path, "png");
        EditorWidget page;
        page.loadImage(path);
        // loadImage() returns before the picture is there, so the test keeps the event loop
        // running until the document has one. The name and folder are checked after that.
        QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
        QCOMPARE(page.document()->fileName(), QStringLiteral("p.png"));
        QCOMPARE(page.document()->folder(), dir.path());
        QVERIFY(!page.isWaiting());
    }

    // An open given up, by the cancel of the waiting overlay or by opening another picture,
    // stops its decode inside the decoder and opens nothing.
    void cancelledOpenStopsItsDecode_data()
    {
        QTest::addColumn<bool>("another");
        QTest::newRow("cancel of the waiting overlay") << false;
        QTest::newRow("another picture opened") << true;
    }
    void cancelledOpenStopsItsDecode()
    {
        QFETCH(bool, another);
        QTemporaryDir dir;
        const QString slow = writeFile(dir.filePath("slow.png"), TestSupport::slowBluePng());
        QVERIFY(!slow.isEmpty());
        const QString small = dir.filePath("small.png");
        QVERIFY(picture(0xff336699).save(small, "png"));
        EditorWidget page;
        // The loader is reached as a child object of the page, which lets the test watch the
        // decoder's own signals instead of guessing from the page's state.
        auto* loader = page.findChild<IMG::Loader*>();
        QVERIFY(loader);
        // The spy is in place before the load starts, so a cancel that is reported early is still
        // counted.
        QSignalSpy cancelled(loader, &IMG::Loader::decodeCancelled);
        page.loadImage(slow);
        // The open is given up in the same turn of the event loop that started it, before any
        // answer of the loader can be delivered to the page.
        if (another)
            page.loadImage(small);
        else
            page.waitingCancelRequested();
        QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty(), 30000);
        // The signal has to name the slow file: in the second row two files are asked for, and a
        // cancel of the small one would be the wrong result.
        QCOMPARE(cancelled.first().at(0).toString(), slow);
        QCOMPARE(cancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));
        // Giving up the first open must not hurt the second, which still has to arrive under its
        // own name.
        if (another) {
            QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
            QCOMPARE(page.document()->fileName(), QStringLiteral("small.png"));
        } else {
            QVERIFY(page.document()->document().isNull());
        }
        QVERIFY(!page.isWaiting());
    }

    // The overlay shown while a picture opens offers its cancel: a click on it stops the
    // decode, and the editor keeps what it showed before, or stays empty.
    void overlayCancelGivesUpTheOpen_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("empty editor") << false;
        QTest::newRow("over an open picture") << true;
    }
    void overlayCancelGivesUpTheOpen()
    {
        QFETCH(bool, opened);
        QTemporaryDir dir;
        // Every refinement scan decides on each coefficient of each block: seconds of decoding.
        const QString slow = writeFile(dir.filePath("slow.jpg"), HostilePictures::manyRefinements(4096, 66));
        QVERIFY(!slow.isEmpty());
        const QString small = dir.filePath("small.png");
        QVERIFY(picture(0xff336699).save(small, "png"));
        EditorWidget page;
        page.resize(900, 600);
        auto* overlay = new CoWaitingWidget(&page);
        page.setWaitingWidget(overlay);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The first picture has to be open and the overlay gone again before the slow load starts;
        // otherwise the overlay seen later could belong to the small file.
        if (opened) {
            page.loadImage(small);
            QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
            QTRY_VERIFY(!overlay->isVisible());
        }
        auto* loader = page.findChild<IMG::Loader*>();
        QVERIFY(loader);
        QSignalSpy cancelled(loader, &IMG::Loader::decodeCancelled);
        // Created after the small picture was loaded, so any entry in it stands for the slow file
        // having been opened.
        QSignalSpy loaded(loader, &IMG::Loader::loaded);
        page.loadImage(slow);
        auto* cancel = overlay->findChild<CoIconButton*>(QStringLiteral("close"));
        QVERIFY(cancel);
        // The wait ends on either outcome. If the picture were loaded before the indicator came up
        // there would be nothing to click, and the next check then fails with a message that says
        // so instead of running into the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isIndicatorRevealed() || !loaded.isEmpty(), 10000);
        QVERIFY2(loaded.isEmpty(), "the picture opened before the overlay showed");
        QVERIFY(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty(), 30000);
        QCOMPARE(cancelled.first().at(0).toString(), slow);
        QCOMPARE(cancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));
        QVERIFY(loaded.isEmpty());
        QVERIFY(!page.isWaiting());
        QVERIFY(!cancel->isVisible());
        // Name, size and colour together show that the earlier document stayed whole, and that no
        // part of it was swapped for the abandoned one.
        if (opened) {
            QCOMPARE(page.document()->fileName(), QStringLiteral("small.png"));
            QCOMPARE(page.document()->document().image().size(), QSize(12, 8));
            QCOMPARE(page.document()->document().image().pixel(0, 0), 0xff336699u);
        } else {
            QVERIFY(page.document()->document().isNull());
        }
        // The overlay goes once its last showing ends.
        QTRY_VERIFY(!overlay->isVisible());
    }

    // The suffix is in capitals, yet the file has to be read as a project: both listed pictures
    // become history entries, and the last one, 0xff445566, is the one shown.
    void projectSuffixIgnoresCase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("P.DMXPRJ");
        QVERIFY(writeProject(path, {"0.png", "1.png"}).isEmpty());
        EditorWidget page;
        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
        QCOMPARE(page.area()->historyManager()->count(), 2);
        QCOMPARE(page.document()->document().image().pixel(0, 0), 0xff445566u);
    }

    void badProjectsReportAndOpenNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("not a zip") << QByteArray("plain text, no archive")
                                   << QCoreApplication::translate("ProjectReader", "project/notanarchive") + " (Code: #1.0.19)";
        // The row without bytes tells the test to write a project of version 2 itself.
        QTest::newRow("version 2") << QByteArray() << "";
        // Sixteen flat 4096 x 4096 pictures of a few KB each: no writer of the program stores a
        // picture in fewer bytes than its rows, and the box says what the file states.
        QImage flat(4096, 4096, QImage::Format_Indexed8);
        flat.setColor(0, qRgb(9, 9, 9));
        flat.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        flat.save(&buffer, "png");
        ProjectWriter writer;
        QStringList names;
        for (int i = 0; i < 16; ++i) {
            names << QString("%1.png").arg(i);
            // addData() stores the finished PNG bytes under the name, so the picture is encoded
            // once and used for all sixteen entries.
            writer.addData(names.last(), png);
        }
        writer.addJson("dmxproject.json", {{"version", 1}, {"imageList", names}});
        QTemporaryDir dir;
        const QString path = dir.filePath("flat.dmxprj");
        QString error;
        writer.writeFile(path, &error);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // The row holds the bytes, not the path, because the temporary folder is removed when this
        // function ends, before the test runs.
        QTest::newRow("pictures stating more than their bytes hold")
            << f.readAll() << QCoreApplication::translate("ProjectReader", "project/unbacked") + " (Code: #2.27.21)";
    }
    void badProjectsReportAndOpenNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorPart);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.dmxprj");
        if (bytes.isEmpty()) {
            writeProject(path, {"0.png"}, 2);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        EditorWidget page;
        QString said;
        // Armed before the load, as the box is modal. The text of the box ends up in the string,
        // and a string that is no longer empty is the sign that the page has reported.
        answerMessageBox(QMessageBox::Ok, &said);
        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 10000);
        // The expected text goes through the same translation lookup as the program's, so the
        // check holds whichever translation is installed.
        QVERIFY(said.startsWith(QCoreApplication::translate("EditorWidget", "msg/failedtoload")));
        QVERIFY(said.contains(errorPart));
        QVERIFY(page.document()->document().isNull());
    }

    // A refused picture opens nothing and the page says why, as a bad project does.
    void refusedPicturesReportAndOpenNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("svg of view box 0 0 nan inf")
                << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 nan inf'><rect width='4' height='4'/></svg>")
                << "image/decodefailed";
        QFile kept(TestSupport::sourceDir() + "/tests/fuzz-inputs/svg_shape/svg-four-gifs-of-16383-screens");
        // A check that fails inside a data function stops the table there, so a missing input file
        // shows up as a failure rather than as an empty picture being tested.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Each GIF's frames leave its screen all but empty: a raster the reader refuses itself, and
        // the drawing says so.
        QTest::newRow("svg of four GIFs of 16383 x 16383 screens") << kept.readAll() << "image/datashort";
    }
    void refusedPicturesReportAndOpenNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorPart);
        QTemporaryDir dir;
        const QString path = dir.filePath("refused.svg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out what is still buffered; the page opens the file by its path and would
        // otherwise find it incomplete.
        f.close();
        EditorWidget page;
        QString said;
        answerMessageBox(QMessageBox::Ok, &said);
        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 10000);
        QVERIFY(said.startsWith(QCoreApplication::translate("EditorWidget", "msg/failedtoload")));
        QVERIFY2(said.contains(errorPart), qPrintable(said));
        QVERIFY(page.document()->document().isNull());
    }

    // The two answers differ in what the caller may do next: No gives up the changes and lets the
    // action go on, Cancel stops it.
    void saveQuestion_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no drops the changes") << int(QMessageBox::No) << true;
        QTest::newRow("cancel keeps the document") << int(QMessageBox::Cancel) << false;
    }
    void saveQuestion()
    {
        QFETCH(int, button);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        QVERIFY(picture(0xff000000).save(dir.filePath("photo.png")));
        EditorWidget page;
        page.document()->openImage(dir.path(), "photo.png", IMG::Image(picture(0xff000000)));
        // No answer is armed here, so a box opened by mistake would not be closed by the test.
        QVERIFY(page.confirmSave(false, nullptr)); // nothing changed: no question
        // A new picture that was never saved is asked about as a change would be.
        page.document()->openImage(QString(), "noname.png", IMG::Image(picture(0xff000000)));
        answerMessageBox(QMessageBox::Cancel);
        QVERIFY(!page.confirmSave(false, nullptr));
        // Opening the saved photo again clears the state left by the nameless picture, so the
        // question that follows is due to modify() alone.
        page.document()->openImage(dir.path(), "photo.png", IMG::Image(picture(0xff000000)));
        modify(page);
        // Before it asks, a quit has to bring the editor's tab to the front, so that the user sees
        // which document is meant. It should ask for the tab once, whatever the answer.
        QSignalSpy tab(&page, &CommWidget::tabRequested);
        answerMessageBox(QMessageBox::StandardButton(button));
        QCOMPARE(page.confirmQuit(nullptr), allowed);
        QCOMPARE(tab.count(), 1);
        QCOMPARE(tab.at(0).at(0).toString(), QStringLiteral("editor"));
    }

    void dropsAndPastes()
    {
        QTemporaryDir dir;
        EditorWidget page;
        // A macro dropped on an empty page must not be taken for a picture, so the document stays
        // null.
        QMimeData macro;
        macro.setUrls({QUrl::fromLocalFile(dir.filePath("m.dmxmcr"))});
        page.processMimeData(macro);
        QVERIFY(page.document()->document().isNull());

        QMimeData image;
        image.setImageData(picture(0xff777777));
        page.processMimeData(image);
        QVERIFY(!page.document()->document().isNull());
        // A pasted picture has no file behind it: it gets a stand-by name and an empty folder.
        QCOMPARE(page.document()->fileName(), QStringLiteral("noname.png"));
        QVERIFY(page.document()->folder().isEmpty());

        // With unsaved changes a cancelled question keeps the document.
        modify(page);
        answerMessageBox(QMessageBox::Cancel);
        QMimeData other;
        other.setImageData(picture(0xff888888));
        // Blue is the colour modify() painted; 0xff888888 at this pixel would mean the dropped
        // picture had replaced the document despite the cancel.
        page.processMimeData(other, "open");
        QCOMPARE(page.document()->document().image().pixel(0, 0), 0xff0000ffu);
    }

    // In the object mode a curve or lookup table dropped on the canvas opens its page in the
    // first mode, and a macro is passed over; none of them becomes an object.
    void objectModeDropsOfFilterFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("modeAfter");
        // A table of size 2 has 2 x 2 x 2 = 8 lines, with the first column changing fastest: i = 1
        // gives "1 0 0" and i = 6 gives "0 1 1". Each corner maps to itself, which makes it the
        // identity table.
        QByteArray cube = "LUT_3D_SIZE 2\n";
        for (int i = 0; i < 8; ++i)
            cube += QByteArray::number(i & 1) + ' ' + QByteArray::number((i >> 1) & 1) + ' '
                    + QByteArray::number((i >> 2) & 1) + '\n';
        // One straight curve: version 1, one curve of two points (output, input), big-endian.
        const QByteArray acv = QByteArray::fromHex("0001000100020000000000ff00ff");
        QTest::newRow("lookup table") << "look.cube" << cube << 0;
        QTest::newRow("curve") << "bend.acv" << acv << 0;
        // The 1 means the mode stays where the test put it, while the two rows before end in mode
        // 0.
        QTest::newRow("macro") << "steps.dmxmcr" << QByteArray("PK not read") << 1;
    }
    void objectModeDropsOfFilterFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, modeAfter);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(name), bytes);
        QVERIFY(!path.isEmpty());
        EditorWidget page;
        page.resize(1000, 700);
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.show();
        page.document()->openImage(dir.path(), QStringLiteral("photo.png"), IMG::Image(picture(0xff406080, 300, 200)));
        EditorTopFrame* top = page.area()->topFrame();
        // The drop is made from mode 1, so a row that expects 0 proves a change of mode and not
        // just the starting state.
        top->setCurrentIndex(1);
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(path)});
        // Hands the data to the page directly, without a simulated drag over the canvas.
        page.processMimeData(drop);
        // Nothing is loaded as an object (the object mode's loader would be busy now).
        if (modeAfter == 1)
            QVERIFY(!page.isWaiting());
        QCOMPARE(top->currentMode(), top->mode(modeAfter));
        QTRY_VERIFY_WITH_TIMEOUT(!page.isWaiting(), 10000);
        // An object added late would come from the event loop, so the loop gets a little more time
        // before the list is found empty.
        QTest::qWait(50);
        QVERIFY(page.area()->objectItem()->objectItems(false).isEmpty());
        QCOMPARE(page.document()->document().image().size(), QSize(300, 200));
    }

    // A picture from the clipboard starts in the first mode; a new picture and a pasted one both
    // put the file browser into the editor's visibility mode; quitting gives up an open floating
    // panel first.
    void newPicturesAndQuit()
    {
        EditorWidget page;
        page.resize(1000, 700);
        page.setWaitingWidget(new CoWaitingWidget(&page));
        ModeExplorer explorer;
        page.setExplorer(&explorer);
        QSignalSpy visibility(&explorer, &CommExplorer::setVisibilityModeRequested);
        page.show();
        page.document()->openImage(QString(), QStringLiteral("photo.png"), IMG::Image(picture(0xff406080, 300, 200)));
        EditorTopFrame* top = page.area()->topFrame();

        top->setCurrentIndex(1);
        QApplication::clipboard()->setImage(picture(0xff00ff00, 40, 30));
        // The open picture has no folder and was never saved, so replacing it raises the save
        // question; No lets the paste go ahead.
        answerMessageBox(QMessageBox::No);
        page.createImageFromClipboard();
        QCOMPARE(page.document()->document().image().size(), QSize(40, 30));
        QCOMPARE(top->currentMode(), top->mode(0));
        QCOMPARE(visibility.count(), 1);
        QCOMPARE(visibility.last().at(0).toBool(), true);

        visibility.clear();
        answerMessageBox(QMessageBox::No);
        // Sends the signal a click on the hint's link would cause. The dialog has to exist as soon
        // as this returns, since it is looked up at once, but may become visible a little later.
        emit page.area()->view()->dropHintLinkActivated("dmx://new");
        auto* dialog = page.findChild<EditorCreateNewDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->accept();
        QTRY_COMPARE(visibility.count(), 1);
        QCOMPARE(visibility.last().at(0).toBool(), true);

        IdlePanel panel(page.area(), QMargins(), EditorPanel::Float);
        panel.showPanel();
        // The panel must really count as the visible one here, or finding none after the quit
        // would prove nothing.
        QCOMPARE(EditorPanel::visiblePanel(), &panel);
        answerMessageBox(QMessageBox::No);
        // The new picture from the dialog is unsaved as well, so the quit both closes the panel
        // and asks its question, and No allows it.
        QVERIFY(page.confirmQuit(&page));
        QVERIFY(EditorPanel::visiblePanel() == nullptr);
        // The explorer is a local declared after the page and so is destroyed before it; detaching
        // it keeps the page from holding a pointer to a dead object.
        page.setExplorer(nullptr);
    }

    void macros()
    {
        QTemporaryDir dir;
        EditorWidget page;
        // A name with another suffix is turned down by the return value at once; the file does not
        // even exist.
        QVERIFY(!page.loadMacro(dir.filePath("x.png")));
        const QString path = dir.filePath("m.DMXMCR");
        ProjectWriter writer;
        writer.addJson("dmxmacro.json", {{"version", 1}, {"filter", QVariantList{QVariantMap{{"action", "blur"}}}}});
        QString error;
        QVERIFY(writer.writeFile(path, &error));
        QSignalSpy info(&page, &EditorWidget::macroInfo);
        QVERIFY(page.loadMacro(path));
        // wait() counts signals that arrive while it runs, so the macro's content has to be
        // delivered from the event loop after loadMacro() has returned.
        QVERIFY(info.wait(5000));
        QCOMPARE(info.at(0).at(0).toMap().value("filter").toList().size(), 1);
    }

    void openingHidesDropHint_data()
    {
        QTest::addColumn<bool>("project");
        QTest::newRow("image file") << false;
        QTest::newRow("project") << true;
    }
    void openingHidesDropHint()
    {
        QFETCH(bool, project);
        QTemporaryDir dir;
        // A colour picked to be compared exactly: whatever else were painted at the hint's place,
        // text or frame, would show up as a differing pixel.
        const QRgb colour = 0xff5a7d3c;
        QString path;
        if (project) {
            path = dir.filePath("big.dmxprj");
            ProjectWriter writer;
            writer.addImage("0.png", picture(colour, 800, 600));
            writer.addJson("dmxproject.json", {{"version", 1}, {"imageList", QStringList{"0.png"}}});
            QString error;
            QVERIFY2(writer.writeFile(path, &error), qPrintable(error));
        } else {
            path = dir.filePath("big.png");
            QVERIFY(picture(colour, 800, 600).save(path, "png"));
        }
        EditorWidget page;
        page.resize(600, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        GraphicsView* view = page.area()->view();
        DropHintLabel* hint = view->dropHintLabel();
        QVERIFY(hint->isVisible());
        // Kept while the hint is on screen, as this is the area to be examined once it has gone.
        const QRect hintRect = hint->geometry();

        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
        QVERIFY(!hint->isVisible());
        // Where the hint was, the view shows nothing but the photo.
        const QImage shot = view->viewport()->grab().toImage();
        const QRect photo = view->mapFromScene(page.area()->imageItem()->boundingRect()).boundingRect();
        // Two pixels are left out along the photo's edges, where scaling to the view may blend the
        // colour with the background.
        const QRect checked = hintRect.intersected(photo.adjusted(2, 2, -2, -2));
        // Makes sure a fair part of the hint's place is covered by the photo. With an empty
        // rectangle the loops below would find no differing pixel and pass for nothing.
        QVERIFY(checked.width() > 50 && checked.height() > 20);
        int others = 0;
        // The coordinates are logical ones, the grabbed picture is in device pixels: at a ratio of
        // 2 the point (10, 20) is read at (20, 40).
        for (int y = checked.top(); y <= checked.bottom(); ++y)
            for (int x = checked.left(); x <= checked.right(); ++x)
                others += shot.pixel(QPoint(x, y) * shot.devicePixelRatio()) != colour;
        QCOMPARE(others, 0);

        // Closing leads back to the empty state, in which the hint is offered again.
        page.closeImage();
        QVERIFY(page.document()->document().isNull());
        QVERIFY(hint->isVisible());
    }

    void replayShowsWeightedProgress()
    {
        EditorWidget page;
        CoWaitingWidget waiting(&page);
        page.setWaitingWidget(&waiting);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ReportingAction action;
        action.page = &page;
        page.document()->openImage(QString(), "r.png", IMG::Image(picture(0xff336699, 40, 30)));
        // Cheap steps lose their snapshots, so the undo below recomputes steps 1 and 2.
        action.apply(300);
        action.apply(100);
        action.apply(10);
        action.apply(10);
        page.area()->imageItem();   // the last wipe is over
        QVERIFY(!waiting.isWaiting());
        page.document()->undo();
        QTRY_COMPARE(action.shownProgress.size(), 2);
        // Half of the 300 ms step of 400 ms, then half of the 100 ms step after it.
        QCOMPARE(action.shownProgress, (QList<int>{37, 87}));
        QCOMPARE(action.waitingDuringReplay, (QList<bool>{true, true}));
        QTRY_VERIFY(!page.area()->historyManager()->isReplaying());
        QTRY_VERIFY(!waiting.isWaiting());
        // One of four inversions is undone and three remain; an odd number turns 0x336699 into
        // 0xcc9966.
        QCOMPARE(page.document()->document().image().pixel(0, 0), 0xffcc9966u);
        // Outside a replay the value reaches the bar as it comes.
        page.area()->setWaitingProgress(50);
        QCOMPARE(waiting.findChild<QProgressBar*>()->value(), 50);
    }

    // The mode the editor is in when the project is opened must make no difference to the result,
    // so the same steps run for three modes.
    void reopenedProjectUndoesItsSteps_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("opened in the basic mode") << 0;
        QTest::newRow("opened in the object mode") << 1;
        QTest::newRow("opened in the brush mode") << 2;
    }
    void reopenedProjectUndoesItsSteps()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath("steps.dmxprj");
        // The photo, then after a blur through its page and two menu steps.
        QList<QImage> pictures;
        {
            EditorWidget page;
            page.setWaitingWidget(new CoWaitingWidget(&page));
            page.resize(1100, 800);
            page.show();
            page.document()->openImage(dir.path(), "photo.png", IMG::Image(gradient(60, 40)));
            pictures << premultiplied(page.document()->document().image());
            // Picking Blur opens a page of settings with a preview, and nothing enters the history
            // until Apply is clicked. The two menu steps further down take effect directly.
            emit page.area()->sideFrame()->menuSelected("Blur", ActionProperty("Blur", {{"radius", 7}}), false);
            QTRY_VERIFY(page.area()->propertyBox()->currentPage());
            EditorPropertyWidget* blur = page.area()->propertyBox()->currentPage();
            // The button is clicked only when it is enabled and the preview has finished, so the
            // step uses a result that is complete.
            QTRY_VERIFY(blur->applyButton()->isEnabled() && !blur->isProcessing());
            blur->applyButton()->click();
            // Two entries: the opened photo and the blur.
            QVERIFY(settled(page, 2));
            pictures << premultiplied(page.document()->document().image());
            for (const char* id : {"Negative", "Sepia"}) {
                const int entries = page.area()->historyManager()->count();
                emit page.area()->sideFrame()->menuSelected(QString::fromLatin1(id), QString::fromLatin1(id));
                QVERIFY(settled(page, entries + 1));
                pictures << premultiplied(page.document()->document().image());
            }
            // If two pictures in a row were equal, an undo that did nothing could not be told from
            // one that worked.
            for (int i = 1; i < pictures.size(); ++i)
                QVERIFY(pictures.at(i) != pictures.at(i - 1));
            // The cheap first step kept no snapshot: the save has the blur page run it again.
            QVERIFY(page.area()->historyManager()->snapshot(1).isNull());
            QAction* save = saveProjectAction(page);
            QVERIFY(save);
            // The answer is set up before the action is triggered, since the file dialog blocks
            // inside trigger().
            TestSupport::answerNextFileDialog(path);
            save->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!page.document()->isModified(), 10000);
            QCOMPARE(page.document()->fileName(), QStringLiteral("steps.dmxprj"));
        }

        EditorWidget page;
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.resize(1100, 800);
        page.show();
        // Gives the new page a document to switch modes on. It is unmodified, so loading the
        // project over it needs no answer to a save question.
        page.document()->openImage(dir.path(), "other.png", IMG::Image(picture(0xff112233)));
        page.area()->topFrame()->setCurrentIndex(mode);
        page.loadImage(path);
        // Four entries are expected: the photo, the blur, Negative and Sepia.
        QVERIFY(settled(page, 4));
        // Whatever mode was active before, the opened project is shown in the basic mode.
        QCOMPARE(page.area()->topFrame()->currentMode(),
                 static_cast<EditorModeFrame*>(page.area()->topFrame()->basicMode()));
        QCOMPARE(premultiplied(page.document()->document().image()), pictures.at(3));
        QVERIFY(!page.document()->isModified());
        CoIconButton* undo = page.area()->bottomBar()->undoButton();
        // After the open the page shows picture 3, so the clicks lead to 2 (after Negative), 1
        // (after the blur) and 0 (the photo).
        for (int step = 2; step >= 0; --step) {
            QVERIFY2(undo->isEnabled(), qPrintable(QString::number(step)));
            undo->click();
            // The count stays 4 because an undone entry remains in the history for a redo; the
            // wait here is for the replay and the animation.
            QVERIFY(settled(page, 4));
            QCOMPARE(premultiplied(page.document()->document().image()), pictures.at(step));
            // The canvas item has its own picture, so it is compared as well: a document set back
            // correctly could still be shown wrongly.
            QCOMPARE(premultiplied(page.area()->imageItem()->image()), pictures.at(step));
        }
        QVERIFY(!undo->isEnabled());
    }

    // A project save on the page tells how far it is on the page's bar, not with the ring.
    void projectSaveTellsHowFarItIs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("far.dmxprj");
        EditorWidget page;
        auto* waiting = new CoWaitingWidget(&page);
        page.setWaitingWidget(waiting);
        page.resize(1100, 800);
        page.show();
        // The blue channel changes from pixel to pixel, so this picture packs less easily than a
        // flat one and gives the save more to do between start and end.
        QImage photo(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / photo.width(), y * 255 / photo.height(), (x * y) & 0xff));
        page.document()->openImage(dir.path(), "photo.png", IMG::Image(photo));
        // One step: the save writes the photo and the step's picture.
        const int entries = page.area()->historyManager()->count();
        emit page.area()->sideFrame()->menuSelected(QStringLiteral("Negative"), QStringLiteral("Negative"));
        QVERIFY(settled(page, entries + 1));
        auto* bar = waiting->findChild<QProgressBar*>();
        QVERIFY(bar);
        QList<int> values;
        // Connected after the menu step has settled, so the list holds the values of the save and
        // not those of the filter.
        connect(bar, &QProgressBar::valueChanged, bar, [&values](int value) { values << value; });
        QAction* save = saveProjectAction(page);
        QVERIFY(save);
        TestSupport::answerNextFileDialog(path);
        save->trigger();
        // Both conditions are needed: the file may be there while the page is still busy, and the
        // page is not yet waiting when the action has just been triggered.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path) && !waiting->isWaiting(), 20000);
        QVERIFY(!waiting->isIndicatorRevealed());
        // Steps between the start and the end, rising.
        QVERIFY2(std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 100; }),
                 qPrintable(QString::number(values.size())));
        // Equal neighbours are allowed, a step back is not: a bar that started again at 0 for the
        // second picture would fail here.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
    }

    void dropHintNewLink()
    {
        // The link opens the new-picture dialog; cancelling it leaves the editor empty.
        EditorWidget page;
        emit page.area()->view()->dropHintLinkActivated("dmx://new");
        auto* dialog = page.findChild<EditorCreateNewDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // Rejecting has to leave no trace, so the document is still null afterwards.
        dialog->reject();
        QVERIFY(page.document()->document().isNull());
    }

    void saveWritesDecoratedPicture_data()
    {
        QTest::addColumn<bool>("extensionClose");
        QTest::newRow("save dialog") << false;
        QTest::newRow("external-edit window closes") << true;
    }
    void saveWritesDecoratedPicture()
    {
        QFETCH(bool, extensionClose);
        // The option lives in the program's settings store and not in the page, so it is set
        // before the page is made and stays set for the tests that follow.
        CoConfigStore::setMapValue("Editor/Save.SaveOption", {{"backup", false}});
        QTemporaryDir dir;
        const QString path = dir.filePath("framed.png");
        QVERIFY(picture(Photo, 100, 80).save(path, "png"));
        EditorWidget page;
        if (extensionClose) {
            page.setExtensionMode(true);
            // This row saves without a dialog to choose a target, so the edit goes back into the
            // file that was opened.
            page.document()->setEditInPlace(true);
        }
        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
        page.document()->applyDecorationAndObjects({{"decoration", borderAndShadow()}});
        QVERIFY(page.document()->isModified());
        // Taken before the save, in scene coordinates with the photo's centre as origin.
        // toAlignedRect() widens the rectangle to whole pixels, which gives the size the saved
        // picture must have.
        const QRect bounds = page.area()->imageItem()->boundingRect().toAlignedRect();

        if (extensionClose) {
            QVERIFY(page.document()->saveOnExtensionClose());
        } else {
            // save() blocks in its dialog, so the click has to come from the dialog's own event
            // loop. The timer looks every 20 ms until the active modal window is the save dialog.
            auto* timer = new QTimer;
            timer->setInterval(20);
            QObject::connect(timer, &QTimer::timeout, [timer] {
                auto* dialog = qobject_cast<EditorSaveDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // Stopped before the click so that it cannot fire again, and deleted later because
                // this code runs inside the timer's own signal.
                timer->stop();
                timer->deleteLater();
                dialog->clickSave(false);
            });
            timer->start();
            QVERIFY(page.document()->save());
        }
        QVERIFY(!page.document()->isModified());

        // Reads the file back, so the checks concern what was written and not what the page holds
        // in memory.
        QImage saved(path);
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.size(), bounds.size());
        // Turns a scene position into a pixel of the file: with a left edge at -60, scene x 0 is
        // column 60.
        const auto at = [&saved, &bounds](int x, int y) { return saved.pixel(x - bounds.left(), y - bounds.top()); };
        // The photo spans -50..50 by -40..40; its shadow, 14 pixels right and down, falls on the
        // white background that fills the bounds.
        QCOMPARE(at(0, 0), Photo);
        // Moved by 14, the shadow covers -36..64 by -26..54. The point (45, 35) lies in both
        // areas, so the photo's colour here shows that the shadow is drawn beneath it.
        QCOMPARE(at(45, 35), Photo);            // photo over its own shadow
        QCOMPARE(at(-55, -45), 0xffffffffu);    // border at the upper left
        QCOMPARE(at(60, -45), 0xffffffffu);     // border at the upper right, above the shadow
        // x = -55 is left of the shadow's edge at -36, so the background shows although y = 50 is
        // within its height.
        QCOMPARE(at(-55, 50), 0xffffffffu);     // border at the lower left, beside the shadow
        QCOMPARE(at(55, 45), 0xff000000u);      // shadow past the photo's lower right corner
        QCOMPARE(at(0, 50), 0xff000000u);       // shadow below the photo
    }

    void failedExtensionSaveIsNotMarkedSaved()
    {
        QTemporaryDir dir;
        EditorWidget page;
        page.setExtensionMode(true);
        // The target's folder is gone by the time the window closes.
        page.document()->openImage(dir.filePath("gone"), "e.dmxext", IMG::Image(picture(0xff000000)));
        modify(page);
        QString said;
        answerMessageBox(QMessageBox::Ok, &said);
        // The write cannot succeed, so the call has to return false, tell the user and leave the
        // document modified; marking it saved would let the change be lost without a word.
        QVERIFY(!page.document()->saveOnExtensionClose());
        QVERIFY(!said.isEmpty());
        QVERIFY(page.document()->isModified());

        const QString source = dir.filePath("f.dmxext");
        // Opening for writing creates the file, and the temporary object closes it at the end of
        // the statement. Its content does not matter, only that it exists.
        QFile(source).open(QIODevice::WriteOnly);
        page.document()->openImage(dir.path(), "f.dmxext", IMG::Image(picture(0xff000000)));
        QVERIFY(page.document()->saveOnExtensionClose()); // unchanged: nothing written
        QVERIFY(QFile::exists(source));
        QVERIFY(!QFile::exists(source + ".jpg"));
        modify(page);
        // With a change to store, the result goes into a new file, the old name with .jpg added
        // (f.dmxext becomes f.dmxext.jpg), and the source file is removed.
        QVERIFY(page.document()->saveOnExtensionClose());
        QVERIFY(!page.document()->isModified());
        QVERIFY(QFile::exists(source + ".jpg"));
        QVERIFY(!QFile::exists(source));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its generated meta-object code is included after it.
QTEST_MAIN(TestEditorWidget)
#include "tst_editorwidget.moc"
