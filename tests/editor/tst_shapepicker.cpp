/*
 * Drives the shape picker popup over a small shapes folder that a test writes to disk and
 * registers as the external resource path, then reads back the type and file the popup reports
 * after each way of closing it. In those tests the folder object is declared before the popup, so
 * it is destroyed after it. One test uses the built resource bundle instead and is skipped when
 * that is not there. For the screenshot the program starts itself again under Xvfb with a switch;
 * that child paints the popup, saves the screen to a file, and the parent counts coloured pixels
 * in it.
 */
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/objectpanels/EditorObjectShapeVectorListPopup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The path covers 80 x 80 of 100 x 100 units, so 64 percent of a preview takes the shape colour.
// That gives the pixel counts below a wide margin.
const char* const kSquare = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                            "<path d=\"M10 10 L90 10 L90 90 L10 90 Z\"/></svg>";

// A shapes folder of two categories: "stars" (prefixes star, dot) and "arrows" (arrow).
struct ShapesFolder {
    // The folder and its files go when this member is destroyed. The destructor body below runs
    // before that, so the resource path is cleared while the folder still exists.
    QTemporaryDir dir;
    QString root;
    ShapesFolder()
    {
        // The tree starts at "res/object/shapes" below the temporary folder, while the path
        // registered at the end is the temporary folder itself.
        root = dir.path() + "/res/object/shapes";
        QDir().mkpath(root + "/free");
        QDir().mkpath(root + "/zud");
        QDir().mkpath(root + "/category");
        // The order of the prefixes matters: "star" stands before "dot", and the tests expect the
        // star files first although "dot" sorts lower.
        write("category.ini", "[stars]\ntitle=Stars\nicon=stars\nprefix=star,dot\n\n"
                              "[arrows]\ntitle=Arrows\nicon=arrows\nprefix=arrow\n");
        // The star numbers are crossed between the two folders, so listing one folder after the
        // other would give a different order than sorting by name. The "-c" file and "other-01"
        // are there to be left out: the first by its ending, the second because no category names
        // its prefix.
        for (const char* name : {"free/star-02.svg", "zud/star-01.svg", "free/star-03-c.svg", "free/dot.svg",
                                 "free/arrow-01.svg", "zud/arrow-02.svg", "free/other-01.svg"})
            write(name, kSquare);
        setExternalResourcePath(dir.path());
    }
    ~ShapesFolder() { setExternalResourcePath(QString()); }
    void write(const QString& name, const QByteArray& text)
    {
        // QFile creates the file but not its folder, so the mkpath calls must come before the
        // first write.
        QFile file(root + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    QString path(const QString& name) const { return root + "/" + name; }
};

// Each cell is 64 + 2 * 4 = 72 pixels wide and its centre lies 36 pixels in. Index 1 gives (108,
// 36); index 5 wraps to the second row at (36, 108).
QPoint cellCentre(int index)
{
    // 64 x 64 items with a 4-pixel border each side, 5 columns.
    return QPoint((index % 5) * 72 + 36, (index / 5) * 72 + 36);
}

// Looks the button up by its dynamic property. A button without that property yields an empty
// string and so cannot match a type name; null means that no button carries the type.
CoIconButton* figureButton(EditorObjectShapeVectorListPopup& popup, const QString& type)
{
    for (CoIconButton* button : popup.findChildren<CoIconButton*>())
        if (button->property("_shapeType").toString() == type)
            return button;
    return nullptr;
}

// The parent passes this switch to the child and main looks for it, so both must use this one
// constant.
const char* const ChildSwitch = "--under-xvfb";

} // namespace

class TestShapePicker : public QObject {
    Q_OBJECT
private slots:
    // The texts come from the source tree, so these tests do not need the built bundle for them.
    void initTestCase()
    {
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }

    void categoriesListTheirPrefixesInOrder()
    {
        ShapesFolder folder;
        EditorObjectShapeVectorListPopup popup(false);
        const QList<CoImageListCategory> categories = popup.categories();
        QCOMPARE(categories.size(), 2);
        QStringList first;
        // Cuts the root and the slash after it, which leaves names such as "zud/star-01.svg" that
        // show the folder each entry came from.
        for (const CoImageListItem& item : categories.at(0).items)
            first << item.filePath.mid(folder.root.size() + 1);
        // Sorted by name across both folders; "-c" parts never; no dash: the whole name is the prefix.
        QCOMPARE(first, (QStringList{"zud/star-01.svg", "free/star-02.svg", "free/dot.svg"}));
        // Just the two arrow files: "other-01" has not been put into the last category for want of
        // its own.
        QCOMPARE(categories.at(1).items.size(), 2);
        QCOMPARE(popup.categoryButtons()->buttons().size(), 2);
        // The first category is already checked on a popup that has not been prepared or shown.
        QCOMPARE(popup.categoryButtons()->checkedId(), 0);
        QCOMPARE(popup.categoryButtons()->button(1)->toolTip(), QStringLiteral("Arrows"));
        QVERIFY(!popup.figureRow());
    }

    void theBundledCatalogueHasItsCategories()
    {
        // Registering fails when the bundle has not been built. That skips the test instead of
        // failing it, since the other tests bring their own shapes.
        if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
            QSKIP("the resource bundle is not built");
        EditorObjectShapeVectorListPopup popup(true);
        const QList<CoImageListCategory> categories = popup.categories();
        QCOMPARE(categories.size(), 3);
        for (const CoImageListCategory& category : categories) {
            QVERIFY(!category.items.isEmpty());
            for (const CoImageListItem& item : category.items)
                QVERIFY2(!item.name.endsWith("-c"), qPrintable(item.filePath));
        }
        QVERIFY(popup.findChildren<CoIconButton*>().size() >= 8 + 3 + 2);
    }

    void aFigureButtonAcceptsItsTypeAtOnce()
    {
        ShapesFolder folder;
        EditorObjectShapeVectorListPopup popup(true);
        popup.prepareShow();
        popup.show();
        // The spy starts after show(), so it counts just what the click causes.
        QSignalSpy closed(&popup, &CoPopup::closed);
        CoIconButton* arrow = figureButton(popup, "arrow");
        QVERIFY(arrow);
        // Without the theme bundle the button has no picture, so it is clicked rather than hit.
        arrow->click();
        // Checked without waiting: the click must close the popup before it returns.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(popup.shapeType(), QStringLiteral("arrow"));
        // A figure button sets the type, yet the file is still reported: the first entry of the
        // first category, which nobody picked.
        QCOMPARE(popup.selectedFilePath(), folder.path("zud/star-01.svg"));
    }

    void applyUntouchedAcceptsTheFirstEntry()
    {
        ShapesFolder folder;
        EditorObjectShapeVectorListPopup popup(false);
        QSignalSpy files(&popup, &EditorObjectShapeVectorListPopup::fileSelected);
        popup.prepareShow();
        popup.show();
        auto* apply = popup.findChild<CoIconButton*>("apply");
        QVERIFY(apply);
        // Nothing was selected before this click, so the file reported must be the entry the popup
        // preselects.
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(popup.shapeType(), QStringLiteral("vector-fill"));
        QCOMPARE(popup.selectedFilePath(), folder.path("zud/star-01.svg"));
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.first().first().toString(), folder.path("zud/star-01.svg"));
    }

    void aDoubleClickRemembersAndAccepts()
    {
        ShapesFolder folder;
        EditorObjectShapeVectorListPopup popup(false);
        popup.prepareShow();
        popup.show();
        // Changing the category moves the current entry to the first one of that category, here
        // "arrow-01".
        popup.categoryButtons()->button(1)->click();
        QCOMPARE(popup.listWidget()->currentFilePath(), folder.path("free/arrow-01.svg"));
        QWidget* list = popup.listWidget()->listWidget();
        // The event goes to the inner list widget, whose coordinates cellCentre() uses. Index 1 is
        // the second arrow at (108, 36).
        QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, cellCentre(1));
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(popup.shapeType(), QStringLiteral("vector-fill"));
        QCOMPARE(popup.selectedFilePath(), folder.path("zud/arrow-02.svg"));
        // The next use: the first category shows its first entry, the second its remembered one.
        popup.prepareShow();
        popup.show();
        popup.categoryButtons()->button(0)->click();
        QCOMPARE(popup.listWidget()->currentFilePath(), folder.path("zud/star-01.svg"));
        popup.categoryButtons()->button(1)->click();
        QCOMPARE(popup.listWidget()->currentFilePath(), folder.path("zud/arrow-02.svg"));
    }

    void closingWithoutApplyGivesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("a click outside closes it") << "outside";
    }

    void closingWithoutApplyGivesNothing()
    {
        QFETCH(QString, how);
        ShapesFolder folder;
        EditorObjectShapeVectorListPopup popup(true);
        popup.prepareShow();
        popup.show();
        // Created once the popup is up, so a count of 1 means that the one dismissal was signalled
        // once and not twice.
        QSignalSpy closed(&popup, &CoPopup::closed);
        if (how == "cancel")
            QTest::mouseClick(popup.findChild<CoIconButton*>("cancel"), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(&popup, Qt::Key_Escape);
        else
            popup.close();
        QTRY_COMPARE(closed.count(), 1);
        // Both results must be empty, although a preselected entry exists that Apply would have
        // returned.
        QCOMPARE(popup.shapeType(), QString());
        QCOMPARE(popup.selectedFilePath(), QString());
    }

    void theShapeColourRepaintsEveryPreview()
    {
        ShapesFolder folder;
        EditorObjectShapeVectorListPopup popup(false);
        popup.show();
        QWidget* list = popup.listWidget()->listWidget();
        const QRect cells(0, 0, 3 * 72, 72);
        popup.setShapeColor(QColor(255, 0, 0));
        // Read through the Qt property system, so the property is covered along with its setter.
        QCOMPARE(popup.property("shapeColor").value<QColor>(), QColor(255, 0, 0));
        const QImage red = list->grab().toImage();
        popup.setShapeColor(QColor(0, 0, 255));
        const QImage blue = list->grab().toImage();
        for (int i = 0; i < 3; ++i) {
            // The item starts 4 pixels into its 72-pixel cell and is 64 wide; this rectangle lies
            // another 4 pixels inside it. For i = 2 it spans x 152 to 207.
            const QRect cell(i * 72 + 8, 8, 56, 56);
            QVERIFY2(TestSupport::pixelsNear(red, cell, QColor(255, 0, 0), 30) > 500, qPrintable(QString::number(i)));
            // No red may be left after the change to blue, which would show a preview kept from
            // the earlier paint.
            QCOMPARE(TestSupport::pixelsNear(blue, cell, QColor(255, 0, 0), 30), 0);
            QVERIFY(TestSupport::pixelsNear(blue, cell, QColor(0, 0, 255), 30) > 500);
        }
        Q_UNUSED(cells)
        // Each file was read once for all those paints.
        QCOMPARE(popup.delegate()->readCount(), 3);
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        // Has to live until the picture has been read, as the child may write its output into it.
        QTemporaryDir dir;
        const QString output = TestSupport::screenshotPath(QStringLiteral("shape-picker.png"), dir.path());
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch), output}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        // The popup sits at the screen's top-left; its list shows the three red squares of the
        // first category.
        QVERIFY(TestSupport::pixelsNear(shot, QRect(0, 0, 500, 300), QColor(255, 0, 0), 20) > 3000);
        // A control area away from the popup: no red here means that the red counted above does
        // not come from the screen's background.
        QCOMPARE(TestSupport::pixelsNear(shot, QRect(600, 400, 200, 200), QColor(255, 0, 0), 20), 0);
    }
};

// Child under Xvfb: the picker over a generated shapes folder, previews in red.
static int runChild(const QString& output)
{
    // The child is a process of its own and does not run initTestCase(), so it loads the language
    // itself.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    ShapesFolder folder;
    EditorObjectShapeVectorListPopup popup(true);
    popup.setShapeColor(QColor(255, 0, 0));
    popup.prepareShow();
    popup.show();
    // The parent looks at fixed screen rectangles, so the popup has to stand at the origin before
    // the screen is grabbed.
    popup.move(0, 0);
    if (!QTest::qWaitForWindowExposed(&popup))
        return 1;
    QImage shot = TestSupport::grabScreenUntil(QRect(0, 0, 500, 300), QColor(255, 0, 0), 20, 3000);
    return shot.save(output) ? 0 : 1;
}

int main(int argc, char** argv)
{
    // One binary serves as test and as child: with the switch on its command line it is to run
    // runChild(), otherwise the tests.
    return TestSupport::mainWithScreenshotChild<TestShapePicker>(argc, argv, ChildSwitch, runChild);
}
#include "tst_shapepicker.moc"
