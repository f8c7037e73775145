/*
 * Checks the sticker picker from the category file on disk up to the object placed on the canvas.
 * A click in the category column switches the list, a click in the list sets the selection and the
 * name label, and ok, cancel or a double click closes the popup with or without a path. The image
 * frame waits inside its call while the popup is open, so the tests queue the user's action with a
 * zero timer before calling it. Apart from one test that writes its own folder, expected names and
 * order come from the resource bundle, which initTestCase registers first.
 */
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectStickerListPopup.h"
#include "editor/objectpanels/EditorObjectStickerListPopupPrivate.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace EditorObjectStickerListPopupPrivate;

// The sticker picker on the stickers of the resource bundle.
namespace {

// Names in cell order, which is the order the list shows them in.
QStringList names(const ListWidget* list)
{
    QStringList out;
    for (const StickerCell& cell : list->cells())
        out << cell.name;
    return out;
}

// An unknown name gives (-1, -1), a point outside the widget, so a click there selects nothing and
// the check after it fails instead of hitting a wrong cell.
QPoint centreOf(const ListWidget* list, const QString& name)
{
    for (const StickerCell& cell : list->cells())
        if (cell.name == name)
            return cell.cellRect.center();
    return QPoint(-1, -1);
}

} // namespace

// The tables below mirror the bundle's categories, names and prefixes; adding a sticker or
// category there changes the expected orders, heights and counts here.
class TestStickerPicker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a build without the bundle reports no
        // false failures.
        if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
            QSKIP("the resource bundle is not built");
    }

    void prefixRanksInAFolderOfOurOwn_data()
    {
        QTest::addColumn<QString>("prefixes");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("already in prefix order") << "a,b" << QStringList{"a1", "a2", "b1", "c3"};
        // b1 has rank 0, a1 and a2 share rank 1 and stay in name order, and c3 matches no prefix
        // and goes last.
        QTest::newRow("b before a") << "b,a" << QStringList{"b1", "a1", "a2", "c3"};
        QTest::newRow("upper-case prefix") << "B" << QStringList{"b1", "a1", "a2", "c3"};
        QTest::newRow("no prefixes") << "" << QStringList{"a1", "a2", "b1", "c3"};
    }

    void prefixRanksInAFolderOfOurOwn()
    {
        QFETCH(QString, prefixes);
        QFETCH(QStringList, order);
        // The folder and its files are deleted when dir goes out of scope, also after a failed
        // check.
        QTemporaryDir dir;
        const QString root = dir.path() + "/res/stickers";
        QDir().mkpath(root + "/one");
        QDir().mkpath(root + "/one/sub");
        // Each entry tests one rule: A1 the lower-casing, notes.txt the suffix filter, and
        // sub/a0.svg the depth, since it would sort first if subfolders were read. The .webp holds
        // SVG text, so listing must go by name and not by content.
        for (const char* name : {"one/c3.svg", "one/a2.webp", "one/b1.svg", "one/A1.svg", "one/notes.txt", "one/sub/a0.svg"}) {
            QFile file(root + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
        }
        QFile ini(root + "/category.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[mine]\nfolder=one,missing\nprefix=%1\n").arg(prefixes).toUtf8());
        // Closing flushes the buffered text to disk; the list would otherwise read an empty or
        // partial file, as ini stays in scope until the end.
        ini.close();
        setExternalResourcePath(dir.path());
        ListWidget list;
        list.loadStickers();
        // The path is global, so it is put back before the first check: a failing QCOMPARE returns
        // at once and would leave later tests on the temporary folder.
        setExternalResourcePath(QString());
        // The bundle has five categories, so a count of one shows that the external file replaces
        // the bundled one and is not merged with it.
        QCOMPARE(list.categories().size(), 1);
        // Files directly in the folder, .svg and .webp only, names lower-cased; a missing folder adds none.
        QCOMPARE(names(&list), order);
    }

    void categoriesAndColumn()
    {
        EditorObjectStickerListPopup popup;
        CategoryWidget* column = popup.categoryWidget();
        QCOMPARE(column->entries().size(), 5);
        QCOMPARE(column->entries().first().categoryId, QStringLiteral("hearts"));
        // Five categories: three rows of 72 pixels, the fifth alone on the last row.
        QCOMPARE(column->height(), 216);
        // Two cells share a row: index 4 is row 2, column 0, hence (0, 144), and index 3 is row 1,
        // column 1, hence (72, 72).
        QCOMPARE(column->cellRect(4), QRect(0, 144, 72, 72));
        QCOMPARE(column->cellRect(3), QRect(72, 72, 72, 72));
        QVERIFY(!column->entries().first().icon.isNull());
        QVERIFY(!column->entries().first().categoryBackground.isEmpty());
        // A category without background leaves the wrapper without picture.
        QVERIFY(column->entries().at(4).categoryBackground.isEmpty());
        QCOMPARE(popup.listWidget()->currentCategory(), 0);
        QVERIFY(!popup.wrapperFrame()->picture().isNull());

        // The spy is attached after construction, so the category chosen at start-up is not
        // counted.
        QSignalSpy chosen(column, &CategoryWidget::categorySelected);
        QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(4).center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("arrows"));
        QCOMPARE(popup.listWidget()->currentCategory(), 4);
        QVERIFY(popup.wrapperFrame()->picture().isNull());
        // A press on the current cell announces nothing.
        QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(4).center());
        QCOMPARE(chosen.size(), 1);
    }

    void orderAndLayout_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("height");
        // Prefix rank first, name order inside a rank, unprefixed names last.
        QTest::newRow("prefixes red, pink, purple")
            << "hearts"
            << QStringList{"red-heart.big", "red-heart.outline", "pink-heart", "pink-heart.outline", "purple-heart",
                           "blue-heart.outline", "gold-heart"}
            << 172;
        // Plain name order would put badge-hot before badge-new.
        QTest::newRow("prefixes reorder the names")
            << "badges" << QStringList{"badge-new", "badge-hot", "badge-ok", "badge-top"} << 88;
        // The second folder's names sort first, but the folders keep their order.
        QTest::newRow("two folders") << "weather" << QStringList{"moon", "sun", "cloud", "cloud-dark", "raindrop"}
                                     << 88;
        QTest::newRow("no prefixes: name order")
            << "arrows" << QStringList{"arrow-curve", "arrow-down", "arrow-left", "arrow-right", "arrow-up"} << 88;
        QTest::newRow("unknown category changes nothing")
            << "nothing-here"
            << QStringList{"red-heart.big", "red-heart.outline", "pink-heart", "pink-heart.outline", "purple-heart",
                           "blue-heart.outline", "gold-heart"}
            << 172;
    }

    void orderAndLayout()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, order);
        QFETCH(int, height);
        ListWidget list;
        list.loadStickers();
        // loadStickers already shows the first category, hearts; an unknown name must leave that
        // list in place and not empty it.
        list.setCategory(category);
        QCOMPARE(names(&list), order);
        QCOMPARE(list.height(), height);
        // Only lists with a second row have an index 5; reading it from a shorter list would be
        // out of range.
        if (order.size() > 5) {
            // The sixth sticker opens the second row.
            QCOMPARE(list.cells().at(5).cellRect, QRect(4, 88, 80, 80));
            // The picture sits 8 pixels inside its cell on each side: 4 + 8 = 12, 88 + 8 = 96, and
            // 80 - 16 = 64.
            QCOMPARE(list.cells().at(5).imageRect, QRect(12, 96, 64, 64));
            QCOMPARE(list.cells().at(4).cellRect, QRect(340, 4, 80, 80));
        }
    }

    void emptyList()
    {
        ListWidget list;
        // No stickers are loaded, so only the two margins of 4 remain.
        QCOMPARE(list.height(), 8);
        QSignalSpy selected(&list, &ListWidget::stickerSelected);
        QSignalSpy changed(&list, &ListWidget::stickerChanged);
        // The point lies inside the 8-pixel-high widget, so the press is delivered and has to cope
        // with finding no cell.
        QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, 6));
        QCOMPARE(changed.size(), 0);
        list.accept();
        // Accepting without a selection still announces once, with an empty path, so a listener
        // can tell that the picker is done.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toString(), QString());
        QCOMPARE(list.displayNamePattern(), QString());
    }

    void displayNames_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("sticker");
        QTest::addColumn<QString>("label");
        QTest::newRow("capture with dot and dash") << 0 << "red-heart.big" << "Red heart big";
        QTest::newRow("capture of a part") << 1 << "star-blue.six" << "Blue";
        QTest::newRow("no displayname key") << 4 << "arrow-up" << "";
    }

    void displayNames()
    {
        QFETCH(int, category);
        QFETCH(QString, sticker);
        QFETCH(QString, label);
        EditorObjectStickerListPopup popup;
        CategoryWidget* column = popup.categoryWidget();
        // Category 0 is already current, and a press on the current cell announces nothing.
        if (category != 0)
            QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(category).center());
        ListWidget* list = popup.listWidget();
        QSignalSpy changed(list, &ListWidget::stickerChanged);
        QTest::mouseClick(list, Qt::LeftButton, {}, centreOf(list, sticker));
        QCOMPARE(changed.size(), 1);
        // completeBaseName cuts at the last dot only: red-heart.big.svg gives red-heart.big, where
        // baseName would give red-heart.
        QCOMPARE(QFileInfo(changed.first().first().toString()).completeBaseName(), sticker);
        QCOMPARE(popup.nameLabel()->text(), label);
    }

    void selectionPerCategory()
    {
        EditorObjectStickerListPopup popup;
        CategoryWidget* column = popup.categoryWidget();
        ListWidget* list = popup.listWidget();
        QTest::mouseClick(list, Qt::LeftButton, {}, centreOf(list, "pink-heart"));
        QCOMPARE(popup.nameLabel()->text(), QStringLiteral("Pink heart"));
        QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(1).center());
        QCOMPARE(list->selection(), -1);
        QCOMPARE(popup.nameLabel()->text(), QString());
        QTest::mouseClick(list, Qt::LeftButton, {}, centreOf(list, "star-gold"));
        QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(0).center());
        // Index 2 is pink-heart, behind the two red hearts. Each category keeps its own selection
        // while the other one is shown.
        QCOMPARE(list->selection(), 2);
        QCOMPARE(popup.nameLabel()->text(), QStringLiteral("Pink heart"));
        QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(1).center());
        QCOMPARE(QFileInfo(list->selectedPath()).completeBaseName(), QStringLiteral("star-gold"));
        list->reject();
        // Rejecting clears the remembered selection too, so star-gold does not come back.
        QCOMPARE(list->selection(), -1);
    }

    void thumbnailsArePainted()
    {
        EditorObjectStickerListPopup popup;
        ListWidget* list = popup.listWidget();
        // The widget is not shown and gets no layout, so it is given its full size by hand;
        // otherwise the first cell might lie outside the grabbed picture.
        list->resize(list->sizeHint());
        const QRect image = list->cells().first().imageRect;
        // The loader answers from its thread; the red heart shows once it is in.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage shot = list->grab().toImage();
                const QColor c = shot.pixelColor(image.center());
                return c.red() > 200 && c.green() < 90 && c.blue() < 100;
            }(),
            5000);
    }

    void okCancelAndDoubleClick()
    {
        EditorObjectStickerListPopup popup;
        ListWidget* list = popup.listWidget();
        // The buttons are found by object name, so renaming them in the popup breaks this lookup.
        auto* ok = popup.findChild<CoIconButton*>(QStringLiteral("ok"));
        auto* cancel = popup.findChild<CoIconButton*>(QStringLiteral("cancel"));
        QVERIFY(ok && cancel);
        QSignalSpy closed(&popup, &CoPopup::closed);

        // "ok" without a selection closes with nothing chosen.
        popup.show();
        ok->click();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(popup.sticker(), QString());

        popup.show();
        popup.clearSticker();
        QTest::mouseClick(list, Qt::LeftButton, {}, centreOf(list, "gold-heart"));
        cancel->click();
        QCOMPARE(closed.size(), 2);
        // The click on gold-heart selected it in the list, but only accepting hands a path to the
        // popup.
        QCOMPARE(popup.sticker(), QString());

        popup.show();
        QTest::mouseDClick(list, Qt::LeftButton, {}, centreOf(list, "purple-heart"));
        // The close after a double click comes through the event loop, so the count is still 2
        // right after the event and reaches 3 a little later.
        QCOMPARE(closed.size(), 2);
        QTRY_COMPARE(closed.size(), 3);
        QCOMPARE(QFileInfo(popup.sticker()).fileName(), QStringLiteral("purple-heart.svg"));
    }

    void imageFrameAddsTheChosenSticker()
    {
        GraphicsScene scene;
        GraphicsView view(nullptr);
        view.setScene(&scene);
        scene.setSceneRect(0, 0, 1000, 800);
        auto* layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        layer->setImageRect(QRectF(0, 0, 1000, 800));
        QWidget window;
        auto* frame = new EditorObjectImagePropFrame(QStringLiteral("Editor"), nullptr, &window, false);
        // Declared after window, so it is destroyed first and takes itself out of its parent; in
        // the other order the parent would delete a stack object.
        QWidget anchor(&window);

        // The picker is cancelled: nothing is added.
        QTimer::singleShot(0, [frame] { frame->stickerPopup()->reject(); });
        QVERIFY(!frame->addStickerObject(layer, &anchor, Qt::AlignBottom, Qt::AlignTop));
        QCOMPARE(layer->objectItems(false).size(), 0);
        EditorObjectStickerListPopup* picker = frame->stickerPopup();
        QVERIFY(picker);
        // The picker belongs to the window and not to the frame, so it outlives the frame that is
        // deleted further down.
        QCOMPARE(picker->parentWidget(), &window);
        QVERIFY(!picker->isVisible());

        // A double-clicked sticker becomes a vector object a quarter of the canvas wide, centred.
        QTimer::singleShot(0, [picker] {
            ListWidget* list = picker->listWidget();
            QTest::mouseDClick(list, Qt::LeftButton, {}, centreOf(list, "red-heart.big"));
        });
        EditorObjectImageItem* item = frame->addStickerObject(layer, &anchor, Qt::AlignBottom, Qt::AlignTop);
        QVERIFY(item);
        QCOMPARE(frame->stickerPopup(), picker);
        QCOMPARE(layer->objectItems(false), QList<EditorObjectItem*>{item});
        QCOMPARE(QFileInfo(item->sticker()).fileName(), QStringLiteral("red-heart.big.svg"));
        QCOMPARE(item->mode(), 1);
        QRectF visible = view.visualRect();
        // A view without a visible area falls back to the layer. With 1000 by 800 the limits are
        // 250 and 200, so side is 200 and the rect runs from -100 to 100.
        if (visible.isEmpty())
            visible = layer->imageRect();
        // The square sticker is scaled up (or down) to fit a quarter of the visible width and height.
        const int side = std::min(int(visible.width() * 0.25), int(visible.height() * 0.25));
        QCOMPARE(item->rect(), QRectF(-(side / 2), -(side / 2), side, side));
        QCOMPARE(item->pos(), visible.center());

        // The frame goes away while its picker is open: nothing is added, nothing crashes.
        QTimer::singleShot(0, [frame, picker] {
            delete frame;
            picker->close();
        });
        EditorObjectImageItem* none = nullptr;
        {
            // The frame is destroyed inside its own member call, so that call must return null
            // without using its members. The guard is made beforehand, as the raw pointer is
            // dangling afterwards.
            QPointer<EditorObjectImagePropFrame> guard(frame);
            none = frame->addStickerObject(layer, &anchor, Qt::AlignBottom, Qt::AlignTop);
            QVERIFY(!guard);
        }
        QVERIFY(!none);
        QCOMPARE(layer->objectItems(false).size(), 1);
    }
};

QTEST_MAIN(TestStickerPicker)
#include "tst_stickerpicker.moc"
