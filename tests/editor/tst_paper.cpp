/*
 * Tests the paper filter at two levels: the worker that modulates a photo by a paper picture, and
 * the editor page that lists the paper files and sends the worker its settings. The worker tests
 * write small papers of known level into a temporary resource folder, run the filter with path,
 * base and amount, and compare pixels with values worked out by hand. The page tests fill that
 * same folder before they build the page, because the page reads it once. Previews arrive
 * asynchronously, so the tests wait before reading them.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/EditorPropertyPaper.h"
#include "editor/film/FilterPaperWorker.h"
#include "editor/filter/ColorUtil.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// A paper sheet whose red level is the same everywhere.
QImage flatPaper(int w, int h, int level)
{
    // Green and blue stay at 255, so the level sits in red alone. For level 192 a worker that
    // averaged the channels would read (192 + 255 + 255) / 3 = 234 and miss the expected pixels.
    return solid(w, h, 0xff000000u | (quint32(level) << 16) | 0x00ffffu);
}

bool savePicture(const QImage& image, const QString& path)
{
    // The format is given outright, so the extension in the name has no say: Rice.JPG below holds
    // PNG data. PNG is lossless, which keeps the texel levels exact.
    return image.save(path, "PNG");
}

// The page on a real editor, shown and active, once its first preview has arrived.
struct OpenPage {
    // Must stay declared before page: members are built in this order, and page takes editor.area.
    // On destruction page goes first, while its editor still exists.
    PageEditor editor;
    EditorPropertyPaper page;

    explicit OpenPage(const QImage& photo)
        : editor(photo)
        , page(editor.area)
    {
        editor.host.show();
        page.show();
        page.activate();
    }
    bool previewed()
    {
        return QTest::qWaitFor([this]() { return !page.resultImage().isNull() && !page.isProcessing(); }, 10000) &&
               pageSettled(&page);
    }
};

} // namespace

class TestPaper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The shipped papers come with the resource bundle.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    }
    void init()
    {
        EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080));
        // Replacing the pointer deletes the previous folder with its files, so each data row
        // starts with an empty paper folder.
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        m_papers = m_resources->path() + "/res/overlay/paper";
        QVERIFY(QDir().mkpath(m_papers));
        setExternalResourcePath(m_resources->path());
    }
    void cleanup()
    {
        // Done here and not at the end of a test, because a failed QVERIFY or QCOMPARE returns
        // early and would leave the override set for the next test.
        setExternalResourcePath(QString());
        EditorPropertyWidget::setScreenSizeOverride(QSize());
    }

    void entryNames_data();
    void entryNames();
    void workerPixels_data();
    void workerPixels();
    void transparentStaysTransparent();
    void paperIsStretchedNotCropped();
    void unreadablePaperGivesTheSource_data();
    void unreadablePaperGivesTheSource();
    void storedValuesStayInRange();

    void pageListsTheFolder();
    void choosingAPaperTakesItsBase();
    void pagePreviewAndApply();
    void emptyFolderGivesTheSource();
    void shippedPapers();

private:
    QScopedPointer<QTemporaryDir> m_resources;
    QString m_papers;
};

void TestPaper::entryNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("base");
    QTest::newRow("number after the dash") << "/p/kraft-140.png" << "kraft-140" << 140;
    QTest::newRow("no dash gives 128, name in lower case") << "/p/Rice.JPG" << "rice" << 128;
    // Differs from a name with no dash: here there is a tail, "b", and it converts to 0 instead of
    // giving the default 128.
    QTest::newRow("a tail that is no number gives 0") << "/p/a-b.png" << "a-b" << 0;
    QTest::newRow("the last dash counts") << "/p/fine-grain-90.png" << "fine-grain-90" << 90;
    QTest::newRow("only the last extension goes") << "/p/sheet.v2-100.png" << "sheet.v2-100" << 100;
}

void TestPaper::entryNames()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, base);
    const PaperEntry entry = EditorPropertyPaper::paperEntry(file);
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.path, file);
    QCOMPARE(entry.base, base);
}

void TestPaper::workerPixels_data()
{
    QTest::addColumn<int>("texel");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("amount");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<int>("luminance");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("texel at base keeps the pixel") << 150 << 150 << 100 << 0xffc86432u << 0 << true;
    // The expected values follow 100 * (1 + (texel - base) / base * amount / 20): (192 - 128) /
    // 128 is 0.5, times 20 / 20, so 100 becomes 150. Amount 40 doubles the 0.5 to 1 and gives 200;
    // texel 64 turns it into -0.5 and gives 50.
    QTest::newRow("amount 20 base 128 texel 192: 100 goes to 150") << 192 << 128 << 20 << grey(100) << 150 << false;
    QTest::newRow("amount 40 doubles the step") << 192 << 128 << 40 << grey(100) << 200 << false;
    QTest::newRow("a darker texel darkens") << 64 << 128 << 20 << grey(100) << 50 << false;
    // (255 - 128) / 128 * 100 / 20 is about 4.96, so 200 would reach about 1192 without the clamp.
    QTest::newRow("clamped at white") << 255 << 128 << 100 << grey(200) << 255 << false;
}

void TestPaper::workerPixels()
{
    QFETCH(int, texel);
    QFETCH(int, base);
    QFETCH(int, amount);
    QFETCH(quint32, source);
    QFETCH(int, luminance);
    QFETCH(bool, unchanged);
    const QString path = m_papers + "/flat.png";
    QVERIFY(savePicture(flatPaper(5, 3, texel), path));
    FilterPaperWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage photo = solid(12, 9, source);
    const QImage out = runWorkerOnAnyBands(worker, photo, {{"path", path}, {"base", double(base)}, {"amount", double(amount)}});
    QCOMPARE(out.size(), photo.size());
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const quint32 p = px(out, x, y);
            if (unchanged) {
                QCOMPARE(p, source);
            } else {
                QCOMPARE(ColorUtil::luminance(qRed(p), qGreen(p), qBlue(p)), luminance);
                QCOMPARE(p >> 24, 255u);
            }
        }
}

void TestPaper::transparentStaysTransparent()
{
    const QString path = m_papers + "/bright.png";
    QVERIFY(savePicture(flatPaper(4, 4, 250), path));
    // Two cases in one photo: fully transparent pixels, and one half-opaque pixel in premultiplied
    // form, whose channels may not rise above its alpha of 0x80.
    QImage photo = solid(6, 4, 0u);
    photo.setPixel(1, 1, 0x80404040u);
    FilterPaperWorker worker;
    const QImage out = runWorker(worker, 3, photo, {{"path", path}, {"base", 128.0}, {"amount", 100.0}});
    QCOMPARE(px(out, 0, 0), 0u);
    QCOMPARE(px(out, 5, 3), 0u);
    QCOMPARE(px(out, 1, 1) >> 24, 0x80u);
    QVERIFY(channelsWithinAlpha(out));
    // Shows that the paper did act on this pixel; without it a worker that returned the photo
    // untouched would pass.
    QVERIFY(px(out, 1, 1) != 0x80404040u);
}

void TestPaper::paperIsStretchedNotCropped()
{
    // A wide sheet, light on its left half and dark on its right, over a tall photo: stretched,
    // the photo's left edge lightens and its right edge darkens on every row.
    QImage sheet(40, 10, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, x < 20 ? 0xffc0c0c0u : 0xff404040u);
    const QString path = m_papers + "/wide.png";
    QVERIFY(savePicture(sheet, path));
    const QImage photo = solid(16, 40, grey(100));
    FilterPaperWorker worker;
    const QImage out = runWorker(worker, 3, photo, {{"path", path}, {"base", 128.0}, {"amount", 20.0}});
    // Level 0xc0 is 192, so the left edge gets 100 * 1.5 = 150; 0x40 is 64 and gives 50. The
    // sheet's 40 columns are squeezed into 16. Were the sheet laid on unscaled from its left edge,
    // column 15 would still fall in the light half and read 150.
    for (int y : {0, 20, 39}) {
        QCOMPARE(px(out, 0, y), grey(150));
        QCOMPARE(px(out, 15, y), grey(50));
    }
}

void TestPaper::unreadablePaperGivesTheSource_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty path") << "";
    QTest::newRow("missing file") << "/nonexistent/paper.png";
    // This name and the "." below are markers that the test turns into real paths. QtTest calls
    // this function before init has made the folder for the row, so m_papers cannot be used here.
    QTest::newRow("not a picture") << "notapicture.png";
    QTest::newRow("a folder") << ".";
}

void TestPaper::unreadablePaperGivesTheSource()
{
    QFETCH(QString, path);
    QString file = path;
    if (path == "notapicture.png") {
        file = m_papers + "/" + path;
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The file is closed when text leaves this block, so the bytes are on disk before the
        // worker opens it.
        text.write("no pixels here");
    } else if (path == ".") {
        file = m_papers;
    }
    const QImage photo = generatedPicture(9, 7, 3);
    FilterPaperWorker worker;
    QCOMPARE(runWorker(worker, 3, photo, {{"path", file}, {"base", 128.0}, {"amount", 20.0}}), photo);
}

void TestPaper::storedValuesStayInRange()
{
    const QString path = m_papers + "/flat.png";
    QVERIFY(savePicture(flatPaper(3, 3, 192), path));
    const QImage photo = solid(5, 5, grey(100));
    FilterPaperWorker worker;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A huge amount is the page's largest, 100: five times the texel's step.
    const QImage huge = runWorker(worker, 2, photo, {{"path", path}, {"base", 128.0}, {"amount", 1e300}});
    QCOMPARE(px(huge, 2, 2), grey(255));
    const QImage most = runWorker(worker, 2, photo, {{"path", path}, {"base", 128.0}, {"amount", 100.0}});
    QCOMPARE(huge, most);
    // Not a number reads as 0, the smallest amount 1 then: a twentieth of the step.
    const QImage none = runWorker(worker, 2, photo, {{"path", path}, {"base", 128.0}, {"amount", nan}});
    // 100 * (1 + 0.5 / 20) is 102.5, rounded up to 103.
    QCOMPARE(px(none, 2, 2), grey(103));
    // A base out of range is taken to 255: the texel is darker, so the pixel darkens.
    const QImage high = runWorker(worker, 2, photo, {{"path", path}, {"base", 1e300}, {"amount", 20.0}});
    QVERIFY(qRed(px(high, 2, 2)) < 100);
    // An endless base reads as 0, which has no level to modulate about: the photo stays.
    QCOMPARE(runWorker(worker, 2, photo, {{"path", path}, {"base", inf}, {"amount", 20.0}}), photo);
}

void TestPaper::pageListsTheFolder()
{
    QVERIFY(savePicture(flatPaper(4, 4, 140), m_papers + "/kraft-140.png"));
    QVERIFY(savePicture(flatPaper(4, 4, 128), m_papers + "/Rice.JPG"));
    QVERIFY(savePicture(flatPaper(4, 4, 10), m_papers + "/a-b.png"));
    // Neither this file nor the folder below may be listed: the extension rules out the first, and
    // the second is no file despite its name. That leaves three of five entries.
    QVERIFY(savePicture(flatPaper(4, 4, 10), m_papers + "/skipped.bmp"));
    QVERIFY(QDir().mkpath(m_papers + "/folder.png"));
    OpenPage open(solid(16, 12, grey(100)));
    QVERIFY(open.previewed());
    EditorPropertyPaper& page = open.page;
    QCOMPARE(page.papers().size(), 3);
    // The order goes by the lowered names. Sorted by raw characters Rice would come first, as
    // capitals precede small letters.
    const QStringList names{"a-b", "kraft-140", "rice"};
    QComboBox* combo = page.paperCombo();
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->maxVisibleItems(), 3);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(page.papers().at(i).name, names.at(i));
        QCOMPARE(combo->itemText(i), names.at(i));
        QVERIFY(combo->itemData(i).isNull());
    }
    // Only the shown name is lowered. The path keeps its case, or the file would not open on a
    // case-sensitive file system.
    QCOMPARE(page.papers().at(2).path, m_papers + "/Rice.JPG");
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(page.baseBox()->value(), 0.0);
    QCOMPARE(page.amountBox()->value(), 20.0);
    QCOMPARE(page.amountBox()->minimum(), 1.0);
    QCOMPARE(page.amountBox()->maximum(), 100.0);
    QCOMPARE(page.baseBox()->maximum(), 255.0);

    // The list is made once per page: a file added later shows only in a new page.
    QVERIFY(savePicture(flatPaper(4, 4, 10), m_papers + "/zz.png"));
    page.amountBox()->setValue(50);
    page.deactivate();
    page.activate();
    QVERIFY(pageSettled(&page));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(page.papers().size(), 3);
    // Every opening goes back to amount 20 and the first paper.
    QCOMPARE(page.amountBox()->value(), 20.0);
    QCOMPARE(combo->currentIndex(), 0);
}

void TestPaper::choosingAPaperTakesItsBase()
{
    QVERIFY(savePicture(flatPaper(4, 4, 140), m_papers + "/kraft-140.png"));
    QVERIFY(savePicture(flatPaper(4, 4, 90), m_papers + "/fine-90.png"));
    OpenPage open(solid(16, 12, grey(100)));
    QVERIFY(open.previewed());
    EditorPropertyPaper& page = open.page;
    QCOMPARE(page.baseBox()->value(), 90.0);
    // Created once the first preview is done, so that preview's request is not counted.
    QSignalSpy sent(page.processor(), &FilterProcessor::processRequested);
    page.paperCombo()->setCurrentIndex(1);
    QCOMPARE(page.baseBox()->value(), 140.0);
    QVERIFY(pageSettled(&page));
    // One preview for the paper, none for the base slider that followed it.
    QCOMPARE(sent.count(), 1);
    const ActionProperty property = sentAt(sent, 0);
    QCOMPARE(property.name(), QStringLiteral("Paper"));
    QCOMPARE(property.value("path").toString(), m_papers + "/kraft-140.png");
    QCOMPARE(property.value("base").toDouble(), 140.0);
    QCOMPARE(property.value("amount").toDouble(), 20.0);
    // The sheet's level equals base everywhere: the preview is the photo itself.
    QTRY_COMPARE_WITH_TIMEOUT(page.resultImage(), open.editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), 10000);

    page.baseBox()->setValue(100);
    QVERIFY(pageSettled(&page));
    // A base moved by hand does send a preview, unlike the base that followed the choice of paper,
    // so the count rises from 1 to 2.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sentAt(sent, 1).value("base").toDouble(), 100.0);
}

void TestPaper::pagePreviewAndApply()
{
    QVERIFY(savePicture(flatPaper(3, 2, 192), m_papers + "/sheet-128.png"));
    const QImage photo = solid(24, 16, grey(100));
    OpenPage open(photo);
    QVERIFY(open.previewed());
    EditorPropertyPaper& page = open.page;
    QCOMPARE(px(page.resultImage(), 5, 5), grey(150));
    QVERIFY(!page.isPreviewScaled());
    QCOMPARE(page.resultImage().size(), photo.size());
    page.applyButton()->click();
    HistoryManager* history = open.editor.area->historyManager();
    // Apply finishes asynchronously. The history already holds the opened photo as its first
    // entry, so the step is the second, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Paper"));
    QCOMPARE(recorded.text(), QStringLiteral("filter/paper"));
    QTRY_COMPARE_WITH_TIMEOUT(open.editor.area->currentImage().pixel(5, 5), qRgb(150, 150, 150), 10000);
    // Leaving the page drops its result.
    page.deactivate();
    QVERIFY(page.resultImage().isNull());
    history->undo();
    QCOMPARE(open.editor.area->currentImage().pixel(5, 5), qRgb(100, 100, 100));
}

void TestPaper::emptyFolderGivesTheSource()
{
    const QImage photo = solid(16, 12, 0xffc86432u);
    OpenPage open(photo);
    QVERIFY(open.previewed());
    // init leaves the paper folder empty, so there is nothing to pick. The page still has to
    // deliver a result, or previewed() above would time out.
    QCOMPARE(open.page.paperCombo()->count(), 0);
    QCOMPARE(open.page.buildActionProperty(false).value("path").toString(), QString());
    QCOMPARE(open.page.resultImage(), photo);
}

void TestPaper::shippedPapers()
{
    // Drops the temporary folder set by init, so that the page falls back to the papers in the
    // bundle registered by initTestCase.
    setExternalResourcePath(QString());
    OpenPage open(solid(16, 12, grey(100)));
    QVERIFY(open.previewed());
    QStringList names;
    QList<int> bases;
    for (const PaperEntry& entry : open.page.papers()) {
        names << entry.name;
        bases << entry.base;
    }
    QCOMPARE(names, QStringList({"cotton", "kraft-140", "washi-120"}));
    QCOMPARE(bases, QList<int>({128, 140, 120}));
    QCOMPARE(open.page.baseBox()->value(), 128.0);
    QCOMPARE(open.page.buildActionProperty(false).value("path").toString(), QStringLiteral(":/res/overlay/paper/cotton.png"));
    // The sheet's grain changes the photo.
    QVERIFY(open.page.resultImage() != open.editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QTEST_MAIN(TestPaper)

#include "tst_paper.moc"
