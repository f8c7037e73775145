// The image stacks dialogs on real files: the source dialog lists and loads PNG files written
// into a temporary folder, apply runs the merge in the stacks dialog, which saves the result
// or hands it to the editor; the viewer's photo-merge command opens the source dialog.
#include "browser/explorer/ShowInFinderDialog.h"
#include "image/Exif.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/viewer/ViewerBatchRoutes.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoWaitingWidget.h"
#include "tools/batch/BatchFilenameListModel.h"
#include "tools/batch/BatchRouteInstaller.h"
#include "tools/stack/BatchImageStacksDialog.h"
#include "tools/stack/BatchImageStacksListModel.h"
#include "tools/stack/BatchImageStacksPreviewFrame.h"
#include "tools/stack/BatchImageStacksProgressDialog.h"
#include "tools/stack/ImageStacksImageLoader.h"

#include "TestSupport.h"
#include "UrlCatcher.h"
#include "ViewerBatchPage.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <cmath>

namespace {

// Maps a computed channel value to 0..255. Adding 0.5 before the truncating cast rounds to
// nearest: 99.6 becomes 100, while 300 is cut to 255 by the test in front. The range tests come
// first, so the cast only sees values between 0 and 255.
int clampByte(double v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5);
}

// A shaded scene with fine detail, its brightness scaled by gain.
QImage scene(int w, int h, double gain)
{
    // The picture depends only on size and gain, so frames made with different gains show the same
    // scene at different exposures and line up pixel for pixel. base runs from 70 to 180 and
    // detail adds or takes 30, so red spans 40 to 210 at gain 1.0. Nothing clips up to a gain of
    // about 1.2 (210 * 1.2 = 252); at 1.6 the bright parts saturate.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double base = 125 + 55 * std::sin(x * 0.11) * std::cos(y * 0.07);
            // A checkerboard of 2 x 2 pixel blocks: x = 0 and 1 give the same sign, x = 2 flips
            // it. It puts sharp edges across the whole frame, on top of the slow waves of base.
            const double detail = ((x / 2 + y / 2) % 2 ? 30 : -30);
            row[x] = qRgb(clampByte((base + detail) * gain), clampByte((base * 0.8 + detail + 20) * gain),
                          clampByte((220 - base * 0.6 + detail * 0.5) * gain));
        }
    }
    return img;
}

// Answers modal windows: runs after the current timer slot, so an answer may open its own modal.
void later(std::function<void()> f)
{
    // f is copied into the timer, but whatever it captures by reference has to live until the
    // event loop runs it. The callers capture locals of a test that is still blocked in a modal
    // call.
    QTimer::singleShot(0, f);
}

} // namespace

// A page that relays editor requests to the main window, as the viewer pages do.
class RelayPage : public QWidget {
    Q_OBJECT
signals:
    // The receiver gets mimeData by reference, so a slot has to take what it needs while the
    // signal is being emitted.
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);
};

// Qt Test runs the private slots in the order they are declared and feeds each one the rows of the
// slot with the same name plus _data, if there is one. The cases share the temporary folder and
// the CoConfigStore values, which stay set from one case to the next, so a case that depends on a
// setting writes it before it builds its dialog.
class TestImageStacksDialog : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Raised by each newFolder() call, so the folders are f1, f2 and so on, and no two cases write
    // into the same one.
    int m_folders = 0;
    QString newFolder()
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1").arg(++m_folders));
        QDir().mkpath(path);
        return path;
    }
    QStringList writeFrames(const QString& folder, const QList<double>& gains)
    {
        // The files are named frame1.png, frame2.png, ... in the order of gains;
        // saveWritesTheChosenFormat relies on that base name. An empty list reports a failed
        // write, which callers can check before they go on.
        QStringList paths;
        for (int i = 0; i < gains.size(); ++i) {
            paths << folder + QStringLiteral("/frame%1.png").arg(i + 1);
            if (!scene(96, 72, gains.at(i)).save(paths.last(), "PNG"))
                return {};
        }
        return paths;
    }
    // Waits until every listed file of the dialog has come back from the loader.
    static bool waitLoaded(BatchImageStacksDialog* dialog)
    {
        // Loading is asynchronous, so the loop polls for up to 20 seconds. QTest::qWait keeps the
        // event loop running between looks; a plain sleep would hold back the very events being
        // waited for.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            // An empty list never counts as loaded, otherwise a dialog that dropped its files
            // would pass at once. A file that can't be decoded does count, so a broken one doesn't
            // use up the timeout.
            if (dialog->model()->rowCount() > 0 && dialog->loadedSet().size() >= dialog->model()->rowCount()
                && !dialog->waitingWidget()->isWaiting())
                return true;
            QTest::qWait(10);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the cases, so none runs without a folder or texts.
        QVERIFY(m_dir.isValid());
        // The English texts, as a user reads them.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        // Later cases compare visible texts such as "Result", "Photo Merge" and "Merge to HDR", so
        // the language is fixed here and not left to the system's.
        CoLanguage::loadLanguage("en");
        installBatchRoutes();
        CoConfigStore::setValue(ShowInFinderDialog::settingKey(), false);
    }

    void sourceDialogListsAndLoadsFiles()
    {
        const QString folder = newFolder();
        QStringList paths = writeFrames(folder, {0.6, 1.0});
        QVERIFY(!paths.isEmpty());
        // A valid PNG signature followed by junk: the name and first bytes look like a PNG, but no
        // image can be decoded. The block around the write closes the file, so its bytes are on
        // disk before the dialog reads it.
        const QString broken = folder + QStringLiteral("/broken.png");
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x89PNG\r\n\x1a\nnot really");
        }
        QPointer<BatchImageStacksDialog> dialog = new BatchImageStacksDialog(QStringLiteral("hdr"));
        // The dialog is never shown in this case, so isVisible() would be false for every child.
        // isVisibleTo() tells whether the hint would show if the dialog did.
        QVERIFY(dialog->emptyHint()->isVisibleTo(dialog));
        QVERIFY(!dialog->applyButton()->isEnabled());
        // The same file twice, and once more in a later addition, is listed once.
        dialog->addFiles({paths.at(0), paths.at(1), paths.at(0), broken});
        dialog->addFiles({paths.at(1)});
        // The first mention decides the place: four paths and then one more collapse to three
        // rows, in the order frame1, frame2, broken. The row numbers used below rest on this.
        QCOMPARE(dialog->listedPaths(), QStringList({paths.at(0), paths.at(1), broken}));
        QVERIFY(!dialog->emptyHint()->isVisibleTo(dialog));
        QVERIFY(waitLoaded(dialog));
        // Three files are loaded but only two gave an image, so the cache count differs from the
        // size of loadedSet().
        QCOMPARE(dialog->cachedImageCount(), 2);
        QVERIFY(dialog->applyButton()->isEnabled());
        QVERIFY(dialog->hdrButton()->isChecked());
        QVERIFY(dialog->hdrButton()->isEnabled());
        QVERIFY(!dialog->alignButton()->isChecked());

        // The added rows are selected; the first shows its decoded frame.
        QCOMPARE(dialog->previewFrame()->image().size(), QSize(96, 72));
        // The broken file counts as loaded and previews as nothing.
        dialog->listView()->selectionModel()->select(
            dialog->model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(dialog->previewFrame()->image().isNull());
        QVERIFY(dialog->removeButton()->isEnabled());

        // Removing a frame leaves one decodable file: nothing to merge.
        dialog->listView()->selectionModel()->select(
            dialog->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Takes out row 1, frame2. Two rows stay listed, yet apply goes off, because it counts
        // images that can be merged and not rows.
        dialog->removeButton()->click();
        QCOMPARE(dialog->listedPaths(), QStringList({paths.at(0), broken}));
        QVERIFY(!dialog->applyButton()->isEnabled());
        // Listing it again takes the cached frame without a new load.
        dialog->addFiles({paths.at(1)});
        // Checked right after addFiles(), with no event loop in between. A fresh load could not
        // have finished by now, so this passes only if the frame came from the cache.
        QVERIFY(dialog->applyButton()->isEnabled());

        dialog->clearButton()->click();
        QCOMPARE(dialog->model()->rowCount(), 0);
        // Clearing also forgets which files were loaded, not just the rows.
        QVERIFY(dialog->loadedSet().isEmpty());
        QVERIFY(!dialog->applyButton()->isEnabled());
        QVERIFY(!dialog->clearButton()->isEnabled());
        QVERIFY(dialog->emptyHint()->isVisibleTo(dialog));
        delete dialog;
    }

    void modeDecidesTheHdrButton_data()
    {
        // hdr and focus settle the button whatever the frames look like; any other mode looks at
        // the exposures. Gains 0.4, 1.0, 1.6 average 1.0 and the outer ones lie about 0.6 away,
        // far over a fifth, so they are a bracket. With 0.9, 1.0, 1.1 the distance is about 0.1,
        // so they are not.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<double>>("gains");
        QTest::addColumn<bool>("hdr");
        QTest::newRow("hdr, even frames") << "hdr" << QList<double>{1.0, 1.05} << true;
        QTest::newRow("focus, a bracket") << "focus" << QList<double>{0.4, 1.0, 1.6} << false;
        QTest::newRow("other, a bracket") << "auto" << QList<double>{0.4, 1.0, 1.6} << true;
        QTest::newRow("other, within a fifth") << "auto" << QList<double>{0.9, 1.0, 1.1} << false;
    }

    void modeDecidesTheHdrButton()
    {
        QFETCH(QString, mode);
        QFETCH(QList<double>, gains);
        QFETCH(bool, hdr);
        const QStringList paths = writeFrames(newFolder(), gains);
        QVERIFY(!paths.isEmpty());
        QPointer<BatchImageStacksDialog> dialog = new BatchImageStacksDialog(mode);
        dialog->addFiles(paths);
        QVERIFY(waitLoaded(dialog));
        QCOMPARE(dialog->hdrButton()->isChecked(), hdr);
        // In these rows align starts as the opposite of HDR: a bracket is merged as it stands, a
        // focus series is aligned first.
        QCOMPARE(dialog->alignButton()->isChecked(), !hdr);
        delete dialog;
    }

    void exposureBracketTest()
    {
        // No images and a null image are both valid input: the first is no bracket, the second has
        // luminance 0.
        QVERIFY(!BatchImageStacksDialog::isExposureBracket({}));
        QCOMPARE(BatchImageStacksDialog::meanLuminance(QImage()), 0.0);
        QImage grey(4, 4, QImage::Format_RGB32);
        grey.fill(qRgb(100, 100, 100));
        // A tolerance, since a weighted sum of three equal channels need not come out at exactly
        // 100.
        QVERIFY(qAbs(BatchImageStacksDialog::meanLuminance(grey) - 100.0) < 1e-3);
        QImage a(4, 4, QImage::Format_RGB32), b(4, 4, QImage::Format_RGB32);
        a.fill(qRgb(100, 100, 100));
        // The limit is a fifth of the average of the frames' means, so it grows with the
        // brightness of the set.
        b.fill(qRgb(140, 140, 140)); // average 120, both within 20 of it: 24 allowed
        QVERIFY(!BatchImageStacksDialog::isExposureBracket({a, b}));
        b.fill(qRgb(160, 160, 160)); // average 130, 30 away: more than 26
        QVERIFY(BatchImageStacksDialog::isExposureBracket({a, b}));
    }

    void loaderKeepsTheMostRecent()
    {
        const QStringList paths = writeFrames(newFolder(), {0.5, 0.7, 0.9});
        // Room for two images while three are requested, so one has to be dropped.
        ImageStacksImageLoader loader(2);
        // Attached before the first request, so that no loaded signal can be missed.
        QSignalSpy loaded(&loader, &ImageStacksImageLoader::loaded);
        QVERIFY(loader.image(QString(), true).isNull());
        // A request for a file not yet in the cache returns a null image at once; the frame
        // arrives later, announced by the loaded signal.
        for (const QString& p : paths)
            QVERIFY(loader.image(p, true).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 3, 20000);
        // At most two in the cache, the latest first.
        QCOMPARE(loader.cachedPaths().size(), 2);
        QVERIFY(loader.loadingPath().isEmpty());
        // The entry next in line to be dropped. Asking for it must move it to the front: a cache
        // of [B, A] becomes [A, B] after A is read. Taking the path from the cache spares the test
        // from assuming in which order the files came in.
        const QString first = loader.cachedPaths().last();
        QVERIFY(!loader.image(first, false).isNull());
        QCOMPARE(loader.cachedPaths().first(), first);
    }

    void helpButtonOpensThePageOfTheMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("id");
        QTest::newRow("hdr") << "hdr" << "viewer_mergetohdr";
        QTest::newRow("focus") << "focus" << "viewer_focusstacking";
        // An empty id stands for a mode without a help page: the click must open nothing.
        QTest::newRow("other") << "auto" << "";
    }

    void helpButtonOpensThePageOfTheMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, id);
        UrlCatcher catcher;
        catcher.catchSchemes({"dmxhelp"});
        // Bound by reference, so the list also shows the addresses that arrive after the click.
        const QList<QUrl>& urls = catcher.urls;
        // A scheme of the test's own, the one the catcher was just told to take.
        CoConfigStore::setValue("System/HelpUrl", "dmxhelp://help");
        QPointer<BatchImageStacksDialog> dialog = new BatchImageStacksDialog(mode);
        dialog->helpButton()->click();
        if (id.isEmpty()) {
            QVERIFY(urls.isEmpty());
        } else {
            QCOMPARE(urls.size(), 1);
            QVERIFY2(urls.first().toString().endsWith("id=" + id), qPrintable(urls.first().toString()));
        }
        delete dialog;
    }

    void applyRunsTheMergeAndShowsTheResult()
    {
        const QStringList paths = writeFrames(newFolder(), {0.6, 1.0, 1.4});
        QWidget owner;
        QPointer<BatchImageStacksDialog> dialog = new BatchImageStacksDialog(QStringLiteral("hdr"), &owner);
        dialog->addFiles(paths);
        QVERIFY(waitLoaded(dialog));
        int rows = -1;
        QStringList names;
        bool resultShown = false;
        QVariantMap parameters;
        // apply() blocks in a modal loop, so the answers have to be set up before it is called.
        // The first callback only records into locals that are checked afterwards: a failing
        // QVERIFY leaves the function it stands in, which would be the callback and not the test.
        auto timer = TestSupport::answerModals(
            [&](QWidget* modal) {
                auto* stacks = qobject_cast<BatchImageStacksProgressDialog*>(modal);
                if (!stacks)
                    return true;
                rows = stacks->listModel()->rowCount();
                for (int r = 0; r < rows; ++r)
                    names << stacks->listModel()->index(r, 1).data().toString();
                // The result row is the one selected when the merge is done, so the preview must
                // already show the merged image.
                resultShown = !stacks->previewFrame()->image().isNull()
                              && stacks->previewFrame()->image() == stacks->mergedImage();
                parameters = stacks->parameters();
                // A source row shows the frame as handed over (no alignment in this run).
                stacks->frameList()->selectionModel()->select(
                    stacks->listModel()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                // With a source row selected the preview switches to that frame and saving is off,
                // as only the result can be saved.
                resultShown = resultShown && stacks->previewFrame()->image() == stacks->sourceFrames().at(1)
                              && !stacks->saveButton()->isEnabled();
                stacks->reject();
                return false;
            },
            [](QWidget* modal) {
                auto* stacks = qobject_cast<BatchImageStacksProgressDialog*>(modal);
                // False for the stacks dialog while its list is empty. The rows come in when the
                // merge is finished, so this keeps the answer from reading a result that isn't
                // there yet.
                return !stacks || stacks->listModel()->rowCount() > 0;
            });
        dialog->apply();
        timer->stop();
        // Three source rows and the result, which comes last.
        QCOMPARE(rows, 4);
        QCOMPARE(names.last(), QStringLiteral("Result"));
        QCOMPARE(names.first(), QStringLiteral("Source Files 1"));
        QVERIFY(resultShown);
        QCOMPARE(parameters.value("path").toString(), paths.first());
        QCOMPARE(parameters.value("usehdr").toBool(), true);
        QCOMPARE(parameters.value("usealign").toBool(), false);
        // The source dialog deletes itself once apply is done. This may take another turn of the
        // event loop, hence the retry instead of a single check.
        QTRY_VERIFY(dialog.isNull());
    }

    void editFromApplyReachesThePage()
    {
        CoConfigStore::setValue("ImageStacks/SaveFormat", "png");
        const QStringList paths = writeFrames(newFolder(), {1.0, 1.0});
        RelayPage page;
        // A plain widget without tabRequested between the dialog and the page, so the request has
        // to climb past it to reach the page.
        QWidget child(&page);
        QString tab;
        QSize size;
        connect(&page, &RelayPage::tabRequested, this, [&](QString t, const QMimeData& mime, QString) {
            tab = t;
            // Read here, while the signal is being emitted; afterwards the mime data may be gone.
            size = qvariant_cast<QImage>(mime.imageData()).size();
        });
        // The nearest relaying widget up from the dialog's parent gets the request.
        QPointer<BatchImageStacksDialog> dialog = new BatchImageStacksDialog(QStringLiteral("focus"), &child);
        dialog->addFiles(paths);
        QVERIFY(waitLoaded(dialog));
        auto timer = TestSupport::answerModals(
            [&](QWidget* modal) {
                // The click is put off with later() so that it doesn't run inside the timer's own
                // slot. stacks is captured by value because this local ends before the click
                // happens.
                if (auto* stacks = qobject_cast<BatchImageStacksProgressDialog*>(modal))
                    later([stacks] { stacks->editButton()->click(); });
                return false;
            },
            [](QWidget* modal) {
                auto* stacks = qobject_cast<BatchImageStacksProgressDialog*>(modal);
                return stacks && stacks->listModel()->rowCount() > 0;
            });
        dialog->apply();
        timer->stop();
        QCOMPARE(tab, QStringLiteral("editor"));
        QCOMPARE(size, QSize(96, 72));
        QTRY_VERIFY(dialog.isNull());
    }

    void saveWritesTheChosenFormat_data()
    {
        // suggested is the first frame's base name plus -hdr and the suffix of the configured
        // format, with jpg when that format can't be written. written follows the name typed into
        // the file dialog, not the setting: the second row is offered frame1-hdr.jpg, gets out.bmp
        // and must hold a BMP.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("png as saved") << "png" << "frame1-hdr.png" << "out.png" << QByteArray("png");
        QTest::newRow("unwritable setting") << "nosuchformat" << "frame1-hdr.jpg" << "out.bmp" << QByteArray("bmp");
    }

    void saveWritesTheChosenFormat()
    {
        QFETCH(QString, setting);
        QFETCH(QString, suggested);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        const QString folder = newFolder();
        const QStringList paths = writeFrames(folder, {0.6, 1.4});
        // Stored as the last save folder, to show that the file dialog still starts next to the
        // source frames.
        const QString other = newFolder();
        CoConfigStore::setValue("ImageStacks/SaveFormat", setting);
        CoConfigStore::setValue("ImageStacks/SavePath", other);
        BatchImageStacksProgressDialog stacks(QString(), QStringLiteral("hdr"));
        stacks.setParameters({{"usehdr", false}, {"usealign", false}, {"path", paths.first()}});
        QString startName;
        QString startFolder;
        // Saved once: a tick that lands while the file dialog closes sees the stacks dialog on
        // top again, and a second save would open its own dialogs inside the first one's notice.
        bool saveClicked = false;
        auto timer = TestSupport::answerModals(
            [&](QWidget* modal) {
                if (modal == &stacks) {
                    if (!saveClicked)
                        later([&] { stacks.saveButton()->click(); });
                    saveClicked = true;
                } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                    // The start folder and name are read before acceptFileDialog() puts the typed
                    // path in their place.
                    startFolder = files->directory().absolutePath();
                    startName = QFileInfo(files->selectedFiles().value(0)).fileName();
                    TestSupport::acceptFileDialog(files, other + "/" + typed);
                } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    // Whatever other dialog comes up, such as a notice, is simply accepted. The
                    // file dialog has to be tested before this branch, because a QFileDialog is a
                    // QDialog too.
                    dialog->accept();
                }
                return true;
            },
            [&](QWidget* modal) { return modal != &stacks || stacks.listModel()->rowCount() > 0; });
        // Blocks until the stacks dialog closes; the answers above drive it from inside this call.
        const int result = stacks.start({scene(96, 72, 0.6), scene(96, 72, 1.4)});
        timer->stop();
        QCOMPARE(result, int(QDialog::Accepted));
        // The caller's "usehdr" gives way to the mode.
        QVERIFY(!stacks.mergedImage().isNull());
        QCOMPARE(startFolder, folder);
        QCOMPARE(startName, suggested);
        const QString out = other + "/" + typed;
        QImageReader reader(out);
        QCOMPARE(reader.format(), written);
        QCOMPARE(reader.read().size(), QSize(96, 72));
        // Exactly one file, hidden ones included: the save leaves no temporary file behind.
        QCOMPARE(QDir(other).entryList(QDir::Files | QDir::Hidden), QStringList({typed}));
        // Both the format really written and the folder are remembered for the next save, so an
        // unwritable setting is replaced by bmp.
        QCOMPARE(CoConfigStore::stringValue("ImageStacks/SaveFormat"), QString::fromLatin1(written));
        QCOMPARE(CoConfigStore::stringValue("ImageStacks/SavePath"), other);
    }

    // The saved merge keeps the first frame's metadata, upright and with the result's size.
    void savedMergeCarriesTheFirstFramesMetadata()
    {
        const QString folder = newFolder();
        // Written as a JPEG on disk because the merge takes the metadata from the file at "path";
        // the images passed to start() carry none of it.
        const QString firstFrame = folder + "/frame1.jpg";
        QVERIFY(scene(96, 72, 0.6).save(firstFrame, "JPEG"));
        {
            IMG::Exif exif(firstFrame);
            exif.setValue(1, QStringLiteral("Heron 5"));
            // A value above 1, so that the check on the saved file can tell a reset entry from a
            // copied one.
            exif.setValue(22, 6);
            QVERIFY(exif.save(firstFrame));
        }
        CoConfigStore::setValue("ImageStacks/SaveFormat", "jpeg");
        BatchImageStacksProgressDialog stacks(QString(), QStringLiteral("hdr"));
        stacks.setParameters({{"usealign", false}, {"path", firstFrame}});
        const QString out = folder + "/merged.jpg";
        bool saveClicked = false;
        auto timer = TestSupport::answerModals(
            [&](QWidget* modal) {
                if (modal == &stacks) {
                    if (!saveClicked)
                        later([&] { stacks.saveButton()->click(); });
                    saveClicked = true;
                } else if (auto* files = qobject_cast<QFileDialog*>(modal))
                    TestSupport::acceptFileDialog(files, out);
                else if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->accept();
                return true;
            },
            [&](QWidget* modal) { return modal != &stacks || stacks.listModel()->rowCount() > 0; });
        QCOMPARE(stacks.start({scene(96, 72, 0.6), scene(96, 72, 1.4)}), int(QDialog::Accepted));
        timer->stop();
        const IMG::Exif saved(out);
        QCOMPARE(saved.value(1).toString(), QStringLiteral("Heron 5"));
        // Accepts 0 as well as 1, so an entry that was removed passes just like one that was
        // reset.
        QVERIFY(saved.value(22).toInt() <= 1);
        // The size of the merged image, 96 x 72, read back as text.
        QCOMPARE(saved.value(23).toString(), QStringLiteral("96"));
        QCOMPARE(saved.value(24).toString(), QStringLiteral("72"));
    }

    void editHandsTheResultToTheEditor()
    {
        CoConfigStore::setValue("ImageStacks/SaveFormat", "png");
        // No file is written under this name. The frames are handed to start() as images, and the
        // path serves for the result's name.
        const QString path = newFolder() + "/shot.png";
        BatchImageStacksProgressDialog stacks(QString(), QStringLiteral("focus"));
        stacks.setParameters({{"usealign", true}, {"path", path}});
        QString tab, mode;
        bool hasImage = false;
        QImage image;
        connect(&stacks, &BatchImageStacksProgressDialog::tabRequested, this,
                [&](QString t, const QMimeData& mime, QString m) {
                    // Everything is copied out during the signal, since mime is only a reference
                    // to the sender's data.
                    tab = t;
                    mode = m;
                    hasImage = mime.hasImage();
                    image = qvariant_cast<QImage>(mime.imageData());
                });
        auto timer = TestSupport::answerModals(
            [&](QWidget* modal) {
                if (modal == &stacks)
                    later([&] { stacks.editButton()->click(); });
                return false;
            },
            [&](QWidget* modal) { return modal != &stacks || stacks.listModel()->rowCount() > 0; });
        stacks.start({scene(80, 60, 1.0), scene(80, 60, 1.0)});
        timer->stop();
        QCOMPARE(tab, QStringLiteral("editor"));
        QCOMPARE(mode, QStringLiteral("open"));
        QVERIFY(hasImage);
        QCOMPARE(image.size(), QSize(80, 60));
        // The two kinds of merge keep their results apart: focus fills focusResult() and leaves
        // mergedImage() null, while an hdr run fills mergedImage().
        QVERIFY(!stacks.focusResult().isNull());
        QVERIFY(stacks.mergedImage().isNull());
        QCOMPARE(stacks.resultBaseName(), QStringLiteral("shot-focus"));
        // Aligned runs keep the frames the merge used.
        QCOMPARE(stacks.alignedFrames().size(), 2);
        // Handing the result to the editor also closes the dialog, without a separate answer.
        QVERIFY(!stacks.isVisible());
    }

    void otherModeTitlesPhotoMerge()
    {
        BatchImageStacksProgressDialog stacks(QString(), QStringLiteral("auto"));
        QCOMPARE(stacks.windowTitle(), QStringLiteral("Photo Merge"));
        stacks.setParameters({{"usehdr", true}, {"path", "/x/y.png"}});
        // In this dialog only the hdr mode turns HDR on. The caller's true is overruled for
        // "auto", just as a false is overruled for "hdr" in saveWritesTheChosenFormat, and the
        // result's name gets the -focus ending to match.
        QCOMPARE(stacks.buildActionProperty().value("usehdr").toBool(), false);
        QCOMPARE(stacks.resultBaseName(), QStringLiteral("y-focus"));
        QCOMPARE(BatchImageStacksListModel().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Source Files"));
    }

    void closingWhileBusyCancels()
    {
        BatchImageStacksProgressDialog stacks(QString(), QStringLiteral("focus"));
        stacks.setParameters({{"usealign", true}, {"path", "/x/y.png"}});
        bool stayed = false;
        bool finishedFirst = false;
        // A merge that beat the cancel leaves the dialog open with its result: close it then.
        connect(stacks.listModel(), &QAbstractItemModel::rowsInserted, &stacks, [&] {
            finishedFirst = true;
            QTimer::singleShot(0, &stacks, [&] { stacks.reject(); });
        });
        // No readiness callback here, unlike in the other stacks cases: the answer has to come
        // while the list is still empty and the merge is running.
        auto timer = TestSupport::answerModals([&](QWidget* modal) {
            if (modal != &stacks)
                return true;
            // While a merge runs, reject() asks it to stop and the dialog stays visible; start()
            // returns Rejected once the work has ended.
            stacks.reject();
            stayed = stacks.isVisible();
            return false;
        });
        // Much larger frames than in the other cases, and aligned, so that the merge lasts long
        // enough to be interrupted.
        const int result = stacks.start({scene(800, 600, 1.0), scene(800, 600, 0.9), scene(800, 600, 1.1)});
        timer->stop();
        // Which side wins depends on the machine's speed. If the merge was done first, the cancel
        // was never exercised, so the case is skipped and not failed.
        if (!stayed || finishedFirst)
            QSKIP("the merge finished before the close");
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(stacks.listModel()->rowCount(), 0);
        // A cancelled run leaves neither rows nor a partial result.
        QVERIFY(stacks.focusResult().isNull());
    }

    void viewerCommandOpensTheSourceDialog()
    {
        const QStringList paths = writeFrames(newFolder(), {0.6, 1.0});
        ViewerBatchPage page;
        page.files = paths;
        // Declared after page and so destroyed before it, while the page it points to still
        // exists.
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QStringList listed;
        QString title;
        auto timer = TestSupport::answerModals([&](QWidget* modal) {
            if (auto* source = qobject_cast<BatchImageStacksDialog*>(modal)) {
                listed = source->listedPaths();
                title = source->windowTitle() + "|" + source->mode();
                source->reject();
                return false;
            }
            return true;
        });
        // Returns only after the source dialog has been rejected by the answer above. The dialog
        // must list the page's files in their order and be in hdr mode.
        set.triggerAction(24);
        timer->stop();
        QCOMPARE(listed, paths);
        QCOMPARE(title, QStringLiteral("Merge to HDR|hdr"));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestImageStacksDialog)
#include "tst_imagestacksdialog.moc"
