// The preset grid of the gradient popup and the loading of preset folders of ".grd" files.
#include "SendMouse.h"
#include "TestSupport.h"

#include "common/pickers/CoGradientPolyEngine.h"
#include "common/pickers/GradientPreset.h"
#include "common/pickers/GradientListWidget.h"
#include "common/pickers/GrdWriter.h"
#include "common/shell/AppLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CoGradientPolyEngine;
using CoGradientPolyButtonPrivate::ListWidget;

// Lets a QVariant carry QEvent::Type, so that the tests can read the third signal argument back
// with value<QEvent::Type>().
Q_DECLARE_METATYPE(QEvent::Type)

namespace {

// A ramp from colour c to white; both ends opaque.
GradientItem makeGradient(const QString& name, const QColor& c)
{
    GradientItem item;
    item.name = name;
    item.colorStops = {{0.0f, 0, c}, {100.0f, 0, QColor(255, 255, 255)}};
    item.opacityStops = {{0.0f, 0, QColor(255, 255, 255, 255)}, {100.0f, 0, QColor(255, 255, 255, 255)}};
    return item;
}

// A file of n gradients named prefix0..; gradient i starts at grey level 10 x i + first.
bool writeFile(const QString& path, const QString& prefix, int n, int first = 0)
{
    // Only the red channel carries the level, so first + 10 x (n - 1) has to stay within 255 for
    // the QColor to be valid. In the two files used here a0 to a2 start at red 0, 10, 20 and b0 to
    // b8 at 100 to 180; as no two are equal, a test can tell presets apart by their first stop.
    QList<GradientItem> items;
    for (int i = 0; i < n; ++i)
        items.append(makeGradient(prefix + QString::number(i), QColor(first + 10 * i, 0, 0)));
    GrdWriter writer(path);
    return writer.save({{QStringLiteral("save"), QVariant::fromValue(items)}});
}

QStringList names(const QList<GradientItem>& items)
{
    QStringList out;
    for (const GradientItem& item : items)
        out << item.name;
    return out;
}

} // namespace

// The preset list is loaded once in initTestCase() and only read after that. Tests build their own
// ListWidget from it, and moves or removals in a grid do not reach m_presets, which later checks
// rely on for the expected colours.
class TestGradientPresetGrid : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;
    GradientPresetList m_presets;

private slots:
    void initTestCase();
    void folderFillsRowsPerFile_data();
    void folderFillsRowsPerFile();
    void filledListIsLeftAlone();
    void unreadableFileGivesNoItems();
    void pressChoosesPreset_data();
    void pressChoosesPreset();
    void hoverPreviewsOnlyWithTracking();
    void swatchRenderedOnce();
    void moveAndRemoveRenumber();
    void findPresets();
};

void TestGradientPresetGrid::initTestCase()
{
    registerMetaTypes();
    // QSignalSpy stores arguments as QVariant, so the type has to be registered by this name
    // before a spy on gradientSelected is created.
    qRegisterMetaType<QEvent::Type>("QEvent::Type");
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(QStringLiteral("presets"));
    QDir().mkpath(m_folder);
    // Written in the reverse of the order they are read in.
    QVERIFY(writeFile(m_folder + "/b.grd", "b", 9, 100));
    QVERIFY(writeFile(m_folder + "/a.grd", "a", 3));
    // Neither this text file nor the folder with the .grd suffix below may add a preset; the count
    // of 12 in folderFillsRowsPerFile() would show it.
    QFile note(m_folder + "/readme.txt");
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("not a gradient");
    note.close();
    QDir().mkpath(m_folder + "/sub.grd"); // a folder, not a file
    loadPresetFolder(m_presets, m_folder);
}

void TestGradientPresetGrid::folderFillsRowsPerFile_data()
{
    QTest::addColumn<bool>("testing");
    QTest::newRow("plain: rows 53 pixels apart") << false;
    QTest::newRow("testing mode: rows two font heights taller") << true;
}

void TestGradientPresetGrid::folderFillsRowsPerFile()
{
    QFETCH(bool, testing);
    QCOMPARE(m_presets.size(), 12);
    QCOMPARE(m_presets.at(0).name, QStringLiteral("a0"));
    QCOMPARE(m_presets.at(3).name, QStringLiteral("b0"));
    // A file starts a new row and a row holds eight: a fills 3 places of row 0, b fills row 1 and
    // leaves its ninth preset alone in row 2, column 0.
    QList<int> perRow = {0, 0, 0};
    for (const GradientPreset& p : m_presets)
        ++perRow[p.row];
    QCOMPARE(perRow, QList<int>({3, 8, 1}));
    QCOMPARE(m_presets.at(2).lastOfFile, true);
    QCOMPARE(m_presets.at(11).lastOfFile, true);
    QCOMPARE(m_presets.at(11).column, 0);

    // The mode is on only while the grid is built, and the grid keeps that layout afterwards.
    // Resetting it straight away, before a failed check can return early, stops it from reaching
    // the other tests.
    setTestingMode(testing);
    ListWidget grid(QString(), m_presets, 0);
    setTestingMode(false);
    // Eight columns of 53 pixels plus the 6 pixel left margin make 430.
    grid.resize(430, grid.height());
    QFont font = grid.font();
    font.setPixelSize(10);
    const int h = QFontMetrics(font).height();
    // 53 is the 47 pixel swatch plus a 6 pixel gap; testing mode adds two text lines of the 10
    // pixel font to each row.
    const int step = testing ? 2 * h + 53 : 53;

    int separators = 0;
    for (const GradientItem& item : grid.items())
        separators += item.separator.isEmpty() ? 0 : 1;
    QCOMPARE(separators, 1);
    const QList<GradientItem>& items = grid.items();
    QVERIFY(!items.at(2).separator.isEmpty());
    QCOMPARE(items.at(0).swatch, QRect(6, 6, 47, 47));
    QCOMPARE(items.at(2).swatch.topLeft(), QPoint(2 * 53 + 6, 6));
    // The separator after a2 adds 12 pixels once, for the rows beneath it. In the plain layout row
    // 1 starts at 6 + 53 + 12 = 71 and row 2 at 6 + 106 + 12 = 124.
    QCOMPARE(items.at(3).swatch.topLeft(), QPoint(6, 6 + step + 12));
    QCOMPARE(items.at(10).swatch.topLeft(), QPoint(7 * 53 + 6, 6 + step + 12));
    QCOMPARE(items.at(11).swatch.topLeft(), QPoint(6, 6 + 2 * step + 12));
    QCOMPARE(items.at(0).cell.height(), testing ? 47 + 2 * h : 47);
    QCOMPARE(grid.height(), items.at(11).cell.bottom() + 1 + 6);
    QCOMPARE(grid.currentIndex(), -1);
}

void TestGradientPresetGrid::filledListIsLeftAlone()
{
    GradientPresetList list;
    list.append(GradientPreset());
    loadPresetFolder(list, m_folder);
    QCOMPARE(list.size(), 1);
}

void TestGradientPresetGrid::unreadableFileGivesNoItems()
{
    const QString bad = m_dir.filePath("bad.grd");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the text contains a zero byte, where the overload without a
    // length would stop: 4 + 1 + 1 + 7 = 13 bytes.
    file.write("8BGR\0\5garbage", 13);
    file.close();
    GradientPresetList list;
    // For a file that cannot be parsed, as for a missing one, the number passed in comes back
    // unchanged and the list stays as it was.
    QCOMPARE(loadPresetFile(list, bad, 4), 4);
    QCOMPARE(list.size(), 0);
    QCOMPARE(loadPresetFile(list, m_dir.filePath("missing.grd"), 0), 0);
    ListWidget grid(bad, m_presets, 0);
    QCOMPARE(grid.items().size(), 0);
    grid.grab(); // paints an empty grid
}

void TestGradientPresetGrid::pressChoosesPreset_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("sendsEdited");
    QTest::newRow("another preset sends its stops") << 0 << 4 << false << false;
    QTest::newRow("the current preset sends the edited stops") << 4 << 4 << false << true;
    QTest::newRow("double-click sends with its own type") << 1 << 5 << true << false;
}

void TestGradientPresetGrid::pressChoosesPreset()
{
    QFETCH(int, current);
    QFETCH(int, pressed);
    QFETCH(bool, doubleClick);
    QFETCH(bool, sendsEdited);

    ListWidget grid(QString(), m_presets, 0);
    grid.resize(430, grid.height());
    grid.setCurrentIndex(current);
    const vSliderHandle edited = {{0.0f, 0, QColor(1, 2, 3)}, {50.0f, 10, QColor(4, 5, 6)}};
    grid.setCurrentStops(edited, m_presets.at(0).opacityStops);
    QSignalSpy spy(&grid, &ListWidget::gradientSelected);

    const QPoint at = grid.items().at(pressed).swatch.center();
    const QEvent::Type type = doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    sendMouse(&grid, type, at);

    QCOMPARE(spy.count(), 1);
    const vSliderHandle sent = spy.at(0).at(0).value<vSliderHandle>();
    const vSliderHandle expected = sendsEdited ? edited : m_presets.at(pressed).colorStops;
    QCOMPARE(sent.size(), expected.size());
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).location, expected.at(i).location);
        QCOMPARE(sent.at(i).midpoint, expected.at(i).midpoint);
        QCOMPARE(sent.at(i).color.rgb(), expected.at(i).color.rgb());
    }
    QCOMPARE(spy.at(0).at(2).value<QEvent::Type>(), type);
    QCOMPARE(grid.currentIndex(), pressed);
    // Empty space is not taken.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(420, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The point lies above the first swatch row, which starts at y = 6. A new event starts out
    // accepted, so it has to be ignored during handling for the check below to pass.
    QApplication::sendEvent(&grid, &outside);
    QVERIFY(!outside.isAccepted());
    QCOMPARE(spy.count(), 1);
}

void TestGradientPresetGrid::hoverPreviewsOnlyWithTracking()
{
    ListWidget grid(QString(), m_presets, 0);
    grid.resize(430, grid.height());
    grid.setCurrentIndex(0);
    const vSliderHandle edited = {{0.0f, 0, QColor(7, 7, 7)}, {100.0f, 0, QColor(8, 8, 8)}};
    grid.setCurrentStops(edited, edited);
    QSignalSpy spy(&grid, &ListWidget::gradientSelected);

    sendMouse(&grid, QEvent::MouseMove, grid.items().at(6).swatch.center());
    QCOMPARE(grid.hoverIndex(), 6);
    QCOMPARE(spy.count(), 0);

    grid.setTracking(true);
    sendMouse(&grid, QEvent::MouseMove, grid.items().at(7).swatch.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<vSliderHandle>().first().color.rgb(), m_presets.at(7).colorStops.first().color.rgb());
    // The event type lets a receiver tell this preview from a press; the current index is not
    // changed by it.
    QCOMPARE(spy.at(0).at(2).value<QEvent::Type>(), QEvent::MouseMove);
    // Still on the hovered preset: nothing more.
    sendMouse(&grid, QEvent::MouseMove, grid.items().at(7).swatch.center() + QPoint(1, 1));
    QCOMPARE(spy.count(), 1);

    QEvent leave(QEvent::Leave);
    // Leaving takes the preview back: the hover index returns to the current one and the edited
    // stops are sent again, not those stored in preset 0.
    QApplication::sendEvent(&grid, &leave);
    QCOMPARE(grid.hoverIndex(), 0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<vSliderHandle>().first().color.rgb(), QColor(7, 7, 7).rgb());
    QCOMPARE(grid.currentIndex(), 0);
}

void TestGradientPresetGrid::swatchRenderedOnce()
{
    GradientPresetList list;
    GradientPreset preset;
    preset.colorStops = {{0.0f, 0, QColor(0, 0, 0)}, {100.0f, 0, QColor(255, 255, 255)}};
    preset.opacityStops = {{0.0f, 0, QColor(255, 255, 255, 255)}, {100.0f, 0, QColor(255, 255, 255, 255)}};
    preset.colorGradient = gradientFromHandles(preset.colorStops);
    preset.opacityGradient = gradientFromHandles(preset.opacityStops);
    list.append(preset);
    ListWidget grid(QString(), list, 0);
    grid.resize(430, grid.height());
    // The swatch image is made on the first paint, not on construction or layout.
    QVERIFY(grid.items().at(0).swatchImage.isNull());
    const QImage shot = grid.grab().toImage();
    const QImage swatch = grid.items().at(0).swatchImage;
    QVERIFY(!swatch.isNull());
    // Copies of a QImage share the cache key while a newly rendered image gets another, so an
    // equal key after the second grab shows that the image was reused.
    const qint64 key = swatch.cacheKey();
    grid.grab();
    QCOMPARE(grid.items().at(0).swatchImage.cacheKey(), key);
    // 45 degrees: dark at the top-left corner, light at the bottom-right.
    const QRect r = grid.items().at(0).swatch;
    // Nine matches are the whole 3 x 3 patch, which is kept one pixel inside the swatch edge at
    // both corners.
    QCOMPARE(TestSupport::pixelsNear(shot, QRect(r.left() + 1, r.top() + 1, 3, 3), QColor(0, 0, 0), 24), 9);
    QCOMPARE(TestSupport::pixelsNear(shot, QRect(r.right() - 3, r.bottom() - 3, 3, 3), QColor(255, 255, 255), 24), 9);
}

void TestGradientPresetGrid::moveAndRemoveRenumber()
{
    ListWidget grid(QString(), m_presets, 0);
    grid.resize(430, grid.height());
    QSignalSpy spy(&grid, &ListWidget::gradientSelected);
    grid.moveNext(); // no current item: nothing
    QCOMPARE(spy.count(), 0);

    grid.setCurrentIndex(2);
    grid.moveNext();
    QCOMPARE(names(grid.items()).mid(0, 4), QStringList({"a0", "a1", "b0", "a2"}));
    QCOMPARE(grid.currentIndex(), 3);
    // Renumbered eight a row over the whole list; the last-of-file mark moves with its item.
    QCOMPARE(grid.items().at(3).row, 0);
    // Before the move b0 opened row 1 at index 3; now rows fill up without regard to files, and
    // row 1 begins at index 8.
    QCOMPARE(grid.items().at(3).column, 3);
    QCOMPARE(grid.items().at(8).row, 1);
    QVERIFY(grid.items().at(3).lastOfFile);
    QCOMPARE(spy.count(), 1);
    // A move sends the stops of the preset moved, here a2 with red 20.
    QCOMPARE(spy.at(0).at(0).value<vSliderHandle>().first().color.rgb(), m_presets.at(2).colorStops.first().color.rgb());

    grid.movePrevious();
    QCOMPARE(names(grid.items()).mid(0, 4), QStringList({"a0", "a1", "a2", "b0"}));

    grid.setCurrentIndex(11);
    grid.moveNext(); // already last
    // One signal for each of the two moves made; setCurrentIndex() and a move past the end send
    // none.
    QCOMPARE(spy.count(), 2);
    grid.removeCurrent();
    QCOMPARE(grid.items().size(), 11);
    QCOMPARE(grid.currentIndex(), 10);
    QCOMPARE(spy.count(), 3);
    // After a removal the signal carries the stops of the first preset, a0, although the current
    // index has gone to the new last item.
    QCOMPARE(spy.at(2).at(0).value<vSliderHandle>().first().color.rgb(), m_presets.at(0).colorStops.first().color.rgb());
}

void TestGradientPresetGrid::findPresets()
{
    // Colour ramps differ, so b2 is found at its own index 5; the opacity ramps are equal in every
    // preset, so the first one is returned.
    QCOMPARE(findPresetByColor(m_presets, m_presets.at(5).colorGradient), 5);
    QCOMPARE(findPresetByOpacity(m_presets, m_presets.at(5).opacityGradient), 0);
    QLinearGradient near;
    near.setColorAt(0.0, m_presets.at(7).colorStops.first().color);
    // Positions need not be equal to the bit: an end stop 5e-6 short of 1 still matches.
    near.setColorAt(1.0 - 5e-6, QColor(255, 255, 255));
    QCOMPARE(findPresetByColor(m_presets, near), 7);
    QLinearGradient other;
    other.setColorAt(0.0, QColor(1, 1, 1));
    other.setColorAt(1.0, QColor(255, 255, 255));
    QCOMPARE(findPresetByColor(m_presets, other), -1);
    QCOMPARE(findPresetByColor(GradientPresetList(), other), -1);
    // A gradient without stops matches the first preset, colour and opacity alike, even where
    // no preset has the black-to-white ramp Qt answers for it; that ramp set on purpose does not.
    const GradientPresetList tail = m_presets.mid(1);
    const QLinearGradient empty;
    QCOMPARE(findPresetByColor(tail, empty), 0);
    QCOMPARE(findPresetByOpacity(m_presets, empty), 0);
    QCOMPARE(findPresetByOpacity(GradientPresetList(), empty), -1);
    QLinearGradient ramp;
    ramp.setColorAt(0.0, Qt::black);
    ramp.setColorAt(1.0, Qt::white);
    // The tail leaves out a0, which is itself black to white and would match this ramp.
    QCOMPARE(findPresetByColor(tail, ramp), -1);
    QLinearGradient single;
    single.setColorAt(0.5, Qt::white);
    QCOMPARE(findPresetByColor(tail, single), -1);
    GradientPreset found;
    QVERIFY(presetAt(m_presets, 11, &found));
    QCOMPARE(found.name, QStringLiteral("b8"));
    QVERIFY(!presetAt(m_presets, 12, &found));
    QVERIFY(!presetAt(m_presets, -1, &found));
}

// QTEST_MAIN creates the QApplication that the widgets need. The moc file is included because the
// Q_OBJECT class lives in a source file.
QTEST_MAIN(TestGradientPresetGrid)
#include "tst_gradientpresetgrid.moc"
