/*
 * Checks layered picture overlays at two levels: the worker that blends the layers into a photo,
 * and the page on which a user builds the stack. Worker tests hand parameter maps straight to the
 * filter and compare pixels with solid colours or with a shared pixel function. Page tests drop
 * file URLs, click rows and buttons, wait for the preview to settle, then compare the page's
 * layers, its list model, the requests caught by a signal spy and the result image. The two levels
 * meet in the parameter map: what the page sends must equal what the worker tests feed in.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/EditorPropertyOverlayTest.h"
#include "editor/film/FilterOverlayTestWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/json/JsonConverter.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTransform>
#include <QUrl>
#include <QtTest>

#include <limits>

// The drag table keeps URL lists in a test column, and QTest columns and QFETCH go through the
// meta-type system.
Q_DECLARE_METATYPE(QList<QUrl>)

namespace {

// One layer as the worker reads it and as the page sends it. The drop test compares a sent layer
// with this map as a whole, so an extra, absent or renamed key on either side fails there. The
// blend mode is a name such as "screen" here, while the page's own layer records hold a number.
QVariantMap layerMap(const QString& path, int opacity, const QString& blend, bool stretch = true)
{
    return {{"path", path}, {"opacity", opacity}, {"blend", blend}, {"stretch", stretch}};
}

// A complete parameter map with an identity transform. Layers go from bottom to top, and the list
// is wrapped as QVector<QVariantMap>, the type the page tests also unpack from a sent request.
QVariantMap stack(const QVector<QVariantMap>& layers, bool reverse = false)
{
    return {{"overlayList", QVariant::fromValue(layers)}, {"reverse", reverse}, {"transform", QTransform()}};
}

// The caller owns the result; both users put it in a scoped pointer.
QMimeData* urlData(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Straight to the page: the application would route drops to the target of an earlier drag.
void deliver(QWidget* page, QEvent* event)
{
    // QWidget makes event() protected, QObject has it public. The cast only gets past the access
    // check: the call is virtual and still lands in the page's own handler.
    static_cast<QObject*>(page)->event(event);
}

// Whether a drag of these URLs onto the page was taken, as the page answers it.
bool dragTaken(QWidget* page, const QList<QUrl>& urls, bool move)
{
    // Declared before the event so that it is destroyed after it; the event holds only the bare
    // pointer.
    QScopedPointer<QMimeData> data(urlData(urls));
    // Both actions are offered, and a drag counts as taken only if the page accepts it and the
    // action ends up as copy. A page that accepted a move would be reported as refusing.
    if (move) {
        QDragMoveEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        deliver(page, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    deliver(page, &event);
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

bool dropOn(QWidget* page, const QList<QUrl>& urls)
{
    QScopedPointer<QMimeData> data(urlData(urls));
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    // Starts from refused, so a true result can come only from the page accepting the drop.
    event.setAccepted(false);
    deliver(page, &event);
    return event.isAccepted();
}

// The page on a real editor, shown and active, once its first preview has arrived.
struct OpenPage {
    // The order of these two members matters: the page is built from editor.area, so the editor
    // must come first, and it is destroyed last, after the page that uses it.
    PageEditor editor;
    EditorPropertyOverlayTest page;

    explicit OpenPage(const QImage& photo)
        : editor(photo)
        , page(editor.area)
    {
        editor.host.show();
        page.show();
        page.activate();
    }
    bool settled()
    {
        // Waits up to ten seconds for a first result, then for the page to settle; a timeout
        // returns false without the second wait. The null check also serves reopening:
        // deactivating clears the result, so a non-null image means that a new run has finished.
        return QTest::qWaitFor([this]() { return !page.resultImage().isNull() && !page.isProcessing(); }, 10000) &&
               pageSettled(&page);
    }
    // A real click on a row of the layer list.
    void clickRow(int row)
    {
        // visualRect is in viewport coordinates and the viewport is the widget that receives the
        // mouse, so the click goes there and not to the list itself.
        QListView* list = page.listView();
        const QRect rect = list->visualRect(page.listModel()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
};

} // namespace

// QTest calls init and cleanup around each test and around each row of a data-driven test, so
// pictures saved in one row are gone in the next. A _data function runs once, before the init of
// its first row.
class TestOverlayStack : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy stores signal arguments as variants, so the property type must be registered
    // before a spy listens to processRequested.
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init()
    {
        EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080));
        // Replacing the pointer deletes the previous folder object and with it the files of the
        // test before.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }
    // The override is static and would carry over into the next test; QSize() is the invalid size.
    // cleanup runs after a failed test too.
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void suffixes_data();
    void suffixes();
    void dragJudgedByFirstUrl_data();
    void dragJudgedByFirstUrl();

    void singleLayerAndReverse_data();
    void singleLayerAndReverse();
    void layersStackInOrder();
    void stackSurvivesTheMacroFile();
    void cropOrStretch_data();
    void cropOrStretch();
    void cropArithmetic_data();
    void cropArithmetic();
    void reverseBelongsToTheFirstPosition();
    void emptyOrBrokenStack_data();
    void emptyOrBrokenStack();

    void dropAddsPictureLayers();
    void dropOfNothingUsableAddsNothing();
    void listButtonsAndControls();
    void moveUpAndDownRestoresTheResult();
    void deleteAndReopen();
    void applyRecordsTheStack();

private:
    // Saves as PNG whatever the name's suffix; the format is lossless, so exact colours can be
    // expected back. A failed save gives an empty path, which the worker skips like an unreadable
    // file, so the test then fails on its pixels.
    QString picture(const QString& name, const QImage& image)
    {
        const QString path = m_dir->filePath(name);
        return image.save(path, "PNG") ? path : QString();
    }
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestOverlayStack::suffixes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("lower case") << "/a/b/photo.PNG" << "png";
    QTest::newRow("last dot only") << "/a/archive.tar.JPEG" << "jpeg";
    QTest::newRow("none") << "/a/README" << "";
    QTest::newRow("a dot in the folder is not the file's") << "/a.b/file" << "";
}

// The suffix comes back without its dot and in lower case, and is empty when the file name itself
// has no dot.
void TestOverlayStack::suffixes()
{
    QFETCH(QString, path);
    QFETCH(QString, suffix);
    QCOMPARE(lowerCaseSuffix(path), suffix);
}

void TestOverlayStack::dragJudgedByFirstUrl_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("taken");
    // The test creates none of these files, so the decision rests on the URL alone.
    const QUrl png = QUrl::fromLocalFile("/tmp/layer.PNG");
    const QUrl txt = QUrl::fromLocalFile("/tmp/notes.txt");
    QTest::newRow("a picture") << QList<QUrl>{png} << true;
    for (const char* suffix : {"gif", "bmp", "jpg", "jpeg"})
        QTest::newRow(suffix) << QList<QUrl>{QUrl::fromLocalFile(QString("/tmp/x.") + suffix)} << true;
    QTest::newRow("text first, picture later") << QList<QUrl>{txt, png} << false;
    QTest::newRow("picture first, text later") << QList<QUrl>{png, txt} << true;
    QTest::newRow("not a local file") << QList<QUrl>{QUrl("https://example.org/a.png")} << false;
    QTest::newRow("unknown picture type") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.webp")} << false;
    QTest::newRow("no urls") << QList<QUrl>{} << false;
}

void TestOverlayStack::dragJudgedByFirstUrl()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, taken);
    // No editor area is passed: judging a drag needs neither a photo nor a preview.
    EditorPropertyOverlayTest page(nullptr);
    // Enter and move are asked separately, since a drag has to be accepted at both stages.
    QCOMPARE(dragTaken(&page, urls, false), taken);
    QCOMPARE(dragTaken(&page, urls, true), taken);
}

void TestOverlayStack::singleLayerAndReverse_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<quint32>("expected");
    // Both pictures are opaque and the layer has opacity 100, so whichever is on top hides the
    // other fully and the expected image is one plain colour.
    QTest::newRow("the layer covers the photo") << false << 0xff2060a0u;
    QTest::newRow("reversed, the photo covers the layer") << true << 0xffc86432u;
}

void TestOverlayStack::singleLayerAndReverse()
{
    QFETCH(bool, reverse);
    QFETCH(quint32, expected);
    // 6x4 has the photo's ratio of 3:2 and a single colour, so scaling cannot affect the result.
    const QString path = picture("layer.png", solid(6, 4, 0xff2060a0u));
    FilterOverlayTestWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage photo = solid(12, 8, 0xffc86432u);
    const QImage out = runWorkerOnAnyBands(worker, photo, stack({layerMap(path, 100, "normal")}, reverse));
    QCOMPARE(out.size(), photo.size());
    QCOMPARE(out, solid(12, 8, expected));
}

void TestOverlayStack::stackSurvivesTheMacroFile()
{
    // A saved step keeps its layers: written as typed JSON and read back, they draw the same.
    const QString red = picture("red.png", solid(4, 4, 0xffff0000u));
    const QString blue = picture("blue.png", solid(4, 4, 0xff0000ffu));
    // Chosen so that a lost key shows. Reversed, the grey photo covers the red layer, and blue
    // screened at 50 then lifts only the blue channel, from 128 to about 191. Without the reverse
    // flag the result would be red with some blue.
    const QVariantMap parameters = stack({layerMap(red, 100, "normal"), layerMap(blue, 50, "screen")}, true);
    const QVariantMap stored = JsonConverter::fromJsonString(
            JsonConverter::toJsonString(parameters, QJsonDocument::Compact, nullptr), nullptr);
    // stack() wrote a typed vector, but the stored list is read as a plain variant list; the
    // worker has to accept both forms.
    QCOMPARE(stored.value("overlayList").toList().size(), 2);
    FilterOverlayTestWorker worker;
    const QImage photo = solid(8, 8, grey(128));
    const QImage expected = runWorker(worker, 3, photo, parameters);
    // If both runs ignored the list, both would return the photo and the comparison below would
    // pass for nothing.
    QVERIFY(expected != photo);
    QCOMPARE(runWorker(worker, 3, photo, stored), expected);
}

void TestOverlayStack::layersStackInOrder()
{
    const QString red = picture("red.png", solid(4, 4, 0xffff0000u));
    const QString blue = picture("blue.png", solid(4, 4, 0xff0000ffu));
    FilterOverlayTestWorker worker;
    const QImage photo = solid(8, 8, grey(128));
    // The last layer lies on top.
    QCOMPARE(px(runWorker(worker, 3, photo, stack({layerMap(red, 100, "normal"), layerMap(blue, 100, "normal")})), 3, 3),
             0xff0000ffu);
    QCOMPARE(px(runWorker(worker, 3, photo, stack({layerMap(blue, 100, "normal"), layerMap(red, 100, "normal")})), 3, 3),
             0xffff0000u);
    // Each layer keeps its own mode and opacity: a screen of blue at half strength over red.
    const QImage mixed =
        runWorker(worker, 3, photo, stack({layerMap(red, 100, "normal"), layerMap(blue, 50, "screen")}));
    // The expected value comes from the shared pixel function, backdrop first: blue screened over
    // red is full magenta, and half strength leaves the blue channel at about half of 255.
    QCOMPARE(px(mixed, 3, 3), ColorUtil::blendPixel(0xffff0000u, 0xff0000ffu, ColorUtil::Screen, 50));
}

void TestOverlayStack::cropOrStretch_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::newRow("stretched: every band of the picture shows") << true;
    QTest::newRow("cropped: only its centre shows") << false;
}

void TestOverlayStack::cropOrStretch()
{
    QFETCH(bool, stretch);
    // A wide picture, red | green | blue, over a square photo.
    QImage wide(60, 10, QImage::Format_ARGB32_Premultiplied);
    // Three bands of 20 columns each. Stretched onto 12 photo columns, each photo column covers 5
    // of the picture: column 0 comes from 0-4 (red), 6 from 30-34 (green) and 11 from 55-59
    // (blue).
    for (int x = 0; x < wide.width(); ++x)
        for (int y = 0; y < wide.height(); ++y)
            wide.setPixel(x, y, x < 20 ? 0xffff0000u : x < 40 ? 0xff00ff00u : 0xff0000ffu);
    const QString path = picture("wide.png", wide);
    FilterOverlayTestWorker worker;
    // Cropped, the cut is trunc(10 * (6 - 1) / 2) = 25 columns on each side. Columns 25 to 34
    // stay, and they lie wholly in the green band.
    const QImage out = runWorker(worker, 3, solid(12, 12, grey(0)), stack({layerMap(path, 100, "normal", stretch)}));
    // The first and last rows are both read, so a picture that kept its shape and left bars above
    // and below would fail.
    for (int y : {0, 11}) {
        QCOMPARE(px(out, 0, y), stretch ? 0xffff0000u : 0xff00ff00u);
        QCOMPARE(px(out, 6, y), 0xff00ff00u);
        QCOMPARE(px(out, 11, y), stretch ? 0xff0000ffu : 0xff00ff00u);
    }
}

void TestOverlayStack::cropArithmetic_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QRect>("kept");
    // A wider picture loses trunc(h (w/h - W/H) / 2) columns on each side, a taller one rows.
    QTest::newRow("wider: 40x10 to a square keeps 10x10") << QSize(40, 10) << QSize(5, 5) << QRect(15, 0, 10, 10);
    // 10 * (3.1 - 2) / 2 = 5.5, cut down to 5 on each side: 31 - 10 = 21 columns stay. Rounding up
    // would leave 19.
    QTest::newRow("wider, truncated cut") << QSize(31, 10) << QSize(20, 10) << QRect(5, 0, 21, 10);
    // The same rule with the axes swapped: 10 * (3 - 1) / 2 = 10 rows go at the top and at the
    // bottom.
    QTest::newRow("taller cuts rows") << QSize(10, 30) << QSize(10, 10) << QRect(0, 10, 10, 10);
    // The photo is twice as large but only the ratio counts, so the cut is 0.
    QTest::newRow("same ratio is kept") << QSize(20, 10) << QSize(40, 20) << QRect(0, 0, 20, 10);
}

void TestOverlayStack::cropArithmetic()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, photo);
    QFETCH(QRect, kept);
    QImage image(picture, QImage::Format_ARGB32_Premultiplied);
    // Puts x in the green byte and y in the blue one, which makes each pixel unique; a crop that
    // is off by one column or row cannot match.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xff000000u | quint32(x << 8) | quint32(y));
    QCOMPARE(FilterOverlayTestWorker::cropToAspect(image, photo), image.copy(kept));
}

void TestOverlayStack::reverseBelongsToTheFirstPosition()
{
    const QString layer = picture("layer.png", solid(4, 4, 0xff2060a0u));
    FilterOverlayTestWorker worker;
    const QImage photo = solid(8, 8, 0xffc86432u);
    // The first file is gone: the second layer is blended normally, reversed or not.
    const QVector<QVariantMap> layers{layerMap(m_dir->filePath("gone.png"), 100, "normal"), layerMap(layer, 100, "normal")};
    // A skipped layer still uses up the first position. Were the flag passed on to the first layer
    // that loads, the photo would cover it and the result would be 0xffc86432.
    QCOMPARE(runWorker(worker, 3, photo, stack(layers, true)), solid(8, 8, 0xff2060a0u));
    QCOMPARE(runWorker(worker, 3, photo, stack(layers, false)), solid(8, 8, 0xff2060a0u));
}

void TestOverlayStack::emptyOrBrokenStack_data()
{
    // In each row nothing may be drawn: the test expects the photo back unchanged. "@layer" stands
    // for a real picture, whose path is not known here because this function runs before init has
    // made the row's folder.
    QTest::addColumn<QVariantMap>("parameters");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("no list") << QVariantMap{};
    QTest::newRow("empty list") << stack({});
    QTest::newRow("list of another type") << QVariantMap{{"overlayList", QVariantList{1, 2}}};
    QTest::newRow("unreadable layers are skipped") << stack({layerMap("/nonexistent.png", 100, "normal"), layerMap("", 100, "normal")});
    QTest::newRow("opacity not a number reads as 0") << QVariantMap{
        {"overlayList", QVariant::fromValue(QVector<QVariantMap>{{{"path", "@layer"}, {"opacity", nan}, {"blend", "normal"}}})}};
    // Scaled by 1e9, even the 9 pixel wide photo area would be 9e9 wide, far beyond the range of
    // int.
    QTest::newRow("a transform too large to draw skips the layer") << QVariantMap{
        {"overlayList", QVariant::fromValue(QVector<QVariantMap>{layerMap("@layer", 100, "normal")})},
        {"transform", QTransform::fromScale(1e9, 1e9)}};
    // With nine zeros the matrix has no inverse and maps the layer to no area.
    QTest::newRow("a flat transform skips the layer") << QVariantMap{
        {"overlayList", QVariant::fromValue(QVector<QVariantMap>{layerMap("@layer", 100, "normal")})},
        {"transform", QTransform(0, 0, 0, 0, 0, 0)}};
}

void TestOverlayStack::emptyOrBrokenStack()
{
    QFETCH(QVariantMap, parameters);
    const QString layer = picture("layer.png", solid(4, 4, 0xff2060a0u));
    // Comes back empty when the value is not of this type, as with the row that holds plain
    // integers.
    QVector<QVariantMap> list = parameters.value("overlayList").value<QVector<QVariantMap>>();
    for (QVariantMap& map : list) {
        if (map.value("path") == "@layer")
            map["path"] = layer;
    }
    // Written back only when there was a typed list. Otherwise an empty vector would replace the
    // integer list, or add the key to the row without one, and those cases would no longer be
    // tested.
    if (!list.isEmpty())
        parameters["overlayList"] = QVariant::fromValue(list);
    const QImage photo = generatedPicture(9, 7, 4);
    FilterOverlayTestWorker worker;
    QCOMPARE(runWorker(worker, 3, photo, parameters), photo);
}

void TestOverlayStack::dropAddsPictureLayers()
{
    // The upper-case suffix must still count as a picture, and the layer's shown name must drop
    // it.
    const QString png = picture("Leaf.PNG", solid(4, 4, 0xff2060a0u));
    QFile text(m_dir->filePath("notes.txt"));
    // The text file and the folder really exist, so they are refused for what they are and not for
    // being absent.
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    OpenPage open(solid(8, 8, 0xffc86432u));
    QVERIFY(open.settled());
    EditorPropertyOverlayTest& page = open.page;
    // Nothing is selected yet: every layer control is off.
    for (QWidget* control : std::initializer_list<QWidget*>{page.upButton(), page.downButton(), page.deleteButton(),
                                                             page.opacityBox(), page.stretchBox(), page.reverseBox(),
                                                             page.blendCombo()})
        QVERIFY(!control->isEnabled());
    QCOMPARE(ColorUtil::blendModeAt(page.blendCombo()->currentIndex()), int(ColorUtil::Overlay));
    // A new layer takes the mode the combo shows at the time of the drop, so it is set first.
    // Normal at opacity 100 also makes the expected pixel simply the layer's colour.
    page.blendCombo()->setBlendMode(ColorUtil::Normal);
    QVERIFY(pageSettled(&page));

    // Created only after the page has settled, so the opening preview is not counted.
    QSignalSpy sent(page.processor(), &FilterProcessor::processRequested);
    // The folder comes first and the drop is still taken: a drop looks through the whole list,
    // while a drag is judged by its first URL.
    QVERIFY(dropOn(&page, {QUrl::fromLocalFile(m_dir->filePath("folder")), QUrl::fromLocalFile(text.fileName()),
                           QUrl::fromLocalFile(png)}));
    QCOMPARE(page.layers().size(), 1);
    const OverlayLayer layer = page.layers().first();
    QCOMPARE(layer.name, QStringLiteral("Leaf"));
    QCOMPARE(layer.path, png);
    QCOMPARE(layer.opacity, 100);
    QVERIFY(layer.stretch);
    QCOMPARE(layer.blend, int(ColorUtil::Normal));
    QCOMPARE(page.listModel()->rowCount(), 1);
    QCOMPARE(page.listModel()->item(0)->text(), QStringLiteral("Leaf"));
    QVERIFY(pageSettled(&page));
    // One drop gives one request, however many URLs it holds.
    QCOMPARE(sent.count(), 1);
    const ActionProperty property = sentAt(sent, 0);
    QCOMPARE(property.name(), QStringLiteral("Overlaytest"));
    QCOMPARE(property.text(), QStringLiteral("filter/overlaytest"));
    QCOMPARE(property.value("transform").value<QTransform>(), QTransform());
    const QVector<QVariantMap> list = property.value("overlayList").value<QVector<QVariantMap>>();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first(), layerMap(png, 100, "normal"));
    // QMetaType::type gives 0 for an unknown name, so this holds only if the vector type is
    // registered under exactly this spelling.
    QCOMPARE(QMetaType::type("QVector<QVariantMap>"), qMetaTypeId<QVector<QVariantMap>>());
    QTRY_COMPARE_WITH_TIMEOUT(px(page.resultImage(), 3, 3), 0xff2060a0u, 10000);
}

void TestOverlayStack::dropOfNothingUsableAddsNothing()
{
    OpenPage open(solid(8, 8, 0xffc86432u));
    QVERIFY(open.settled());
    QSignalSpy sent(open.page.processor(), &FilterProcessor::processRequested);
    // One URL has an unusable type, the other a picture suffix but no local file. The drop must be
    // refused and leave no trace in the layers, the list or the requests.
    QVERIFY(!dropOn(&open.page, {QUrl::fromLocalFile(m_dir->filePath("notes.txt")), QUrl("https://example.org/a.png")}));
    QVERIFY(open.page.layers().isEmpty());
    QCOMPARE(open.page.listModel()->rowCount(), 0);
    QCOMPARE(sent.count(), 0);
}

void TestOverlayStack::listButtonsAndControls()
{
    const QString a = picture("a.png", solid(4, 4, 0xffff0000u));
    const QString b = picture("b.png", solid(4, 4, 0xff00ff00u));
    OpenPage open(solid(8, 8, grey(128)));
    QVERIFY(open.settled());
    EditorPropertyOverlayTest& page = open.page;
    QVERIFY(dropOn(&page, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    QVERIFY(pageSettled(&page));

    // Row 0 is the bottom layer and has nothing before it, so only down is offered; the last row
    // is the mirror case.
    open.clickRow(0);
    QVERIFY(!page.upButton()->isEnabled());
    QVERIFY(page.downButton()->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{page.deleteButton(), page.opacityBox(), page.stretchBox(),
                                                             page.reverseBox(), page.blendCombo()})
        QVERIFY(control->isEnabled());
    open.clickRow(1);
    QVERIFY(page.upButton()->isEnabled());
    QVERIFY(!page.downButton()->isEnabled());

    // The controls edit the selected layer only; they show each layer's own values.
    QSignalSpy sent(page.processor(), &FilterProcessor::processRequested);
    // Each of the three edits sends its own request, and the last one, index 2, carries the sum of
    // them.
    page.opacityBox()->setValue(40);
    page.stretchBox()->click();
    page.blendCombo()->setBlendMode(ColorUtil::Multiply);
    QVERIFY(pageSettled(&page));
    QCOMPARE(page.layers().at(1).opacity, 40);
    QVERIFY(!page.layers().at(1).stretch);
    QCOMPARE(page.layers().at(1).blend, int(ColorUtil::Multiply));
    QCOMPARE(page.layers().at(0).opacity, 100);
    QCOMPARE(sent.count(), 3);
    const QVector<QVariantMap> list = sentAt(sent, 2).value("overlayList").value<QVector<QVariantMap>>();
    QCOMPARE(list.at(1), layerMap(b, 40, "multiply", false));
    // Selecting loads the layer's values into the controls. Those changes must not be taken for
    // edits, or they would start runs and write into a layer.
    open.clickRow(0);
    QCOMPARE(page.opacityBox()->value(), 100.0);
    QVERIFY(page.stretchBox()->isChecked());
    QVERIFY(pageSettled(&page));
    // Selecting a row starts no run; the reverse box changes no layer.
    QCOMPARE(sent.count(), 3);
    // The flag belongs to the stack as a whole: it starts a run, but the layer records stay as
    // they were.
    page.reverseBox()->click();
    QVERIFY(pageSettled(&page));
    QCOMPARE(sent.count(), 4);
    QVERIFY(sentAt(sent, 3).value("reverse").toBool());
    QCOMPARE(page.layers().at(0).opacity, 100);
}

void TestOverlayStack::moveUpAndDownRestoresTheResult()
{
    const QString a = picture("a.png", solid(4, 4, 0xffff0000u));
    const QString b = picture("b.png", solid(4, 4, 0xff00ff00u));
    const QString c = picture("c.png", solid(4, 4, 0xff0000ffu));
    OpenPage open(solid(8, 8, grey(128)));
    QVERIFY(open.settled());
    EditorPropertyOverlayTest& page = open.page;
    // In normal mode at full opacity the top layer hides the rest, so a single pixel tells which
    // layer is last.
    page.blendCombo()->setBlendMode(ColorUtil::Normal);
    QVERIFY(dropOn(&page, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)}));
    QVERIFY(pageSettled(&page));
    const QImage before = page.resultImage();
    QCOMPARE(px(before, 1, 1), 0xff0000ffu);

    open.clickRow(2);
    // a, b, c becomes a, c, b. Now b is on top and the pixel turns from blue to green.
    page.upButton()->click();
    QVERIFY(pageSettled(&page));
    // The selection follows the moved layer, so the click on down below acts on c again without a
    // new selection.
    QCOMPARE(page.listView()->currentIndex().row(), 1);
    QCOMPARE(page.layers().at(1).path, c);
    QCOMPARE(page.layers().at(2).path, b);
    // The list model is checked next to the layers: the two are separate and have to be reordered
    // together.
    QCOMPARE(page.listModel()->item(1)->text(), QStringLiteral("c"));
    QCOMPARE(page.listModel()->item(2)->text(), QStringLiteral("b"));
    QCOMPARE(px(page.resultImage(), 1, 1), 0xff00ff00u);

    page.downButton()->click();
    QVERIFY(pageSettled(&page));
    QCOMPARE(page.listView()->currentIndex().row(), 2);
    QCOMPARE(page.layers().at(2).path, c);
    QCOMPARE(page.listModel()->item(2)->text(), QStringLiteral("c"));
    QCOMPARE(page.resultImage(), before);
    QVERIFY(!page.downButton()->isEnabled());
}

void TestOverlayStack::deleteAndReopen()
{
    const QString a = picture("a.png", solid(4, 4, 0xffff0000u));
    const QString b = picture("b.png", solid(4, 4, 0xff00ff00u));
    const QImage photo = solid(8, 8, grey(128));
    OpenPage open(photo);
    QVERIFY(open.settled());
    EditorPropertyOverlayTest& page = open.page;
    page.blendCombo()->setBlendMode(ColorUtil::Normal);
    QVERIFY(dropOn(&page, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    QVERIFY(pageSettled(&page));
    open.clickRow(1);
    page.deleteButton()->click();
    QVERIFY(pageSettled(&page));
    QCOMPARE(page.layers().size(), 1);
    QCOMPARE(page.layers().first().path, a);
    QCOMPARE(page.listModel()->rowCount(), 1);
    QCOMPARE(px(page.resultImage(), 1, 1), 0xffff0000u);
    // click() does nothing on a disabled button, so the box is enabled first, whatever selection
    // the deletion left.
    page.reverseBox()->setEnabled(true);
    page.reverseBox()->click();
    QVERIFY(pageSettled(&page));

    // Closing the page drops the result and the layers at once; the checks follow without any
    // wait.
    page.deactivate();
    QVERIFY(page.resultImage().isNull());
    QVERIFY(page.layers().isEmpty());
    QCOMPARE(page.listModel()->rowCount(), 0);
    page.activate();
    QVERIFY(open.settled());
    QVERIFY(page.layers().isEmpty());
    QCOMPARE(page.listModel()->rowCount(), 0);
    QVERIFY(!page.deleteButton()->isEnabled() && !page.reverseBox()->isEnabled());
    // The reverse box keeps its state across openings.
    QVERIFY(page.reverseBox()->isChecked());
    // The reverse flag is still set, but with no layer it has nothing to act on and the photo
    // comes back unchanged.
    QCOMPARE(page.resultImage(), photo);
}

void TestOverlayStack::applyRecordsTheStack()
{
    const QString a = picture("a.png", solid(4, 4, 0xff2060a0u));
    OpenPage open(solid(8, 8, grey(128)));
    QVERIFY(open.settled());
    EditorPropertyOverlayTest& page = open.page;
    page.blendCombo()->setBlendMode(ColorUtil::Normal);
    QVERIFY(dropOn(&page, {QUrl::fromLocalFile(a)}));
    QTRY_COMPARE_WITH_TIMEOUT(px(page.resultImage(), 1, 1), 0xff2060a0u, 10000);
    QVERIFY(pageSettled(&page));
    page.applyButton()->click();
    HistoryManager* history = open.editor.area->historyManager();
    // Applying adds a second history entry; the recorded step is then read at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Overlaytest"));
    QCOMPARE(recorded.value("overlayList").value<QVector<QVariantMap>>().size(), 1);
    // Waited for separately, so the test does not rely on the editor's image changing together
    // with the history.
    QTRY_COMPARE_WITH_TIMEOUT(open.editor.area->currentImage().pixel(1, 1), 0xff2060a0u, 10000);
}

QTEST_MAIN(TestOverlayStack)

#include "tst_overlaystack.moc"
