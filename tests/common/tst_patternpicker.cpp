// The pattern and texture pickers: their buttons, popups, tracking and closing rules, the
// "-nop." lock of the texture popup, and a screenshot of the pattern popup on a real X server.
#include "common/graphics/PictureFile.h"
#include "image/Image.h"
#include "TestSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoPatternButton.h"
#include "common/pickers/CoPatternButtonPrivate.h"
#include "common/pickers/CoTextureButton.h"
#include "common/pickers/CoTextureButtonPrivate.h"
#include "common/pickers/PatternCatalogue.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoSliderBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

const char* const ChildSwitch = "--under-xvfb";
const QColor PatternColour(200, 30, 40);
const QColor ThumbColour(30, 160, 60);

bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A pattern tile filled whole with one colour.
bool writeSolidSvg(const QString& path, const QColor& colour)
{
    return writeText(path, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 60 60\" width=\"60\" "
                                          "height=\"60\"><rect width=\"60\" height=\"60\" fill=\"%1\"/></svg>")
                               .arg(colour.name())
                               .toUtf8());
}

bool writePicture(const QString& path, const QSize& size, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

// Pattern and texture trees under an external resource folder, as the program would find them.
void makeTrees(const QString& root, QString* patterns, QString* textures)
{
    setExternalResourcePath(root);
    *patterns = toResourceUrl(QStringLiteral(":/res/patterns"));
    *textures = toResourceUrl(QStringLiteral(":/res/textures"));
    writeText(*patterns + "/info.ini", "[one]\ntitle=One\nicon=one\nprefix=a01\n"
                                       "[two]\ntitle=Two\nicon=two\nprefix=a01-2\n"
                                       "[none]\ntitle=None\nprefix=zz\n"
                                       "[three]\ntitle=Three\nicon=three\nprefix=b\n");
    for (const char* name : {"A01-2-002", "A01-2-003", "A01-1-001", "A01-1-002", "B01", "B02", "B03", "C01"})
        writeSolidSvg(*patterns + "/basic/" + name + ".svg", PatternColour);
    for (const char* name : {"A01-3-001", "B04", "B05"})
        writeSolidSvg(*patterns + "/shapes/" + name + ".svg", PatternColour);
    // Enough of "Three" that the list scrolls.
    for (int i = 10; i < 40; ++i)
        writeSolidSvg(*patterns + QStringLiteral("/shapes/B%1.svg").arg(i), PatternColour);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    for (const char* name : {"one", "two", "three"})
        icon.save(*patterns + "/category/" + name + "_ico.png");
    for (const char* name : {"gm_101", "wood", "Stone"}) {
        writePicture(*textures + "/basic/" + name + ".jpg", QSize(120, 120), Qt::gray);
        writePicture(*textures + "/basic/" + name + "-t.png", QSize(24, 24), ThumbColour);
    }
    writePicture(*textures + "/basic/wood-t.jpg", QSize(24, 24), Qt::gray);
    writePicture(*textures + "/nature/paper-nop.jpg", QSize(100, 100), Qt::gray);
    writePicture(*textures + "/nature/paper-nop-t.png", QSize(24, 24), ThumbColour);
    writePicture(*textures + "/test/zz.jpg", QSize(100, 100), Qt::gray);
    CoBrush::setPatternPath(*patterns);
    CoBrush::setDefaultPattern(*patterns + "/basic/A01-2-002.svg");
    CoBrush::setTexturePath(*textures);
    CoBrush::setDefaultTexture(*textures + "/basic/gm_101.jpg");
}

// What a click on a list cell does: the cell becomes current and the list reports it.
void select(CoImageListWidget* list, const QString& path)
{
    list->setCurrentFilePath(path);
    emit list->fileSelected(path, false);
}

template <typename PopupType>
PopupType* popupOf(QWidget* button)
{
    const QList<PopupType*> popups = button->window()->findChildren<PopupType*>();
    for (PopupType* popup : popups) {
        if (popup->isVisible())
            return popup;
    }
    return nullptr;
}

QAbstractButton* roleButton(QDialogButtonBox* box, QDialogButtonBox::ButtonRole role)
{
    const QList<QAbstractButton*> buttons = box->buttons();
    for (QAbstractButton* button : buttons) {
        if (box->buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

// How a popup is closed in a test row.
enum Close { Ok, Outside, Cancel, Escape };

void closePopup(CoPopup* popup, QDialogButtonBox* box, int how)
{
    switch (how) {
    case Ok:
        roleButton(box, QDialogButtonBox::AcceptRole)->click();
        break;
    case Outside:
        popup->close();
        break;
    case Cancel:
        roleButton(box, QDialogButtonBox::RejectRole)->click();
        break;
    default:
        QTest::keyClick(popup, Qt::Key_Escape);
        break;
    }
}

int runChild(const QString& output, const QString& folder)
{
    QString patterns, textures;
    makeTrees(folder, &patterns, &textures);
    QWidget page;
    page.resize(700, 560);
    auto* button = new CoPatternButton(&page);
    button->setGeometry(320, 20, 40, 24);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return 2;
    button->click();
    auto* popup = popupOf<CoPatternButtonPrivate::Popup>(button);
    if (!popup || !QTest::qWaitForWindowExposed(popup))
        return 3;
    CoImageListWidget* list = popup->list();
    const QRect area(list->mapToGlobal(QPoint(0, 0)), list->size());
    TestSupport::writeCellNote(output, area, PatternColour);
    // Cells are rendered on the loader's thread; wait until the list shows them.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, area, PatternColour, 12) > area.width() * area.height() / 10;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

class TestPatternPicker : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_patterns;
    QString m_textures;

    QString defaultPattern() const { return m_patterns + "/basic/A01-2-002.svg"; }

private slots:
    void initTestCase()
    {
        // Pictures named by path are read by the program's reader, as in the application.
        PictureFile::setReader(&IMG::loadImage);
        QVERIFY(m_dir.isValid());
        makeTrees(m_dir.path(), &m_patterns, &m_textures);
        QVERIFY(QFileInfo(defaultPattern()).isFile());
    }

    void patternListAndButtons()
    {
        QWidget page;
        auto* button = new CoPatternButton(&page);
        page.show();
        button->click();
        auto* popup = popupOf<CoPatternButtonPrivate::Popup>(button);
        QVERIFY(popup);
        const QList<CoImageListCategory>& sections = popup->categories();
        QCOMPARE(sections.size(), 4);
        QCOMPARE(sections.at(3).name, QStringLiteral("<Ungrouped>"));
        QCOMPARE(sections.at(3).items.size(), 1); // C01 has no prefix
        QCOMPARE(sections.at(0).name, QStringLiteral("One"));
        QCOMPARE(sections.at(0).items.size(), 3); // A01-1-001, A01-1-002, A01-3-001
        QCOMPARE(sections.at(1).name, QStringLiteral("Two"));
        QCOMPARE(sections.at(1).items.first().filePath, defaultPattern());
        QCOMPARE(sections.at(2).name, QStringLiteral("Three"));
        QCOMPARE(sections.at(2).items.size(), 35);
        // The catalogue's "None" has no file: the third shown category sits at row 1, column 0.
        const QList<QAbstractButton*> buttons = popup->categoryButtons()->buttons();
        QCOMPARE(buttons.size(), 3);
        QAbstractButton* third = popup->categoryButtons()->button(2);
        QVERIFY(third);
        QCOMPARE(third->property("_group").toString(), QStringLiteral("Three"));
        QVERIFY(popup->categoryButtons()->button(0)->isChecked());
        QVERIFY(third->y() > popup->categoryButtons()->button(0)->y());
        QCOMPARE(third->x(), popup->categoryButtons()->button(0)->x());
        // The button's pattern is the default one, so the list marks it.
        QCOMPARE(popup->list()->currentFilePath(), defaultPattern());
        QVERIFY(!popup->restoreButton()->isEnabled());
        popup->scaleBox()->setValue(150);
        QVERIFY(popup->restoreButton()->isEnabled());
        popup->restoreButton()->click();
        QVERIFY(!popup->restoreButton()->isEnabled());
        QCOMPARE(popup->scaleBox()->value(), 100.0);
        popup->reject();
    }

    void categoryButtonsFollowTheList()
    {
        QWidget page;
        auto* button = new CoPatternButton(&page);
        page.show();
        button->click();
        auto* popup = popupOf<CoPatternButtonPrivate::Popup>(button);
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        CoImageListWidget* list = popup->list();
        QScrollBar* bar = list->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QSignalSpy scrolled(list, &CoImageListWidget::scrollChanged);
        // A category button scrolls the list, animated, to its section.
        QAbstractButton* three = popup->categoryButtons()->button(2);
        three->click();
        const int target = std::min(list->categoryTop(QStringLiteral("Three")), bar->maximum());
        QVERIFY(target > 0);
        QTRY_COMPARE(bar->value(), target);
        QTRY_VERIFY(scrolled.count() > 0);
        QVERIFY(three->isChecked());
        // Scrolling by hand back to the top checks the first section's button.
        bar->setValue(0);
        QTRY_VERIFY(popup->categoryButtons()->button(0)->isChecked());
        bar->setValue(bar->maximum());
        QTRY_VERIFY(popup->categoryButtons()->button(2)->isChecked());
        popup->reject();
    }

    void listCellsTileThePattern()
    {
        CoPatternButtonPrivate::PatternItemDelegate delegate;
        QSignalSpy loaded(&delegate, &CoImageListItemDelegate::imageLoaded);
        const QString path = defaultPattern();
        QImage cell(48, 48, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::white);
        {
            QPainter painter(&cell);
            delegate.paint(&painter, path, 0.5, QSize(48, 48), QRect(0, 0, 48, 48), false);
        }
        // Not loaded yet: nothing drawn now, the loader reports the file later.
        QCOMPARE(cell.pixelColor(10, 10), QColor(Qt::white));
        QTRY_VERIFY(loaded.count() > 0);
        QCOMPARE(loaded.first().at(0).toString(), path);
        {
            QPainter painter(&cell);
            delegate.paint(&painter, path, 0.5, QSize(48, 48), QRect(0, 0, 48, 48), false);
        }
        QCOMPARE(cell.pixelColor(10, 10), PatternColour);
        QCOMPARE(cell.pixelColor(40, 40), PatternColour);
        // An empty path draws nothing.
        cell.fill(Qt::white);
        QPainter painter(&cell);
        delegate.paint(&painter, QString(), 1.0, QSize(48, 48), QRect(0, 0, 48, 48), false);
        QCOMPARE(cell.pixelColor(10, 10), QColor(Qt::white));
    }

    void patternPopupReports_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("close");
        QTest::addColumn<int>("whileOpen");
        QTest::addColumn<int>("afterClose");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("stored");
        QTest::newRow("without tracking sliders emit nothing, OK once") << false << int(Ok) << 0 << 1 << 1.5 << "new";
        QTest::newRow("without tracking an outside click emits once") << false << int(Outside) << 0 << 1 << 1.5 << "new";
        QTest::newRow("without tracking cancel emits nothing") << false << int(Cancel) << 0 << 0 << 1.0 << "";
        QTest::newRow("without tracking Escape emits nothing") << false << int(Escape) << 0 << 0 << 1.0 << "";
        // Opening emits the default pattern, the slider and the file each emit once more.
        QTest::newRow("with tracking every change emits, OK adds nothing new")
            << true << int(Ok) << 3 << 3 << 1.5 << "new";
        QTest::newRow("with tracking cancel reports the opening values")
            << true << int(Cancel) << 3 << 4 << 1.0 << "default";
    }

    void patternPopupReports()
    {
        QFETCH(bool, tracking);
        QFETCH(int, close);
        QFETCH(int, whileOpen);
        QFETCH(int, afterClose);
        QFETCH(double, scale);
        QFETCH(QString, stored);
        QWidget page;
        auto* button = new CoPatternButton(&page);
        button->setTracking(tracking);
        page.show();
        QSignalSpy spy(button, &CoPatternButton::patternChanged);
        button->click();
        QPointer<CoPatternButtonPrivate::Popup> popup = popupOf<CoPatternButtonPrivate::Popup>(button);
        QVERIFY(popup);
        if (tracking) {
            // Nothing stored yet: a live preview starts from the default pattern.
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toString(), defaultPattern());
            QVERIFY(button->storedPattern().isEmpty());
        }
        popup->scaleBox()->setValue(150);
        const QString chosen = m_patterns + "/basic/B02.svg";
        select(popup->list(), chosen);
        QCOMPARE(spy.count(), whileOpen);
        closePopup(popup, popup->buttonBox(), close);
        QTRY_VERIFY(popup.isNull());
        QCOMPARE(spy.count(), afterClose);
        QCOMPARE(button->scale(), scale);
        const QString expected = stored == "new" ? chosen : stored == "default" ? defaultPattern() : QString();
        QCOMPARE(button->storedPattern(), expected);
        if (afterClose > 0)
            QCOMPARE(spy.last().at(0).toString(), expected.isEmpty() ? defaultPattern() : expected);
    }

    void patternButtonReceives()
    {
        QWidget page;
        auto* button = new CoPatternButton(&page);
        button->resize(40, 24);
        page.show();
        QSignalSpy spy(button, &CoPatternButton::patternChanged);
        button->onPatternChanged(defaultPattern(), 1.0, QPoint(), 0);
        QCOMPARE(spy.count(), 1);
        // The same values again emit nothing; only the scale changing emits the same path.
        button->onPatternChanged(defaultPattern(), 1.0, QPoint(), 0);
        QCOMPARE(spy.count(), 1);
        button->onPatternChanged(defaultPattern(), 2.0, QPoint(), 0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toString(), defaultPattern());
        // A missing file shows and reports the default pattern.
        button->onPatternChanged(m_patterns + "/basic/gone.svg", 2.0, QPoint(), 0);
        QCOMPARE(spy.last().at(0).toString(), defaultPattern());
        QCOMPARE(button->pattern(), defaultPattern());
        QVERIFY(!button->faceTile().isNull());
        QCOMPARE(button->faceTile().pixelColor(2, 2), PatternColour);
        // The face: the tile drawn over the button.
        const QImage face = button->grab().toImage();
        QCOMPARE(face.pixelColor(face.width() / 2, face.height() / 2), PatternColour);
    }

    void doubleClickAccepts()
    {
        QWidget page;
        auto* button = new CoPatternButton(&page);
        page.show();
        QSignalSpy spy(button, &CoPatternButton::patternChanged);
        button->click();
        QPointer<CoPatternButtonPrivate::Popup> popup = popupOf<CoPatternButtonPrivate::Popup>(button);
        QVERIFY(popup);
        const QString chosen = m_patterns + "/shapes/B04.svg";
        select(popup->list(), chosen);
        emit popup->list()->fileSelected(chosen, true);
        QTRY_VERIFY(popup.isNull());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(button->storedPattern(), chosen);
    }

    void textureList()
    {
        QWidget page;
        auto* button = new CoTextureButton(&page);
        page.show();
        button->click();
        auto* popup = popupOf<CoTextureButtonPrivate::Popup>(button);
        QVERIFY(popup);
        QCOMPARE(popup->categories().size(), 1);
        QVERIFY(popup->categories().first().name.isEmpty());
        QStringList names;
        for (const CoImageListItem& item : popup->categories().first().items)
            names << item.name;
        // One section over all folders, "test" included, upper case first; no "-t" files.
        QCOMPARE(names, (QStringList{"Stone", "gm_101", "paper-nop", "wood", "zz"}));
        popup->reject();
    }

    void textureListMarksTheTileDrawn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("marked");
        QTest::newRow("nothing stored draws the default") << QString() << "/basic/gm_101.jpg";
        QTest::newRow("a missing file draws the default") << "/basic/gone.jpg" << "/basic/gm_101.jpg";
        QTest::newRow("a listed texture is itself") << "/basic/wood.jpg" << "/basic/wood.jpg";
    }

    // The popup marks the tile whose picture the fill paints, never the first of the list instead.
    void textureListMarksTheTileDrawn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, marked);
        QWidget page;
        auto* button = new CoTextureButton(&page);
        if (!stored.isEmpty())
            button->setTexture(m_textures + stored);
        page.show();
        button->click();
        auto* popup = popupOf<CoTextureButtonPrivate::Popup>(button);
        QVERIFY(popup);
        QCOMPARE(popup->list()->currentFilePath(), m_textures + marked);
        QCOMPARE(popup->list()->currentFilePath(), CoBrush::textureFile(button->texture()));
        popup->reject();
        // Opening changed nothing stored.
        QCOMPARE(button->texture(), stored.isEmpty() ? QString() : m_textures + stored);
    }

    void nopTextureLocksScaleAndOffset()
    {
        QWidget page;
        auto* button = new CoTextureButton(&page);
        button->setScale(1.5);
        page.show();
        button->click();
        auto* popup = popupOf<CoTextureButtonPrivate::Popup>(button);
        QVERIFY(popup);
        QVERIFY(popup->scaleBox()->isEnabled());
        select(popup->list(), m_textures + "/nature/paper-nop.jpg");
        for (CoSliderBox* box : {popup->scaleBox(), popup->xBox(), popup->yBox()})
            QVERIFY(!box->isEnabled());
        for (CoSliderBox* box : {popup->angleBox(), popup->hueBox(), popup->saturationBox()})
            QVERIFY(box->isEnabled());
        // The stored scale still counts for the restore button.
        QVERIFY(popup->restoreButton()->isEnabled());
        select(popup->list(), m_textures + "/basic/wood.jpg");
        for (CoSliderBox* box : {popup->scaleBox(), popup->xBox(), popup->yBox()})
            QVERIFY(box->isEnabled());
        popup->restoreButton()->click();
        QVERIFY(!popup->restoreButton()->isEnabled());
        popup->reject();
    }

    void texturePopupReports_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("close");
        QTest::addColumn<int>("whileOpen");
        QTest::addColumn<int>("afterClose");
        QTest::addColumn<int>("hue");
        QTest::newRow("without tracking sliders emit nothing, OK once") << false << int(Ok) << 0 << 1 << 40;
        QTest::newRow("without tracking an outside click emits once") << false << int(Outside) << 0 << 1 << 40;
        QTest::newRow("without tracking cancel emits nothing") << false << int(Cancel) << 0 << 0 << 0;
        QTest::newRow("with tracking cancel restores the opening values") << true << int(Cancel) << 2 << 3 << 0;
        QTest::newRow("with tracking OK keeps the live values") << true << int(Ok) << 2 << 2 << 40;
    }

    void texturePopupReports()
    {
        QFETCH(bool, tracking);
        QFETCH(int, close);
        QFETCH(int, whileOpen);
        QFETCH(int, afterClose);
        QFETCH(int, hue);
        QWidget page;
        auto* button = new CoTextureButton(&page);
        button->setTracking(tracking);
        page.show();
        QSignalSpy spy(button, &CoTextureButton::textureChanged);
        button->click();
        QPointer<CoTextureButtonPrivate::Popup> popup = popupOf<CoTextureButtonPrivate::Popup>(button);
        QVERIFY(popup);
        if (tracking) {
            // Nothing stored: the empty path, for the receiver to fall back on the default.
            QCOMPARE(spy.count(), 1);
            QVERIFY(spy.at(0).at(0).toString().isEmpty());
        }
        popup->hueBox()->setValue(40);
        QCOMPARE(spy.count(), whileOpen);
        closePopup(popup, popup->buttonBox(), close);
        QTRY_VERIFY(popup.isNull());
        QCOMPARE(spy.count(), afterClose);
        QCOMPARE(button->hue(), hue);
        // Only the hue changed: the stored (empty) path is reported unchanged.
        QVERIFY(button->texture().isEmpty());
    }

    void textureFace()
    {
        QWidget page;
        auto* button = new CoTextureButton(&page);
        button->resize(40, 24);
        page.show();
        // Nothing stored: the face shows the default texture's thumbnail.
        QVERIFY(!button->faceImage().isNull());
        const QImage face = button->grab().toImage();
        QCOMPARE(face.pixelColor(face.width() / 2, face.height() / 2), ThumbColour);
        button->setTexture(m_textures + "/test/zz.jpg");
        QVERIFY(button->faceImage().isNull());
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        const QString wrong = TestSupport::runScreenshotChild(
            ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("pattern-popup.png"), m_dir.path(),
            TestSupport::ShotCheck::CellShowsPicture, m_dir.filePath("shot"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestPatternPicker>(argc, argv, ChildSwitch, runChild);
}

#include "tst_patternpicker.moc"
