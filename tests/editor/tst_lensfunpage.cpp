/*
 * Drives the lens correction page through its widgets and checks what it detects from a photo's
 * metadata, what it shows and what it sends on. Each test opens a photo with chosen metadata in a
 * LensEditor, shows the page, waits for a first result and for the page to settle, and only then
 * reads the controls. The "lensinfo" map ties the steps together: it comes in with a stored
 * action, goes out in lastProperty() and is recorded in the history for replay. Expected names and
 * limits come from the built-in test database, so the two have to change together.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyLensfun.h"
#include "editor/color/FilterLensfunWorker.h"
#include "editor/document/EditorDocument.h"
#include "image/ExifPrivate.h"
#include "image/Image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include <limits>
#include <memory>

// The test's own lens database (lensfun/testlenses.xml) is built in under ":/res/filter/lensfun".

namespace {

// These have to match the database's model names letter for letter, because they are compared with
// the combo box texts and also select entries in them.
const QString kZoom = QStringLiteral("Quillfield Zoom 24-70mm f/2.8");
const QString kPrime = QStringLiteral("Hollin Prime 50mm f/1.8");
const QString kFisheye = QStringLiteral("Brackwater Fisheye 8mm f/3.5");

// Exif ids: 0 make, 1 model, 12 f-number, 15 focal length, 37 lens model.
QVariantMap exifEntries(const QString& make, const QString& model, const QString& fstop = QString(),
                        const QString& focal = QString(), const QString& lens = QString())
{
    // Keys are the numeric ids written as text, which LensEditor turns back with toInt(). Numbers
    // are given as Exif rationals, so "28/10" means f/2.8.
    QVariantMap m;
    m.insert("0", make);
    m.insert("1", model);
    // An empty argument adds no key at all, so the photo lacks that entry instead of holding an
    // empty one.
    if (!fstop.isEmpty())
        m.insert("12", fstop);
    if (!focal.isEmpty())
        m.insert("15", focal);
    if (!lens.isEmpty())
        m.insert("37", lens);
    return m;
}

// Sharp edges, so a geometric correction shows.
QImage edgesPhoto()
{
    // Both colours are opaque, so their values are the same with and without premultiplied alpha.
    QImage img(64, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, ((x / 6 + y / 5) & 1) ? 0xffe03c10u : 0xff1040f0u);
    return img;
}

// A page editor with one open document whose image carries the given entries. Keys starting with
// "Exif." go into the raw tag store, all others are numeric ids and go through setValue().
struct LensEditor : PageEditor {
    LensEditor(const QImage& photo, const QVariantMap& entries)
        : PageEditor(photo)
    {
        IMG::Exif exif(photo.width(), photo.height());
        // Maker-note tags ("Exif." keys) are read from files, never set: they go in as a reader
        // leaves them, and the entries are derived from them.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it.key().startsWith("Exif."))
                exif.d_func()->exif[it.key().toStdString()] = it.value().toString().toStdString();
        exif.rebuildEntries();
        // The numbered entries are set after rebuildEntries(), so a value derived from the raw
        // tags cannot replace one given outright.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (!it.key().startsWith("Exif."))
                exif.setValue(it.key().toInt(), it.value());
        // The metadata has to be on the image before openImage() receives it, as the page detects
        // the lens from the opened photo.
        IMG::Image image(photo);
        image.setExif(exif);
        document = std::make_unique<EditorDocument>(area);
        area->setDocument(document.get());
        document->openImage(QString(), QString(), image);
    }
    // The body of a destructor runs before the members are destroyed, so area lets go of the
    // document while it still exists. area comes from the base class and outlives it, and would
    // otherwise be left with a dangling pointer.
    ~LensEditor() { area->setDocument(nullptr); }
    std::unique_ptr<EditorDocument> document;
};

// Keeps the order and the placeholder at index 0, so comparing the list checks sorting as well as
// content.
QStringList items(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list.append(combo->itemText(i));
    return list;
}

} // namespace

class TestLensfunPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    // Runs after every test, a failed one included, so the fixed screen size from init() does not
    // outlast the test.
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void detection_data();
    void detection();
    void choosingAnotherMaker();
    void metadataNumbersAreLimited();
    void storedActionIsLoaded();
    void resetDetectsAgain();
    void applyAndReplay();
};

void TestLensfunPage::detection_data()
{
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("lens");
    // Decides more than the label: detection() also uses it to choose between the checks for
    // placeholders only and those for a detected lens.
    QTest::addColumn<bool>("labelShown");
    // The metadata names no lens. Solo Z has a single fitting one, which is taken, and the maker
    // is shown in the database's spelling, not in capitals.
    QTest::newRow("the one lens that fits is chosen")
        << exifEntries("BRACKWATER", "Solo Z") << "Brackwater" << "Solo Z" << kFisheye << false;
    // Two lenses fit this camera and the prime is listed first, so the zoom can only come from its
    // name in the metadata.
    QTest::newRow("named lens is found")
        << exifEntries("Quillfield", "QF 10", "28/10", "35/1", kZoom) << "Quillfield" << "QF 10" << kZoom << false;
    // Lens data that neither the tables nor exiv2 name: 23.8-69.3 mm, f/2.83 at both ends.
    QVariantMap nikon = exifEntries("NIKON CORPORATION", "NIKON D7", "28/10", "35/1");
    // tags and bytes run in parallel: bytes[i] is the value for tags[i].
    const char* tags[] = {"Exif.NikonLd3.LensIDNumber", "Exif.NikonLd3.LensFStops", "Exif.NikonLd3.MinFocalLength",
                          "Exif.NikonLd3.MaxFocalLength", "Exif.NikonLd3.MaxApertureAtMinFocal",
                          "Exif.NikonLd3.MaxApertureAtMaxFocal", "Exif.NikonLd3.MCUVersion", "Exif.Nikon3.LensType"};
    const int bytes[] = {0xfe, 0x47, 54, 91, 36, 36, 0xfe, 0x0e};
    // The 8 has to equal the length of both arrays. Values go in as decimal text because
    // LensEditor stores raw tags as strings.
    for (int i = 0; i < 8; ++i)
        nikon.insert(tags[i], QString::number(bytes[i]));
    QTest::newRow("unlisted Nikon lens by its lens data")
            << nikon << "Nikon Corporation" << "NIKON D7" << kZoom << false;
    // The maker is found although its case differs, but "QF 99" is not in the list, so model and
    // lens fall back to their placeholders and the label appears.
    QTest::newRow("unknown camera keeps the maker, ignoring case")
        << exifEntries("quillfield", "QF 99") << "Quillfield" << "<metadata/model>" << "<metadata/lensmodel>" << true;
    QTest::newRow("no metadata") << QVariantMap() << "<metadata/make>" << "<metadata/model>" << "<metadata/lensmodel>"
                                 << true;
}

void TestLensfunPage::detection()
{
    QFETCH(QVariantMap, entries);
    QFETCH(QString, maker);
    QFETCH(QString, model);
    QFETCH(QString, lens);
    QFETCH(bool, labelShown);
    LensEditor editor(edgesPhoto(), entries);
    auto page = openShownPage<EditorPropertyLensfun>(editor, "Lensfun");
    QVERIFY(page);
    // Waits for the first result, then for the page to settle. Reading the controls or
    // lastProperty() earlier could catch a request that is still under way.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->makerCombo()->itemText(0), QStringLiteral("<metadata/make>"));
    // Checked for every data row: the list holds the whole database and does not depend on what
    // the photo says.
    QCOMPARE(items(page->makerCombo()), (QStringList{"<metadata/make>", "Brackwater", "Nikon Corporation", "Quillfield"}));
    QCOMPARE(page->makerCombo()->currentText(), maker);
    QCOMPARE(page->modelCombo()->currentText(), model);
    QCOMPARE(page->lensCombo()->currentText(), lens);
    QCOMPARE(page->noMatchLabel()->isVisibleTo(page.get()), labelShown);
    QVERIFY(!page->distanceBox()->isVisibleTo(page.get()));
    // The detected values are the state that a reset returns to, so right after opening there is
    // nothing to reset.
    QVERIFY(!page->resetButton()->isEnabled());
    const ActionProperty property = page->lastProperty();
    QCOMPARE(property.text(), QStringLiteral("filter/lensprofilecorrection"));
    // What is sent has to agree with what is shown, placeholders included: without metadata,
    // "make" carries the text "<metadata/make>".
    const QVariantMap info = property.value("lensinfo").toMap();
    QCOMPARE(info.value("make").toString(), maker);
    QCOMPARE(info.value("lensmodel").toString(), lens);
    // A detected lens is not enough for a changed picture: of the lenses used here the zoom has to
    // alter it and the fisheye must not.
    if (labelShown) {
        // Placeholders only: the aperture is carried as 0 and the picture stays as it is.
        QVERIFY(!page->apertureCombo()->isEnabled());
        QCOMPARE(info.value("aperture").toDouble(), 0.0);
        QCOMPARE(page->resultImage(), edgesPhoto());
    } else {
        // The fisheye has no calibration, so every correction stays off and nothing runs.
        QCOMPARE(page->resultImage() != edgesPhoto(), lens == kZoom);
    }
    // Leaving the page has to drop its result picture too.
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestLensfunPage::choosingAnotherMaker()
{
    LensEditor editor(edgesPhoto(), exifEntries("Quillfield", "QF 10", "4/1", "35/1", kZoom));
    auto page = openShownPage<EditorPropertyLensfun>(editor, "Lensfun");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // The starting point is a calibrated lens with three corrections on and scaling available but
    // off. Only then do the disabled boxes further down show a change and not just the initial
    // state.
    QVERIFY(page->vignettingBox()->isChecked() && page->chromaticBox()->isChecked());
    QVERIFY(page->distortionBox()->isChecked() && page->scaleBox()->isEnabled() && !page->scaleBox()->isChecked());

    // One model: it is chosen, and its one lens with it.
    page->makerCombo()->setCurrentText("Brackwater");
    // The combo boxes follow within the setCurrentText() call, so they are read without waiting;
    // only the picture needs time, and that is awaited at the end.
    QCOMPARE(page->modelCombo()->currentText(), QStringLiteral("Solo Z"));
    QCOMPARE(items(page->lensCombo()), (QStringList{"<metadata/lensmodel>", kFisheye}));
    QCOMPARE(page->lensCombo()->currentIndex(), 1);
    // The fisheye offers a single stop. The list then holds just that stop without a placeholder,
    // and the box stays enabled.
    QCOMPARE(items(page->apertureCombo()), QStringList{"\u0192/3.5"});
    QVERIFY(page->apertureCombo()->isEnabled());
    // The fisheye has no calibration: nothing to switch on, no focal range to choose.
    QVERIFY(!page->vignettingBox()->isEnabled() && !page->vignettingBox()->isChecked());
    QVERIFY(!page->distortionBox()->isEnabled() && !page->scaleBox()->isEnabled());
    QVERIFY(!page->focalLengthBox()->isEnabled());
    QVERIFY(page->resetButton()->isEnabled());

    // Two models: the placeholder, no lenses, and the aperture placeholder.
    page->makerCombo()->setCurrentText("Quillfield");
    // Returning to the maker named in the photo does not detect again: the metadata says "QF 10",
    // yet the model falls back to the placeholder at index 0.
    QCOMPARE(page->modelCombo()->currentIndex(), 0);
    // Numbers in names are compared by value, so 2 comes before 10; a plain text sort would turn
    // them round.
    QCOMPARE(items(page->modelCombo()), (QStringList{"<metadata/model>", "QF 2", "QF 10"}));
    QCOMPARE(items(page->lensCombo()), QStringList{"<metadata/lensmodel>"});
    QVERIFY(!page->lensCombo()->isEnabled());
    QCOMPARE(items(page->apertureCombo()), QStringList{"<metadata/aperture>"});
    QVERIFY(!page->apertureCombo()->isEnabled());

    // A camera with two fitting lenses takes the first.
    page->modelCombo()->setCurrentText("QF 2");
    QCOMPARE(items(page->lensCombo()), (QStringList{"<metadata/lensmodel>", kPrime, kZoom}));
    // The photo names the zoom, but after a model is chosen by hand the first fitting lens wins
    // over the named one.
    QCOMPARE(page->lensCombo()->currentText(), kPrime);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestLensfunPage::metadataNumbersAreLimited()
{
    // f/1 and 200 mm lie outside the zoom's range, which starts at f/2.8 and ends at 70 mm. Each
    // is moved to the nearest limit: 1 becomes 2.8 and 200 becomes 70.
    LensEditor editor(edgesPhoto(), exifEntries("Quillfield", "QF 10", "1/1", "200/1", kZoom));
    auto page = openShownPage<EditorPropertyLensfun>(editor, "Lensfun");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->focalLengthBox()->minimum(), 24.0);
    QCOMPARE(page->focalLengthBox()->maximum(), 70.0);
    QCOMPARE(page->focalLengthBox()->value(), 70.0);
    QVERIFY(page->focalLengthBox()->isEnabled());
    QCOMPARE(page->apertureCombo()->currentText(), QStringLiteral("\u0192/2.8"));
    // The page keeps the limited numbers as detected, not the raw 1/1 and 200/1.
    QCOMPARE(page->detectedValues().value("aperture").toString(), QStringLiteral("\u0192/2.8"));
    QCOMPARE(page->detectedValues().value("focallength").toDouble(), 70.0);
    const QVariantMap info = page->lastProperty().value("lensinfo").toMap();
    // Read back as a float, as the worker reads it.
    QCOMPARE(info.value("aperture").toFloat(), 2.8f);
    QCOMPARE(info.value("focallength").toDouble(), 70.0);
    page->deactivate();
}

void TestLensfunPage::storedActionIsLoaded()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The aperture is an integer and the distance is not a number, and the page has to load the
    // rest of the action regardless.
    const QVariantMap stored{{"lensinfo", QVariantMap{{"make", "Quillfield"},
                                                      {"model", "QF 2"},
                                                      {"lensmodel", kZoom},
                                                      {"focallength", 40.0},
                                                      {"aperture", 4},
                                                      {"distance", nan}}},
                             {"vignetting", false},
                             {"chromatic", true},
                             {"distortion", false},
                             {"scale", true}};
    // With no metadata in the photo, every value checked below can only come from the stored
    // action.
    LensEditor editor(edgesPhoto(), QVariantMap());
    auto page = openShownPage<EditorPropertyLensfun>(editor, "Lensfun", ActionProperty("Lensfun", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->makerCombo()->currentText(), QStringLiteral("Quillfield"));
    QCOMPARE(page->modelCombo()->currentText(), QStringLiteral("QF 2"));
    QCOMPARE(page->lensCombo()->currentText(), kZoom);
    QCOMPARE(page->apertureCombo()->currentText(), QStringLiteral("\u0192/4.0"));
    QCOMPARE(page->focalLengthBox()->value(), 40.0);
    // On and off alternate in the stored switches, so two neighbours mixed up while loading would
    // show here.
    QVERIFY(!page->vignettingBox()->isChecked());
    QVERIFY(page->chromaticBox()->isChecked());
    QVERIFY(!page->distortionBox()->isChecked());
    QVERIFY(page->scaleBox()->isChecked());
    // The photo has no metadata, so the label shows whatever was stored.
    QVERIFY(page->noMatchLabel()->isVisibleTo(page.get()));
    // Loading and sending again must not lose anything: the integer 4 goes out as 4.0 and the
    // scale switch is still on.
    const ActionProperty sent = page->lastProperty();
    QCOMPARE(sent.value("lensinfo").toMap().value("aperture").toDouble(), 4.0);
    QCOMPARE(sent.value("scale").toBool(), true);
    page->deactivate();
}

void TestLensfunPage::resetDetectsAgain()
{
    LensEditor editor(edgesPhoto(), exifEntries("Quillfield", "QF 10", "4/1", "35/1", kZoom));
    auto page = openShownPage<EditorPropertyLensfun>(editor, "Lensfun");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!page->resetButton()->isEnabled());
    // The prime has no lateral colour data, so its chromatic box is disabled, and it is not the
    // detected lens, so the reset button comes alive.
    page->lensCombo()->setCurrentText(kPrime);
    QVERIFY(page->resetButton()->isEnabled());
    QVERIFY(!page->chromaticBox()->isEnabled());
    // Lets the work for the prime finish first, so the reset starts from a page at rest.
    QVERIFY(pageSettled(page.get()));
    page->resetButton()->click();
    QCOMPARE(page->lensCombo()->currentText(), kZoom);
    QCOMPARE(page->apertureCombo()->currentText(), QStringLiteral("\u0192/4.0"));
    QCOMPARE(page->focalLengthBox()->value(), 35.0);
    QVERIFY(!page->resetButton()->isEnabled());
    // The widgets are back at once, but lastProperty() may follow only when the next request goes
    // out, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(page->lastProperty().value("lensinfo").toMap().value("lensmodel").toString(), kZoom,
                              10000);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestLensfunPage::applyAndReplay()
{
    const QImage photo = edgesPhoto();
    LensEditor editor(photo, exifEntries("Quillfield", "QF 10", "4/1", "30/1", kZoom));
    auto page = openShownPage<EditorPropertyLensfun>(editor, "Lensfun");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // The click should meet a finished result, not a pass that is still running.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The opened picture counts as the first entry, so applying brings the count to 2 and the
    // action sits at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Lensfun"));
    QCOMPARE(recorded.value("lensinfo").toMap().value("lensmodel").toString(), kZoom);
    // QImage comparison also looks at the format, so both sides are brought to the photo's format
    // first.
    const QImage applied = editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(applied != photo);
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("Lensfun");
    // A worker registered under the name is not enough, since a placeholder could hold the place.
    QVERIFY(replay && !replay->isPlaceholder());
    // The replay gets only the recorded property and a bare QImage without metadata, so camera,
    // lens and numbers all have to be in the property itself.
    QCOMPARE(replayThroughMacroTable(recorded, photo), applied);
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
}

// The page is made of widgets, so the guiless main would not do here.
QTEST_MAIN(TestLensfunPage)
#include "tst_lensfunpage.moc"
