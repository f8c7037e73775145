// The looks page of the film panel: 3D LUT files listed by category, one thumbnail per look,
// the chosen look previewed with its strength.
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/film/EditorFilm3dlutItemDelegate.h"
#include "editor/film/EditorFilm3dlutWidget.h"
#include "editor/film/EditorFilmControls.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/HistogramFrame.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Same idea as a test card: red tells the column and green the row. At 12 by 8 the largest values
// are 30 + 9 * 11 = 129 and 50 + 7 * 7 = 99, so nothing overflows, and expected colours can be
// worked out by hand.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(30 + 9 * x, 50 + 7 * y, 100));
    return image;
}

// A two-point table: the negative (invert) or a swap of red and blue.
QByteArray lut(bool negative)
{
    // Two points along each of three axes make eight lines, written with blue changing fastest and
    // red slowest. The loops must keep this order, as a line's position alone says which input
    // colour it belongs to.
    QByteArray text = "# test look\n0 1023\n";
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int b = 0; b < 2; ++b) {
                // For pure red, r = 1 and g = b = 0, the negative gives "0 4095 4095" and the swap
                // gives "0 0 4095". The two tables differ clearly, so thumbnails made with them
                // can be told apart.
                const int out[3] = {negative ? 1 - r : b, negative ? 1 - g : g, negative ? 1 - b : r};
                text += QByteArray::number(out[0] * 4095) + ' ' + QByteArray::number(out[1] * 4095) + ' '
                        + QByteArray::number(out[2] * 4095) + '\n';
            }
    return text;
}

// Returns false when the file cannot be opened or not all bytes were written; QFile::write gives
// -1 on an error, which cannot equal a size. The folder must exist already, which is why makeLooks
// creates both first.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestFilmLooksPage : public QObject {
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_resources;
    QString m_root;

    // Lays out one look for each listing rule; the tests rely on the resulting order of "none",
    // Warm-A, Warm-B-Side and Mono-X, at indexes 0 to 3.
    void makeLooks()
    {
        QVERIFY(QDir().mkpath(m_root + "/free"));
        QVERIFY(QDir().mkpath(m_root + "/zud"));
        // Covers the odd cases of a category: a prefix list with a space after the comma, a prefix
        // without files (Nope), and a whole category without files (Cool), which must not use up a
        // group colour.
        QVERIFY(writeText(m_root + "/category.ini",
                          "[warm]\ntitle=Warm\nprefix=Warm, Nope\n\n[empty]\ntitle=Empty\nprefix=Cool\n\n"
                          "[mono]\ntitle=Mono\nprefix=Mono\n"));
        // The two Warm looks lie in different folders, and the later name is written first, so
        // neither folder order nor writing order can give the expected sort by accident.
        QVERIFY(writeText(m_root + "/zud/Warm-B-Side.3dl", lut(false)));
        QVERIFY(writeText(m_root + "/free/Warm-A.3dl", lut(true)));
        QVERIFY(writeText(m_root + "/free/Mono-X.3dl", lut(true)));
        // Two files that must stay out of the list: Other has a prefix that no category names, and
        // Warm-C has a known prefix but not the .3dl ending.
        QVERIFY(writeText(m_root + "/free/Other.3dl", lut(true)));
        QVERIFY(writeText(m_root + "/free/Warm-C.cube", "LUT_3D_SIZE 2\n"));
    }

    // Every run's name and look path, in order of their results.
    static void recordRuns(EditorFilm3dlutWidget* page, QStringList* runs)
    {
        // Passing the page as context ends the connection with the page. The list is written
        // through a pointer, so it has to live as long as results can arrive. "None" has an empty
        // path and is recorded as "Thumbnail:" or "3dlut:" with nothing after the colon.
        QObject::connect(page->processor(), &FilterProcessor::processFinished, page,
                         [runs](QImage, ActionProperty property, int) {
                             runs->append(property.name() + ":"
                                          + QFileInfo(property.value("path").toString()).completeBaseName());
                         });
    }

private slots:
    // ActionProperty travels in the signals of the processor and in the spies' arguments, so Qt
    // has to know the type before the first run.
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init()
    {
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        // This path has no closing slash, so the tests add one before each folder or file name.
        // The folder itself is not created here, which gives missingFoldersLeaveOnlyNone its case
        // without a root.
        m_root = m_resources->path() + "/res/3dlut";
        setExternalResourcePath(m_resources->path());
    }
    void cleanup() { setExternalResourcePath(QString()); }

    void looksAreListedByPrefixGroup()
    {
        makeLooks();
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        page.enter(ActionProperty(), false);
        QStringList names;
        for (const FilmCurveItem* look : page.entries())
            names << look->name;
        // Case kept; sorted within a prefix; files whose prefix no category names are left out.
        QCOMPARE(names, (QStringList{"", "Warm-A", "Warm-B-Side", "Mono-X"}));
        QCOMPARE(page.entries()[0]->title, QStringLiteral("none"));
        // In the title the hyphens become spaces, all of them, while the name keeps them.
        QCOMPARE(page.entries()[2]->title, QStringLiteral("Warm B Side"));
        QCOMPARE(page.entries()[0]->color, EditorFilmWidget::groupColor(0));
        QCOMPARE(page.entries()[1]->color, EditorFilmWidget::groupColor(1));
        QCOMPARE(page.entries()[2]->color, EditorFilmWidget::groupColor(1));
        // The colour advances per non-empty prefix group, not per category.
        QCOMPARE(page.entries()[3]->color, EditorFilmWidget::groupColor(2));
        QCOMPARE(page.listWidget()->indexOf(m_root + "/free/Mono-X.3dl"), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isBusy(), 10000);
    }

    void missingFoldersLeaveOnlyNone_data()
    {
        QTest::addColumn<bool>("withRoot");
        QTest::newRow("no root") << false;
        QTest::newRow("root without category.ini") << true;
    }

    void missingFoldersLeaveOnlyNone()
    {
        QFETCH(bool, withRoot);
        if (withRoot) {
            QVERIFY(QDir().mkpath(m_root + "/free"));
            // A valid look lies in the folder, yet it must not be listed: looks enter the list
            // through the categories, and without category.ini there are none.
            QVERIFY(writeText(m_root + "/free/Warm-A.3dl", lut(true)));
        }
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QCOMPARE(page.entries().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QCOMPARE(previews.last().at(0).value<QImage>(), photo(12, 8));
        QVERIFY(page.actionProperty(false).isNull());
    }

    void enteringRendersEveryThumbnailThenThePreview()
    {
        makeLooks();
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        QStringList runs;
        recordRuns(&page, &runs);
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        // The base's timer starts the chain.
        QCOMPARE(runs.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        // Four entries give four thumbnail runs in list order, followed by the preview under the
        // page's own name, five results in all.
        QCOMPARE(runs, (QStringList{"Thumbnail:", "Thumbnail:Warm-A", "Thumbnail:Warm-B-Side", "Thumbnail:Mono-X",
                                    "3dlut:"}));
        QCOMPARE(page.entries()[0]->thumbnail, photo(4, 4));
        const QImage negative = page.entries()[1]->thumbnail;
        QCOMPARE(negative.size(), QSize(4, 4));
        // The red at pixel (1, 1) is 30 + 9 = 39, so its negative is 216. The margin of 2 allows
        // for rounding when colours are looked up between the points of the table.
        QVERIFY(qAbs(qRed(negative.pixel(1, 1)) - (255 - qRed(photo(4, 4).pixel(1, 1)))) <= 2);
        QVERIFY(page.entries()[2]->thumbnail != page.entries()[1]->thumbnail);
        QCOMPARE(previews.last().at(0).value<QImage>(), photo(12, 8));
        QCOMPARE(previews.last().at(1).toString(), QStringLiteral("none"));
        QVERIFY(!page.isBusy());
        QCOMPARE(page.thumbnailIndex(), -1);
    }

    void choosingALookChangesThePreviewOnly()
    {
        makeLooks();
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        QStringList runs;
        recordRuns(&page, &runs);
        const QString path = m_root + "/free/Warm-A.3dl";
        // Selecting the path sets the current entry, and the signal emitted by hand then tells the
        // page of the choice, as a single click would.
        page.listWidget()->setCurrentFilePath(path);
        emit page.listWidget()->fileSelected(path, false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        QCOMPARE(runs, QStringList{"3dlut:Warm-A"});
        const QImage preview = previews.last().at(0).value<QImage>();
        QCOMPARE(previews.last().at(1).toString(), QStringLiteral("Warm A"));
        // The green at (5, 3) is 50 + 7 * 3 = 71, so the negative gives 184.
        QVERIFY(qAbs(qGreen(preview.pixel(5, 3)) - (255 - qGreen(photo(12, 8).pixel(5, 3)))) <= 2);
        QCOMPARE(page.renderedIndex(), 1);

        const ActionProperty property = page.actionProperty(false);
        QCOMPARE(property.name(), QStringLiteral("3dlut"));
        QCOMPARE(property.text(), QStringLiteral("filter/looks > Warm A"));
        QCOMPARE(property.value("mode").toString(), QStringLiteral("3dlut"));
        // The slider counts in percent and the layer stores a fraction, so the full 100 becomes
        // 1.0.
        QCOMPARE(property.value("strength").toDouble(), 1.0);
        QCOMPARE(property.value("path").toString(), path);
        // The preview run carries the histograms as raw pointers, which mean nothing outside the
        // running page, so they must not get into the layer that is kept.
        QVERIFY(!property.contains("histogram"));
        QVERIFY(!property.contains("histogramOriginal"));

        // Half strength: half way between the photo and its negative.
        page.strengthBox()->setValue(50);
        emit page.strengthBox()->valueChanged(50);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 3, 10000);
        const QImage half = previews.last().at(0).value<QImage>();
        // Half way between 71 and its negative 184 is 127.5, hence 127 with a small margin.
        QVERIFY(qAbs(qGreen(half.pixel(5, 3)) - 127) <= 3);
    }

    void strengthDuringAChainWaitsForIt()
    {
        makeLooks();
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        QStringList runs;
        recordRuns(&page, &runs);
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        // A strength change right after the first thumbnail, while the chain goes on.
        bool moved = false;
        connect(page.processor(), &FilterProcessor::processFinished, &page, [&page, &moved](QImage, ActionProperty, int) {
            // Lets the change happen once. Without this guard each later result would ask for a
            // further chain, and the page would not come to rest.
            if (moved)
                return;
            moved = true;
            QVERIFY(page.isBusy());
            page.onSliderChanged();
        });
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        // The change does not cut the first chain short: its five runs finish and give their
        // preview. Only then does a second full chain start, which brings the count to ten, and
        // the sixth run is the first thumbnail again.
        QCOMPARE(runs.size(), 5);
        // One more chain after the first has finished.
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        QCOMPARE(runs.size(), 10);
        QCOMPARE(runs.mid(5, 1), QStringList{"Thumbnail:"});
    }

    void storedStrengthIsBounded_data()
    {
        QTest::addColumn<double>("strength");
        QTest::addColumn<int>("slider");
        // The stored fraction is turned into percent and held between 50 and 100. For 0.755 the
        // half percent is dropped and the slider reads 75. The huge value checks that the bound is
        // applied before the number becomes an int, which could not hold it.
        QTest::newRow("0.3") << 0.3 << 50;
        QTest::newRow("1.7") << 1.7 << 100;
        QTest::newRow("0.755") << 0.755 << 75;
        QTest::newRow("huge") << 1e300 << 100;
        QTest::newRow("negative") << -4.0 << 50;
    }

    void storedStrengthIsBounded()
    {
        QFETCH(double, strength);
        QFETCH(int, slider);
        makeLooks();
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        page.enter(ActionProperty(QStringLiteral("3dlut"),
                                  {{"mode", "3dlut"}, {"path", m_root + "/free/Mono-X.3dl"}, {"strength", strength}}),
                   false);
        QCOMPARE(page.strengthBox()->intValue(), slider);
        QCOMPARE(page.listWidget()->currentIndex(), 3);
        // Entering marks the stored entry as the one to render at once, without waiting for a run;
        // index 3 is Mono-X, the last of the four entries.
        QCOMPARE(page.renderedIndex(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isBusy() && !page.isTaskScheduled(), 10000);
    }

    void unknownPathSelectsNone()
    {
        makeLooks();
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        page.enter(ActionProperty(QStringLiteral("3dlut"), {{"mode", "3dlut"}, {"path", m_root + "/free/Gone.3dl"}}),
                   false);
        // A look whose file is gone falls back to "none", and a layer without a strength gets the
        // full 100.
        QCOMPARE(page.listWidget()->currentIndex(), 0);
        QCOMPARE(page.strengthBox()->intValue(), 100);
        // The mode decides whether the page takes a layer; the name "x" shows that the name plays
        // no part.
        QVERIFY(page.acceptsProperty(ActionProperty(QStringLiteral("x"), {{"mode", "3dlut"}})));
        QVERIFY(!page.acceptsProperty(ActionProperty(QStringLiteral("x"), {{"mode", "Film"}})));
        QTRY_VERIFY_WITH_TIMEOUT(!page.isBusy() && !page.isTaskScheduled(), 10000);
    }

    void histogramBoxHiddenOutsideTestingModeYetFed()
    {
        makeLooks();
        EditorFilm3dlutWidget page;
        page.show();
        QVERIFY(!page.histogramFrame()->isVisible());
        page.setImages(photo(12, 8), photo(4, 4));
        QVariantMap preview;
        connect(page.processor(), &FilterProcessor::processFinished, &page,
                [&preview](QImage, ActionProperty property, int) {
                    // Thumbnail runs pass through the same signal, so the name filters them out. A
                    // later preview overwrites the map, which lets the checks after reset look at
                    // the second one.
                    if (property.name() == "3dlut")
                        preview = property.parameters();
                });
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 10000);
        // The frame is hidden, and the preview run must still carry both histogram pointers: one
        // for the result and one for the source.
        QCOMPARE(preview.value("histogram").userType(), int(QMetaType::VoidStar));
        QCOMPARE(preview.value("histogramOriginal").userType(), int(QMetaType::VoidStar));
        // The source histogram is taken from the first preview only.
        page.reset();
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 2, 10000);
        QVERIFY(preview.contains("histogram"));
        QVERIFY(!preview.contains("histogramOriginal"));
    }

    void delegateCoversTheTileWithTheThumbnail()
    {
        FilmCurveItem look;
        // Twice as wide as high, for a square tile: covering 30 by 30 takes a scale of 3 and gives
        // 60 by 30. Fitted inside it would be 30 by 15, and both corners checked below would stay
        // black.
        look.thumbnail = QImage(20, 10, QImage::Format_ARGB32_Premultiplied);
        look.thumbnail.fill(Qt::red);
        QImage tile(30, 30, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::black);
        EditorFilm3dlutItemDelegate delegate;
        {
            QPainter painter(&tile);
            delegate.paint(&painter, QString(), QVariant::fromValue(static_cast<void*>(&look)), tile.size(),
                           tile.rect(), false);
        }
        QCOMPARE(tile.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(tile.pixel(29, 29), qRgb(255, 0, 0));
        // Without a record nothing is drawn.
        QImage empty(30, 30, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::black);
        {
            QPainter painter(&empty);
            // Two ways of having no entry: a variant that holds nothing and one that holds a null
            // pointer. The delegate has to check for both before it reads the thumbnail.
            delegate.paint(&painter, QString(), QVariant(), empty.size(), empty.rect(), false);
            delegate.paint(&painter, QString(), QVariant::fromValue(static_cast<void*>(nullptr)), empty.size(),
                           empty.rect(), false);
        }
        QCOMPARE(empty.pixel(15, 15), qRgb(0, 0, 0));
    }

    void shippedLooksRender()
    {
        setExternalResourcePath(QString());
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        EditorFilm3dlutWidget page;
        page.setImages(photo(12, 8), photo(4, 4));
        QSignalSpy previews(&page, &EditorFilmWidget::previewImage);
        page.enter(ActionProperty(), false);
        QVERIFY(page.entries().size() >= 4);
        // The preview comes last in the chain, so once it has arrived the thumbnails of all
        // entries are ready for the loop below.
        QTRY_COMPARE_WITH_TIMEOUT(previews.count(), 1, 20000);
        // Every shipped table loads and changes the photo.
        for (int i = 1; i < page.entries().size(); ++i) {
            QVERIFY2(page.entries()[i]->path.endsWith(".3dl"), qPrintable(page.entries()[i]->path));
            QVERIFY2(page.entries()[i]->thumbnail != photo(4, 4), qPrintable(page.entries()[i]->name));
        }
    }

    void controlsHostTheLooksPage()
    {
        EditorFilmControls films(EditorFilmControls::Films, nullptr);
        // The cast gives null if another kind of page sits at this tab, which the next check turns
        // into a failure.
        auto* looks = qobject_cast<EditorFilm3dlutWidget*>(films.widget(EditorFilmControls::Looks3dlut));
        QVERIFY(looks);
        QCOMPARE(looks->filterTitle(), QStringLiteral("filter/looks"));
        QVERIFY(films.selectWidgetFor(ActionProperty(QStringLiteral("3dlut"), {{"mode", "3dlut"}})));
        QCOMPARE(films.tabWidget()->currentId(), int(EditorFilmControls::Looks3dlut));
    }
};

QTEST_MAIN(TestFilmLooksPage)
#include "tst_filmlookspage.moc"
