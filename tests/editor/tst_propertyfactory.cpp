// The filter page factory: every action name makes its own page class with its title and help
// topic, inside the right parent, with no button in the focus chain; other names make nothing.
// Also one screenshot of a page standing in the editor on a real X server.
#include "common/pages/CommWidget.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/shell/pages/EditorPropertyFactory.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include "MessageRecorder.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The same string is used on both sides: screenshot() passes it as the first argument of the child
// process, with the output path after it, and main() hands it over together with runChild().
const char* const ChildSwitch = "--under-xvfb";
// The two colours lie 160, 30 and 130 apart in red, green and blue. Their matches use a tolerance
// of 12, so a pixel of the photo can't count as one of the title bar.
const QColor PhotoColour(200, 60, 40);
const QColor TitleColour(40, 90, 170);

class HostPage : public CommWidget {
public:
    explicit HostPage(QWidget* parent = nullptr)
        : CommWidget(parent)
    {
        resize(1000, 700);
    }

protected:
    void processMimeData(const QMimeData&, QString) override {}
};

// Marks a row whose title key follows the rule: "filter/" and the action name in lower case.
const char* const RuleKey = "\x01";

void loadEnglish()
{
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
}

// A photo in an editor with one least page standing at its right, the title bar filled with a
// known colour; the note names the title bar's place on the screen.
int runChild(const QString& output)
{
    loadEnglish();
    HostPage host;
    auto* area = new EditorArea(&host, &host);
    area->resize(host.size());
    QImage photo(640, 480, QImage::Format_ARGB32_Premultiplied);
    photo.fill(PhotoColour);
    area->setImage(photo, 0);
    area->historyManager()->reset(nullptr, photo, area->stateMap());
    EditorPropertyWidget* page = EditorPropertyFactory::create(QStringLiteral("Swirl"), area, nullptr);
    // The exit code tells the stage that failed: 2 for no page, 3 for a window that isn't exposed,
    // 4 for a title bar without a usable size, 1 for a PNG that wasn't written.
    if (!page)
        return 2;
    // The page is placed by hand at the right edge: in an area 1000 wide it starts at x 720 and
    // covers the full height. screenshot() looks for the photo left of this edge, so moving or
    // widening the page affects that check.
    page->setGeometry(area->width() - 280, 0, 280, area->height());
    // A child widget doesn't paint its palette's Window colour by itself; without the automatic
    // fill the new colour would leave no trace on the screen.
    page->titleBar()->setAutoFillBackground(true);
    QPalette palette = page->titleBar()->palette();
    palette.setColor(QPalette::Window, TitleColour);
    page->titleBar()->setPalette(palette);
    page->show();
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 3;
    // An exposed window may still have a layout to run. The bar's rectangle is read next, and
    // taken too early it would be empty or a few pixels high.
    if (!QTest::qWaitFor([&]() { return page->titleBar()->isVisible() && page->titleBar()->height() > 8; }, 5000))
        return 4;
    // The grab shows the whole screen, so the bar is noted in screen coordinates. The note carries
    // them to the parent process, which can't ask the widget.
    const QRect bar(page->titleBar()->mapToGlobal(QPoint(0, 0)), page->titleBar()->size());
    TestSupport::writeCellNote(output, bar, TitleColour);
    // The window can be exposed before its contents are painted, so the grab is repeated until
    // over half of the bar has the title colour. For a bar of 280 by 30 that means more than 4200
    // of 8400 pixels.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, bar, TitleColour, 12) > bar.width() * bar.height() / 2;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// pages_data() is the one table behind both pages() and standalonePages(), so a row added there
// tests an action inside an editor and under a bare panel. unknownNames() holds the names that
// must make no page.
class TestPropertyFactory : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Adds one row and fills in what follows the naming rule. row("AutoLevel") expects the class
    // EditorPropertyAutoLevel, the title key "filter/autolevel" and no help topic. A null class
    // name means the rule, an empty title key means a page without a title, and an empty help id
    // means a hidden help button.
    static void row(const char* action, const char* className = nullptr, const char* titleKey = RuleKey,
                    const char* helpId = "")
    {
        const QString name = QString::fromLatin1(action);
        // The pointers are compared, not the texts, so the rule applies just when the caller left
        // the default or passed RuleKey itself. That keeps the empty key free for its own meaning.
        const QString key = titleKey == RuleKey ? QStringLiteral("filter/") + name.toLower() : QString::fromLatin1(titleKey);
        QTest::newRow(action) << name
                              << (className ? QString::fromLatin1(className) : QStringLiteral("EditorProperty") + name)
                              << key << QString::fromLatin1(helpId);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        loadEnglish();
        // pages() compares titles with what lookup() gives, so missing texts would fail row after
        // row there. One known key tests the loading first.
        QVERIFY2(!CoLanguage::lookup("cancel").isEmpty(), "the English texts did not load");
    }

    void pages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("helpId");
        row("Color", nullptr, "");
        row("AutoLevel");
        row("AutoContrast");
        row("Curve", nullptr, "curves/curves");
        row("Level", nullptr, "levels/levels");
        row("ChannelMixer");
        row("ColorBalance");
        row("ColorEmphasis", nullptr, RuleKey, "editor_emphasizecolor");
        row("HueReplacement", nullptr, "filter/colorreplacement", "editor_replacecolor");
        row("ColorReplacement", nullptr, RuleKey, "editor_replacecolor");
        row("HighlightShadow", nullptr, "highlights/highlightsshadows");
        row("Threshold", nullptr, "threshold");
        row("Dehaze", nullptr, RuleKey, "editor_dehaze");
        row("MagicColor");
        row("LocalLevelEnhancement");
        row("SelectiveColor", nullptr, RuleKey, "editor_selectivecolor");
        // The factory goes by this spelling of the action, while the class is spelled
        // EditorPropertyHueSaturation; unknownNames() checks that "HueSaturation" makes nothing.
        row("HueSaturatioin", "EditorPropertyHueSaturation", "color/huesaturation");
        row("Fill", nullptr, "filter/colorfill", "editor_colorfill");
        row("PatternFill", "EditorPropertyFillPattern");
        row("GradientFill", nullptr, RuleKey, "editor_gradientfill");
        row("GradientMap", nullptr, RuleKey, "editor_gradientmap");
        row("BWAdjust", nullptr, "filter/bw");
        row("Posterization", nullptr, "filter/posterize");
        row("HistEqualization", "EditorPropertyHistogramEqualization", "filter/histogramequalization");
        row("Noise", nullptr, "filter/addnoise");
        row("Despeckle");
        row("Opacity", nullptr, "opacity");
        row("EnhanceScans");
        row("Bilateral");
        row("Leveltest");
        row("3Dlut");
        row("Chromakey");
        row("Lensfun", nullptr, "filter/lensprofilecorrection");
        row("Colorize");
        row("RemoveColorCast");
        row("AutoColor");
        row("CompareImage");
        row("Blur");
        row("Crop", nullptr, "crop/crop", "editor_crop");
        row("Reflection");
        row("Resize", nullptr, "resize/resize");
        row("Sharpen");
        row("WhiteBalance", nullptr, RuleKey, "editor_whitebalance");
        row("Vignette");
        row("FilmGrain");
        row("SmartBlur");
        row("Embossing");
        row("Wave");
        row("MotionBlur", nullptr, RuleKey, "editor_motionblur");
        row("RadialBlur");
        row("GlassTile");
        row("LensFlare", nullptr, "filter/lensflares");
        row("Perspective");
        row("TinyPlanet", nullptr, RuleKey, "editor_tinyplanet");
        row("Denoise");
        row("Bloom");
        row("Miniature", nullptr, RuleKey, "editor_miniature");
        row("LensCorrection");
        row("ChromaticAberration");
        row("Hdr", "EditorPropertyHDR", "filter/hdrfull", "editor_hdr");
        row("CLAHE");
        row("LocalLaplacian", nullptr, "filter/surrealistic");
        row("Fisheye");
        row("Swirl");
        row("ZoomBlur");
        row("Swim", nullptr, "filter/underwater");
        row("Kaleidoscope");
        row("Margin");
        row("Offset");
        row("BorderLine");
        row("Matte");
        row("ReplaceImage");
        row("Edge");
        row("FrostedGlass");
        row("StainedGlass");
        row("Stipple");
        row("Strokes", nullptr, "filter/brushstrokes");
        row("Mosaic", nullptr, "brush/mosaic");
        row("Dither");
        row("Jitter");
        row("Crystallize");
        row("Cellophane");
        row("WatercolorPencil");
        row("Newsprint");
        row("ColorPencil");
        row("Illusion");
        row("Dilate");
        row("Erode");
        row("Bokeh", nullptr, "filter/bokehblur");
        row("Triangles");
        row("Crayon");
        row("Paper");
        row("Overlaytest", "EditorPropertyOverlayTest");
        row("Film", "EditorPropertyFilms");
        // The prefixed name makes the same class as the plain one. Its key is written out, as the
        // rule would give "filter/basic_film".
        row("BASIC_Film", "EditorPropertyFilms", "filter/film");
        row("Light", "EditorPropertyLights");
        row("BASIC_Light", "EditorPropertyLights", "filter/light");
        row("Lightleak");
        row("Lightbeam", nullptr, "filter/spotlight");
        row("GradientOpacity");
        row("Sunray", nullptr, "filter/sunrays");
        row("RadialSpeedLines");
        row("Concentric");
        row("Lines");
        row("GeometricCollage");
        row("Matting");
        row("ArtisticST");
        row("LightEmboss");
        row("DirectionBlur");
        row("TypeMask", "EditorPropertyTypemask");
    }

    // In the editor: the page is the area's child, titled in English, with a help button only
    // where it has a topic, a cancel button that closes it, and builds its own action.
    void pages()
    {
        QFETCH(QString, action);
        QFETCH(QString, className);
        QFETCH(QString, titleKey);
        QFETCH(QString, helpId);

        HostPage host;
        auto* area = new EditorArea(&host, &host);
        // The recorder has to exist before the page, so that messages printed while the page is
        // built count too.
        const MessageRecorder messages;
        // The page is a child of the area and owned here as well. It is declared after the host
        // and so destroyed before it, which takes it off the area's list of children and leaves
        // the area nothing to delete twice.
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, area, nullptr));
        QVERIFY(page);
        QCOMPARE(page->metaObject()->className(), qPrintable(className));
        QCOMPARE(page->parentWidget(), area);

        const QString title = page->titleButton()->text();
        if (titleKey.isEmpty()) {
            QVERIFY(title.isEmpty());
        } else {
            QCOMPARE(title, CoLanguage::lookup(titleKey));
            // Equality with lookup() alone would also hold for an empty text or a key handed back
            // untranslated, so the title must be filled, differ from its key and begin with a
            // letter or digit.
            QVERIFY2(!title.isEmpty() && title != titleKey && title.at(0).isLetterOrNumber(), qPrintable(title));
            // Nothing is shown yet, so isVisible() would be false for every part. isVisibleTo()
            // tells whether the part would appear once the page does.
            QVERIFY(page->titleBar()->isVisibleTo(page.get()));
        }
        QCOMPARE(page->helpId(), helpId);
        QCOMPARE(page->helpButton()->isVisibleTo(page.get()), !helpId.isEmpty());

        const QList<QAbstractButton*> buttons = page->findChildren<QAbstractButton*>();
        QVERIFY(!buttons.isEmpty());
        for (QAbstractButton* button : buttons)
            QVERIFY2(button->focusPolicy() == Qt::NoFocus, qPrintable(button->objectName() + " " + button->text()));

        QVERIFY(page->cancelButton());
        QCOMPARE(page->cancelButton()->text(), CoLanguage::lookup("cancel"));
        // The action a page builds has no prefix: "BASIC_Film" loses its six leading characters
        // and gives "Film".
        const QString built = action.startsWith(QLatin1String("BASIC_")) ? action.mid(6) : action;
        QCOMPARE(page->buildActionProperty(false).name(), built);

        // A widget that was never shown already counts as hidden, so the page is shown before the
        // click; otherwise the check after it would prove nothing.
        host.show();
        page->show();
        page->cancelButton()->click();
        QVERIFY(page->isHidden());
        // Building, showing and closing a page print nothing.
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.messages().join('\n')));
    }

    // The macro panel's probe: no area, the panel as parent.
    void standalonePages_data() { pages_data(); }
    void standalonePages()
    {
        QFETCH(QString, action);
        QFETCH(QString, className);
        QFETCH(QString, titleKey);
        QFETCH(QString, helpId);

        QWidget panel;
        const MessageRecorder messages;
        // The panel owns the page, so it is held by a QPointer, which turns null should the page
        // be destroyed on the way; the delete would then do nothing.
        QPointer<EditorPropertyWidget> page = EditorPropertyFactory::create(action, nullptr, &panel);
        QVERIFY(page);
        QCOMPARE(page->metaObject()->className(), qPrintable(className));
        QCOMPARE(page->parentWidget(), &panel);
        // Standalone, the title bar shows only with a title.
        QCOMPARE(page->titleBar()->isVisibleTo(page), !titleKey.isEmpty());
        QCOMPARE(page->helpButton()->isVisibleTo(page), !helpId.isEmpty());
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // A step opened for editing and closed at once: its first run may still be out, and
        // events for its widgets still queued, as it goes.
        QImage source(40, 30, QImage::Format_ARGB32_Premultiplied);
        // The page gets the address of this picture, so the picture has to live longer than the
        // page. The explicit delete ends the page while the picture is still in scope.
        source.fill(Qt::darkCyan);
        const QString built = action.startsWith(QLatin1String("BASIC_")) ? action.mid(6) : action;
        page->showStandalone(ActionProperty(built, {}), &source);
        // The parent owns the page.
        delete page.data();
        QVERIFY(panel.findChildren<QWidget*>().isEmpty());
        // Without a work area a page has no bottom buttons and connects none: nothing is printed.
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.messages().join('\n')));
    }

    // Names are matched letter for letter: case counts, spaces aren't trimmed, and BASIC_ isn't
    // simply cut off, since "BASIC_Blur" makes nothing although "Blur" has a page.
    void unknownNames_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("lower case") << "hdr";
        QTest::newRow("spelled right") << "HueSaturation";
        QTest::newRow("leading space") << " Blur";
        QTest::newRow("trailing space") << "Blur ";
        QTest::newRow("basic vibrance") << "BASIC_Vibrance";
        QTest::newRow("basic blur") << "BASIC_Blur";
        QTest::newRow("empty") << "";
        QTest::newRow("panel action") << "Rotate";
    }

    // Nothing is made, in the area or under the parent.
    void unknownNames()
    {
        QFETCH(QString, action);
        HostPage host;
        auto* area = new EditorArea(&host, &host);
        QWidget panel;
        // findChildren() looks at all levels, so the count also reveals a page that was built,
        // left under the area and then not returned.
        const int areaChildren = area->findChildren<QObject*>().size();
        QVERIFY(!EditorPropertyFactory::create(action, area, nullptr));
        QVERIFY(!EditorPropertyFactory::create(action, nullptr, &panel));
        QVERIFY(!EditorPropertyFactory::create(action, area, &panel));
        QCOMPARE(area->findChildren<QObject*>().size(), areaChildren);
        QVERIFY(panel.children().isEmpty());
    }

    // Both given: the parent wins over the area.
    void parentWinsOverArea()
    {
        HostPage host;
        auto* area = new EditorArea(&host, &host);
        QWidget panel;
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create("Blur", area, &panel));
        QVERIFY(page);
        QCOMPARE(page->parentWidget(), &panel);
        QCOMPARE(page->editorArea(), area);
    }

    // Each call is a new page; the factory keeps none.
    void newPageEachCall()
    {
        QWidget panel;
        EditorPropertyWidget* first = EditorPropertyFactory::create("Film", nullptr, &panel);
        EditorPropertyWidget* second = EditorPropertyFactory::create("BASIC_Film", nullptr, &panel);
        QVERIFY(first && second);
        QVERIFY(first != second);
        QCOMPARE(first->metaObject(), second->metaObject());
        QCOMPARE(first->titleButton()->text(), second->titleButton()->text());
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        const QString output = TestSupport::screenshotPath(QStringLiteral("filter-page.png"), m_dir.path());
        // The child is this program started again with the switch. A screen of 1000 by 800 takes
        // the whole 1000 by 700 host.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), output}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        QRect bar;
        QColor colour;
        QVERIFY(TestSupport::readCellNote(output, &bar, &colour));
        QVERIFY(shot.rect().contains(bar));
        // The bar is drawn in its colour, with the title's text and buttons on it.
        const int area = bar.width() * bar.height();
        const int near = TestSupport::pixelsNear(shot, bar, colour, 12);
        QVERIFY2(near > area / 2, qPrintable(QString::number(near)));
        // The upper limit shows that something was drawn on the bar. With 280 by 30 pixels, more
        // than 4200 and fewer than 8380 have to match.
        QVERIFY2(near < area - 20, qPrintable(QString::number(near)));
        // Left of the page the editor shows the photo.
        const QRect left(bar.left() - 260, bar.bottom() + 100, 40, 40);
        QVERIFY2(TestSupport::pixelsNear(shot, left, PhotoColour, 12) > 0, "no photo beside the page");
    }
};

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestPropertyFactory>(argc, argv, ChildSwitch, runChild);
}

#include "tst_propertyfactory.moc"
