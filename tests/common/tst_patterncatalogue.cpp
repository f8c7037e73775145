// The pattern catalogue: info.ini parsing, prefix grouping, thumbnail scales, the folder scans of
// the pattern and texture pickers, and the generated pattern and texture trees.
#include "TestSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoPatternButtonPrivate.h"
#include "common/pickers/CoTextureButtonPrivate.h"
#include "common/pickers/PatternCatalogue.h"
#include "common/shell/Resources.h"

#include <QDir>
#include <QFile>
#include <QSvgRenderer>
#include <QtTest>

namespace {

// Creates the parent folders first, because QFile::open does not. The mkpath result needs no check
// of its own: if the folder is missing, open fails and the function returns false. A short write
// also gives false, so callers wrap the call in QVERIFY.
bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The red square covers a quarter of the 10 by 10 view box and the rest stays transparent. The
// scan and grouping tests use just the file names, so one drawing serves for each pattern file.
const QByteArray SvgTile = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                           "<rect width=\"5\" height=\"5\" fill=\"#ff0000\"/></svg>";

// Keeps the order of the items, so tests can compare the sort order inside a section as well as
// its content.
QStringList names(const QList<CoImageListItem>& items)
{
    QStringList out;
    for (const CoImageListItem& item : items)
        out << item.name;
    return out;
}

// The category title a name falls into, empty when none.
QString titleOf(const PatternCatalogue& catalogue, const QString& name)
{
    // categoryOf gives an index into categories, negative when no prefix matches, so the sign has
    // to be tested before at() is called.
    const int i = catalogue.categoryOf(name);
    return i < 0 ? QString() : catalogue.categories.at(i).title;
}

} // namespace

// Qt Test runs the slots in declaration order after initTestCase. The folder tree and the
// catalogue loaded there are shared by loadedCatalogue, scanFolder and grouping, while the parse
// tests build their own catalogue from text and depend on neither.
class TestPatternCatalogue : public QObject {
    Q_OBJECT
private:
    // Owns the tree on disk and removes it when the test object is destroyed. The external
    // resource path points into it, so it has to outlive the slots.
    QTemporaryDir m_dir;
    QString m_patterns;
    QString m_textures;

    QString generatedDir() const
    {
        return TestSupport::buildDir() + QStringLiteral("/resources/generated");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // An external resource folder stands in for the built-in tree, as the program allows.
        setExternalResourcePath(m_dir.path());
        // Resolved after the external path is set, since the mapping depends on it:
        // ":/res/patterns" becomes "/res/patterns" below the temporary folder, which the QCOMPARE
        // confirms before anything is written there.
        m_patterns = toResourceUrl(QStringLiteral(":/res/patterns"));
        m_textures = toResourceUrl(QStringLiteral(":/res/textures"));
        QCOMPARE(m_patterns, m_dir.path() + QStringLiteral("/res/patterns"));
        // The prefixes a01 and a01-2 overlap on purpose, so that A01-2-002 has two candidates. zz9
        // matches none of the files written below, and the two scale keys differ in case to show
        // that lookup ignores it.
        QVERIFY(writeText(m_patterns + "/info.ini",
                          "# test catalogue\n"
                          "title=before any section\n"
                          "[first]\ntitle=First\nicon=first\nprefix=a01\n"
                          "[second]\ntitle=Second\nicon=second\nprefix=a01-2\n"
                          "[unused]\ntitle=Unused\nprefix=zz9\n"
                          "[fourth]\ntitle=Fourth\nprefix=b\n"
                          "[ThumbnailScale]\nA01-2-002=0.05\nb10=2.5\n"));
        // Mixed case and B10 beside B9 make the sort order visible later. Q1 matches no prefix and
        // ends up ungrouped.
        for (const char* name : {"A01-2-002", "A01-3-001", "a01-1", "B10", "B9", "Q1"})
            QVERIFY(writeText(m_patterns + "/basic/" + name + ".svg", SvgTile));
        // Of these four files a scan of shapes may find just A10: A02 lies one folder deeper,
        // notes.txt is no SVG, and loose.svg sits beside the content folders, not in one.
        QVERIFY(writeText(m_patterns + "/shapes/A10.svg", SvgTile));
        QVERIFY(writeText(m_patterns + "/shapes/deeper/A02.svg", SvgTile));
        QVERIFY(writeText(m_patterns + "/shapes/notes.txt", "not a pattern"));
        QVERIFY(writeText(m_patterns + "/loose.svg", SvgTile));
        // Has to follow the writing of info.ini, because the first load is the one that stays for
        // the whole run.
        loadPatternCatalogue(m_patterns);
    }

    void parse_data()
    {
        // An empty title column means that the name falls into no category. The categories column
        // counts the sections left after incomplete ones are dropped.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("categories");
        const QByteArray twoLevels = "[x]\ntitle=X\nprefix=a01\n[y]\ntitle=Y\nprefix=a01-2\n";
        QTest::newRow("the longer prefix a01-2 takes A01-2-002") << twoLevels << "A01-2-002" << "Y" << 2;
        QTest::newRow("a01 takes A01-3-001") << twoLevels << "A01-3-001" << "X" << 2;
        // A prefix maps to a single category, so the second a01 overwrites the first and a01-7
        // lands in Y, although X still exists.
        QTest::newRow("a prefix listed twice belongs to the later category")
            << QByteArray("[x]\ntitle=X\nprefix=a01\n[y]\ntitle=Y\nprefix=c,a01\n") << "a01-7" << "Y" << 2;
        // The list "a, ,b" splits into a, an empty string and b. Any name starts with the empty
        // string, so zzz, which fits none of a, b and qq, goes to X.
        QTest::newRow("a blank piece is an empty prefix that catches the rest")
            << QByteArray("[x]\ntitle=X\nprefix=a, ,b\n[y]\ntitle=Y\nprefix=qq\n") << "zzz" << "X" << 2;
        QTest::newRow("the empty prefix comes after every longer one")
            << QByteArray("[x]\ntitle=X\nprefix=a, ,b\n[y]\ntitle=Y\nprefix=qq\n") << "qq1" << "Y" << 2;
        // Dropping Misc takes nothing from its neighbours: misc still starts with m and so falls
        // to X, now the sole category.
        QTest::newRow("a section with a title but no prefix drops")
            << QByteArray("[Misc]\ntitle=Misc\n[x]\ntitle=X\nprefix=m\n") << "misc" << "X" << 1;
        QTest::newRow("a section with prefixes but no title drops")
            << QByteArray("[Misc]\nprefix=m\n") << "m1" << "" << 0;
        // Section x has a prefix but no title of its own. If the title before it leaked in, one
        // category would be left instead of none.
        QTest::newRow("pairs before the first section are ignored")
            << QByteArray("title=T\nprefix=a\n[x]\nprefix=a\n") << "a1" << "" << 0;
        // The line "=prefix=a" has an empty key, so the prefix a is never registered. The category
        // survives through its valid prefix b, and a1 matches nothing.
        QTest::newRow("a line starting with = is ignored")
            << QByteArray("[x]\ntitle=X\n=prefix=a\nprefix=b\n") << "a1" << "" << 1;
        QTest::newRow("keys are case-sensitive") << QByteArray("[x]\nTitle=X\nprefix=a\n") << "a1" << "" << 0;
        QTest::newRow("names compare in lower case, values trimmed")
            << QByteArray("  [ x ] trailing\n title = X \r\nprefix = AB \r\n") << "abc" << "X" << 1;
        // The unclosed "[x" still opens a section; otherwise its title and prefix would count as
        // pairs before any section and no category would remain.
        QTest::newRow("comments and a missing bracket")
            << QByteArray("# [c]\n; [d]\n[x\ntitle=X\nprefix=k\n") << "k" << "X" << 1;
        QTest::newRow("later titles replace, prefixes accumulate")
            << QByteArray("[x]\ntitle=A\nprefix=p\ntitle=B\nprefix=q\n") << "p" << "B" << 1;
        // The undecodable title still counts as a title, so the category is kept, and the broken
        // prefix does not match zz.
        QTest::newRow("bytes that are no UTF-8 still parse")
            << QByteArray("[x]\ntitle=\xff\xfe\nprefix=\xc3(\n") << "zz" << "" << 1;
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(int, categories);
        const PatternCatalogue catalogue = parsePatternCatalogue(text);
        QCOMPARE(catalogue.categories.size(), categories);
        QCOMPARE(titleOf(catalogue, name), title);
    }

    // Lookup relies on this order: the first match wins only if longer prefixes come earlier. Here
    // ccc (3) leads, then dd (2), then a and b (1), and the empty prefix of category 0 closes the
    // list.
    void prefixListLongestFirst()
    {
        const PatternCatalogue catalogue = parsePatternCatalogue("[x]\ntitle=X\nprefix=a, ,b\n[y]\ntitle=Y\nprefix=ccc,dd\n");
        QCOMPARE(catalogue.prefixes.size(), 5);
        QCOMPARE(catalogue.prefixes.first(), QStringLiteral("ccc"));
        QCOMPARE(catalogue.prefixes.last(), QString());
        QCOMPARE(catalogue.prefixTable.value(QString()), 0);
    }

    void thumbnailScales_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("scale");
        QTest::newRow("0.05 is raised to 0.1") << QByteArray("A01-2-002=0.05") << 0.1;
        QTest::newRow("a plain value") << QByteArray("a01-2-002 = 2.5") << 2.5;
        QTest::newRow("not a number counts as 0.1") << QByteArray("A01-2-002=big") << 0.1;
        QTest::newRow("negative counts as 0.1") << QByteArray("A01-2-002=-4") << 0.1;
        // Infinity is a number to Qt's text conversion and lies above the lower bound, so raising
        // small values to 0.1 would not catch it; it needs a check of its own.
        QTest::newRow("infinity counts as 0.1") << QByteArray("A01-2-002=inf") << 0.1;
        QTest::newRow("a later line replaces") << QByteArray("A01-2-002=3\nA01-2-002=4") << 4.0;
    }

    void thumbnailScales()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, scale);
        const PatternCatalogue catalogue = parsePatternCatalogue("[ThumbnailScale]\n" + line + "\n");
        QCOMPARE(catalogue.thumbnailScales.size(), 1);
        // The table key is the name from the file in lower case with ".svg" added, so a lookup by
        // file name needs no further conversion.
        QCOMPARE(catalogue.thumbnailScales.value(QStringLiteral("a01-2-002.svg")), scale);
        QVERIFY(catalogue.categories.isEmpty());
    }

    // The icon name becomes part of a path of the form category/NAME_ico.png, so a value with a
    // separator or ".." would lead out of that folder. Such a value is emptied, but the category
    // itself stays.
    void iconStaysInTheCategoryFolder_data()
    {
        QTest::addColumn<QByteArray>("icon");
        QTest::addColumn<QString>("taken");
        QTest::newRow("a plain name") << QByteArray("dots") << "dots";
        QTest::newRow("a path up and out") << QByteArray("../../secret") << "";
        QTest::newRow("an absolute path") << QByteArray("/etc/passwd") << "";
        QTest::newRow("a backslash path") << QByteArray("..\\x") << "";
        QTest::newRow("the parent itself") << QByteArray("..") << "";
    }

    void iconStaysInTheCategoryFolder()
    {
        QFETCH(QByteArray, icon);
        QFETCH(QString, taken);
        const PatternCatalogue catalogue = parsePatternCatalogue("[x]\ntitle=X\nprefix=a\nicon=" + icon + "\n");
        QCOMPARE(catalogue.categories.size(), 1);
        QCOMPARE(catalogue.categories.first().icon, taken);
    }

    void loadedCatalogue()
    {
        const PatternCatalogue& catalogue = patternCatalogue();
        // Unused is counted here too: loading does not look at which patterns exist, and empty
        // categories disappear later, in grouping.
        QCOMPARE(catalogue.categories.size(), 4);
        QCOMPARE(catalogue.categories.at(1).icon, QStringLiteral("second"));
        QCOMPARE(patternThumbnailScale(m_patterns + "/basic/A01-2-002.svg"), 0.1);
        // The lookup takes the part after the last slash in lower case, and the file need not
        // exist. A name without a slash, as in the last of these checks, finds no entry and gets
        // the default 1.0.
        QCOMPARE(patternThumbnailScale(QStringLiteral("x/a01-2-002.SVG")), 0.1);
        QCOMPARE(patternThumbnailScale(m_patterns + "/basic/B10.svg"), 2.5);
        QCOMPARE(patternThumbnailScale(m_patterns + "/basic/B9.svg"), 1.0);
        QCOMPARE(patternThumbnailScale(QStringLiteral("A01-2-002.svg")), 1.0);
        // Loaded once: a second folder does not replace the tables.
        QTemporaryDir other;
        QVERIFY(writeText(other.filePath("info.ini"), "[z]\ntitle=Z\nprefix=z\n"));
        loadPatternCatalogue(other.path());
        QCOMPARE(patternCatalogue().categories.size(), 4);
    }

    void scanFolder()
    {
        QList<CoImageListItem> items;
        scanPatternFolder(m_patterns + "/shapes", &items);
        QCOMPARE(names(items), QStringList{QStringLiteral("A10")});
        QCOMPARE(items.first().filePath, m_patterns + "/shapes/A10.svg");
        QCOMPARE(items.first().title, QStringLiteral("A10"));
        QCOMPARE(items.first().color, QColor(0xa0, 0xa0, 0xa4));
        // A missing folder adds nothing and leaves the earlier item in place, because a scan
        // appends to the list. That is also why the list is cleared before the next scan.
        scanPatternFolder(m_patterns + "/absent", &items);
        QCOMPARE(items.size(), 1);
        items.clear();
        scanPatternFolder(m_patterns + "/basic", &items);
        QCOMPARE(items.size(), 6);
        for (const CoImageListItem& item : qAsConst(items))
            QCOMPARE(item.data.toDouble(), patternThumbnailScale(item.filePath));
    }

    void grouping()
    {
        QList<CoImageListItem> items;
        for (const QString& sub : patternContentFolders())
            scanPatternFolder(m_patterns + "/" + sub, &items);
        QList<int> shown;
        const QList<CoImageListCategory> sections =
            CoPatternButtonPrivate::groupPatterns(patternCatalogue(), items, &shown);
        // Three categories with matches plus the ungrouped rest. Sections follow the catalogue
        // order, with the ungrouped one last.
        QCOMPARE(sections.size(), 4);
        QCOMPARE(sections.at(0).name, QStringLiteral("First"));
        QCOMPARE(names(sections.at(0).items), (QStringList{"A01-3-001", "a01-1"}));
        QCOMPARE(sections.at(1).name, QStringLiteral("Second"));
        QCOMPARE(names(sections.at(1).items), QStringList{"A01-2-002"});
        // "Unused" matches nothing, so it has no section and no button.
        QCOMPARE(sections.at(2).name, QStringLiteral("Fourth"));
        QCOMPARE(names(sections.at(2).items), (QStringList{"B10", "B9"}));
        QCOMPARE(sections.at(3).name, QStringLiteral("<Ungrouped>"));
        // A10 looks close to the prefix a01 but does not start with it: the second character is 1,
        // not 0.
        QCOMPARE(names(sections.at(3).items), (QStringList{"A10", "Q1"}));
        // These are catalogue indices, not section positions. Index 2, Unused, is skipped, so
        // section 2 belongs to category 3, and the ungrouped section has no index at all.
        QCOMPARE(shown, (QList<int>{0, 1, 3}));
    }

    // An empty catalogue leaves one ungrouped section, so just the sort shows. Comparing code
    // units puts A10 before A9, since 1 is below 9, and upper case before lower case, so a01 comes
    // last. The list of shown indices may be null.
    void codeUnitOrder()
    {
        QList<CoImageListItem> items;
        for (const char* name : {"a01", "B10", "A9", "A10"})
            items.append({QString::fromLatin1(name), QString(), QString(), QColor(), QVariant()});
        const QList<CoImageListCategory> sections =
            CoPatternButtonPrivate::groupPatterns(PatternCatalogue(), items, nullptr);
        QCOMPARE(sections.size(), 1);
        QCOMPARE(names(sections.first().items), (QStringList{"A10", "A9", "B10", "a01"}));
    }

    void scanTextures()
    {
        // The content is no real image, so the scan has to go by name alone. The "-t" files are
        // thumbnails of wood and must not appear as textures, while "-nop" stays part of the name.
        for (const char* name : {"wood.jpg", "wood-t.jpg", "wood-t.png", "Zed.jpg", "paper-nop.jpg"})
            QVERIFY(writeText(m_textures + "/basic/" + name, "x"));
        QVERIFY(writeText(m_textures + "/basic/sub/inner.jpg", "x"));
        QList<CoImageListItem> items;
        scanTextureFolder(m_textures + "/basic", &items);
        QStringList found = names(items);
        // Sorted here so that the check does not depend on the order in which the scan returns
        // files.
        found.sort();
        QCOMPARE(found, (QStringList{"Zed", "paper-nop", "wood"}));
        for (const CoImageListItem& item : qAsConst(items)) {
            QCOMPARE(item.color, QColor(0x80, 0x80, 0x80));
            QVERIFY(!item.data.isValid());
        }
    }

    void generatedPatternsRender()
    {
        const QString root = generatedDir() + QStringLiteral("/patterns");
        if (!QFileInfo(root + "/info.ini").isFile())
            QSKIP("the generated pattern tree is not built");
        QFile info(root + "/info.ini");
        QVERIFY(info.open(QIODevice::ReadOnly));
        // Parsed into a local catalogue, because the shared one already holds the temporary tree
        // and a second load would not replace it.
        const PatternCatalogue catalogue = parsePatternCatalogue(info.readAll());
        QCOMPARE(catalogue.categories.size(), 4);
        QVERIFY(QFileInfo(root + "/" + patternContentFolders().first() + "/A01-2-002.svg").isFile());
        QList<CoImageListItem> items;
        for (const QString& sub : patternContentFolders())
            scanPatternFolder(root + "/" + sub, &items);
        QVERIFY(items.size() >= 20);
        QList<int> shown;
        const QList<CoImageListCategory> sections = CoPatternButtonPrivate::groupPatterns(catalogue, items, &shown);
        // Each of the four categories has at least one pattern. As the ungrouped section would
        // come last, the next check shows that no generated name lacks a category.
        QCOMPARE(shown.size(), 4);
        QVERIFY(sections.last().name != QStringLiteral("<Ungrouped>"));
        for (const PatternCategory& category : catalogue.categories)
            QVERIFY2(QFileInfo(root + "/category/" + category.icon + "_ico.png").isFile(), qPrintable(category.icon));
        for (const CoImageListItem& item : qAsConst(items)) {
            const QImage tile = CoBrush::patternImage(item.filePath, QSize(96, 96));
            QVERIFY2(!tile.isNull(), qPrintable(item.filePath));
            // A non-null tile may still be blank, so one pixel that is not fully transparent is
            // required. Both loops stop at the first one found.
            bool drawn = false;
            for (int y = 0; y < tile.height() && !drawn; ++y)
                for (int x = 0; x < tile.width() && !drawn; ++x)
                    drawn = qAlpha(tile.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(item.filePath));
        }
    }

    void generatedTexturesHaveThumbnails()
    {
        const QString root = generatedDir() + QStringLiteral("/textures");
        if (!QFileInfo(root).isDir())
            QSKIP("the generated texture tree is not built");
        QStringList folders = textureContentFolders();
        folders << QStringLiteral("test");
        QList<CoImageListItem> items;
        for (const QString& sub : qAsConst(folders))
            scanTextureFolder(root + "/" + sub, &items);
        QVERIFY(items.size() >= 8);
        QVERIFY(QFileInfo(root + "/" + textureContentFolders().first() + "/gm_101.jpg").isFile());
        int wholeTiles = 0;
        for (const CoImageListItem& item : qAsConst(items)) {
            const QImage picture(item.filePath);
            const bool whole = item.filePath.contains(QLatin1String("-nop."));
            wholeTiles += whole ? 1 : 0;
            // A picture that cannot be decoded has an empty size, so this comparison also proves
            // that the file loads.
            QCOMPARE(picture.size(), whole ? QSize(1000, 1000) : QSize(1200, 1200));
            // The extension is replaced, not kept: a texture gm_101.jpg needs a thumbnail
            // gm_101-t.png beside it.
            const QString thumb = item.filePath.left(item.filePath.lastIndexOf('.')) + QStringLiteral("-t.png");
            QVERIFY2(!QImage(thumb).isNull(), qPrintable(thumb));
        }
        QCOMPARE(wholeTiles, 2);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included
// below, after the class.
QTEST_MAIN(TestPatternCatalogue)
#include "tst_patterncatalogue.moc"
