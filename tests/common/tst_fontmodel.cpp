/*
 * Checks the font list model, the sample cache behind it and the delegate that draws its rows.
 * Display names come from fixedNames, which initTestCase installs for the whole process. A family
 * first gets a placeholder in the default font and later its own sample, both made in the
 * background, and the delegate draws whichever is ready. Queue order is tested on separate held
 * caches, while the drawing tests share one cache instance, so the test that expects no sample yet
 * has to run before others paint the same family.
 */
#include "common/pickers/CoFontModel.h"
#include "common/pickers/CoFontNameCache.h"
#include "common/pickers/CoFontPathCache.h"
#include "common/pickers/CoFontTreeViewDelegate.h"
#include "common/platform/FontconfigNames.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QtTest>
#include <memory>

namespace {

// Maps a family to its local name. The run of narrow letters for DejaVu Sans makes its width
// differ clearly between that font and the monospaced default, which the drawing test needs to
// tell them apart.
QHash<QString, QString> fixedNames()
{
    return {{"Local B", "b-local"}, {"DejaVu Serif", "Serif Local"}, {"Empty", ""}, {"DejaVu Sans", "iiiiiiii Sans"}};
}

// Collects the real family names in row order, not the names displayed.
QStringList families(const CoFontModel& model)
{
    QStringList list;
    for (int i = 0; i < model.rowCount(); ++i)
        list << model.index(i).data(Qt::UserRole).toString();
    return list;
}

// Left and right ends of the dark pixels of a row drawn on white.
QPair<int, int> inkExtent(const QImage& image)
{
    // With no dark pixel the result is {width, -1}, so left lies beyond right. Both ends are
    // inclusive: ink from 4 to 103 is 100 pixels wide, hence the + 1 where callers compute a
    // width.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// Draws one row as it looks without selection or pointer. Black text on white keeps the ink on the
// dark side of inkExtent's limit.
QImage paintRow(CoFontTreeViewDelegate& delegate, const QModelIndex& index)
{
    QImage image(400, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.palette.setColor(QPalette::Text, Qt::black);
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

class TestFontModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void systemListSkipsPrivateAndSorts();
    void fixedListFiltersAndSortsByCodeUnits();
    void setFamiliesKeepsNamesAndDropsBlank();
    void rolesAndIndexOf();
    void repeatedRequestsMoveToFront();
    void cancelKeepsPlaceholders();
    void rowDrawsPlaceholderThenOwnGlyphs();
    void tallSampleScalesToRow();
    void destroyingEndsSleepingWorker();
    void hoverColoursCountCalls();
    void fontconfigNamesByLanguage();
};

void TestFontModel::initTestCase()
{
    // Installed before any model exists, so every list in this class is named and sorted with it.
    CoFontNameCache::setNameSource(&fixedNames);
    // The default font differs from the sampled family, so placeholder and sample differ.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    if (!QFontDatabase().families().contains(QStringLiteral("DejaVu Sans")))
        QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
}

// Runs on the real installed fonts, so it checks rules instead of a fixed list.
void TestFontModel::systemListSkipsPrivateAndSorts()
{
    CoFontModel model;
    model.loadSystemFonts();
    QVERIFY(model.rowCount() > 0);
    QVERIFY(model.indexOf(QStringLiteral("DejaVu Sans")).isValid());
    QString previous;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString family = model.index(i).data(Qt::UserRole).toString();
        const QString display = model.index(i).data(Qt::DisplayRole).toString();
        QVERIFY2(!family.startsWith('.') && !family.startsWith('='), qPrintable(family));
        // Rows are ordered by the displayed name, not the family. Written as "not less" so that
        // two equal names in a row are allowed.
        QVERIFY2(!(display < previous), qPrintable(display));
        previous = display;
    }
}

void TestFontModel::fixedListFiltersAndSortsByCodeUnits()
{
    CoFontModel model;
    // The two names starting with '.' and '=' go. The rest sort by display name and code unit, so
    // capitals come first: Empty, Zeta, alpha, b-local, zeta.
    model.loadFontFamilies({".Hidden", "zeta", "=alias", "Zeta", "Local B", "alpha", "Empty"});
    // "Local B" shows as "b-local"; "Empty" has an empty local name and keeps its own.
    QCOMPARE(families(model), (QStringList{"Empty", "Zeta", "alpha", "Local B", "zeta"}));
}

void TestFontModel::setFamiliesKeepsNamesAndDropsBlank()
{
    CoFontModel model;
    // Unlike loadFontFamilies, this keeps the given order, the surrounding spaces and a leading
    // dot; only the two blank names are dropped, so five become three.
    model.setFamilies({" padded ", "", "   ", ".dot", "B"});
    QCOMPARE(families(model), (QStringList{" padded ", ".dot", "B"}));
}

void TestFontModel::rolesAndIndexOf()
{
    CoFontModel model;
    model.setFamilies({"DejaVu Serif", "DejaVu Sans"});
    const QModelIndex serif = model.indexOf(QStringLiteral("DejaVu Serif"));
    QVERIFY(serif.isValid());
    QCOMPARE(serif.data(Qt::UserRole).toString(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(serif.data(Qt::DisplayRole).toString(), QStringLiteral("Serif Local"));
    QVERIFY(!serif.data(Qt::ToolTipRole).isValid());
    // The lookup is case sensitive.
    QVERIFY(!model.indexOf(QStringLiteral("dejavu serif")).isValid());
    // Row 5 does not exist in a list of two, so index() gives an invalid index and data() must
    // answer it with an empty variant.
    QVERIFY(!model.data(model.index(5, 0), Qt::DisplayRole).isValid());
    QCOMPARE(CoFontNameCache::displayName(QStringLiteral("Unknown")), QStringLiteral("Unknown"));
}

void TestFontModel::repeatedRequestsMoveToFront()
{
    CoFontPathCache cache;
    // Holding the cache keeps requests in the queue, where their order can be read.
    cache.setHeld(true);
    cache.request("A", "A");
    cache.request("B", "B");
    cache.request("A", "A");
    // The second request for A moves it to the front instead of adding it twice. The star marks
    // entries made by request().
    QCOMPARE(cache.queuedRequests(), (QStringList{"A*", "B*"}));
    (void)cache.path("B", "B");
    (void)cache.path("A", "A");
    (void)cache.path("B", "B");
    // Entries made by path() have no star and stand before all starred ones. The calls B, A, B
    // leave B in front of A.
    QCOMPARE(cache.queuedRequests(), (QStringList{"B", "A", "A*", "B*"}));
}

void TestFontModel::cancelKeepsPlaceholders()
{
    CoFontPathCache cache;
    cache.setHeld(true);
    cache.request("A", "A");
    (void)cache.path("B", "B");
    (void)cache.path("A", "A");
    cache.cancelAllRequest();
    // A was queued both ways: cancelling drops its plain entry along with B and keeps only the
    // starred one.
    QCOMPARE(cache.queuedRequests(), QStringList{"A*"});
}

void TestFontModel::rowDrawsPlaceholderThenOwnGlyphs()
{
    // Neither the model nor the delegate is handed a cache, so the test has to watch the shared
    // instance.
    CoFontPathCache* cache = CoFontPathCache::instance();
    CoFontModel model;
    QSignalSpy rowUpdated(&model, &CoFontModel::rowUpdated);
    model.setFamilies({"DejaVu Sans"});
    QTRY_VERIFY_WITH_TIMEOUT(cache->hasPlaceholder("DejaVu Sans"), 5000);
    // Listing a family makes only its placeholder; its own sample must wait until the row is
    // painted.
    QVERIFY(!cache->hasFontSample("DejaVu Sans"));

    QFont own(QStringLiteral("DejaVu Sans"));
    own.setPixelSize(16);
    QFont fallback;
    fallback.setPixelSize(16);
    const QRectF ownBounds = CoFontPathCache::makeSample(own, "iiiiiiii Sans").boundingRect();
    const QRectF placeholderBounds = CoFontPathCache::makeSample(fallback, "iiiiiiii Sans").boundingRect();
    // A precondition for the rest: the two widths must be over 20 pixels apart, or the checks
    // below, with their slack of 2, could not tell which text was drawn.
    QVERIFY2(qAbs(ownBounds.width() - placeholderBounds.width()) > 20, qPrintable(QStringLiteral("%1 %2 %3").arg(ownBounds.width()).arg(placeholderBounds.width()).arg(QFontInfo(fallback).family())));

    CoFontTreeViewDelegate delegate;
    // Attached before the first paint, because that paint asks for the sample and a later spy
    // could miss the signal.
    QSignalSpy cached(cache, &CoFontPathCache::cached);
    const QModelIndex index = model.indexOf("DejaVu Sans");
    const QPair<int, int> first = inkExtent(paintRow(delegate, index));
    // The first paint must show the placeholder.
    QVERIFY2(qAbs(first.second - first.first + 1 - placeholderBounds.width()) <= 2,
             qPrintable(QStringLiteral("%1 %2").arg(first.second - first.first).arg(placeholderBounds.width())));

    QTRY_VERIFY_WITH_TIMEOUT(cached.count() >= 1, 5000);
    QCOMPARE(cached.last().at(0).toString(), QStringLiteral("DejaVu Sans"));
    QTRY_VERIFY_WITH_TIMEOUT(rowUpdated.count() >= 1, 5000);
    // The model passes the cache's news on as the index of the row to repaint.
    QCOMPARE(rowUpdated.last().at(0).value<QModelIndex>(), index);

    const QPair<int, int> second = inkExtent(paintRow(delegate, index));
    // The sample starts exactly 4 pixels from the row's left edge.
    QCOMPARE(second.first, 4);
    QVERIFY2(qAbs(second.second - second.first + 1 - ownBounds.width()) <= 2,
             qPrintable(QStringLiteral("%1 %2").arg(second.second - second.first).arg(ownBounds.width())));
    QVERIFY(!cache->queuedRequests().contains("DejaVu Sans"));
}

void TestFontModel::tallSampleScalesToRow()
{
    // A display name of two lines' height is drawn at the row's height; the ink stays inside.
    CoFontModel model;
    model.setFamilies({"DejaVu Sans"});
    CoFontTreeViewDelegate delegate;
    // Only 8 pixels high, less than the sample's own height, so the delegate has to shrink it.
    QImage image(400, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        option.palette.setColor(QPalette::Text, Qt::black);
        delegate.paint(&painter, option, model.indexOf("DejaVu Sans"));
    }
    const QPair<int, int> ink = inkExtent(image);
    QVERIFY(ink.second > ink.first);
    // Scaled to a height of 8 the sample is about half as wide as at its own size.
    QFont own(QStringLiteral("DejaVu Sans"));
    own.setPixelSize(16);
    const QRectF bounds = CoFontPathCache::makeSample(own, "iiiiiiii Sans").boundingRect();
    // Width must shrink with height: a sample of 100 by 16 would be limited to 100 * 8 / 16 + 3 =
    // 53 pixels.
    QVERIFY(ink.second - ink.first < bounds.width() * 8 / bounds.height() + 3);
}

void TestFontModel::destroyingEndsSleepingWorker()
{
    auto cache = std::make_unique<CoFontPathCache>();
    QSignalSpy finished(cache.get(), &QThread::finished);
    cache->request("A", "A");
    // Waits until the worker has finished its work and gone to sleep, so that destruction meets a
    // thread that must first be woken.
    QTRY_VERIFY_WITH_TIMEOUT(cache->hasPlaceholder("A") && cache->isSleeping(), 5000);
    cache.reset();
    // The count is read without running the event loop, so the destructor itself has to end the
    // thread before it returns. The spy records directly in the emitting thread.
    QCOMPARE(finished.count(), 1);
}

void TestFontModel::hoverColoursCountCalls()
{
    // Only both colours set (two calls) replace the palette's highlight under the pointer.
    CoFontModel model;
    model.setFamilies({"DejaVu Sans"});
    CoFontTreeViewDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 24);
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    option.palette.setColor(QPalette::Highlight, Qt::blue);
    // Paints a fresh row with the same option each time and reads pixel (1, 1), which is
    // background because the text starts further right.
    auto cornerOf = [&]() {
        QImage image(200, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.indexOf("DejaVu Sans"));
        painter.end();
        return QColor(image.pixel(1, 1));
    };
    delegate.setHoverColor(Qt::red);
    QCOMPARE(cornerOf(), QColor(Qt::blue));
    // The same colour as before, so the change from blue to red comes from the number of calls and
    // not from a new value.
    delegate.setHoverColor(Qt::red);
    QCOMPARE(cornerOf(), QColor(Qt::red));
}

void TestFontModel::fontconfigNamesByLanguage()
{
    // In an English locale every family's local name is its English one.
    const QHash<QString, QString> english = fontconfigLocalizedNames(QStringLiteral("en_US.UTF-8"));
    QCOMPARE(english.value(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    // Looks only at entries that exist; the check above already rules out an empty table.
    for (auto it = english.constBegin(); it != english.constEnd(); ++it)
        QCOMPARE(it.value(), it.key());
    QVERIFY(fontconfigLocalizedNames(QStringLiteral("C")).isEmpty());
    // Without a name in that language a family has no entry.
    QVERIFY(!fontconfigLocalizedNames(QStringLiteral("xx_XX")).contains(QStringLiteral("DejaVu Sans")));
}

QTEST_MAIN(TestFontModel)
#include "tst_fontmodel.moc"
