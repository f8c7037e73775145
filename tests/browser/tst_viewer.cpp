// The viewer page over real folders of generated pictures: settings at start, display modes,
// sorting by the twelve keys, filters with their counts and captions, empty-list messages,
// selection effects, and one screenshot of the page under Xvfb.
#include "browser/viewer/ImageInfoView.h"
#include "browser/viewer/ViewerWidget.h"
#include "browser/files/ListRatingFilterDialog.h"
#include "browser/viewer/ListRatingFrame.h"
#include "browser/views/ImageTreeView.h"

#include "image/Exif.h"
#include "RefusedPictures.h"
#include "TestSupport.h"
#include "ViewerPageSupport.h"
#include "CaptionCheck.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Themes.h"
#include "common/shell/Resources.h"
#include "browser/files/ImageFileModel.h"
#include "browser/folderlist/DirListFrame.h"
#include "common/shell/CoConfigStore.h"
#include "browser/views/ImageListView.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <utime.h>

namespace {

// Goes both to runScreenshotChild, which starts this program again, and to
// mainWithScreenshotChild, which recognises it. The two have to use the same word or the second
// process would run the tests instead of runChild.
const char* const ChildSwitch = "--under-xvfb";

// One picture that writeFolder generates. The expected orders and counts in the tests are worked
// out by hand from these values, so a change to an entry has to be followed through sorting_data,
// filters_data and runChild.
struct Picture {
    const char* name;
    int width;
    int height;
    // Larger means older: 5 is the oldest of the four files and 1 the newest.
    int ageHours; // modification time before now
    // Null leaves the file without Exif data. Otherwise it is a date in the Exif form, with colons
    // between year, month and day.
    const char* taken;
};

// Names, sizes, times and capture dates chosen so that every sort key gives its own order.
const Picture kPictures[] = {
    {"b wide.jpg", 120, 60, 5, "2020:01:03 10:00:00"},
    {"a tall.png", 40, 90, 1, nullptr},
    {"c big.jpg", 200, 150, 3, "2020:01:01 10:00:00"},
    {"d square.png", 70, 70, 4, nullptr},
};

// Moves the access and modification times back from now. An age of 5 hours takes 5 * 3600 = 18000
// seconds off the current time.
void setAge(const QString& path, int hours)
{
    // The product is formed in 64 bits, so a large age does not overflow an int.
    const qint64 t = QDateTime::currentSecsSinceEpoch() - qint64(hours) * 3600;
    struct utimbuf times;
    times.actime = time_t(t);
    times.modtime = time_t(t);
    utime(QFile::encodeName(path).constData(), &times);
}

// Writes the four pictures of kPictures into the folder, creating it if needed. Stops with false
// at the first file that cannot be saved; the ones already written stay.
bool writeFolder(const QString& folder)
{
    QDir().mkpath(folder);
    for (const Picture& p : kPictures) {
        QImage image(p.width, p.height, QImage::Format_RGB32);
        // The hue comes from the width, so the pictures differ in colour: widths 120, 40, 200 and
        // 70 give hues 120, 280, 320 and 130. runChild repeats this formula to know the colour on
        // the screen, so both places have to change together.
        image.fill(QColor::fromHsv((p.width * 7) % 360, 180, 220));
        QPainter painter(&image);
        // The white patch stays in the upper left part and leaves the centre in the fill colour.
        // In the 70 x 70 picture it covers 5 to 27 each way, while the centre is at 35.
        painter.fillRect(5, 5, p.width / 3, p.height / 3, Qt::white);
        // The painter has to let go of the image before it is saved.
        painter.end();
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(p.name);
        if (!image.save(path, path.endsWith(QLatin1String(".png")) ? "PNG" : "JPEG", 90))
            return false;
        if (p.taken) {
            // The Exif data goes into a file that already exists, so this follows image.save.
            IMG::Exif exif(path);
            exif.setValue(5, QString::fromLatin1(p.taken));
            exif.setValue(1, QStringLiteral("<b>Heron</b>"));
            if (!exif.save(path))
                return false;
        }
        // Comes last, because saving the picture or its Exif data writes the file and would set
        // its modification time to now.
        setAge(path, p.ageHours);
    }
    return true;
}

// The bare file names in the order of the model's rows. Leaving out the folder lets the tests
// compare with fixed lists although the temporary path differs in each run.
QStringList listedNames(ImageFileModel* model)
{
    QStringList names;
    for (int i = 0; i < model->rowCount(); ++i)
        names << QFileInfo(model->index(i, 0).data(ImageFileModel::FilePathRole).toString()).fileName();
    return names;
}

// The second process of screenshotUnderXvfb: builds the page, waits until it is complete and saves
// a shot of the screen to output. The exit code tells which step failed: 2 writing the pictures, 4
// loading the folder, 5 the thumbnails, 3 the cell note or the shot itself.
int runChild(const QString& output, const QString& folder)
{
    if (!writeFolder(folder))
        return 2;
    // The program's texts and theme images, as the main window would have them.
    registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    ViewerWidget page;
    page.setObjectName(QStringLiteral("viewer"));
    page.created();
    // Small enough to fit on the 1000 x 800 screen that the test asks for.
    page.resize(960, 720);
    page.show();
    if (!loadAndWait(page, folder))
        return 4;
    // Row 0 takes the selection, which leaves row 3, the cell noted below, in its plain colours.
    page.selectionModel()->select(page.fileModel()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The thumbnails arrive from their threads; the shot waits for all four.
    ImageFileModel* model = page.fileModel();
    // Turns the event loop while it waits, so results from other threads can reach the model.
    const bool thumbnails = QTest::qWaitFor(
        [model] {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->index(r, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull())
                    return false;
            }
            // The loop above finds nothing missing in an empty model too, so the row count has to
            // be checked as well.
            return model->rowCount() == 4;
        },
        20000);
    if (!thumbnails)
        return 5;
    // Paints at once and not at some later turn of the event loop, so the last thumbnails are on
    // the screen before it is grabbed.
    page.gridView()->viewport()->repaint();
    // The unselected square picture: its cell on the screen and the colour it is filled with.
    const QModelIndex square = model->index(3, 0);
    // The rectangle is in viewport coordinates, while the shot covers the whole screen, so the
    // corner is mapped to global coordinates below.
    const QRect cell = page.gridView()->visualRect(square);
    const QRect onScreen(page.gridView()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    // Entry 3 of kPictures and row 3 of the model are the same file only because "d square.png" is
    // last in both the table and the name order the page starts with.
    const Picture& p = kPictures[3];
    // The colour is worked out as in writeFolder: 70 * 7 = 490, and 490 % 360 gives hue 130.
    if (!TestSupport::writeCellNote(output, onScreen, QColor::fromHsv((p.width * 7) % 360, 180, 220)))
        return 3;
    // Window 0 stands for the whole screen, so the coordinates of the shot are those of the noted
    // cell.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (shot.isNull() || !shot.save(output, "PNG"))
        return 3;
    return 0;
}

} // namespace

// Answers the rating filter dialog once it is up: ticks rating 0 and confirms, or cancels.
void closeFilterDialog(bool accept, bool* shown, int tries = 500)
{
    // A modal dialog holds its caller until it is closed, so the answer is arranged beforehand and
    // runs inside the dialog's own event loop. Each shot that finds no dialog starts the next one
    // 10 ms later; from 500 tries this gives up after about 5 seconds, and shown stays as the
    // caller set it.
    QTimer::singleShot(10, [accept, shown, tries]() {
        // Null when no modal window is up and also when it is of another kind, so a different
        // dialog is left alone.
        auto* dialog = qobject_cast<ListRatingFilterDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0)
                closeFilterDialog(accept, shown, tries - 1);
            return;
        }
        *shown = true;
        if (accept) {
            // A click and not setChecked, so the box goes through the same path as with a user.
            dialog->ratingFrame()->checkBox(0)->click();
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Each test builds its own page and most load the shared folder, so a test that adds files or
// needs other ones makes a folder of its own. The pages are driven through their public widgets
// and slots, and results that arrive later are polled with the QTRY macros.
class TestViewer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Holds the four files of kPictures, written once by initTestCase. Counts such as 4 in the
    // tests rely on nothing being added to it.
    QString m_folder;

    // Shows a folder holding one picture the list shows broken, at this size, and selects it.
    void selectBrokenPicture(ViewerWidget& page, const QTemporaryDir& folder, const QSize& size)
    {
        // The base folder has to be set before the language is loaded from it. The tests that use
        // this compare the refusal in words and not as a key.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::loadLanguage(QStringLiteral("en"));
        QFile stated(folder.filePath(QStringLiteral("stated.bmp")));
        QVERIFY(stated.open(QIODevice::WriteOnly));
        stated.write(RefusedPictures::statingMoreThanItsData());
        // Closing flushes the data, so the page finds the complete file when it loads the folder.
        stated.close();
        // A failed check in here leaves only this helper, not the test that called it; that is why
        // the callers ask currentTestFailed before they go on.
        QVERIFY(showAndLoad(page, folder.path(), size));
        QCOMPARE(page.fileModel()->rowCount(), 1);
        const QModelIndex row = page.fileModel()->index(0, 0);
        // The list learns that the picture is broken some time after the folder is loaded. The row
        // is selected only once its flag reads 2, so the strip is asked about a file already known
        // as broken.
        QTRY_COMPARE_WITH_TIMEOUT(row.data(ImageFileModel::FileItemRole).value<FileItem>().thumbnailFlag, qint64(2),
                                  10000);
        page.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private slots:
    // A failed check here keeps the other tests from running, which spares a long list of failures
    // that all come from a missing bundle or folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Themes and background styles come from the resource bundle.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        m_folder = m_dir.filePath(QStringLiteral("pictures"));
        QVERIFY(writeFolder(m_folder));
    }

    // Qt Test calls this before each test and before each row of a data-driven one, so a setting
    // stored by one of them does not reach the next.
    void init()
    {
        CoConfigStore::reset();
    }

    // The store has just been reset, so what the page shows after created() are its built-in
    // defaults.
    void firstStartDefaults()
    {
        ViewerWidget page;
        page.created();
        QVERIFY(page.dirListToggle()->isChecked());
        QVERIFY(!page.dirList()->isHidden());
        QVERIFY(page.infoToggle()->isChecked());
        QVERIFY(page.isIconMode());
        QCOMPARE(page.scaleSlider()->value(), 80);
        QCOMPARE(page.gridView()->scale(), 80);
        QCOMPARE(page.sortBox()->currentData().toString(), QStringLiteral("name.asc"));
        QCOMPARE(page.gridView()->model(), page.fileModel());
        // Only the view on show holds the model; the other one has none until the mode is
        // switched.
        QVERIFY(!page.detailsView()->model());
    }

    // Only the exact lower-case "list" gives the list. Another case or an unknown word ends in
    // icon mode.
    void listModeIsExact_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("iconMode");
        QTest::newRow("list") << "list" << false;
        QTest::newRow("LIST") << "LIST" << true;
        QTest::newRow("icon") << "icon" << true;
        QTest::newRow("other") << "tiles" << true;
    }

    void listModeIsExact()
    {
        QFETCH(QString, stored);
        QFETCH(bool, iconMode);
        // Stored before the page exists, so this tests the value read at the start and not the
        // reaction to a change.
        CoConfigStore::setValue(QStringLiteral("Viewer/ListMode"), stored);
        ViewerWidget page;
        page.created();
        QCOMPARE(page.isIconMode(), iconMode);
        QCOMPARE(page.shownView()->model(), page.fileModel());
        // The selection model belongs to the page and is handed to the view on show, so a
        // selection does not depend on the mode.
        QCOMPARE(page.shownView()->selectionModel(), page.selectionModel());
    }

    void unknownSortKeyIsNotRewritten()
    {
        CoConfigStore::setValue(QStringLiteral("Viewer/Sort"), QStringLiteral("colour.asc"));
        ViewerWidget page;
        page.created();
        // The box falls back to its first item, but the stored text has to survive, so falling
        // back must not count as a choice by the user.
        QCOMPARE(page.sortBox()->currentIndex(), 0);
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Viewer/Sort")), QStringLiteral("colour.asc"));
    }

    void sortIndexMapping()
    {
        // Key to index and back has to give the same key for all twelve.
        for (int key = 0; key < 12; ++key)
            QCOMPARE(ViewerWidget::sortKeyOfIndex(ViewerWidget::sortIndexOfKey(key)), key);
        // The box has 14 entries for 12 keys: items 4 and 9 carry no data and push the later keys
        // down. Key 4 passes one of them and sits at 5; key 8 passes both and sits at 10.
        QCOMPARE(ViewerWidget::sortIndexOfKey(4), 5);
        QCOMPARE(ViewerWidget::sortIndexOfKey(8), 10);
        ViewerWidget page;
        QCOMPARE(page.sortBox()->count(), 14);
        QVERIFY(!page.sortBox()->itemData(4).isValid());
        QVERIFY(!page.sortBox()->itemData(9).isValid());
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("order");
        const QStringList byName{"a tall.png", "b wide.jpg", "c big.jpg", "d square.png"};
        QStringList reversed = byName;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("name.asc") << "name.asc" << byName;
        QTest::newRow("name.desc") << "name.desc" << reversed;
        // Files of one type follow each other by name: the two JPEG files first, then the two PNG
        // files.
        QTest::newRow("type.asc") << "type.asc" << QStringList{"b wide.jpg", "c big.jpg", "a tall.png", "d square.png"};
        // The pixel counts rise in this order: 40 x 90 = 3600, 70 x 70 = 4900, 120 x 60 = 7200 and
        // 200 x 150 = 30000.
        QTest::newRow("imagesize.asc") << "imagesize.asc"
                                       << QStringList{"a tall.png", "d square.png", "b wide.jpg", "c big.jpg"};
        QTest::newRow("imagesize.desc") << "imagesize.desc"
                                        << QStringList{"c big.jpg", "b wide.jpg", "d square.png", "a tall.png"};
        // Ascending is oldest first: the ages in this order are 5, 4, 3 and 1 hours.
        QTest::newRow("mtime.asc") << "mtime.asc" << QStringList{"b wide.jpg", "d square.png", "c big.jpg", "a tall.png"};
        QTest::newRow("mtime.desc") << "mtime.desc"
                                    << QStringList{"a tall.png", "c big.jpg", "d square.png", "b wide.jpg"};
    }

    void sorting()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, order);
        ViewerWidget page;
        page.created();
        QVERIFY(loadAndWait(page, m_folder));
        const int index = page.sortBox()->findData(key);
        // findData gives -1 for a key the box does not have; caught here, a mistyped row fails
        // with a clear cause.
        QVERIFY(index >= 0);
        // A combo box reports no change when it is set to the index it already has. Going through
        // another item first makes the next line a real change, also for the order the page starts
        // with.
        page.sortBox()->setCurrentIndex(index == 0 ? 1 : 0);
        page.sortBox()->setCurrentIndex(index);
        QTRY_COMPARE(listedNames(page.fileModel()), order);
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Viewer/Sort")), key);
        const int k = ViewerWidget::sortKeyOfIndex(index);
        // Each column has two neighbouring keys, one for each direction, so halving the key gives
        // the column: 6 and 7 both belong to section 3.
        QCOMPARE(page.detailsView()->header()->sortIndicatorSection(), k / 2);
    }

    void takenTimeSortsPicturesWithDates()
    {
        ViewerWidget page;
        page.created();
        QVERIFY(loadAndWait(page, m_folder));
        page.sortBox()->setCurrentIndex(page.sortBox()->findData(QStringLiteral("takentime.asc")));
        // Only the two JPEG files carry a capture date, so only their order is checked. By date "c
        // big.jpg" (1 January) comes before "b wide.jpg" (3 January), the reverse of the name
        // order, so a list still sorted by name does not pass.
        QTRY_VERIFY(listedNames(page.fileModel()).indexOf(QStringLiteral("c big.jpg"))
                    < listedNames(page.fileModel()).indexOf(QStringLiteral("b wide.jpg")));
    }

    void headerClickStoresSort()
    {
        // The header belongs to the details view, which is on show only in list mode.
        CoConfigStore::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("list"));
        ViewerWidget page;
        page.created();
        QVERIFY(loadAndWait(page, m_folder));
        page.detailsView()->header()->setSortIndicator(3, Qt::DescendingOrder);
        page.onSortIndicatorChanged(3, Qt::DescendingOrder);
        // Section 3 with a descending arrow is the key size.desc, and both the box and the stored
        // setting have to follow the header.
        QCOMPARE(page.sortBox()->currentData().toString(), QStringLiteral("size.desc"));
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Viewer/Sort")), QStringLiteral("size.desc"));
    }

    void linkedSortChangeIsNotStoredAgain()
    {
        ViewerWidget page;
        page.created();
        CoConfigStore::setValue(QStringLiteral("Viewer/Sort"), QStringLiteral("mtime.desc"));
        // The setting was changed in the store and not through the box, so the page has to pick it
        // up by itself; the box is polled until it has.
        QTRY_COMPARE(page.sortBox()->currentData().toString(), QStringLiteral("mtime.desc"));
        // A key in another case is not one of the twelve.
        page.configChanged(QStringLiteral("Viewer/Sort"), QStringLiteral("NAME.ASC"));
        QCOMPARE(page.sortBox()->currentData().toString(), QStringLiteral("mtime.desc"));
    }

    void filters_data()
    {
        // The code is the number the filter box keeps as item data, and shown is how many of the
        // four pictures pass.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("shown");
        QTest::newRow("all") << 0 << 4;
        QTest::newRow("photos") << 1 << 4;
        QTest::newRow("videos") << 2 << 0;
        // 120 x 60 and 200 x 150 are wider than high, 40 x 90 is the one upright picture and 70 x
        // 70 the one square.
        QTest::newRow("landscape") << 4 << 2;
        QTest::newRow("portrait") << 5 << 1;
        QTest::newRow("square") << 6 << 1;
        QTest::newRow("jpeg") << 7 << 2;
        QTest::newRow("png") << 8 << 2;
        QTest::newRow("gif") << 9 << 0;
        // No test flags a file in this folder, so all four count as unflagged and none as picked.
        QTest::newRow("unflagged") << 19 << 4;
        QTest::newRow("picked") << 20 << 0;
    }

    void filters()
    {
        QFETCH(int, code);
        QFETCH(int, shown);
        ViewerWidget page;
        // The page is really shown here, because isVisible on the empty message further down is
        // true only when its parents are visible as well.
        QVERIFY(showAndLoad(page, m_folder, QSize(800, 600)));
        int index = -1;
        for (int i = 0; i < page.filterBox()->count(); ++i) {
            // An item without data would turn into 0 and be taken for the filter "all", so isValid
            // is asked first.
            if (page.filterBox()->itemData(i).isValid() && page.filterBox()->itemData(i).toInt() == code)
                index = i;
        }
        QVERIFY(index >= 0);
        page.filterBox()->setCurrentIndex(index);
        QTRY_COMPARE(page.fileModel()->rowCount(), shown);
        // Called directly, so the caption and the counts can be compared at once without waiting
        // for a signal.
        page.onFileModelCounterChanged();
        // Built from the same text keys the page uses, so the comparison holds whether a
        // translation is loaded or only the key comes back.
        const QString numberOf = QCoreApplication::translate("ViewerWidget", "file/numberoffiles") + QStringLiteral(": ");
        const QString caption = page.infoView()->caption();
        // With nothing filtered out the caption is the plain number; otherwise it gives both
        // figures, for the JPEG filter 2 and 4.
        if (shown == 4)
            QCOMPARE(caption, numberOf + QStringLiteral("4"));
        else
            QCOMPARE(caption, numberOf + QCoreApplication::translate("ViewerWidget", "status/nofnfmt").arg(shown).arg(4));
        // Every ordinary item shows its count; the custom item its key while inactive.
        const QString text = page.filterBox()->itemText(index);
        // The count ends the item's text in brackets, such as "(2)" for the JPEG filter.
        QVERIFY2(text.endsWith(QStringLiteral("(%1)").arg(shown)), qPrintable(text));
        QVERIFY(page.filterBox()->itemText(page.filterBox()->count() - 1).endsWith(QStringLiteral("(Ctrl+F)")));
        // An empty result explains itself and offers the reset link, which brings all back.
        QCOMPARE(page.emptyMessage()->isVisible(), shown == 0);
        if (shown == 0) {
            QVERIFY(page.emptyMessage()->text().contains(QStringLiteral("<a ")));
            page.onEmptyMessageLabelLinkActivated();
            QTRY_COMPARE(page.fileModel()->rowCount(), 4);
            // After the reset the box has to stand on its first item, the unfiltered one, and not
            // on the filter that gave nothing.
            QCOMPARE(page.filterBox()->currentIndex(), 0);
        }
    }

    // The strip under the list shows the counter of the filter in force, not the one before it.
    void captionFollowsFilter_data()
    {
        // None of these codes is 4, the filter the test sets on the way, so each row ends with a
        // real change of filter.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("shown");
        QTest::newRow("jpeg") << 7 << 2;
        QTest::newRow("portrait") << 5 << 1;
        QTest::newRow("all") << 0 << 4;
    }

    void captionFollowsFilter()
    {
        QFETCH(int, code);
        QFETCH(int, shown);
        CoLanguage::loadLanguage(QStringLiteral("en"));
        ViewerWidget page;
        QVERIFY(showAndLoad(page, m_folder, QSize(800, 600)));
        const QString numberOf = QCoreApplication::translate("ViewerWidget", "file/numberoffiles") + QStringLiteral(": ");
        // Reads the label on the page and not caption(), so it checks what is really displayed.
        QTRY_COMPARE(page.infoView()->nameLabel()->text(), numberOf + QStringLiteral("4"));
        // Through another filter first, so the one checked is never the first change.
        page.filterBox()->setCurrentIndex(page.filterBox()->findData(4));
        QTRY_COMPARE(page.fileModel()->rowCount(), 2);
        // Compared without waiting: once the model has its new number of rows, the label has to
        // agree with it already.
        QCOMPARE(page.infoView()->nameLabel()->text(),
                 numberOf + QCoreApplication::translate("ViewerWidget", "status/nofnfmt").arg(2).arg(4));
        page.filterBox()->setCurrentIndex(page.filterBox()->findData(code));
        QTRY_COMPARE(page.fileModel()->rowCount(), shown);
        const QString expected = shown == 4 ? numberOf + QStringLiteral("4")
                                            : numberOf
                                                  + QCoreApplication::translate("ViewerWidget", "status/nofnfmt")
                                                        .arg(shown)
                                                        .arg(4);
        QCOMPARE(page.infoView()->nameLabel()->text(), expected);
    }

    // A file that appears in the shown folder is counted as soon as the watcher reports it.
    void captionCountsWatchedNewFile()
    {
        // The test adds a file, so it works in a folder of its own; the shared one has to keep its
        // four pictures.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("watched"));
        QVERIFY(writeFolder(folder));
        ViewerWidget page;
        QVERIFY(showAndLoad(page, folder, QSize(800, 600)));
        const QString numberOf = QCoreApplication::translate("ViewerWidget", "file/numberoffiles") + QStringLiteral(": ");
        QTRY_COMPARE(page.infoView()->nameLabel()->text(), numberOf + QStringLiteral("4"));
        QImage extra(30, 20, QImage::Format_RGB32);
        extra.fill(Qt::darkCyan);
        QVERIFY(extra.save(folder + QStringLiteral("/e new.png"), "PNG"));
        // File system notices can take a while, hence the long limit. The file is written straight
        // to disk and the page is not told about it.
        QTRY_COMPARE_WITH_TIMEOUT(page.fileModel()->rowCount(), 5, 20000);
        QTRY_COMPARE(page.infoView()->nameLabel()->text(), numberOf + QStringLiteral("5"));
    }

    // The size slider is the program's own, with the groove cut into four equal stretches.
    void scaleSliderStops()
    {
        ViewerWidget page;
        page.created();
        CoSlider* slider = page.scaleSlider();
        QCOMPARE(slider->minimum(), 35);
        QCOMPARE(slider->maximum(), 200);
        QCOMPARE(slider->stops(), std::vector<int>({35, 50, 70, 100, 200}));
        QCOMPARE(slider->snapTolerance(), 0.0);
        // The steps between the stops differ in value, 15 from 35 to 50 but 100 from 100 to 200,
        // yet each takes the same length of groove. The position therefore does not follow the
        // value in one straight line.
        const int quarter = slider->valueToPosition(50) - slider->valueToPosition(35);
        QVERIFY(quarter > 0);
        QCOMPARE(slider->valueToPosition(70) - slider->valueToPosition(50), quarter);
        QCOMPARE(slider->valueToPosition(100) - slider->valueToPosition(70), quarter);
        // The groove length need not divide by four, so the last stretch may differ by a pixel
        // from rounding.
        QVERIFY(qAbs(slider->valueToPosition(200) - slider->valueToPosition(100) - quarter) <= 1);

        // A click three quarters along the groove lands on the 100 stop and resizes the grid.
        page.onModeButtonClicked(0); // the slider works for the grid only
        page.resize(900, 600);
        page.show();
        // The window has to be up and laid out before the slider has its final width and can be
        // clicked.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Asked for again after the resize, because positions measured on the smaller slider no
        // longer apply.
        const int x = int(slider->handleCenter(slider->valueToPosition(100)));
        // The handle does not reach the very ends of the widget, so its centre is only near three
        // quarters of the width; 8 pixels are allowed for that.
        QVERIFY(qAbs(x - slider->width() * 3 / 4) <= 8);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->contentsRect().center().y()));
        // A click may land slightly beside the stop, so the scale may be off by up to 2. The
        // stored value has to match the grid exactly.
        QTRY_VERIFY2(qAbs(page.gridView()->scale() - 100) <= 2, qPrintable(QString::number(page.gridView()->scale())));
        QCOMPARE(CoConfigStore::intValue(QStringLiteral("Viewer/Scale")), page.gridView()->scale());
    }

    // Confirmed with rating 0 ticked: the rating filter is in force and every unrated file passes.
    void ratingFilterAcceptedFilters()
    {
        ViewerWidget page;
        page.created();
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(loadAndWait(page, m_folder));
        // Taken before the filter is set, so the last check can tell that nothing was left out.
        const int all = page.fileModel()->rowCount();
        QComboBox* box = page.filterBox();
        bool dialogShown = false;
        // Has to stand before the signal is emitted, since the dialog then holds this function
        // until it is closed.
        closeFilterDialog(true, &dialogShown);
        box->setCurrentIndex(box->findData(17));
        // Setting the index from code does not emit activated; that signal is for a choice by the
        // user, so the test sends it itself.
        emit box->activated(box->findData(17));
        // Needs no waiting: the dialog has been answered by the time the emit above returns.
        QVERIFY(dialogShown);
        QCOMPARE(page.fileModel()->filterType(), 17);
        QCOMPARE(page.fileModel()->filterValue().toInt(), 1);
        QCOMPARE(page.fileModel()->rowCount(), all);
    }

    // The rating item picked in the box's own list and not confirmed: the box shows the filter
    // in force again and the list stays filtered by it.
    void ratingFilterCancelKeepsFilter()
    {
        ViewerWidget page;
        page.created();
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(loadAndWait(page, m_folder));
        QComboBox* box = page.filterBox();
        // Puts a filter in force first, so that cancelling has something other than the default to
        // return to.
        box->setCurrentIndex(box->findData(7));
        QTRY_COMPARE(page.fileModel()->rowCount(), 2);
        // The whole text is kept, with its count, so the check at the end also notices a changed
        // number.
        const QString jpegText = box->currentText();
        QSignalSpy activated(box, QOverload<int>::of(&QComboBox::activated));
        // Goes through the real popup, because picking there moves the box to the rating item
        // before the dialog asks. That is the state a cancel has to undo.
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(box->model()->index(box->findData(17), 0));
        bool dialogShown = false;
        // Arranged before the key press, which may open the dialog before keyClick returns.
        closeFilterDialog(false, &dialogShown);
        QTest::keyClick(list, Qt::Key_Return);
        // One pick gives one activation; putting the box back afterwards must not look like
        // another.
        QTRY_COMPARE(activated.count(), 1);
        QTRY_VERIFY(!list->isVisible());
        QTRY_VERIFY(dialogShown);
        QCOMPARE(box->currentData().toInt(), 7);
        QCOMPARE(box->currentText(), jpegText);
        // The box and the model are checked separately: a box showing the right item would not
        // prove that the list is still filtered by it.
        QCOMPARE(page.fileModel()->filterType(), 7);
        QCOMPARE(page.fileModel()->rowCount(), 2);
    }

    void emptyFolderMessage()
    {
        const QString empty = m_dir.filePath(QStringLiteral("empty"));
        QDir().mkpath(empty);
        ViewerWidget page;
        QVERIFY(showAndLoad(page, empty, QSize(800, 600)));
        QTRY_VERIFY(page.emptyMessage()->isVisible());
        // The label shows rich text, so the plain message is escaped. Nothing is filtered here, so
        // the text has to be just this message, without a reset link.
        QCOMPARE(page.emptyMessage()->text(),
                 QCoreApplication::translate("ViewerWidget", "filtering/nophotosvideos").toHtmlEscaped());
        // The folder has finished loading, even though it gave no rows.
        QVERIFY(!page.progressBar()->isVisible());
    }

    void selectionDrivesButtonsAndStrip()
    {
        ViewerWidget page;
        QVERIFY(showAndLoad(page, m_folder, QSize(800, 600)));
        CoIconButton* del = page.button(QStringLiteral("common_delete"));
        CoIconButton* edit = page.button(QStringLiteral("common_edit"));
        CoIconButton* picked = page.button(QStringLiteral("viewer_flag_picked"));
        CoIconButton* unflag = page.button(QStringLiteral("viewer_flag_unflagged"));
        // Nothing is selected yet, so there is nothing to delete.
        QVERIFY(!del->isEnabled());
        const QModelIndex first = page.fileModel()->index(0, 0);
        page.selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(del->isEnabled());
        QVERIFY(edit->isEnabled());
        QVERIFY(picked->isEnabled());
        // The button of the state the file already has is checked and disabled, since pressing it
        // would change nothing.
        QVERIFY(unflag->isChecked());
        QVERIFY(!unflag->isEnabled());
        // The strip follows the selection a moment later, hence the wait; the buttons above are
        // expected to be right at once.
        QTRY_COMPARE(page.infoView()->nameLabel()->text(), QStringLiteral("a tall.png"));
        // Selecting a row marks each of its columns, but the file has to be listed once, by its
        // full path.
        QCOMPARE(page.selectedFiles(), QList<QString>{first.data(ImageFileModel::FilePathRole).toString()});

        // Adds a second row to the first one. Editing is for a single file and is switched off;
        // the flag buttons then act on both, so none is shown as the current state.
        page.selectionModel()->select(page.fileModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(!edit->isEnabled());
        QVERIFY(unflag->isEnabled());
        QVERIFY(!unflag->isChecked());
        // With more than one file the strip gives their number in place of a name.
        QTRY_VERIFY(page.infoView()->nameLabel()->text().contains(QStringLiteral(": 2")));

        QCOMPARE(page.flaggedCount(0), 4);
        QCOMPARE(page.flaggedCount(3), 0);
        // A number that is no flag state gives 0.
        QCOMPARE(page.flaggedCount(-1), 0);
        QCOMPARE(page.flaggedFiles(0).size(), 4);
        QVERIFY(page.flaggedFiles(1).isEmpty());

        // Replaces the two selected rows, and a path that is not in the list is passed over
        // without spoiling the rest.
        page.onFileSelectionRequested({m_folder + QStringLiteral("/d square.png"), m_folder + QStringLiteral("/none.jpg")});
        QCOMPARE(page.selectedFiles(), QList<QString>{m_folder + QStringLiteral("/d square.png")});
    }

    // A picture the list shows broken: selected, the information strip says why the reader
    // refused it, in words.
    void brokenPictureSaysWhyInTheStrip()
    {
        // Declared before the page, so the page is destroyed first and the folder is still there
        // while it closes.
        QTemporaryDir folder;
        ViewerWidget page;
        selectBrokenPicture(page, folder, QSize(800, 600));
        // The checks in selectBrokenPicture end only that helper; without this test the function
        // would go on with a page that has no selected row.
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(page.infoView()->nameLabel()->text(), QStringLiteral("stated.bmp"));
        QTRY_VERIFY_WITH_TIMEOUT(page.infoView()->refusalLabel()->isVisible(), 3000);
        QCOMPARE(page.infoView()->refusalLabel()->text(),
                 RefusedPictures::statingMoreThanItsDataWords());
    }

    // However narrow the window, the reason keeps the figures it ends with on screen: it wraps
    // into lines that the strip makes room for.
    void brokenPictureKeepsItsFiguresInTheStrip_data()
    {
        // Both widths have to be too narrow for the text on one line; the test checks that itself.
        QTest::addColumn<int>("width");
        QTest::newRow("wide window") << 1000;
        QTest::newRow("narrow window") << 640;
    }

    void brokenPictureKeepsItsFiguresInTheStrip()
    {
        QFETCH(int, width);
        QTemporaryDir folder;
        ViewerWidget page;
        selectBrokenPicture(page, folder, QSize(width, 600));
        if (QTest::currentTestFailed())
            return;
        QLabel* label = page.infoView()->refusalLabel();
        QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 3000);
        QCOMPARE(label->text(), RefusedPictures::statingMoreThanItsDataWords());
        const QFontMetrics metrics = label->fontMetrics();
        // Measures the text wrapped at the label's present width, with a height so large that it
        // sets no limit. It is a lambda because the width can change while the layout settles, so
        // each poll needs a new measurement.
        auto needed = [&] {
            return metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 100000), Qt::TextWordWrap,
                                        label->text());
        };
        // The text does not fit on one line of this window, so it only shows whole in lines.
        QVERIFY(metrics.horizontalAdvance(label->text()) > page.width());
        // The strip may grow only after the text is set and the layout has run again, so the
        // height is polled. The message gives both heights when it stays too small.
        QTRY_VERIFY2(needed().height() <= label->contentsRect().height(),
                     qPrintable(QStringLiteral("%1 px of text in %2 px")
                                        .arg(needed().height())
                                        .arg(label->contentsRect().height())));
        QVERIFY(label->wordWrap());
        // A word that cannot be broken would stick out sideways even in wrapped text, which the
        // height alone does not show.
        QVERIFY(needed().width() <= label->contentsRect().width());
        // In page coordinates, to find a label that is tall enough for its text but partly pushed
        // out of the window.
        const QRect onPage(label->mapTo(&page, QPoint(0, 0)), label->size());
        QVERIFY2(page.rect().contains(onPage), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(onPage.x())
                                                                  .arg(onPage.y())
                                                                  .arg(onPage.width())
                                                                  .arg(onPage.height())));
        // The list keeps the rest of the window.
        QVERIFY(page.infoView()->height() < page.height() / 3);
    }

    void narrowPageHidesFlags()
    {
        ViewerWidget page;
        page.created();
        page.resize(800, 500);
        page.show();
        // isHidden tells whether the button itself was hidden, whatever its parents' state, which
        // is what the width rule changes.
        CoIconButton* picked = page.button(QStringLiteral("viewer_flag_picked"));
        QVERIFY(!picked->isHidden());
        // The limit is tested on both sides: 629 hides the flag buttons, 630 is the smallest width
        // that shows them. Coming back also proves that hiding is not for good.
        page.resize(629, 500);
        QTRY_VERIFY(picked->isHidden());
        page.resize(630, 500);
        QTRY_VERIFY(!picked->isHidden());
    }

    void infoStripHoverReveal()
    {
        // The strip is switched off before the page starts, so only hovering can bring it up at
        // first.
        CoConfigStore::setValue(QStringLiteral("Viewer/ShowInfoView"), false);
        ViewerWidget page;
        page.created();
        page.resize(800, 500);
        page.show();
        QTRY_VERIFY(page.infoView()->isHidden());
        // The events are sent straight to the toggle, so the test does not depend on where the
        // real mouse pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(page.infoToggle(), &enter);
        QTRY_VERIFY(!page.infoView()->isHidden());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(page.infoToggle(), &leave);
        QTRY_VERIFY(page.infoView()->isHidden());
        // Checking the toggle, unlike hovering, keeps the strip open and stores the choice.
        page.infoToggle()->setChecked(true);
        QTRY_VERIFY(!page.infoView()->isHidden());
        QCOMPARE(CoConfigStore::value(QStringLiteral("Viewer/ShowInfoView")).toBool(), true);
    }

    void modeSwitchKeepsOneModel()
    {
        ViewerWidget page;
        page.created();
        QVERIFY(loadAndWait(page, m_folder));
        page.onModeButtonClicked(1);
        QVERIFY(!page.isIconMode());
        // The view that is put away gives up the model, so it does no work for a list nobody sees.
        QVERIFY(!page.gridView()->model());
        QCOMPARE(page.detailsView()->model(), page.fileModel());
        QVERIFY(!page.scaleSlider()->isEnabled());
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Viewer/ListMode")), QStringLiteral("list"));
        page.onModeButtonClicked(0);
        // Back in the grid, the view has to take up the page's own selection model again and not
        // one of its own.
        QCOMPARE(page.gridView()->selectionModel(), page.selectionModel());
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Viewer/ListMode")), QStringLiteral("icon"));
        // 120 is not one of the slider's stops, so a value between them has to be stored
        // unchanged.
        page.scaleSlider()->setValue(120);
        QCOMPARE(CoConfigStore::intValue(QStringLiteral("Viewer/Scale")), 120);
    }

    void stylesPerTheme()
    {
        ViewerWidget page;
        page.created();
        const QList<StyleResource::BackgroundStyle> styles = StyleResource::backgroundStyles();
        if (styles.size() < 2)
            QSKIP("fewer than two background styles are defined");
        // The theme holds for the whole process and not just for this page, so it is remembered
        // and put back further down.
        const QString before = currentTheme();
        QVERIFY(selectTheme(QStringLiteral("basic")));
        page.onBackgroundStyleChanged(styles.at(0));
        QVERIFY(selectTheme(QStringLiteral("darkgray")));
        page.onBackgroundStyleChanged(styles.at(1));
        // One setting holds a map from theme name to style name. The choice made under "darkgray"
        // must add its entry without touching the one for "basic".
        const QVariantMap stored = CoConfigStore::mapValue(QStringLiteral("Viewer/BackgroundStyle"));
        QCOMPARE(stored.value(QStringLiteral("basic")).toString(), styles.at(0).name);
        QCOMPARE(stored.value(QStringLiteral("darkgray")).toString(), styles.at(1).name);
        // Without a named theme before the test, "basic" is put in place, so the tests that follow
        // do not run under "darkgray".
        selectTheme(before.isEmpty() ? QStringLiteral("basic") : before);

        StyleResource::IconStyle icons;
        icons.filename = true;
        page.onIconStyleChanged(icons);
        // A second page reads its start values from the store, which proves that the icon style
        // was saved and not only applied to the first page.
        ViewerWidget again;
        again.created();
        QVERIFY(again.iconStyle().filename);
        // Only filename was set above, so spacing has to come back true, as an untouched IconStyle
        // has it.
        QVERIFY(again.iconStyle().spacing);
        // The grids draw what was chosen: the changed page at once, a new page from the setting.
        QVERIFY(page.gridView()->iconStyle().filename);
        QVERIFY(again.gridView()->iconStyle().filename);
        QCOMPARE(page.gridView()->backgroundStyle().name, styles.at(1).name);
        page.onTransitionEffectChanged(QStringLiteral("slide"));
        // Chosen on this page, yet kept in the FullScreen group and not under Viewer.
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect")), QStringLiteral("slide"));
    }

    void scrollPositionPerFolder()
    {
        const QString many = m_dir.filePath(QStringLiteral("many"));
        QDir().mkpath(many);
        // Sixty rows are far more than a 400 pixel high page can show, so the list really scrolls.
        for (int i = 0; i < 60; ++i) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 6, 200, 200));
            // The number is padded to two digits, p00 to p59, so that name order is number order
            // and row 30 is p30.
            QVERIFY(image.save(QStringLiteral("%1/p%2.png").arg(many).arg(i, 2, 10, QLatin1Char('0')), "PNG"));
        }
        ViewerWidget page;
        page.created();
        // In the list each file takes one row, so the item at the top left corner tells how far
        // the list is scrolled.
        page.onModeButtonClicked(1);
        page.resize(700, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(loadAndWait(page, many));
        QTRY_COMPARE(page.fileModel()->rowCount(), 60);
        page.shownView()->scrollTo(page.fileModel()->index(30, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        // The row is read back and not taken to be 30, since the view decides what ends up at its
        // top edge.
        const int row = page.shownView()->indexAt(QPoint(0, 0)).row();
        QVERIFY(row > 0);
        QVERIFY(loadAndWait(page, m_folder));
        // The position is recorded when the folder is left, so the entry appears only after
        // another one has been loaded.
        QCOMPARE(page.folderPositions().size(), 1);
        QCOMPARE(page.folderPositions().first().row, row);
        // Back with the same sort and filter: the remembered row is at the top again.
        QVERIFY(loadAndWait(page, many));
        QTRY_COMPARE(page.shownView()->indexAt(QPoint(0, 0)).row(), row);
        // Leaving it at the top forgets the entry.
        page.scrollToTop();
        QApplication::processEvents();
        QVERIFY(loadAndWait(page, m_folder));
        // The top is where a folder opens anyway, so no entry is kept for it.
        QVERIFY(page.folderPositions().isEmpty());
        // Back with another sort order starts at the top.
        page.shownView()->scrollTo(page.fileModel()->index(2, 0), QAbstractItemView::PositionAtTop);
        QVERIFY(loadAndWait(page, many));
        page.shownView()->scrollTo(page.fileModel()->index(30, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        QVERIFY(loadAndWait(page, m_folder));
        QCOMPARE(page.folderPositions().size(), 1);
        // The order is changed while the other folder is open. The entry for the first folder was
        // made under the old order, where the same row number meant another file, so it must not
        // be used.
        page.sortBox()->setCurrentIndex(1);
        QVERIFY(loadAndWait(page, many));
        QTRY_COMPARE(page.shownView()->indexAt(QPoint(0, 0)).row(), 0);
    }

    void screenshotUnderXvfb()
    {
        DMX_REQUIRE_XVFB();
        // Starts this program a second time with ChildSwitch, which leads to runChild. The text
        // that comes back says what went wrong and is empty when the shot passes.
        const QString wrong = TestSupport::runScreenshotChild(
            ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("viewer.png"), m_dir.path(),
            TestSupport::ShotCheck::CellShowsPicture, m_dir.filePath(QStringLiteral("shot")));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Last: it loads the English texts, which the tests above read as keys.
    void captionsTranslated()
    {
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::loadLanguage(QStringLiteral("en"));
        // Pictures in a folder of its own, so the shared one stays as the other tests expect it.
        const QString folder = m_dir.filePath(QStringLiteral("captions"));
        QVERIFY(writePngFolder(folder, 3, QStringLiteral("c"), 60));
        ViewerWidget page;
        QVERIFY(showAndLoad(page, folder, QSize(1000, 700)));
        CaptionCheck check;
        check.walk(QStringLiteral("viewer page"), &page);
        // All findings are collected first and reported together, one on a line, so a single run
        // shows each caption to look at.
        QVERIFY2(check.found().isEmpty(), qPrintable(check.found().join(QLatin1Char('\n'))));
    }
};

// Takes the place of QTEST_MAIN, because the program has two roles: with ChildSwitch among its
// arguments it runs runChild and ends with its exit code, otherwise it runs the tests.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestViewer>(argc, argv, ChildSwitch, runChild);
}

#include "tst_viewer.moc"
