/*
 * Tests choosing a style for the style-transfer filter, first in the panel by itself and then
 * through the page that opens it. PanelRig shows a panel over a bare host, while PageEditor and
 * openShownPage give the full page. A choice travels from the list's fileSelected signal to the
 * panel's style and a preview request, and Apply hands the style to the page, which renders its
 * own preview and records the action. Filter runs finish later, so the tests wait for the panel or
 * page to settle before they read a result. The resource folder and its styles must exist before a
 * panel is created over them.
 */
#include "CaptionCheck.h"
#include "common/shell/CoLanguage.h"
// The style panel and the style-transfer page: the style listing over a generated style folder,
// choosing and accepting in the panel, and the page's preview, apply and replay with a tiny
// generated style model (no model and no styles are shipped).
#include "PropertyPageSupport.h"
#include "TinyModels.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/artistic/EditorPropertyArtisticST.h"
#include "editor/workers/FilterArtisticSTWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/artistic/EditorArtisticSTPanel.h"
#include "editor/scene/EditorImageItem.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QSignalSpy>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The style folder of a resource folder: three categories, styles in "/free" and "/zud".
struct StyleFolder {
    // Has no trailing slash, so the helpers below add their own.
    QString root;

    explicit StyleFolder(const QString& resources)
        : root(resources + QStringLiteral("/res/filter/artisticst"))
    {
        QDir().mkpath(root + "/free");
        // mkpath also creates missing parents. This has to come before the first write, because
        // QFile does not create folders. The nested folder holds a style that the listing must
        // leave out.
        QDir().mkpath(root + "/zud/deeper");
        // Each section is one category, and its prefixes select styles by the start of their
        // lower-case names. "ABC" therefore matches nothing, although a file called Abc-Flow-Waves
        // exists.
        write("category.ini", "[first]\nprefix=abc,zz\n[capitals]\nprefix=ABC\n[second]\nprefix=zz\n");
        // The blue of 220 is used again in pageChoosesAppliesAndReplays, where it is mixed half
        // and half with the photo.
        style("zud/Abc-Flow-Waves", qRgb(20, 120, 220));
        style("free/zz-One", qRgb(200, 40, 40));
        style("free/zz-a-Two", qRgb(40, 200, 40));
        // Matches no category's prefix, so the listing must skip it.
        style("free/other-x", qRgb(9, 9, 9));
        style("zud/deeper/abc-hidden", qRgb(9, 9, 9));
    }

    void write(const QString& name, const QByteArray& text) const
    {
        QFile file(root + "/" + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    // A style is a pair of files with the same base name, an .ini and a .jpg. One flat colour at
    // quality 100 keeps the decoded picture close to the given colour, so tests can calculate with
    // it.
    void style(const QString& base, QRgb colour) const
    {
        write(base + ".ini", "[style]\nnum=0\n");
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(root + "/" + base + ".jpg", "JPG", 100);
    }

    // Gives the path without an extension, and callers add ".jpg" or ".ini".
    QString path(const QString& base) const { return root + "/" + base; }
};

// Red and green are gradients that stay below 256 (119 * 2 = 238, 79 * 3 = 237). Blue is 90
// throughout, so that a blend with a style's blue has the same result at any point.
QImage photo()
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, 90));
    return image;
}

// Compares colours channel by channel and ignores alpha. pixel() returns plain colour values for
// any image format, so the two pictures may differ in format. With tolerance 0 the colours must
// match exactly.
bool near(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                return false;
        }
    return true;
}

// Pixels clearly bluer than red and pixels clearly redder than blue: a picture's own colours
// give both, one tint colour (or a grey) at most one of them.
QPair<int, int> blueAndRedPixels(const QImage& image)
{
    QPair<int, int> count(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A comparison adds 1 or 0. The style colour (20, 120, 220) counts as blue because 220
            // > 20 + 60, and a grey counts for neither side.
            count.first += qBlue(p) > qRed(p) + 60;
            count.second += qRed(p) > qBlue(p) + 60;
        }
    return count;
}

// A panel over a shown host with an image item holding the picture.
struct PanelRig {
    QWidget host;
    EditorImageItem item;
    // Declared last and so destroyed first, while the item it shows and its parent widget are
    // still alive. Deleting the child before its parent also keeps the host from deleting it a
    // second time.
    std::unique_ptr<EditorArtisticSTPanel> panel;

    explicit PanelRig(const QImage& picture, const QString& style = QString())
    {
        host.resize(1000, 700);
        host.show();
        item.setImage(picture);
        panel.reset(new EditorArtisticSTPanel(&host, QMargins(), EditorPanel::Float));
        // A null string means that no property is set at all. The property has to arrive before
        // the image item and before the panel is shown.
        if (!style.isNull())
            panel->setInitialActionProperty(ActionProperty("ArtisticST", {{"style", style}}));
        panel->setImageItem(&item);
        panel->showPanel();
    }
    // This body runs before any member is destroyed, so a panel that is still open gets closed
    // while its host and item exist.
    ~PanelRig()
    {
        if (panel && panel->isVisible())
            panel->reject();
    }
    // Runs the event loop until the panel is idle. It returns false after 30 seconds, so callers
    // wrap it in QVERIFY.
    bool settled() { return QTest::qWaitFor([&] { return !panel->isBusy(); }, 30000); }
};

} // namespace

class TestArtisticSTPanel : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy can record a signal's arguments once their types are known to the meta-type
    // system.
    void initTestCase() { ActionProperty::registerMetaType(); }

    void listing();
    void bundledStyles();
    void freshUserPicksABundledStyle();
    void listWidget();
    void opensWithoutStyle();
    void unknownStyleStays();
    void choosingSchedulesOnlyANewStyle();
    void previewWithTheStyleModel_data();
    void previewWithTheStyleModel();
    void pageChoosesAppliesAndReplays();
    void pageCancelKeepsItsStyle();
};

void TestArtisticSTPanel::listing()
{
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    const QList<CoImageListCategory> categories = EditorArtisticSTPanel::styleCategories();
    QCOMPARE(categories.size(), 3);
    auto names = [](const CoImageListCategory& category) {
        QStringList list;
        for (const CoImageListItem& item : category.items)
            list << item.name;
        return list;
    };
    // "none" first; then "abc" and "zz" styles by name; a capital prefix and an unnamed one list nothing.
    QCOMPARE(names(categories.at(0)), (QStringList{"", "abc-flow-waves", "zz-a-two", "zz-one"}));
    // A category without a match stays in the list as an empty one, which is why three are counted
    // above.
    QCOMPARE(names(categories.at(1)), QStringList());
    QCOMPARE(names(categories.at(2)), (QStringList{"zz-a-two", "zz-one"}));
    for (const CoImageListCategory& category : categories)
        QVERIFY(category.name.isEmpty());

    const CoImageListItem none = categories.at(0).items.at(0);
    QCOMPARE(none.title, EditorArtisticSTPanel::tr("none"));
    // The "none" entry has no file, and an empty path is also what style() returns when nothing is
    // chosen.
    QVERIFY(none.filePath.isEmpty());
    QVERIFY(!none.data.isValid());
    QCOMPARE(none.color, QColor("#A5ACB2"));

    const CoImageListItem waves = categories.at(0).items.at(1);
    QCOMPARE(waves.title, QStringLiteral("waves"));
    // The name and title are in lower case, but the paths keep the spelling on disk, which matters
    // on case-sensitive file systems.
    QCOMPARE(waves.filePath, styles.path("zud/Abc-Flow-Waves.jpg"));
    QCOMPARE(waves.data.toMap(), (QVariantMap{{"inipath", styles.path("zud/Abc-Flow-Waves.ini")}}));
    QCOMPARE(waves.color, QColor("#A5ACB2"));
    // Only the first and the last "-" matter.
    QCOMPARE(categories.at(0).items.at(2).title, QStringLiteral("two"));
}

void TestArtisticSTPanel::bundledStyles()
{
    // Without an external folder the bundle's own styles are listed, each with its picture.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    const QList<CoImageListCategory> categories = EditorArtisticSTPanel::styleCategories();
    QCOMPARE(categories.size(), 2);
    QStringList names;
    for (const CoImageListCategory& category : categories)
        for (const CoImageListItem& item : category.items) {
            names << item.name;
            // The "none" entry has an empty name and no picture, so it is excused from the check.
            QVERIFY(item.name.isEmpty() || QFile::exists(item.filePath));
        }
    QCOMPARE(names, (QStringList{"", "free-ink-swirls", "free-warm-stripes", "zud-oil-waves", "zud-pastel-dots"}));
    QCOMPARE(FilterArtisticSTWorker::styleTileCount(categories.at(1).items.at(0).filePath), 3);
}

void TestArtisticSTPanel::freshUserPicksABundledStyle()
{
    // A fresh user: no external resource folder, only the bundle beside the program.
    setExternalResourcePath(QString());
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    const QImage picture = photo();
    PageEditor editor(picture);
    auto page = openShownPage<EditorPropertyArtisticST>(editor, "ArtisticST");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    page->styleButton()->click();
    EditorArtisticSTPanel* panel = page->stylePanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return !panel->isBusy(); }, 30000));
    // Every caption of the style list went through the English texts ("None", not "none").
    // The styles are titled by the lower-case last part of their file names, as they are.
    QSet<QString> styleTitles;
    for (const CoImageListCategory& category : EditorArtisticSTPanel::styleCategories())
        for (const CoImageListItem& item : category.items)
            if (!item.filePath.isEmpty())
                styleTitles.insert(item.title);
    // Style titles come from file names and are not translated, so the callback lets them pass and
    // other captions are still checked.
    CaptionCheck captions([&](const QString&, const QString& text) { return styleTitles.contains(text); });
    captions.walk(QStringLiteral("style panel"), panel);
    QVERIFY2(captions.found().isEmpty(), qPrintable(captions.found().join(QLatin1Char('\n'))));
    QCOMPARE(panel->styleList()->captions().value(0), QStringLiteral("None"));

    const QString folder = QStringLiteral(":/res/filter/artisticst");
    const QString waves = folder + "/zud/zud-Oil-Waves.jpg";
    CoImageListWidget* list = panel->styleList();
    // The positions are fixed here because the click below relies on them: index 3 is the first
    // cell of the second row.
    QCOMPARE(list->indexOf(QString()), 0);
    QCOMPARE(list->indexOf(folder + "/free/free-Ink-Swirls.jpg"), 1);
    QCOMPARE(list->indexOf(folder + "/free/free-Warm-Stripes.jpg"), 2);
    QCOMPARE(list->indexOf(waves), 3);
    QCOMPARE(list->indexOf(folder + "/zud/zud-Pastel-Dots.jpg"), 4);

    // Rows of three: "none", swirls, stripes; then waves, dots and an empty cell. The styles'
    // pictures are drawn where the empty cell shows only the list's background.
    QWidget* cells = list->listWidget();
    // Makes sure that the list has been laid out before positions are worked out from its width.
    QVERIFY(cells->width() > 200);
    const int column = cells->width() / 3;
    // Both points lie in the second row, in the middle of the first and third columns. With a
    // width of 300 a column is 100 wide and the points are at x = 50 and x = 250. The five entries
    // fill indexes 0 to 4, so the third cell, index 5, is empty.
    const QPoint wavesCell(column / 2, 150), emptyCell(column * 5 / 2, 150);
    QTRY_VERIFY_WITH_TIMEOUT(cells->grab().toImage().pixel(wavesCell) != cells->grab().toImage().pixel(emptyCell),
                             10000);

    // A real click on the cell, where the other tests emit fileSelected themselves, so this covers
    // the way from mouse to style.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, wavesCell);
    QTRY_COMPARE_WITH_TIMEOUT(panel->style(), waves, 10000);
    QVERIFY(QTest::qWaitFor([&] { return !panel->isBusy(); }, 30000));
    // No style model ships: the preview stays the photo.
    QCOMPARE(panel->resultImage(), panel->sourceImage());

    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->style(), waves, 10000);
    // The style button now shows the style's picture in its own colours instead of "none": the
    // waves are blue and orange, where a tinted icon would be one colour.
    QVERIFY(page->styleButton()->text().isEmpty());
    // The button is grabbed anew on each try, because it may not have repainted yet when the page
    // already has the style.
    QTRY_VERIFY_WITH_TIMEOUT(blueAndRedPixels(page->styleButton()->grab().toImage()).first > 200 &&
                                 blueAndRedPixels(page->styleButton()->grab().toImage()).second > 200,
                             10000);
}

void TestArtisticSTPanel::listWidget()
{
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    PanelRig rig(photo());
    QVERIFY(rig.settled());
    CoImageListWidget* list = rig.panel->styleList();
    QCOMPARE(list->maximumHeight(), 340);
    // Equal minimum and maximum heights keep the list at 340 pixels whatever the layout does.
    QCOMPARE(list->minimumHeight(), 340);
    // The search is case-sensitive: "zz-one" is the entry's name, while its file is "zz-One".
    QCOMPARE(list->indexOf(styles.path("free/zz-one.jpg")), -1);
    QCOMPARE(list->indexOf(styles.path("free/zz-One.jpg")), 3);
    // The second category lists zz-One again.
    QCOMPARE(list->indexOf(QString()), 0);
}

void TestArtisticSTPanel::opensWithoutStyle()
{
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    // An empty answer from model() counts as success. With a model in place, the unchanged photo
    // below is due to the missing style and not to a missing model.
    QVERIFY2(resources.model(TinyModels::StyleModel, {"style"}).isEmpty(), "model not written");
    PanelRig rig(photo());
    QVERIFY(rig.settled());
    QVERIFY(rig.panel->style().isEmpty());
    QCOMPARE(rig.panel->styleList()->currentIndex(), 0);
    QCOMPARE(rig.panel->resultImage(), photo());
    QCOMPARE(rig.panel->previewItem()->image(), photo());
}

void TestArtisticSTPanel::unknownStyleStays()
{
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    // A path that the listing does not contain and where no file is created.
    const QString elsewhere = resources.path() + "/elsewhere/My-Style.jpg";
    PanelRig rig(photo(), elsewhere);
    QVERIFY(rig.settled());
    QCOMPARE(rig.panel->style(), elsewhere);
    // The list falls back to "none", but the panel's own style does not follow it. Apply then
    // passes on the unknown path instead of clearing it.
    QCOMPARE(rig.panel->styleList()->currentIndex(), 0);
    QSignalSpy finished(rig.panel.get(), &EditorPanel::finished);
    rig.panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // The signal's first argument is true for Apply, and pageCancelKeepsItsStyle sees false for
    // Cancel.
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(rig.panel->actionProperty().name(), QStringLiteral("ArtisticST"));
    // The accepted property carries the style alone, without the "mode" entry that preview
    // requests have.
    QCOMPARE(rig.panel->actionProperty().parameters(), (QVariantMap{{"style", elsewhere}}));
}

void TestArtisticSTPanel::choosingSchedulesOnlyANewStyle()
{
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    const QString waves = styles.path("zud/Abc-Flow-Waves.jpg");
    PanelRig rig(photo(), waves);
    QVERIFY(rig.settled());
    QCOMPARE(rig.panel->styleList()->currentFilePath(), waves);
    // Created after the panel has settled, so the opening run is not counted.
    QSignalSpy requests(rig.panel->processor(), &FilterProcessor::processRequested);
    emit rig.panel->styleList()->fileSelected(waves, false);
    // A wrongly scheduled request might not show up at once, so the event loop gets 50 ms to bring
    // it out before the count is read.
    QTest::qWait(50);
    QVERIFY(rig.settled());
    QCOMPARE(requests.count(), 0);

    const QString one = styles.path("free/zz-One.jpg");
    // Sets the current entry and then emits the signal, which together stand in for a user's click
    // on another style.
    rig.panel->styleList()->setCurrentFilePath(one);
    emit rig.panel->styleList()->fileSelected(one, false);
    QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 1, 10000);
    QCOMPARE(sentAt(requests, 0).parameters(), (QVariantMap{{"mode", "preview"}, {"style", one}}));
    QCOMPARE(rig.panel->style(), one);
    QVERIFY(rig.settled());
}

void TestArtisticSTPanel::previewWithTheStyleModel_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("rgb32") << int(QImage::Format_RGB32);
}

void TestArtisticSTPanel::previewWithTheStyleModel()
{
    QFETCH(int, format);
    // Output = content + 0 x style: the preview is the photo through the 256 x 256 round trip,
    // within a level of Qt's smooth scaling (which rounds down after each axis when enlarging).
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    // A content weight of 1 and a style weight of 0 make the model return its input, so the
    // expected preview can be calculated without a model.
    QVERIFY2(resources.model(TinyModels::StyleModel, {"style", "--style-weight", "0", "--content-weight", "1"}).isEmpty(),
             "model not written");
    const QImage source = photo().convertToFormat(QImage::Format(format));
    PanelRig rig(source, styles.path("zud/Abc-Flow-Waves.jpg"));
    QVERIFY(rig.settled());
    // The model works on 256 x 256, so the 120 x 80 photo is stretched without regard to its
    // proportions and then brought back.
    const QImage expected = source.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(near(rig.panel->resultImage(), expected, 1));
    // Without a model the preview would equal the source, so the slight blur of the round trip
    // shows that the model ran.
    QVERIFY(rig.panel->resultImage() != source);
}

void TestArtisticSTPanel::pageChoosesAppliesAndReplays()
{
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    // With equal weights, the photo's blue of 90 and the style's 220 should give (90 + 220) / 2 =
    // 155. The check further down allows 4 levels for JPEG and scaling losses.
    QVERIFY2(resources.model(TinyModels::StyleModel, {"style", "--style-weight", "0.5", "--content-weight", "0.5"}).isEmpty(),
             "model not written");
    const QImage picture = photo();
    PageEditor editor(picture);
    auto page = openShownPage<EditorPropertyArtisticST>(editor, "ArtisticST");
    QVERIFY(page);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->style().isEmpty());
    // Without a style the preview is the photo.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->resultImage().size(), picture.size());

    page->styleButton()->click();
    EditorArtisticSTPanel* panel = page->stylePanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    // The panel works on a picture of the same size as the page's own source.
    QCOMPARE(panel->sourceImage().size(), page->sourceImage().size());
    QVERIFY(panel->style().isEmpty());
    const QString waves = styles.path("zud/Abc-Flow-Waves.jpg");
    panel->styleList()->setCurrentFilePath(waves);
    emit panel->styleList()->fileSelected(waves, false);
    QTRY_COMPARE_WITH_TIMEOUT(panel->style(), waves, 10000);
    QVERIFY(QTest::qWaitFor([&] { return !panel->isBusy(); }, 30000));

    // Set up on the page's processor before Apply, to catch the preview that the page requests
    // after taking over the style.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->style(), waves, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 1, 10000);
    // Apply may lead to more than one request, and the last one has to carry the new style.
    const ActionProperty sent = sentAt(requests, requests.count() - 1);
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("preview"));
    QCOMPARE(sent.value("style").toString(), waves);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // Half the style's blue over the photo.
    QVERIFY(std::abs(qBlue(page->resultImage().pixel(60, 40)) - (90 + 220) / 2) <= 4);

    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("ArtisticST"));
    QCOMPARE(recorded.value("style").toString(), waves);
    // "mode" belongs to previews. If it were recorded, a replay would run as a preview.
    QVERIFY(!recorded.parameters().contains("mode"));
    const QImage applied = editor.area->currentImage();
    QCOMPARE(applied.size(), picture.size());
    // Replaying the recorded action on the untouched photo has to give the applied colours
    // exactly, hence tolerance 0.
    QVERIFY(near(replayThroughMacroTable(recorded, picture), applied, 0));
}

void TestArtisticSTPanel::pageCancelKeepsItsStyle()
{
    TinyModels::ResourceFolder resources;
    const StyleFolder styles(resources.path());
    const QString waves = styles.path("zud/Abc-Flow-Waves.jpg");
    PageEditor editor(photo());
    // Opens the page with a style already stored, so that cancelling has something to preserve.
    auto page = openShownPage<EditorPropertyArtisticST>(editor, "ArtisticST", ActionProperty("ArtisticST", {{"style", waves}}));
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->style(), waves);
    page->styleButton()->click();
    EditorArtisticSTPanel* panel = page->stylePanel();
    QVERIFY(panel);
    // The panel starts from the page's current style, both in its own value and in the list's
    // selection.
    QCOMPARE(panel->style(), waves);
    QCOMPARE(panel->styleList()->currentFilePath(), waves);
    const QString one = styles.path("free/zz-One.jpg");
    panel->styleList()->setCurrentFilePath(one);
    emit panel->styleList()->fileSelected(one, false);
    // Waits until the panel has really taken the other style, because otherwise Cancel would have
    // nothing to discard.
    QTRY_COMPARE_WITH_TIMEOUT(panel->style(), one, 10000);
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->cancelButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(page->style(), waves);
    // The page lets go of the panel some time after the signal, hence the wait. The panel pointer
    // must not be used from here on.
    QTRY_VERIFY_WITH_TIMEOUT(!page->stylePanel(), 10000);
}

// These tests show widgets and therefore need the full application object.
QTEST_MAIN(TestArtisticSTPanel)
#include "tst_artisticstpanel.moc"
