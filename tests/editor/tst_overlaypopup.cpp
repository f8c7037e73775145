/*
 * Drives the overlay popup of the object editor by clicking its own controls and checks the
 * overlay entry that each step leaves in the edited objects. Most tests put a shape on a small
 * scene, open the popup on one slot key, pick a category, file or control value, and read the
 * entry back from the object's saved properties. The entry changes while the popup is still open,
 * so closing decides only whether the changes stay or are rolled back. Tests wait for the popup to
 * delete itself before they check what remains. Some also paint the object into an image, to tie
 * the stored entry to visible output.
 */
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/objectpanels/EditorObjectOverlayListWidget.h"
#include "editor/render/EditorObjectOverlay.h"
#include "editor/objectpanels/EditorObjectOverlayPopup.h"
#include "editor/render/EditorObjectOverlaySet.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The slot that the popup tests edit. The first overlay button of the text frame carries the same
// string in its "function" property, which frameButtonOpensThePopupAndOkCommits checks.
const QString kKey = QStringLiteral("overlay1");

// An object layer over a 400 x 300 photo in a view of that size.
struct Scene {
    // Member order matters: the layer's initializer takes the address of the view, so the view has
    // to be declared before it. Destruction runs the other way, so the view goes before the scene
    // it shows.
    GraphicsScene scene;
    GraphicsView view{nullptr};
    EditorObjectControlItem* layer = new EditorObjectControlItem(&view);
    Scene()
    {
        view.setScene(&scene);
        view.resize(400, 300);
        scene.setSceneRect(0, 0, 400, 300);
        // The scene takes ownership of the layer here, which is why nothing in this struct deletes
        // it.
        scene.addItem(layer);
        layer->setImageRect(QRectF(0, 0, 400, 300));
    }
    // Adds a filled 80 x 40 rectangle whose local origin is its centre, placed on the middle of
    // the photo at (200, 150). Repeated calls stack shapes on the same spot, which doesn't disturb
    // the picture tests because render() paints one item at a time.
    EditorObjectShapeItem* addShape(const QColor& colour)
    {
        auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        shape->setBrush(CoBrush(colour, QString(), 255));
        shape->setRefSize(QSizeF(400, 300));
        shape->setRect(QRectF(-40, -20, 80, 40));
        shape->setPos(200, 150);
        layer->addObject(shape);
        return shape;
    }
};

// Paints the item alone, without the view or its neighbours, so its scene position has no
// influence. The translation puts the item's origin at the image centre: an 80 x 40 shape covers x
// 60 to 140 and y 30 to 70. Every result has the same size and format, so two of them can be
// compared directly.
QImage render(EditorObjectItem* item)
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(100, 50);
    QStyleOptionGraphicsItem option;
    // The exposed rectangle of a fresh option is empty; an item that limits its drawing to it
    // would paint nothing.
    option.exposedRect = item->boundingRect();
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

// Reads the entry through the saved properties and not through the overlay stack, so the tests see
// what would be stored. The path is overlay, items, then the slot key. A missing level yields an
// empty map, so an absent entry shows up as empty values in the comparison and doesn't crash.
QVariantMap entryOf(EditorObjectItem* item, const QString& key = kKey)
{
    return item->saveBaseProperties(0)
        .value(QStringLiteral("overlay"))
        .toMap()
        .value(QStringLiteral("items"))
        .toMap()
        .value(key)
        .toMap();
}

// The position in this list serves both as the browser's list index and as the button id in its
// category group, for example 1 for "pattern". The order must therefore match the browser's. An
// unknown name gives -1.
int indexOfCategory(const QString& name)
{
    const QStringList names = {"mask", "pattern", "overlay", "oldphoto", "dirt", "texture"};
    return names.indexOf(name);
}

// The first listed file of a category, as the browser offers it.
QString firstFile(EditorObjectOverlayListWidget* browser, const QString& category)
{
    // Entries with an empty path are skipped because each category starts with a none entry. If
    // nothing else is listed the result is an empty string, which browserListsEveryCategory treats
    // as a failure.
    for (const CoImageListCategory& group : browser->categoryLists(indexOfCategory(category)))
        for (const CoImageListItem& item : group.items)
            if (!item.filePath.isEmpty())
                return item.filePath;
    return QString();
}

// What a click on a thumbnail does: the list makes it current and reports it.
void pick(EditorObjectOverlayListWidget* browser, const QString& category, const QString& path, bool doubleClick)
{
    CoImageListWidget* list = browser->list(indexOfCategory(category));
    list->setCurrentFilePath(path);
    emit list->fileSelected(path, doubleClick);
}

// Goes through the button's click, so the browser reacts as it does to a user and reports a
// selection.
void clickCategory(EditorObjectOverlayListWidget* browser, const QString& category)
{
    browser->buttonGroup()->button(indexOfCategory(category))->click();
}

// Returns the first button with the role, or null if there is none. Callers use the result without
// a check, so the popup has to offer both a reset and an accept button.
QAbstractButton* roleButton(EditorObjectOverlayPopup* popup, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton* button : popup->buttonBox()->buttons())
        if (popup->buttonBox()->buttonRole(button) == role)
            return button;
    return nullptr;
}

// The popup has no parent and deletes itself on closing. Callers therefore hold it in a QPointer
// and wait with QTRY_VERIFY(!popup), which runs the event loop until the deferred deletion has
// happened. The items must outlive the popup, so that wait belongs before the Scene goes out of
// scope.
EditorObjectOverlayPopup* openPopup(const QList<EditorObjectItem*>& items)
{
    auto* popup = new EditorObjectOverlayPopup(items, kKey, nullptr);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->show();
    return popup;
}

} // namespace

// The class has no fields: each test builds the objects it needs, and only the resources and theme
// set up in initTestCase are shared. A slot ending in _data supplies the rows for the test of the
// same name.
class TestOverlayPopup : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the tests and skips them all if a check here fails.
    void initTestCase()
    {
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        QVERIFY(selectTheme(QStringLiteral("basic")));
    }

    void browserListsEveryCategory()
    {
        EditorObjectOverlayListWidget browser;
        QCOMPARE(browser.categoryCount(), 6);
        for (const char* name : {"mask", "pattern", "overlay", "oldphoto", "dirt", "texture"}) {
            const QString file = firstFile(&browser, name);
            QVERIFY2(!file.isEmpty(), qPrintable(name));
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            // The none entry heads every category.
            QVERIFY(browser.categoryLists(indexOfCategory(name)).first().items.first().filePath.isEmpty());
        }
        // A mask is listed by its .ini file, not by a picture.
        QVERIFY(firstFile(&browser, "mask").endsWith(".ini"));
        // The thumbnail scales are no list category.
        for (const CoImageListCategory& group : browser.categoryLists(indexOfCategory("pattern")))
            QVERIFY(group.name != QLatin1String("ThumbnailScale"));
        // The arguments are a file and a category. With no file the category decides; with a file
        // and no category, the file's own category is found. An unknown category name next to a
        // dirt file also ends on dirt.
        browser.select(QString(), QStringLiteral("texture"));
        QCOMPARE(browser.currentCategory(), QStringLiteral("texture"));
        QVERIFY(browser.currentFilePath().isEmpty());
        // The browser is never shown, so isVisible() would be false for every list. isVisibleTo()
        // tells whether a list would appear along with the browser, and just one may.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(browser.list(i)->isVisibleTo(&browser), i == indexOfCategory("texture"));
        const QString dirt = firstFile(&browser, "dirt");
        browser.select(dirt, QString());
        QCOMPARE(browser.currentCategory(), QStringLiteral("dirt"));
        QCOMPARE(browser.currentFilePath(), dirt);
        browser.select(dirt, QStringLiteral("nothing"));
        QCOMPARE(browser.currentCategory(), QStringLiteral("dirt"));
        QSignalSpy selected(&browser, &EditorObjectOverlayListWidget::fileSelected);
        // Switching category reports once, with an empty path and no double click, as if the none
        // entry of the new category had been picked.
        clickCategory(&browser, "pattern");
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QString());
        QCOMPARE(selected.at(0).at(1).toBool(), false);
        QVERIFY(browser.list(indexOfCategory("pattern"))->isVisibleTo(&browser));
    }

    void openingWithoutEntryShowsAnEmptyMask()
    {
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        // The overlay is switched on before the first picture is taken, so the two renders differ
        // only by the entry the popup adds.
        shape->setOverlayEnabled(true);
        const QImage before = render(shape);
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        QCOMPARE(popup->browser()->currentCategory(), QStringLiteral("mask"));
        QVERIFY(popup->browser()->currentFilePath().isEmpty());
        // Opening writes a mask entry with an empty path at once; as no file is picked, there is
        // nothing to reset.
        QVERIFY(!roleButton(popup, QDialogButtonBox::ResetRole)->isEnabled());
        QCOMPARE(entryOf(shape).value("type").toString(), QStringLiteral("mask"));
        QCOMPARE(entryOf(shape).value("path").toString(), QString());
        QVERIFY(popup->page("mask")->isVisibleTo(popup));
        QVERIFY(!popup->page("dirt")->isVisibleTo(popup));
        QCOMPARE(render(shape), before);
        popup->accept();
        QTRY_VERIFY(!popup);
    }

    // The user path: the overlay switch and slot button of a text object's frame on a scene.
    void frameButtonOpensThePopupAndOkCommits()
    {
        Scene s;
        auto* text = new EditorObjectTextItem;
        text->setRefSize(QSizeF(400, 300));
        text->setText(QStringLiteral("MMMM"));
        text->setTextBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
        text->setRect(QRectF(-60, -25, 120, 50));
        text->setPos(200, 150);
        s.layer->addObject(text);
        // Declared after the scene, so the frame is destroyed first, while the text object it was
        // given still exists.
        EditorObjectTextPropFrame frame(QStringLiteral("Editor"), nullptr, nullptr, false);
        frame.setItems({text});
        EditorObjectParamFrame* params = frame.paramFrame();
        QVERIFY(!params->overlayButtons().first()->isEnabled());
        params->groupSwitch(EditorObjectParamFrame::OverlayGroup)->click();
        QVERIFY(params->overlayButtons().first()->isEnabled());
        QVERIFY(text->isOverlayEnabled());
        // Taken with the overlay on but before a mask is picked, as the reference for the later
        // comparison.
        const QImage plain = render(text);
        QCOMPARE(params->overlayButtons().size(), 3);
        CoIconButton* slot = params->overlayButtons().first();
        QCOMPARE(slot->property("function").toString(), kKey);
        // The spy starts before the slot is clicked, so the single request expected at the end
        // covers opening, picking, changing the fit and OK together. Live edits must not add
        // requests of their own.
        QSignalSpy commits(params, &EditorObjectParamFrame::requestCommitStateChange);
        slot->click();
        auto* popup = frame.findChild<EditorObjectOverlayPopup*>();
        QVERIFY(popup);
        // After OK the raw pointer dangles; only the guard can tell that the popup is gone.
        QPointer<EditorObjectOverlayPopup> guard = popup;
        QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
        const QString mask = firstFile(popup->browser(), "mask");
        pick(popup->browser(), "mask", mask, false);
        const QVariantMap entry = entryOf(text);
        QCOMPARE(entry.value("type").toString(), QStringLiteral("mask"));
        QCOMPARE(entry.value("path").toString(), mask);
        // 100 is the amount a mask entry starts with; nothing in this test sets it.
        QCOMPARE(entry.value("params").toMap().value("amount").toDouble(), 100.0);
        // Stretched over the glyphs, the round mask cuts their corners.
        popup->control<QButtonGroup>("mask", "fit")->button(2)->click();
        QCOMPARE(entryOf(text).value("params").toMap().value("fit").toInt(), 2);
        QVERIFY(render(text) != plain);
        QVERIFY(roleButton(popup, QDialogButtonBox::ResetRole)->isEnabled());
        roleButton(popup, QDialogButtonBox::AcceptRole)->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(commits.count(), 1);
        QCOMPARE(entryOf(text).value("path").toString(), mask);
        // The slot shows the mask's picture now, no longer the empty-slot image.
        const QImage none = EditorObjectOverlaySet().buttonImage(kKey, QSize(50, 52));
        const QImage shown = text->overlay().buttonImage(kKey, QSize(50, 52));
        QVERIFY(!shown.isNull());
        // Images in different formats can compare as unequal even when they look the same.
        // Bringing both to ARGB32 makes the check depend on the pixels.
        QVERIFY(shown.convertToFormat(QImage::Format_ARGB32) != none.convertToFormat(QImage::Format_ARGB32));
    }

    void cancelRestoresEveryObjectAndOkKeepsTheFirst()
    {
        Scene s;
        QList<EditorObjectItem*> items;
        const QStringList kinds = {"dirt", "texture", "pattern"};
        // Gives the objects different entries: dirt with amount 10, texture with 11 and pattern
        // with 12.
        for (int i = 0; i < 3; ++i) {
            EditorObjectShapeItem* shape = s.addShape(Qt::red);
            shape->overlayStack().item(kKey).fromVariant(
                QVariantMap{{"type", kinds.at(i)}, {"path", ""}, {"params", QVariantMap{{"amount", 10 + i}}}});
            items << shape;
        }
        // Copies are taken before the popup opens, because opening already overwrites the entries
        // of the second and third object.
        QList<QVariantMap> own;
        for (EditorObjectItem* item : items)
            own << entryOf(item);
        QPointer<EditorObjectOverlayPopup> popup = openPopup(items);
        // With several objects the first one's entry is spread to the others on opening: the third
        // changes from pattern 12 to dirt 10 before any control is touched.
        for (EditorObjectItem* item : items)
            QCOMPARE(entryOf(item), entryOf(items.first()));
        QCOMPARE(entryOf(items.at(2)).value("type").toString(), QStringLiteral("dirt"));
        // Escape takes the cancel path, which has to give each object its own entry back and not
        // the first one's.
        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!popup);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(entryOf(items.at(i)), own.at(i));

        // The second round starts from the restored entries. OK without a single edit still leaves
        // all three objects with dirt and amount 10.
        popup = openPopup(items);
        popup->accept();
        QTRY_VERIFY(!popup);
        for (EditorObjectItem* item : items) {
            QCOMPARE(entryOf(item).value("type").toString(), QStringLiteral("dirt"));
            QCOMPARE(entryOf(item).value("params").toMap().value("amount").toDouble(), 10.0);
        }
    }

    // Mode is the shadow type set before opening; cancel selects how the popup is closed, since
    // the shadow has to come back either way.
    void shadowsWhileOpen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("drop shadow, ok") << 1 << false;
        QTest::newRow("drop shadow, cancel") << 1 << true;
        QTest::newRow("outer shadow, ok") << 2 << false;
        QTest::newRow("long shadow stays") << 3 << true;
    }

    void shadowsWhileOpen()
    {
        QFETCH(int, mode);
        QFETCH(bool, cancel);
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        shape->setShadowType(mode);
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        // Shadow modes 1 and 2 are switched to 0 while the popup is open, but mode 3 stays. For
        // the row with mode 2 the sequence is 2, 0, 2.
        QCOMPARE(shape->shadowMode(), mode == 3 ? 3 : 0);
        if (cancel)
            popup->reject();
        else
            popup->accept();
        QTRY_VERIFY(!popup);
        QCOMPARE(shape->shadowMode(), mode);
    }

    void dirtToneWritesTypeAndBlend_data()
    {
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("blend");
        QTest::newRow("white") << 0 << "screen";
        QTest::newRow("gray") << 1 << "exclusion";
        QTest::newRow("black") << 2 << "multiply";
    }

    void dirtToneWritesTypeAndBlend()
    {
        QFETCH(int, tone);
        QFETCH(QString, blend);
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        clickCategory(popup->browser(), "dirt");
        auto* tones = popup->control<QButtonGroup>("dirt", "type");
        QVERIFY(tones);
        // Another tone is clicked first, so the click under test is a real change even for tone 0:
        // button 1 then 0 for white, button 0 then 1 for gray.
        tones->button(tone == 0 ? 1 : 0)->click();
        tones->button(tone)->click();
        const QVariantMap params = entryOf(shape).value("params").toMap();
        QCOMPARE(entryOf(shape).value("type").toString(), QStringLiteral("dirt"));
        QCOMPARE(params.value("type").toInt(), tone);
        QCOMPARE(params.value("blend").toString(), blend);
        // Fit 1 and amount 50 are the values a dirt entry starts with, unlike a mask entry with 0
        // and 100.
        QCOMPARE(params.value("fit").toInt(), 1);
        QCOMPARE(params.value("amount").toDouble(), 50.0);
        QVERIFY(popup->page("dirt")->isVisibleTo(popup));
        popup->reject();
        QTRY_VERIFY(!popup);
    }

    void oldphotoSoftLight()
    {
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        // The stored blend is one the checkbox cannot express: it only switches between "overlay"
        // and "softlight". Opening therefore replaces "multiply" with "overlay", which matches the
        // unchecked box.
        shape->overlayStack().item(kKey).fromVariant(
            QVariantMap{{"type", "oldphoto"}, {"path", ""}, {"params", QVariantMap{{"blend", "multiply"}}}});
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        QCOMPARE(popup->browser()->currentCategory(), QStringLiteral("oldphoto"));
        auto* soft = popup->control<QCheckBox>("oldphoto", "softright");
        QVERIFY(!soft->isChecked());
        QCOMPARE(entryOf(shape).value("params").toMap().value("blend").toString(), QStringLiteral("overlay"));
        soft->click();
        QCOMPARE(entryOf(shape).value("params").toMap().value("blend").toString(), QStringLiteral("softlight"));
        soft->click();
        QCOMPARE(entryOf(shape).value("params").toMap().value("blend").toString(), QStringLiteral("overlay"));
        popup->reject();
        QTRY_VERIFY(!popup);
    }

    // Maps the fit word in the mask's ini to the button id: stretch is 2, fit is 1, and a file
    // without a fit key or without a mask section gives 0.
    void maskFitFollowsTheMaskFile_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("fit");
        QTest::newRow("stretch") << "[mask]\nfit=stretch\n" << 2;
        QTest::newRow("fit to object") << "[mask]\nfit=fit\n" << 1;
        QTest::newRow("no fit key") << "[mask]\ntype=tile\n" << 0;
        QTest::newRow("no section") << "# nothing\n" << 0;
    }

    void maskFitFollowsTheMaskFile()
    {
        QFETCH(QString, ini);
        QFETCH(int, fit);
        QTemporaryDir dir;
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(dir.filePath("m.png")));
        QFile file(dir.filePath("m.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
        // Closing flushes the text to disk, so the popup reads the complete file when the mask is
        // picked.
        file.close();
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        CoImageListWidget* list = popup->browser()->list(indexOfCategory("mask"));
        CoImageListItem none;
        CoImageListItem item;
        item.name = "m";
        item.filePath = file.fileName();
        item.data = QStringLiteral("mask");
        // The temporary mask is not in the browser's own listing, so the list is replaced. The
        // none entry stays at the head, as in the real categories.
        list->setItems({CoImageListCategory{QString(), {none, item}}});
        // A choice the user made before is replaced by the mask's own.
        popup->control<QButtonGroup>("mask", "fit")->button(fit == 1 ? 2 : 1)->click();
        pick(popup->browser(), "mask", file.fileName(), false);
        QCOMPARE(popup->control<QButtonGroup>("mask", "fit")->checkedId(), fit);
        QCOMPARE(entryOf(shape).value("params").toMap().value("fit").toInt(), fit);
        QCOMPARE(entryOf(shape).value("path").toString(), file.fileName());
        popup->reject();
        QTRY_VERIFY(!popup);
    }

    void resetOnTheDirtPage()
    {
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        clickCategory(popup->browser(), "dirt");
        const QString dirt = firstFile(popup->browser(), "dirt");
        pick(popup->browser(), "dirt", dirt, false);
        // Moves five values off their defaults, so the reset has something to undo: angle 0,
        // amount 50, tone 0, shadow off and fit 1.
        popup->control<CoSliderBox>("dirt", "angle")->setValue(40);
        popup->control<CoSliderBox>("dirt", "amount")->setValue(80);
        popup->control<QButtonGroup>("dirt", "type")->button(2)->click();
        popup->control<QCheckBox>("dirt", "shadow")->click();
        popup->control<QButtonGroup>("dirt", "fit")->button(2)->click();
        QVariantMap params = entryOf(shape).value("params").toMap();
        QCOMPARE(params.value("angle").toDouble(), 40.0);
        QCOMPARE(params.value("shadow").toBool(), true);
        QAbstractButton* reset = roleButton(popup, QDialogButtonBox::ResetRole);
        QVERIFY(reset->isEnabled());
        reset->click();
        // Reset clears the file and returns angle, amount, tone and shadow to their defaults, but
        // the fit chosen above stays at 2. The button then disables itself, as no file is left.
        params = entryOf(shape).value("params").toMap();
        QCOMPARE(params.value("angle").toDouble(), 0.0);
        QCOMPARE(params.value("amount").toDouble(), 50.0);
        QCOMPARE(params.value("type").toInt(), 0);
        QCOMPARE(params.value("shadow").toBool(), false);
        QCOMPARE(params.value("fit").toInt(), 2);
        QCOMPARE(entryOf(shape).value("path").toString(), QString());
        QVERIFY(!reset->isEnabled());
        popup->reject();
        QTRY_VERIFY(!popup);
    }

    void doubleClickAppliesAndAccepts()
    {
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        // QSignalSpy needs the plain pointer, as its template constructor doesn't convert a
        // QPointer.
        QSignalSpy accepted(popup.data(), &CoPopup::accepted);
        clickCategory(popup->browser(), "texture");
        const QString texture = firstFile(popup->browser(), "texture");
        // A single click applies the file and leaves the popup open. The same pick with the
        // double-click flag accepts within the call, so the count is checked before the event loop
        // runs.
        pick(popup->browser(), "texture", texture, false);
        QVERIFY(popup->isVisible());
        QCOMPARE(accepted.count(), 0);
        pick(popup->browser(), "texture", texture, true);
        QCOMPARE(accepted.count(), 1);
        QTRY_VERIFY(!popup);
        QCOMPARE(entryOf(shape).value("type").toString(), QStringLiteral("texture"));
        QCOMPARE(entryOf(shape).value("path").toString(), texture);
        // A stored path alone would not prove that the texture is usable; the entry must also
        // deliver a picture.
        QVERIFY(!shape->overlay().items().value(kKey).image(0).isNull());
    }

    void patternPageWritesItsKeysOnly()
    {
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        // Starts with a dirt entry holding two keys, fit and shadow, that must be gone once the
        // pattern page writes the entry.
        shape->overlayStack().item(kKey).fromVariant(
            QVariantMap{{"type", "dirt"}, {"path", ""}, {"params", QVariantMap{{"fit", 2}, {"shadow", true}}}});
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        // The mask page shows the dirt entry's fit under the mask defaults.
        QCOMPARE(popup->control<QButtonGroup>("mask", "fit")->checkedId(), 2);
        clickCategory(popup->browser(), "pattern");
        popup->control<CoSliderBox>("pattern", "pattern_x")->setValue(-20);
        const QVariantMap params = entryOf(shape).value("params").toMap();
        // QVariantMap returns its keys sorted, so the exact list can be compared. The horizontal
        // slider is named "pattern_x" while the key it writes is "x".
        QCOMPARE(QStringList(params.keys()), QStringList({"amount", "background", "rotate", "scale", "x", "y"}));
        QCOMPARE(params.value("x").toDouble(), -20.0);
        QCOMPARE(CoBrush(params.value("background").toString()).type(), int(CoBrush::Transparent));
        popup->reject();
        QTRY_VERIFY(!popup);
    }

    void unknownTypeOpensOnTheMaskCategory()
    {
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        // Every part of this entry is unusable, and opening replaces it with an empty mask: the
        // path is dropped, the text "lots" becomes the default amount 100, and fit 99, which has
        // no button, becomes 0.
        shape->overlayStack().item(kKey).fromVariant(QVariantMap{
            {"type", "sparkle"}, {"path", "/nowhere/x.png"}, {"params", QVariantMap{{"amount", "lots"}, {"fit", 99}}}});
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        QCOMPARE(popup->browser()->currentCategory(), QStringLiteral("mask"));
        const QVariantMap entry = entryOf(shape);
        QCOMPARE(entry.value("type").toString(), QStringLiteral("mask"));
        QCOMPARE(entry.value("path").toString(), QString());
        QCOMPARE(entry.value("params").toMap().value("amount").toDouble(), 100.0);
        QCOMPARE(entry.value("params").toMap().value("fit").toInt(), 0);
        popup->accept();
        QTRY_VERIFY(!popup);
    }

    // What the popup wrote survives the stored form and paints the same on a fresh object.
    void appliedEntryRoundTripsThroughTheVariantForm()
    {
        Scene s;
        EditorObjectShapeItem* shape = s.addShape(Qt::red);
        // Needed for the last comparison: the applied pattern has to show in the painted shape.
        shape->setOverlayEnabled(true);
        QPointer<EditorObjectOverlayPopup> popup = openPopup({shape});
        clickCategory(popup->browser(), "pattern");
        pick(popup->browser(), "pattern", firstFile(popup->browser(), "pattern"), false);
        popup->control<CoSliderBox>("pattern", "amount")->setValue(70);
        popup->accept();
        QTRY_VERIFY(!popup);
        const QVariantMap stored = shape->saveBaseProperties(0);
        // The copy gets the same size and colour from addShape, so the pictures can match only if
        // the overlay was carried over as well.
        EditorObjectShapeItem* copy = s.addShape(Qt::red);
        copy->loadBaseProperties(stored, 0);
        QCOMPARE(copy->saveBaseProperties(0).value("overlay"), stored.value("overlay"));
        QCOMPARE(render(copy), render(shape));
        // Guards the comparison above: two equal pictures would prove nothing if the pattern had
        // painted nothing, so the result must also differ from a shape without an overlay.
        QVERIFY(render(shape) != render(s.addShape(Qt::red)));
    }
};

// Creates the application object the widgets need and runs the private slots. The moc output is
// included below because a Q_OBJECT class defined in a .cpp file needs its generated code in the
// same file, after the class.
QTEST_MAIN(TestOverlayPopup)
#include "tst_overlaypopup.moc"
