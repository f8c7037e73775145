/*
 * Checks the overlay chooser: how it turns resource folders into six categories of lists, how a
 * selection finds its category, and how the delegate draws each kind of thumbnail. Every test
 * starts from a small resource tree written afresh to a temporary folder, and the widget is built
 * after the global resource path points there. Pictures load in the background, so tests that look
 * at pixels draw again until the expected colour appears. The last test swaps in the generated
 * assets instead.
 */
#include "TestSupport.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/pageparts/EditorFilmWidget.h"
#include "editor/objectpanels/EditorObjectOverlayListWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Green = qRgb(0, 255, 0);

// True only if the file opened and every byte was accepted. The file is closed when the function
// returns.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool writePicture(const QString& path, QRgb colour, const QSize& size = QSize(8, 8))
{
    // The format is chosen by the suffix when saving. Colours that are compared pixel by pixel are
    // written as PNG, since JPEG may shift them.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path);
}

// A picture whose left half is white and right half black.
bool writeHalves(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image.save(path);
}

// Flattens the categories in their order. The none entry has no name and shows up as an empty
// string, so expected lists begin with "".
QStringList names(const QList<CoImageListCategory>& lists)
{
    QStringList out;
    for (const CoImageListCategory& list : lists)
        for (const CoImageListItem& item : list.items)
            out << item.name;
    return out;
}

} // namespace

class TestOverlayList : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a new folder; resetting the pointer also deletes the folder of the test
        // before.
        m_resources.reset(new QTemporaryDir);
        QVERIFY(m_resources->isValid());
        // Pictures are spread over the two subfolders "free" and "zud", so a list that read only
        // one of them would come out short.
        for (const char* folder : {"mask", "patternmask", "overlay", "oldphoto", "dirt", "texture"})
            for (const char* sub : {"free", "zud"})
                QVERIFY(QDir(m_resources->path()).mkpath(QStringLiteral("res/overlay/%1/%2").arg(folder, sub)));
        QVERIFY(QDir(m_resources->path()).mkpath("res/themes/basic"));
        // The picture drawn for the none entry. Green is used nowhere else in the tree, so it
        // cannot be mistaken for another thumbnail.
        QVERIFY(writePicture(m_resources->path() + "/res/themes/basic/overlay_none.png", Green, QSize(4, 4)));

        const QString mask = folder("mask");
        // A section is one category, and its prefixes decide by file name which files belong to
        // it.
        QVERIFY(writeText(mask + "/category.ini", "[shapes]\ntitle=Shapes\nprefix=circle,heart\n"));
        QVERIFY(writeText(mask + "/free/circle-1.ini", "# plain\n"));
        QVERIFY(writePicture(mask + "/free/circle-1.png", Red));
        QVERIFY(writeText(mask + "/free/heart-1.ini", "# plain\n"));
        // A wide blue bar: rendered with its aspect ratio kept it covers half a square cell.
        QVERIFY(writeText(mask + "/free/heart-1.svg",
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 5\" width=\"10\" height=\"5\">"
                          "<rect width=\"10\" height=\"5\" fill=\"#0000ff\"/></svg>"));

        const QString pattern = folder("patternmask");
        // The scale section comes first: it must not take a colour from the categories after it.
        QVERIFY(writeText(pattern + "/category.ini", "[ThumbnailScale]\ndots= 0.5 \nchecks=abc\n"
                                                     "[basic]\ntitle=Basic\nprefix=dots,checks,plain\n"));
        // A red square in the tile's top-left quarter, transparent elsewhere.
        const QByteArray quarter = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" "
                                   "height=\"10\"><rect width=\"5\" height=\"5\" fill=\"#ff0000\"/></svg>";
        // All three patterns share one drawing, so any difference between their thumbnails comes
        // from the scale alone: 0.5 for dots, none given for plain, and the unreadable "abc" for
        // checks.
        QVERIFY(writeText(pattern + "/free/dots.svg", quarter));
        QVERIFY(writeText(pattern + "/free/plain.svg", quarter));
        QVERIFY(writeText(pattern + "/zud/checks.svg", quarter));

        // Two sections in one folder, to see that files are sorted into separate categories, one
        // from each subfolder.
        QVERIFY(writeText(folder("overlay") + "/category.ini", "[light]\ntitle=Light\nprefix=leak_a\n[dark]\ntitle=Dark\nprefix=shade\n"));
        QVERIFY(writePicture(folder("overlay") + "/free/leak_a-01.png", Red));
        QVERIFY(writePicture(folder("overlay") + "/zud/shade-1.jpg", Blue));
        QVERIFY(writeText(folder("oldphoto") + "/category.ini", "[paper]\nprefix=oldphoto_b\n"));
        QVERIFY(writePicture(folder("oldphoto") + "/free/oldphoto_b-01.png", Red));
        QVERIFY(writeText(folder("dirt") + "/category.ini", "[dust]\nprefix=dirtdust\n"));
        QVERIFY(writePicture(folder("dirt") + "/zud/dirtdust-1.png", qRgba(255, 255, 255, 255)));
        QVERIFY(writeText(folder("texture") + "/category.ini", "[canvas]\nprefix=canvas\n"));
        QVERIFY(writeHalves(folder("texture") + "/free/canvas-1.png", 64, 64));
        // Set once the tree is complete, as the widgets built in the tests read their lists from
        // it.
        setExternalResourcePath(m_resources->path());
    }
    // The path is cleared before the next init() deletes the folder it named.
    void cleanup() { setExternalResourcePath(QString()); }

    void buildsEveryCategoryOnce()
    {
        EditorObjectOverlayListWidget w;
        // The other tests address categories by position: 0 mask, 1 pattern, 2 overlay, 3
        // oldphoto, 4 dirt, 5 texture.
        QCOMPARE(w.categoryCount(), 6);
        // With no translation loaded, translate() hands back the key itself, and the tooltips are
        // compared through the same call.
        const QStringList keys{"mask/masks", "color/patterns", "filter/overlays", "filter/oldphotos",
                               "filter/dirtscratches", "filter/textures"};
        for (int i = 0; i < 6; ++i) {
            QAbstractButton* button = w.buttonGroup()->button(i);
            QVERIFY(button && button->isCheckable());
            QVERIFY(qobject_cast<CoIconButton*>(button));
            QCOMPARE(button->toolTip(),
                     QCoreApplication::translate("EditorObjectOverlayListWidget", keys[i].toUtf8().constData()));
            QVERIFY(w.list(i));
            // A new widget has its first button checked but shows no list yet; that takes a
            // select() or a button click.
            QVERIFY(!w.list(i)->isVisibleTo(&w));
            // Every list begins with the none entry in its first category.
            const CoImageListItem none = w.categoryLists(i).first().items.first();
            QVERIFY(none.filePath.isEmpty() && none.name.isEmpty() && !none.data.isValid());
            QCOMPARE(none.title, QStringLiteral("none"));
            QCOMPARE(none.color, QColor(0xa5acb2));
        }
        QVERIFY(w.buttonGroup()->button(0)->isChecked());
        QCOMPARE(w.currentCategory(), QStringLiteral("mask"));
        QVERIFY(w.controlsArea());
        QVERIFY(w.controlsArea()->children().isEmpty());

        // Masks are their ".ini" files; the others their pictures, titled by the list's rule.
        QCOMPARE(names(w.categoryLists(0)), (QStringList{"", "circle-1", "heart-1"}));
        QCOMPARE(w.categoryLists(0).first().items.at(1).filePath, folder("mask") + "/free/circle-1.ini");
        // The item's data holds the category key, which is what a thumbnail is later drawn by. It
        // is not always the folder name: patterns lie in "patternmask" but go by "pattern".
        QCOMPARE(w.categoryLists(0).first().items.at(1).data.toString(), QStringLiteral("mask"));
        QCOMPARE(w.categoryLists(0).first().name, QStringLiteral("Shapes"));
        const QList<CoImageListCategory> overlays = w.categoryLists(2);
        QCOMPARE(overlays.size(), 2);
        // The file is leak_a-01, so here the underscore becomes a space and the hyphen goes, while
        // shade-1 below keeps its hyphen.
        QCOMPARE(overlays[0].items.at(1).title, QStringLiteral("Leak A01"));
        QCOMPARE(overlays[1].name, QStringLiteral("Dark"));
        QCOMPARE(overlays[1].items.at(0).title, QStringLiteral("Shade-1"));
        // Group colours count from 1: the second category takes colour 2, and the first one takes
        // colour 1.
        QCOMPARE(overlays[1].items.at(0).color, EditorFilmWidget::groupColor(2));
        QCOMPARE(w.categoryLists(3).first().items.at(1).title, QStringLiteral("Oldphoto B01"));
        QCOMPARE(w.categoryLists(4).first().items.at(1).data.toString(), QStringLiteral("dirt"));
    }

    void scaleSectionIsNoCategory()
    {
        EditorObjectOverlayListWidget w;
        const QList<CoImageListCategory> patterns = w.categoryLists(1);
        QCOMPARE(patterns.size(), 1);
        QCOMPARE(patterns.first().name, QStringLiteral("Basic"));
        // The order follows the prefix list, not the alphabet or the folders: checks lies in "zud"
        // yet stands between two files from "free".
        QCOMPARE(names(patterns), (QStringList{"", "dots", "checks", "plain"}));
        QCOMPARE(patterns.first().items.at(1).color, EditorFilmWidget::groupColor(1));
        // The scale is kept as text with the blanks around it removed; turning it into a number is
        // left to patternScale().
        QCOMPARE(w.itemDelegate()->thumbnailScales("pattern").value("dots"), QStringLiteral("0.5"));
    }

    void patternScales_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("scale");
        QTest::newRow("value with blanks") << "free/dots.svg" << 0.5;
        // A missing or unreadable scale falls back to 1, the size of the whole cell.
        QTest::newRow("no value") << "free/plain.svg" << 1.0;
        QTest::newRow("not a number") << "zud/checks.svg" << 1.0;
    }
    void patternScales()
    {
        QFETCH(QString, file);
        QFETCH(double, scale);
        EditorObjectOverlayListWidget w;
        QCOMPARE(w.itemDelegate()->patternScale(folder("patternmask") + "/" + file), scale);
    }

    void selectChoosesTheCategory()
    {
        EditorObjectOverlayListWidget w;
        w.select(QString(), QStringLiteral("texture"));
        QVERIFY(w.buttonGroup()->button(5)->isChecked());
        QCOMPARE(w.currentCategory(), QStringLiteral("texture"));
        // A category without a path means its none entry, which sits at index 0 and has an empty
        // file path.
        QCOMPARE(w.list(5)->currentIndex(), 0);
        QCOMPARE(w.currentFilePath(), QString());
        QCOMPARE(visibleLists(w), QList<int>{5});

        // A path only the dirt list holds finds the dirt category by itself.
        const QString dirt = folder("dirt") + "/zud/dirtdust-1.png";
        // With no category given, the path alone must lead from the texture list to the dirt list,
        // and the texture list must be hidden again.
        w.select(dirt, QString());
        QCOMPARE(w.currentCategory(), QStringLiteral("dirt"));
        QCOMPARE(w.currentFilePath(), dirt);
        QCOMPARE(visibleLists(w), QList<int>{4});

        // An empty path and no category is the first category's none entry.
        w.select(QString(), QString());
        QCOMPARE(w.currentCategory(), QStringLiteral("mask"));
        QCOMPARE(visibleLists(w), QList<int>{0});

        // A path of another category given with its category: that list's none entry.
        w.select(dirt, QStringLiteral("overlay"));
        // The category wins over the path: the file is not in the overlay list, so nothing is
        // chosen there and the widget does not jump to dirt.
        QCOMPARE(w.currentCategory(), QStringLiteral("overlay"));
        QCOMPARE(w.currentFilePath(), QString());
    }

    void unknownCategoryOnlyUpdatesVisibility()
    {
        EditorObjectOverlayListWidget w;
        const QString leak = folder("overlay") + "/free/leak_a-01.png";
        // The choice is made on the list itself and not through the widget, so no category changes
        // and every list stays hidden.
        w.list(2)->setCurrentFilePath(leak);
        QCOMPARE(visibleLists(w), QList<int>{});
        // No category is called "sticker". The checked button and the choice in list 2 stay as
        // they were, and only the list of the checked category becomes visible.
        w.select(leak, QStringLiteral("sticker"));
        QCOMPARE(w.currentCategory(), QStringLiteral("mask"));
        QCOMPARE(w.list(2)->currentFilePath(), leak);
        QCOMPARE(visibleLists(w), QList<int>{0});
    }

    void categoryButtonShowsItsList()
    {
        EditorObjectOverlayListWidget w;
        const QString dots = folder("patternmask") + "/free/dots.svg";
        // The list gets its choice beforehand, because clicking the category button reports
        // whatever that list currently holds.
        w.list(1)->setCurrentFilePath(dots);
        QSignalSpy selected(&w, &EditorObjectOverlayListWidget::fileSelected);
        w.buttonGroup()->button(1)->click();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().at(0).toString(), dots);
        // The flag is false when the signal comes from a category button; a choice in a list
        // passes on its own flag, as the last check shows.
        QCOMPARE(selected.first().at(1).toBool(), false);
        QCOMPARE(w.currentCategory(), QStringLiteral("pattern"));
        QCOMPARE(visibleLists(w), QList<int>{1});
        // Ids the widget did not build are ignored.
        w.onCategoryButtonClicked(6);
        w.onCategoryButtonClicked(-1);
        QCOMPARE(selected.count(), 1);
        // The lists' own choices come through as they are.
        emit w.list(1)->fileSelected(dots, true);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.last().at(1).toBool(), true);
    }

    void shapeColorIsKept()
    {
        EditorObjectOverlayListWidget w;
        QCOMPARE(w.shapeColor(), QColor(Qt::white));
        // setProperty() returns true only for a property the class declares, so this also guards
        // the name that outside code would use.
        QVERIFY(w.setProperty("shapeColor", QColor(Qt::red)));
        QCOMPARE(w.shapeColor(), QColor(Qt::red));
        // The delegate paints the shapes, so the colour has to reach it as well as the widget.
        QCOMPARE(w.itemDelegate()->color(), QColor(Qt::red));
    }

    void thumbnailsByCategory_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("none entry: the empty-item picture") << "" << "" << QPoint(20, 20) << Green;
        QTest::newRow("mask with a png beside it") << "mask/free/circle-1.ini" << "mask" << QPoint(20, 20) << Red;
        // In a 40-pixel cell the bar is drawn 40 by 20. A single one, at the top or centred, would
        // end above y 35, so blue there shows that it repeats.
        QTest::newRow("mask svg kept in aspect, repeated") << "mask/free/heart-1.ini" << "mask" << QPoint(20, 35) << Blue;
        // The tile is 20 pixels wide and centred, so tiles start at -10, 10 and 30. The point (35,
        // 15) falls in the red quarter x 30..40, y 10..20.
        QTest::newRow("pattern at half scale repeats") << "patternmask/free/dots.svg" << "pattern" << QPoint(35, 15)
                                                       << Red;
        // At full size the tile fills the cell and its red quarter is 0..20 both ways. The
        // half-scale pattern is clear at this same point.
        QTest::newRow("pattern at scale 1") << "patternmask/free/plain.svg" << "pattern" << QPoint(5, 5) << Red;
        QTest::newRow("overlay drawn as it is") << "overlay/free/leak_a-01.png" << "overlay" << QPoint(20, 20) << Red;
        QTest::newRow("dirt lifted onto grey") << "dirt/zud/dirtdust-1.png" << "dirt" << QPoint(20, 20)
                                               << qRgb(255, 255, 255);
        // The texture's white left half, magnified: the whole cell is white.
        QTest::newRow("texture corner magnified") << "texture/free/canvas-1.png" << "texture" << QPoint(38, 38)
                                                  << qRgb(255, 255, 255);
    }
    void thumbnailsByCategory()
    {
        QFETCH(QString, file);
        QFETCH(QString, category);
        // The point is picked per row so that a wrong rule gives another colour. For the texture,
        // a plain fit would be black from x 20 on, so white at (38, 38) needs the magnified
        // corner.
        QFETCH(QPoint, at);
        QFETCH(QRgb, colour);
        EditorObjectOverlayListWidget w;
        // An empty name becomes a null path with invalid data, just what the none entry carries.
        const QString path = file.isEmpty() ? QString() : m_resources->path() + "/res/overlay/" + file;
        const QVariant data = category.isEmpty() ? QVariant() : QVariant(category);
        const auto draw = [&]() {
            QImage cell(40, 40, QImage::Format_ARGB32_Premultiplied);
            // Each attempt starts on a cleared cell, so nothing from an earlier draw can satisfy
            // the check.
            cell.fill(0);
            QPainter painter(&cell);
            w.itemDelegate()->drawImage(&painter, path, data, QSize(40, 40), QRect(0, 0, 40, 40));
            return cell;
        };
        // Pictures arrive from the loaders' threads: the first draws may be empty.
        QTRY_COMPARE_WITH_TIMEOUT(draw().pixel(at), colour | 0xff000000u, 10000);
    }

    void halfScalePatternLeavesGaps()
    {
        EditorObjectOverlayListWidget w;
        const QString dots = folder("patternmask") + "/free/dots.svg";
        const auto draw = [&]() {
            QImage cell(40, 40, QImage::Format_ARGB32_Premultiplied);
            cell.fill(0);
            QPainter painter(&cell);
            w.itemDelegate()->drawImage(&painter, dots, QVariant("pattern"), QSize(40, 40), QRect(0, 0, 40, 40));
            return cell;
        };
        // This wait has to come first: until the tile is loaded the cell may be empty, and the
        // transparency checks below would pass without proving anything.
        QTRY_COMPARE_WITH_TIMEOUT(draw().pixel(15, 15), Red | 0xff000000u, 10000);
        // At half scale the 20-pixel tile repeats about the centre: its clear quarters show.
        QCOMPARE(qAlpha(draw().pixel(5, 5)), 0);
        // The centre tile covers 10..30 and is red only in 10..20, so (25, 25) is clear.
        QCOMPARE(qAlpha(draw().pixel(25, 25)), 0);
    }

    void listsPaintTheirThumbnails()
    {
        EditorObjectOverlayListWidget w;
        w.resize(500, 600);
        w.show();
        // The lists are grabbed as painted, so the window has to be on screen before a choice is
        // made.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.select(folder("overlay") + "/free/leak_a-01.png", QString());
        QCOMPARE(w.currentCategory(), QStringLiteral("overlay"));
        CoImageListWidget* list = w.list(2);
        QVERIFY(list->isVisible());
        // Somewhere in the visible list the red overlay shows once its loader has read it.
        const auto hasRed = [&]() {
            const QImage shot = list->listWidget()->grab().toImage();
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    if (shot.pixel(x, y) == (Red | 0xff000000u))
                        return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasRed(), 10000);
    }

    void shippedAssetsFillEveryCategory()
    {
        // The overlay assets the build generates, seen as the resource tree.
        QTemporaryDir shipped;
        // The overlay pictures come from the film overlay generator, the rest from the overlay one.
        QVERIFY(QDir(shipped.path()).mkpath("res/overlay"));
        const QString generated = TestSupport::buildDir() + "/resources/generated-overlay/overlay";
        // The folder "overlay" is skipped because it is linked from the other generator's output
        // below; a second link of the same name would fail.
        for (const QString& sub : QDir(generated).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (sub != QLatin1String("overlay"))
                QVERIFY(QFile::link(generated + "/" + sub, shipped.path() + "/res/overlay/" + sub));
        QVERIFY(QFile::link(TestSupport::buildDir() + "/resources/generated-filmoverlays/overlay/overlay",
                            shipped.path() + "/res/overlay/overlay"));
        // Replaces the small tree from init() for this test; the widget must be built after this
        // line to see it.
        setExternalResourcePath(shipped.path());
        EditorObjectOverlayListWidget w;
        for (int i = 0; i < w.categoryCount(); ++i) {
            const QStringList listed = names(w.categoryLists(i));
            // The first name is the none entry, so more than two means at least two real files in
            // each category.
            QVERIFY2(listed.size() > 2, qPrintable(QString::number(i)));
            const QList<CoImageListCategory> lists = w.categoryLists(i);
            for (const CoImageListCategory& list : lists)
                for (const CoImageListItem& item : list.items)
                    QVERIFY(item.filePath.isEmpty() || QFileInfo(item.filePath).isFile());
        }
        // Every mask file has its picture beside it.
        const QList<CoImageListItem> masks = w.categoryLists(0).first().items;
        for (const CoImageListItem& item : masks) {
            // The none entry has no file and therefore no picture to look for.
            if (item.filePath.isEmpty())
                continue;
            // Cuts the four characters of ".ini", so ".../circle-1.ini" leads to
            // ".../circle-1.png" or ".../circle-1.svg".
            const QString stem = item.filePath.left(item.filePath.size() - 4);
            QVERIFY2(QFileInfo(stem + ".png").isFile() || QFileInfo(stem + ".svg").isFile(), qPrintable(item.filePath));
        }
    }

private:
    QString folder(const QString& name) const { return m_resources->path() + "/res/overlay/" + name; }
    // isVisibleTo() asks whether a list would show if the widget did, so this works for widgets
    // that are never put on screen.
    static QList<int> visibleLists(const EditorObjectOverlayListWidget& w)
    {
        QList<int> shown;
        for (int i = 0; i < w.categoryCount(); ++i)
            if (w.list(i)->isVisibleTo(&w))
                shown << i;
        return shown;
    }

    // Kept as a member because the files must outlast init() and stay readable while the test's
    // widget loads them.
    QScopedPointer<QTemporaryDir> m_resources;
};

QTEST_MAIN(TestOverlayList)
#include "tst_overlaylist.moc"
