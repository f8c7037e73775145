/*
 * Checks the shared base classes of an icon strip: the drag data the model builds for one or
 * several rows, the cell size the delegate stores and announces, and the way the view passes
 * settings on to the delegate and the model. RowModel supplies the rows the base model reads
 * through data(), and two small delegates differ in whether they override cellSize(). Slots with a
 * partner ending in _data run once per row of its table. The tests build their own model, delegate
 * and view, so they do not depend on each other's order.
 */
#include "browser/strip/HIconListItemDelegate.h"
#include "browser/strip/HIconListModel.h"
#include "browser/strip/HIconListView.h"

#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The least strip model: rows of (name, path, drag data).
class RowModel : public HIconListModel {
public:
    // The type held in drag decides what a drag carries: an image, a string that leads to the
    // file's URL, or something else that gives nothing.
    struct Row {
        QString name;
        QString path;
        QVariant drag;
    };
    // Tests fill this directly and no model signals are sent, so the rows are set before indexes
    // are made.
    QList<Row> rows;

    // A flat list: a real row has no children, so a valid parent gives 0.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The root index and rows past the end read as an empty variant.
        if (!index.isValid() || index.row() >= rows.size())
            return QVariant();
        const Row& r = rows.at(index.row());
        switch (role) {
        case FileNameRole:
            return r.name;
        case FilePathRole:
            return r.path;
        case DragDataRole:
            return r.drag;
        default:
            return QVariant();
        }
    }
    // The editing calls below do nothing and report failure or zero items, as these tests only
    // read from the model.
    void clear() override {}
    void moveRows(int, int, int) override {}
    bool acceptsMimeData(const QMimeData*) const override { return false; }
    int insertMimeData(const QMimeData*, int, int*, int*) override { return 0; }
    int insertFiles(const QStringList&, int, int*, int*) override { return 0; }
    int duplicateItems(const QModelIndexList&, int*, int*) override { return 0; }
};

// A delegate whose cells follow the caption height, as the animation strip's does.
class CaptionDelegate : public HIconListItemDelegate {
public:
    using HIconListItemDelegate::HIconListItemDelegate;
    // With a caption 18 high the cell is 98 + 18 = 116 high; with a null caption rectangle it is
    // 98.
    QSize cellSize() const override { return QSize(120, 98 + textRect().height()); }
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

// Keeps the inherited cellSize(), so the tests see the size stored by setCellSize().
class PlainDelegate : public HIconListItemDelegate {
public:
    using HIconListItemDelegate::HIconListItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

QImage picture()
{
    // A new QImage has undefined pixels, so it must be filled before a test compares its colour.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

class TestStripBases : public QObject {
    Q_OBJECT

private slots:
    void oneItemDrag_data();
    void oneItemDrag();
    void severalItemsDrag_data();
    void severalItemsDrag();
    void rootIndexHasNoDragFlag();
    void cellSizeSignals();
    void sizeHintFollowsTheVirtualCellSize();
    void viewHandsCellSizeAndBrushes();
};

void TestStripBases::oneItemDrag_data()
{
    // The values in the rows below must follow this column order. A plain string literal is taken
    // as a QString, which is why the file name bytes are wrapped in QByteArray.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("drag");
    QTest::addColumn<bool>("image");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("image with a name") << "a.png" << "/x/a.png" << QVariant(picture()) << true << QByteArray("a.png") << QList<QUrl>();
    QTest::newRow("image without a name carries only the image")
            << "" << "/x/a.png" << QVariant(picture()) << true << QByteArray() << QList<QUrl>();
    // The drag string differs from the path, which shows that the URL comes from the path role.
    // The space in the name checks that the path is treated as a local file and not parsed as URL
    // text.
    QTest::newRow("path string gives its file URL")
            << "a.png" << "/x/a b.png" << QVariant(QStringLiteral("ignored")) << false << QByteArray()
            << QList<QUrl>{QUrl::fromLocalFile("/x/a b.png")};
    QTest::newRow("path string with an empty path gives nothing")
            << "a.png" << "" << QVariant(QStringLiteral("x")) << false << QByteArray() << QList<QUrl>();
    QTest::newRow("other drag data gives nothing") << "a.png" << "/x/a.png" << QVariant(5) << false << QByteArray() << QList<QUrl>();
}

void TestStripBases::oneItemDrag()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QVariant, drag);
    QFETCH(bool, image);
    QFETCH(QByteArray, fileName);
    QFETCH(QList<QUrl>, urls);
    RowModel model;
    model.rows = {{name, path, drag}};
    // The caller owns the object that mimeData() returns.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0)}));
    QVERIFY(data);
    QCOMPARE(data->hasImage(), image);
    // The pixel is read just for rows that expect an image; without one the cast gives a null
    // image.
    if (image)
        QCOMPARE(qvariant_cast<QImage>(data->imageData()).pixelColor(0, 0), QColor(Qt::red));
    // data() gives empty bytes for a missing format as well, so hasFormat() is needed to tell a
    // missing name from an empty one.
    QCOMPARE(data->data("application/x-duskmeadow-filename"), fileName);
    QCOMPARE(data->hasFormat("application/x-duskmeadow-filename"), !fileName.isEmpty());
    QCOMPARE(data->urls(), urls);
    QCOMPARE(data->hasFormat("text/uri-list"), !urls.isEmpty());
}

void TestStripBases::severalItemsDrag_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QList<QUrl>>("urls");
    // The empty path is skipped and the other two keep their order.
    QTest::newRow("three with one empty path carry two")
            << QStringList{"/p/1.jpg", "", "/p/3.jpg"} << QList<QUrl>{QUrl::fromLocalFile("/p/1.jpg"), QUrl::fromLocalFile("/p/3.jpg")};
    QTest::newRow("no paths carry no URL list") << QStringList{"", ""} << QList<QUrl>();
    // An empty selection must still give a QMimeData object, since the test reads through the
    // pointer.
    QTest::newRow("none selected") << QStringList{} << QList<QUrl>();
}

void TestStripBases::severalItemsDrag()
{
    QFETCH(QStringList, paths);
    QFETCH(QList<QUrl>, urls);
    RowModel model;
    QModelIndexList indexes;
    // The rows all hold an image, so the check at the end proves that a drag of several rows
    // offers URLs and not pictures.
    for (const QString& p : paths)
        model.rows.append({QStringLiteral("n"), p, QVariant(picture())});
    // Indexes are made after the rows exist, because an index past rowCount() would not be valid.
    for (int i = 0; i < paths.size(); ++i)
        indexes << model.index(i, 0);
    std::unique_ptr<QMimeData> data(model.mimeData(indexes));
    QCOMPARE(data->urls(), urls);
    QCOMPARE(data->hasFormat("text/uri-list"), !urls.isEmpty());
    QVERIFY(!data->hasImage());
}

void TestStripBases::rootIndexHasNoDragFlag()
{
    RowModel model;
    model.rows = {{"a", "/a", QVariant()}};
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDragEnabled));
    // The row has no drag data, yet it is expected to be draggable: the flag depends on the index
    // and not on the data.
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
}

void TestStripBases::cellSizeSignals()
{
    PlainDelegate delegate(nullptr);
    QCOMPARE(delegate.cellSize(), QSize(100, 100));
    QVERIFY(!delegate.cellFill());
    QVERIFY(delegate.textRect().isNull());
    // The count runs on through the whole test, so the steps below depend on their order.
    QSignalSpy spy(&delegate, &HIconListItemDelegate::cellSizeChanged);
    // Setting the fill to the value it already has sends nothing.
    delegate.setCellFill(false);
    QCOMPARE(spy.count(), 0);
    // Unlike the fill, setting the same size again does send the signal.
    delegate.setCellSize(QSize(100, 100));
    QCOMPARE(spy.count(), 1);
    delegate.setCellFill(true);
    QCOMPARE(spy.count(), 2);
    // The signal carries both values, so a change of fill also repeats the size.
    QCOMPARE(spy.last().at(0).toSize(), QSize(100, 100));
    QCOMPARE(spy.last().at(1).toBool(), true);
    // The caption rectangle is stored without a cell size signal.
    delegate.setTextRect(QRect(0, 98, 120, 20));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(delegate.textRect(), QRect(0, 98, 120, 20));
}

void TestStripBases::sizeHintFollowsTheVirtualCellSize()
{
    CaptionDelegate delegate(nullptr);
    delegate.setTextRect(QRect(0, 98, 120, 18));
    RowModel model;
    model.rows = {{"a", "/a", QVariant()}};
    // The width of 120 and height of 98 + 18 come from the override; a hint taken from the stored
    // size would give 100 by 100.
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(120, 116));
    // The hint does not need a valid row.
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(120, 116));
}

void TestStripBases::viewHandsCellSizeAndBrushes()
{
    HIconListView view;
    // The view owns the delegate as its parent; setItemDelegate() does not take ownership.
    auto* delegate = new PlainDelegate(&view);
    RowModel model;
    view.setItemDelegate(delegate);
    view.setModel(&model);
    delegate->setCellSize(QSize(80, 60));
    delegate->setCellFill(true);
    // The delegate works in logical pixels and the model in device pixels: at a ratio of 1.5, 80
    // by 60 becomes 120 by 90.
    const double ratio = view.devicePixelRatioF();
    QCOMPARE(model.cellSize(), QSize(qRound(80 * ratio), qRound(60 * ratio)));
    QVERIFY(model.cellFill());
    // The brushes are set by property name, as a style sheet does. A name the view does not
    // declare would just create a dynamic property, so the result is read from the delegate.
    view.setProperty("itemBorder", QBrush(QColor(1, 2, 3)));
    view.setProperty("itemMenuSelectionBackground", QBrush(QColor(4, 5, 6)));
    QCOMPARE(delegate->itemBorder().color(), QColor(1, 2, 3));
    QCOMPARE(delegate->itemMenuSelectionBackground().color(), QColor(4, 5, 6));
    // The untouched brushes keep their defaults.
    QCOMPARE(delegate->itemSelectionBorder().color(), QColor(145, 176, 225));
    QCOMPARE(delegate->itemMenuBackground().color().alpha(), 0);
}

QTEST_MAIN(TestStripBases)
#include "tst_stripbases.moc"
