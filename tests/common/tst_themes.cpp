/*
 * Tests theme lookup, style sheet loading, template expansion and the transparency tile, first on
 * small themes written to a temporary folder and last on the shipped resource bundle. A sheet goes
 * through two steps: loadStyleSheet() reads it and rewrites prefixes and image paths, then
 * expandStyleTemplate() fills in the [[...]] references from defines loaded beforehand. Theme,
 * language, pixel ratio, defines and resource folder are shared by the whole process. init()
 * resets some of them before each test, while language and defines are left to the tests.
 */
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "ThemeSheets.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageListWidgetPrivate.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include "MessageRecorder.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Creates the parent folders first, because QFile::open() does not. An existing file is replaced,
// and a short write counts as failure.
bool writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The order matters: shippedThemes() takes the six style sheets with mid(1, 6), so the define file
// has to stay first and the image last. The sheets are also joined in this order, and in Qt a
// later rule wins over an equally specific earlier one.
const QStringList kThemeFiles = {"theme.define", "common.css", "theme.css", "dialog.css",
                                 "common_post.css", "scrollbar_win.css", "light_dialog_scrollbar.css",
                                 "theme.png"};


} // namespace

class TestThemes : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files made by one test are still there in the next.
    // Tests therefore use their own file names, overwrite the file or remove it first.
    QTemporaryDir m_dir;
    QString m_root; // external resource folder holding res/themes

    QString themeFile(const QString& theme, const QString& name) const
    {
        return m_root + "/res/themes/" + theme + "/" + name;
    }

    // QVERIFY returns from this helper only. After a failed write the calling test is marked as
    // failed but runs on.
    void makeFile(const QString& relative, const QByteArray& data = "x")
    {
        QVERIFY(writeAll(m_root + "/" + relative, data));
    }

    // The result is ignored on purpose of the callers' needs: a file that is already absent is
    // fine.
    void removeFile(const QString& relative)
    {
        QFile::remove(m_root + "/" + relative);
    }

    // Writes both language files again on each call, then sets the base folder before loading,
    // since the language is looked up below that folder. The names in [themename] are what
    // themeDisplayName() is expected to return.
    void useLanguage(const QString& code)
    {
        const QString base = m_dir.filePath("langbase");
        writeAll(base + "/lang/en.ini", "[themename]\nbasic = Basic\ndarkgray = Dark Gray\n");
        writeAll(base + "/lang/zh_cn.ini", "[themename]\nbasic = Jiben\n");
        CoLanguage::setLanguageBase(base);
        CoLanguage::loadLanguage(code);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath("ext");
        // The [empty] section has no keys. It is there to show that such a section is neither
        // listed nor selectable.
        makeFile("res/themes/themes.ini",
                 "[basic]\ncolor = #f2f2f2\n[empty]\n[darkgray]\ncolor = #2e2e30\ndark = true\n");
        setExternalResourcePath(m_root);
        useLanguage("en");
    }

    // Qt Test calls this before each test function and each data row. Without it, the hi-dpi
    // switch turned off in imageAtLowRatio() or a ratio of 2.0 would carry over and change which
    // image file is found.
    void init()
    {
        setExternalResourcePath(m_root);
        QVERIFY(selectTheme("basic"));
        setCachedDevicePixelRatio(1.0);
        setHiDpiImagesEnabled(true);
    }

    void list()
    {
        const QList<ThemeInfo> themes = themeList();
        QCOMPARE(themes.size(), 2); // the section without keys is not a theme
        QCOMPARE(themes.at(0).name, QString("basic"));
        QCOMPARE(themes.at(0).folder, m_root + "/res/themes/basic");
        QCOMPARE(themes.at(1).name, QString("darkgray"));
        QCOMPARE(themes.at(1).properties.value("dark"), QString("true"));
        QCOMPARE(findTheme("darkgray").properties.value("color"), QString("#2e2e30"));
        // An unknown name yields the basic theme instead of an empty result.
        QCOMPARE(findTheme("nosuch").name, QString("basic"));
    }

    void listWithoutUsableSection()
    {
        const QString other = m_dir.filePath("bare");
        // Neither section is usable: the first has a name but no keys, the second has a key but no
        // name. The list then falls back to a single basic entry without properties.
        QVERIFY(writeAll(other + "/res/themes/themes.ini", "[basic]\n[]\nk = v\n"));
        setExternalResourcePath(other); // also drops the cached list
        const QList<ThemeInfo> themes = themeList();
        QCOMPARE(themes.size(), 1);
        QCOMPARE(themes.at(0).name, QString("basic"));
        QCOMPARE(themes.at(0).folder, other + "/res/themes/basic");
        QVERIFY(themes.at(0).properties.isEmpty());
        setExternalResourcePath(m_root);
        QCOMPARE(themeList().size(), 2);
    }

    void selectAndStore()
    {
        CoConfigStore::setValue("System/Theme", "basic");
        // Unknown and keyless themes are both refused, and a refusal must leave the current theme
        // and the stored setting as they were.
        QVERIFY(!selectTheme("nosuch"));
        QVERIFY(!setTheme("empty"));
        QCOMPARE(currentTheme(), QString("basic"));
        QCOMPARE(CoConfigStore::stringValue("System/Theme"), QString("basic"));

        QVERIFY(setTheme("darkgray"));
        QCOMPARE(currentTheme(), QString("darkgray"));
        QCOMPARE(CoConfigStore::stringValue("System/Theme"), QString("darkgray"));
        QCOMPARE(themeDisplayName(), QString("Dark Gray"));

        CoConfigStore::setValue("System/Theme", "gone");
        QVERIFY(selectTheme("basic"));
        // The argument is a listed theme different from the current one, so the test would notice
        // if it were applied in place of the unlisted stored name.
        loadThemeSetting("darkgray");
        QCOMPARE(currentTheme(), QString("basic")); // an unlisted stored name changes nothing
        QCOMPARE(themeDisplayName(), QString("Basic"));
    }

    void filePathFallback()
    {
        makeFile("res/themes/basic/only_basic.css");
        makeFile("res/themes/darkgray/both.css");
        makeFile("res/themes/basic/both.css");
        QVERIFY(selectTheme("darkgray"));
        QString used;
        QCOMPARE(themeFilePath("both.css", &used), themeFile("darkgray", "both.css"));
        QCOMPARE(used, QString("darkgray"));
        QCOMPARE(themeFilePath("only_basic.css", &used), themeFile("basic", "only_basic.css"));
        QCOMPARE(used, QString("basic"));
        // A file found in neither theme still gives a path, the one in basic. Callers have to
        // check that the file exists.
        QCOMPARE(themeFilePath("nowhere.css", &used), themeFile("basic", "nowhere.css"));
        QCOMPARE(used, QString("basic"));
        // An empty name gives the folder of the current theme, without a trailing slash and
        // without falling back to basic.
        QCOMPARE(themeFilePath("", &used), m_root + "/res/themes/darkgray");
        QCOMPARE(used, QString("darkgray"));
        QCOMPARE(themeImagePath(""), m_root + "/res/themes/darkgray");
        QCOMPARE(themePathFor("basic", ""), m_root + "/res/themes/basic");
    }

    void imageSearchOrder_data()
    {
        QTest::addColumn<QStringList>("present"); // files under res/themes
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("usedTheme");
        // Listed from most to least preferred. Each row drops one more from the front with mid(),
        // so the next candidate has to win: without the first, darkgray/pic.png is expected.
        const QStringList all = {"darkgray/pic@2x.png", "darkgray/pic.png", "basic/pic@2x.png", "basic/pic.png"};
        QTest::newRow("current @2x") << all << "darkgray/pic@2x.png" << "darkgray";
        QTest::newRow("current plain") << QStringList(all.mid(1)) << "darkgray/pic.png" << "darkgray";
        QTest::newRow("basic @2x") << QStringList(all.mid(2)) << "basic/pic@2x.png" << "basic";
        QTest::newRow("basic plain") << QStringList(all.mid(3)) << "basic/pic.png" << "basic";
        // With no file at all the plain name in basic is returned, not the @2x one.
        QTest::newRow("none") << QStringList() << "basic/pic.png" << "basic";
    }

    void imageSearchOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QFETCH(QString, usedTheme);
        // The folder is shared between rows, so files left by the previous row have to go before
        // this row's files are made.
        for (const QString& f : {"darkgray/pic@2x.png", "darkgray/pic.png", "basic/pic@2x.png", "basic/pic.png"})
            removeFile("res/themes/" + f);
        for (const QString& f : present)
            makeFile("res/themes/" + f);
        // The @2x names are considered at this ratio. init() has set it to 1.0 before the row.
        setCachedDevicePixelRatio(2.0);
        QVERIFY(selectTheme("darkgray"));
        QString used;
        QCOMPARE(themeImagePath("pic.png", &used), m_root + "/res/themes/" + expected);
        QCOMPARE(used, usedTheme);
    }

    void imageAtLowRatio()
    {
        makeFile("res/themes/darkgray/low.png");
        makeFile("res/themes/darkgray/low@2x.png");
        QVERIFY(selectTheme("darkgray"));
        // Both files exist, so only the ratio decides: 1.0 takes the plain file, 2.0 the @2x one.
        setCachedDevicePixelRatio(1.0);
        QCOMPARE(themeImagePath("low.png"), themeFile("darkgray", "low.png"));
        QCOMPARE(themePathFor("darkgray", "low.png"), themeFile("darkgray", "low.png"));
        setCachedDevicePixelRatio(2.0);
        QCOMPARE(themePathFor("darkgray", "low.png"), themeFile("darkgray", "low@2x.png"));
        QCOMPARE(themePathFor("basic", "low.png"), themeFile("basic", "low.png")); // no fallback
        // The switch wins over the ratio, which is still 2.0 here.
        setHiDpiImagesEnabled(false);
        QCOMPARE(themeImagePath("low.png"), themeFile("darkgray", "low.png"));
    }

    void styleSheetRewriting_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("expected"); // "@" stands for the theme folder of basic

        QTest::newRow("win prefix") << "en" << QByteArray("Win-QLabel { win-color: red; }")
                                    << "QLabel { color: red; }";
        QTest::newRow("own language prefix") << "en" << QByteArray("EN-QLabel{} ko-QLabel{}")
                                             << "QLabel{} ko-QLabel{}";
        // Only the part of the language code before the underscore counts as prefix: with zh_cn,
        // "zh-" is removed and "en-" stays.
        QTest::newRow("language part only") << "zh_cn" << QByteArray("zh-QLabel{} en-QLabel{}")
                                            << "QLabel{} en-QLabel{}";
        QTest::newRow("theme image") << "en" << QByteArray("a { image: url(@arrow.png); }")
                                     << "a { image: url(\"@/arrow.png\"); }";
        // The blanks inside the parentheses go away, and ":/" is replaced by the external folder,
        // written as "#" in the expected text.
        QTest::newRow("resource path trimmed") << "en" << QByteArray("a { image: url(  :/res/x.png ); }")
                                               << "a { image: url(\"#/res/x.png\"); }";
        QTest::newRow("quoted unchanged") << "en" << QByteArray("a { image: url(\"@arrow.png\"); }")
                                          << "a { image: url(\"@arrow.png\"); }";
        // An unquoted url without "@" or ":/" is left alone, and this must not stop the next url
        // in the same sheet from being rewritten.
        QTest::newRow("plain unchanged") << "en" << QByteArray("a{image:url(x.png)} b{image:url(@arrow.png)}")
                                         << "a{image:url(x.png)} b{image:url(\"@/arrow.png\")}";
        QTest::newRow("utf8") << "en" << QByteArray("/* \xed\x95\x9c */ a{}")
                              << QString::fromUtf8("/* \xed\x95\x9c */ a{}");
    }

    void styleSheetRewriting()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, sheet);
        QFETCH(QString, expected);
        useLanguage(language);
        QCOMPARE(CoLanguage::currentLanguage(), language);
        makeFile("res/sheet.css", sheet);
        // The old content shows that the sheet replaces the text and is not appended to it.
        QString text = "stale";
        QVERIFY(loadStyleSheet(":/res/sheet.css", &text));
        // The pattern includes the slash after "@", so the row with an already quoted "@arrow.png"
        // keeps its text.
        expected.replace("\"@/", "\"" + m_root + "/res/themes/basic/");
        expected.replace("\"#/", "\"" + m_root + "/");
        QCOMPARE(text, expected);
        // init() does not reset the language, so a test that changes it switches back itself.
        useLanguage("en");
    }

    void styleSheetBeforeAnyLanguage()
    {
        // With no language loaded yet, hyphens in property names must survive.
        CoLanguage::setLanguageBase(m_dir.filePath("nolanguages"));
        // The base folder holds no language files, so nothing can be loaded for this code. If an
        // empty language code gave the prefix "-", removing it would turn background-color into
        // backgroundcolor.
        CoLanguage::loadLanguage("xx");
        makeFile("res/hyphen.css", "a { background-color: red; }");
        QString text;
        QVERIFY(loadStyleSheet(":/res/hyphen.css", &text));
        QVERIFY(text.contains("background-color"));
        useLanguage("en");
    }

    void styleSheetFailures()
    {
        // An empty sheet counts as a failure just like a missing one, and the output is cleared
        // rather than left with its old text.
        makeFile("res/empty.css", "");
        QString text = "stale";
        QVERIFY(!loadStyleSheet(":/res/empty.css", &text));
        QVERIFY(text.isEmpty());
        QVERIFY(!loadStyleSheet(":/res/missing.css", &text));
    }

    void templateExpansion_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        // Reference names ignore case: Color/Text finds the key text in section [color].
        QTest::newRow("reference") << "a { color: [[Color/Text]]; }" << "a { color: red; }";
        QTest::newRow("missing stays") << "a { color: [[color/none]]; }" << "a { color: [[color/none]]; }";
        // A key with an empty value is treated like a missing one, so the reference remains
        // visible in the sheet.
        QTest::newRow("empty value stays") << "a { color: [[color/empty]]; }" << "a { color: [[color/empty]]; }";
        // Two references that touch are not expanded, while a single blank between them is enough
        // for both to be replaced.
        QTest::newRow("back to back stay") << "[[color/text]][[color/text]]" << "[[color/text]][[color/text]]";
        QTest::newRow("separated") << "[[color/text]] [[color/text]]" << "red red";
        QTest::newRow("resolved define") << "[[color/accent]]" << "red";
        // The value of wrapped itself contains a reference. It is inserted as it stands and its
        // brackets are not expanded again.
        QTest::newRow("inserted value not rescanned") << "[[color/wrapped]]" << "[[color/none]]x";
        QTest::newRow("prefix removed") << "Basic-QLabel { color: blue; } basic-a{}" << "QLabel { color: blue; } a{}";
    }

    void templateExpansion()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        // A key in a section is addressed as section/key, and the comment after red is not part of
        // the value. THEME_PREFIX stands before the first section and names the prefix to remove
        // from selectors.
        makeFile("res/themes/basic/theme.define",
                 "THEME_PREFIX = basic-\n[color]\ntext = red /* main */\naccent = [[color/text]]\n"
                 "empty =\nwrapped = [[color/none]]x\n");
        loadThemeDefines(themeImagePath("theme.define"));
        // References between defines are resolved while loading, before any sheet is expanded:
        // accent refers to text and already holds red.
        QCOMPARE(themeDefines().value("color/accent"), QString("red"));
        expandStyleTemplate(sheet);
        QCOMPARE(sheet, expected);
    }

    void emptyDefinesLeaveText()
    {
        // Loading a missing file has to drop the defines of the previous test. With none loaded,
        // even the "basic-" prefix stays in the text.
        loadThemeDefines(m_dir.filePath("none.define"));
        QVERIFY(themeDefines().isEmpty());
        QString text = "basic-a { color: [[color/text]]; }";
        expandStyleTemplate(text);
        QCOMPARE(text, QString("basic-a { color: [[color/text]]; }"));
    }

    void applyJoinsSheets()
    {
        makeFile("res/themes/basic/theme.define", "[c]\nfg = #123456\n");
        loadThemeDefines(themeImagePath("theme.define"));
        makeFile("res/themes/basic/one.css", "QLabel { color: [[c/fg]]; }");
        makeFile("res/themes/basic/two.css", "QFrame { border: none; }");
        QWidget widget;
        widget.setStyleSheet("QWidget {}");
        // The absent sheet in the middle is skipped and the call still succeeds. Each sheet that
        // loads is added after a blank, which explains the leading blank in the expected text, and
        // the result replaces the widget's old sheet.
        QVERIFY(applyStyleSheets(&widget, {themeImagePath("one.css"), themeImagePath("absent.css"),
                                           themeImagePath("two.css")}));
        QCOMPARE(widget.styleSheet(), QString(" QLabel { color: #123456; } QFrame { border: none; }"));
        // If no sheet loads, the call fails and the widget keeps the sheet it had.
        QVERIFY(!applyStyleSheets(&widget, {themeImagePath("absent.css")}));
        QCOMPARE(widget.styleSheet(), QString(" QLabel { color: #123456; } QFrame { border: none; }"));
    }

    void transparencyPattern()
    {
        const QImage image = transparencyPatternPixmap().toImage();
        QCOMPARE(image.size(), QSize(4, 4));
        // Holds x, y pairs of the darker pixels, those where (x + y) % 4 is 2 or 3. At (3, 3) the
        // sum is 6, which gives 2. The diagonal stripes thus continue across the edges when the
        // tile is repeated.
        const QSet<QPair<int, int>> dark = {{2, 0}, {3, 0}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}, {3, 3}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(QColor(image.pixel(x, y)),
                         dark.contains({x, y}) ? QColor(220, 220, 220) : QColor(239, 239, 239));
        // Equal cache keys mean that both calls return the same pixmap instead of painting a new
        // one.
        QCOMPARE(transparencyPatternPixmap().cacheKey(), transparencyPatternPixmap().cacheKey());
    }

    // The shipped themes: every file the main window reads, every reference defined,
    // every theme image present, and Qt parses the joined sheet without complaint.
    void shippedThemes_data()
    {
        // Has to supply the "theme" column that shippedThemes() fetches.
        TestSupport::addThemeRows();
    }

    void shippedThemes()
    {
        QFETCH(QString, theme);
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        // Clears the external folder set by init(), so that themes are looked up in the bundle
        // registered above and not in the temporary folder.
        setExternalResourcePath(QString());
        QCOMPARE(themeList().size(), 2);
        CoLanguage::setLanguageBase(toResourceUrl(":/res"));
        CoLanguage::loadLanguage("en");
        QVERIFY(selectTheme(theme));
        QCOMPARE(themeDisplayName(), theme == "basic" ? QString("Basic") : QString("Dark Gray"));
        for (const QString& name : kThemeFiles) {
            QString used;
            const QString path = themeFilePath(name, &used);
            // A theme carries only what it changes; the rest comes from "basic".
            QVERIFY2(QFile::exists(path) && (used == theme || used == "basic"), qPrintable(path));
        }
        QVERIFY(!QPixmap(themePathFor(theme, "theme.png")).isNull());

        // The defines have to be loaded before the loop, because expandStyleTemplate() leaves the
        // text unchanged without them.
        loadThemeDefines(themeImagePath("theme.define"));
        QVERIFY(!themeDefines().isEmpty());
        // Captures the path between the quotes. It relies on loadStyleSheet() having put quotes
        // around the rewritten image paths.
        static const QRegularExpression url("url\\(\"([^\"]*)\"\\)");
        QStringList paths;
        for (const QString& name : kThemeFiles.mid(1, 6)) {
            QString text;
            QVERIFY2(loadStyleSheet(themeImagePath(name), &text), qPrintable(name));
            expandStyleTemplate(text);
            // Undefined references stay in the text, so any "[[" left over points to a missing
            // define. The message shows 40 characters from that place.
            QVERIFY2(!text.contains("[["), qPrintable(name + ": " + text.mid(text.indexOf("[["), 40)));
            QVERIFY2(!text.contains("url(@"), qPrintable(name));
            auto it = url.globalMatch(text);
            while (it.hasNext()) {
                const QString image = it.next().captured(1);
                QVERIFY2(!QImage(image).isNull(), qPrintable(image));
            }
            paths << themeImagePath(name);
        }

        // Created before the sheets are applied, so that warnings Qt prints while parsing and
        // polishing are recorded.
        MessageRecorder messages;
        QWidget window;
        QFrame* root = new QFrame(&window);
        // The object name and the _fontSize property are set before styling, since Qt evaluates
        // such selectors when a widget is polished.
        root->setObjectName("rootFrame");
        QLabel* small = new QLabel("x", root);
        small->setProperty("_fontSize", "small");
        new QPushButton("b", root);
        new QComboBox(root);
        auto* imageList = new CoImageListWidget(root);
        const bool applied = applyStyleSheets(&window, paths);
        window.show();
        // Qt resolves style sheet rules for a widget when it is polished. The messages are read
        // only after this and a pass of the event loop, so late complaints count too.
        window.ensurePolished();
        small->ensurePolished();
        QCoreApplication::processEvents();
        const QStringList said = messages.messages();
        QVERIFY(applied);
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
        QVERIFY(root->palette().color(QPalette::Window).isValid());
        // Image lists paint their chosen tile in the theme's selection colour, not the default blue.
        auto* tiles = imageList->findChild<CoImageListWidgetPrivate::ListWidget*>();
        QVERIFY(tiles);
        tiles->ensurePolished();
        // Gets the expected colour through the same expansion as the sheets, so the test holds for
        // both themes without naming a colour.
        QString selection = QStringLiteral("[[color/selection]]");
        expandStyleTemplate(selection);
        QCOMPARE(tiles->selectedColor(), QColor(selection));
        QVERIFY(tiles->selectedColor() != QColor(Qt::blue));
    }
};

// Widgets and pixmaps need a QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
