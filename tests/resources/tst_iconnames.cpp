// Every icon and theme image named in the program's sources must have a file in the resource tree.
//
// Scanned: *.cpp and *.h under app/ common/ image/ browser/ editor/ tools/ raw/ (comments
// skipped), and the style sheets under resources/res/themes/. Seen as references:
// - icon names: the name-like literals ("nav_plus") in the arguments of CoIconButton(...),
//   setIconName(...), setTabIconName(...), addIconTab(...) and loadThemeIconImage(...), and any
//   literal of one of the icon families ("viewer_grid_mode", "playmin_volume02"), wherever it is
//   (arrays and helpers pass them on), except in openHelpPage, setObjectName, findChild and
//   setProperty calls. A name is there when the theme "basic", where every theme
//   falls back, or the compiled-in toolkit folder (drawn into the build tree) holds "<name>_ico.png" (a tint source) or
//   "<name>_nor.png" (state images);
// - theme images: file literals given to themeImagePath, themeFilePath and themePathFor, and any
//   literal naming a .png or .gif with an underscore ("viewer_badge_gps_nor.png") or a style
//   sheet ("dialog.css"); looked up in "basic";
// - resource paths: ":/res/..." image literals, and url(@file) and url(:/res/...) entries of the
//   style sheets (a theme's own folder, then "basic");
// - tutorial buttons: literals given to TutorialImageButton, in every theme's tutorial folder.
// Names made at run time are not seen by the scan: they are listed in runTimeIconNames.
#include "TestSupport.h"

#include <QDirIterator>
#include <QImageReader>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Icon names put together at run time ("%1_icon"), which no literal in the sources spells out
// whole; add each such name here.
const QStringList runTimeIconNames = {};

// Literals of an icon family that do not name icons.
const QStringList notIconNames = {
    // help topics of the filter pages
    "editor_colorfill", "editor_crop", "editor_dehaze", "editor_emphasizecolor", "editor_gradientfill",
    "editor_gradientmap", "editor_hdr", "editor_miniature", "editor_motionblur", "editor_replacecolor",
    "editor_selectivecolor", "editor_tinyplanet", "editor_whitebalance",
    // help topics of the object dialog
    "editor_magnifier", "editor_text",
};

const QStringList sourceFolders = {"app", "common", "image", "browser", "editor", "tools", "raw"};

struct Reference {
    QString kind; // "icon", "theme", "resource", "tutorial"
    QString name;
    QString where;
};

// The text with comments blanked out (newlines kept, so line numbers stay right).
QString withoutComments(const QString& text)
{
    QString out = text;
    const int n = out.size();
    int i = 0;
    while (i < n) {
        const QChar c = out.at(i);
        if (c == '"' || c == '\'') {
            // A raw string would need more; the sources write none with quotes inside.
            ++i;
            while (i < n && out.at(i) != c) {
                if (out.at(i) == '\\')
                    ++i;
                else if (out.at(i) == '\n')
                    break;
                ++i;
            }
            ++i;
        } else if (c == '/' && i + 1 < n && out.at(i + 1) == '/') {
            while (i < n && out.at(i) != '\n')
                out[i++] = ' ';
        } else if (c == '/' && i + 1 < n && out.at(i + 1) == '*') {
            while (i < n && !(out.at(i) == '*' && i + 1 < n && out.at(i + 1) == '/')) {
                if (out.at(i) != '\n')
                    out[i] = ' ';
                ++i;
            }
            if (i < n) {
                out[i] = ' ';
                out[i + 1] = ' ';
                i += 2;
            }
        } else {
            ++i;
        }
    }
    return out;
}

// The text between the parenthesis at open and its partner (literals skipped), or empty.
QString callArguments(const QString& text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text.at(i) != c; ++i)
                if (text.at(i) == '\\')
                    ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return text.mid(open + 1, i - open - 1);
        }
    }
    return QString();
}

// A string literal on one line; captured(1) is its text as written.
const QRegularExpression& literalForm()
{
    static const QRegularExpression literal("\"((?:[^\"\\\\\\n]|\\\\.)*)\"");
    return literal;
}

QStringList literals(const QString& text)
{
    QStringList out;
    auto it = literalForm().globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

const QRegularExpression& iconNameForm()
{
    static const QRegularExpression form("^[a-z][a-z0-9_]*[a-z0-9]$");
    return form;
}

const QRegularExpression& iconFamilyForm()
{
    static const QRegularExpression form(
        "^(?:anigif|common|editor|fullscreen|loupeview|nav|objoverlay|playmin|popup|titlebar|viewer)_[a-z0-9_]*[a-z0-9]$");
    return form;
}

const QRegularExpression& fileForm()
{
    static const QRegularExpression form("^[A-Za-z0-9][A-Za-z0-9_.@\\-]*\\.(?:png|gif|css|define)$");
    return form;
}

const QRegularExpression& themeImageForm()
{
    static const QRegularExpression form("^[a-z][a-z0-9]*(?:_[a-z0-9]+)+(?:@2x)?\\.(?:png|gif)$");
    return form;
}

const QRegularExpression& styleSheetForm()
{
    static const QRegularExpression form("^[A-Za-z0-9][A-Za-z0-9_.\\-]*\\.css$");
    return form;
}

const QRegularExpression& resourceImageForm()
{
    static const QRegularExpression form("^:/res/[^\"]+\\.(?:png|gif|ico|svg|jpg|jpeg|bmp|webp)$");
    return form;
}

// url(@file) and url(:/res/...) in a style sheet or a literal holding one.
const QRegularExpression& urlForm()
{
    static const QRegularExpression form("url\\(\\s*[\"']?((?:@|:/res/)[^)\"'\\s]+)");
    return form;
}

// The references in one source text; where is "file:line".
QList<Reference> scanSource(const QString& original, const QString& fileName)
{
    const QString text = withoutComments(original);
    QList<Reference> out;
    auto add = [&](const QString& kind, const QString& name, int pos) {
        const int line = text.leftRef(pos).count('\n') + 1;
        out.append({kind, name, QStringLiteral("%1:%2").arg(fileName).arg(line)});
    };

    static const QRegularExpression iconCall(
        "\\b(?:CoIconButton|setIconName|setTabIconName|addIconTab|loadThemeIconImage|TutorialImageButton)\\s*\\(");
    static const QRegularExpression themeCall("\\b(?:themeImagePath|themeFilePath|themePathFor)\\s*\\(");
    auto calls = iconCall.globalMatch(text);
    while (calls.hasNext()) {
        const QRegularExpressionMatch m = calls.next();
        const QString kind = m.captured(0).startsWith("TutorialImageButton") ? QStringLiteral("tutorial")
                                                                             : QStringLiteral("icon");
        for (const QString& s : literals(callArguments(text, m.capturedEnd(0) - 1)))
            if (iconNameForm().match(s).hasMatch())
                add(kind, s, m.capturedStart(0));
    }
    auto themeCalls = themeCall.globalMatch(text);
    while (themeCalls.hasNext()) {
        const QRegularExpressionMatch m = themeCalls.next();
        for (const QString& s : literals(callArguments(text, m.capturedEnd(0) - 1)))
            if (fileForm().match(s).hasMatch())
                add("theme", s, m.capturedStart(0));
    }

    // Help page ids and object names share the icons' prefixes ("viewer_macro") but name no image.
    static const QRegularExpression otherCall(
        "\\b(?:openHelpPage|setObjectName|findChild|setProperty)\\s*(?:<[^>;]*>)?\\s*\\(");
    QVector<QPair<int, int>> otherSpans;
    auto others = otherCall.globalMatch(text);
    while (others.hasNext()) {
        const QRegularExpressionMatch m = others.next();
        otherSpans.append({m.capturedEnd(0), m.capturedEnd(0) + callArguments(text, m.capturedEnd(0) - 1).size()});
    }
    auto inOtherCall = [&](int pos) {
        for (const auto& span : qAsConst(otherSpans))
            if (pos >= span.first && pos < span.second)
                return true;
        return false;
    };

    auto all = literalForm().globalMatch(text);
    while (all.hasNext()) {
        const QRegularExpressionMatch m = all.next();
        const QString s = m.captured(1);
        if (iconFamilyForm().match(s).hasMatch() && !notIconNames.contains(s) && !inOtherCall(m.capturedStart(0)))
            add("icon", s, m.capturedStart(0));
        else if (themeImageForm().match(s).hasMatch() || styleSheetForm().match(s).hasMatch())
            add("theme", s, m.capturedStart(0));
        else if (resourceImageForm().match(s).hasMatch())
            add("resource", s, m.capturedStart(0));
        auto urls = urlForm().globalMatch(s);
        while (urls.hasNext()) {
            const QString target = urls.next().captured(1);
            add(target.startsWith('@') ? "theme" : "resource", target.startsWith('@') ? target.mid(1) : target,
                m.capturedStart(0));
        }
    }
    return out;
}

QString resourceFile(const QString& source, const QString& path)
{
    // The toolkit's own icons are compiled into the library, not into the bundle.
    static const QString coreutil = QStringLiteral(":/res/themes/coreutil/");
    if (path.startsWith(coreutil))
        return TestSupport::buildDir() + "/common/coreutil/" + path.mid(coreutil.size());
    // The pattern and texture trees are generated into the build tree.
    for (const char* tree : {":/res/patterns/", ":/res/textures/"}) {
        if (path.startsWith(QLatin1String(tree)))
            return TestSupport::buildDir() + "/resources/generated/" + path.mid(QStringLiteral(":/res/").size());
    }
    // The GPU test's reference crops are rendered at build time.
    // The brush engine's pictures are drawn at build time.
    if (path == QLatin1String(":/res/img/brushpattern.png"))
        return TestSupport::buildDir() + "/resources/generated-brush/img/brushpattern.png";
    // So is the film grain texture.
    if (path == QLatin1String(":/res/img/filmgrain.jpg"))
        return TestSupport::buildDir() + "/resources/generated-filmgrain/img/filmgrain.jpg";
    static const QString gpuReferences = QStringLiteral(":/res/img/gputest");
    if (path.startsWith(gpuReferences))
        return TestSupport::buildDir() + "/resources/generated-gputest/" + path.mid(QStringLiteral(":/res/img/").size());
    return source + "/resources/res/" + path.mid(QStringLiteral(":/res/").size());
}

bool isImage(const QString& path)
{
    return path.endsWith(".png") || path.endsWith(".gif") || path.endsWith(".ico");
}

} // namespace

class TestIconNames : public QObject {
    Q_OBJECT

private:
    QString m_source;
    QString m_basic;
    QStringList m_themes;

    // The file a reference resolves to, or empty when there is none.
    QString resolve(const Reference& r, const QString& theme = QStringLiteral("basic")) const
    {
        QStringList candidates;
        // Icons and theme images drawn by the scripts land in these build folders.
        static const char* const generated[] = {
            "generated-canvas",
            "generated-gradient",
            "generated-editormenu",
            "generated-margin",
            "generated-brush",
            "generated-modebars",
            "generated-collage",
            "generated-objectpanels",
            "generated-textframe",
            "generated-border",
            "generated-shapes",
            "generated-collageicons",
            "generated-overlay",
            "generated-film",
            "generated-batchicons",
            "generated-lensflare",
            "generated-stickers",
        };
        if (r.kind == "icon") {
            for (const char* suffix : {"_ico.png", "_nor.png"}) {
                candidates << m_basic + "/" + r.name + suffix;
                candidates << TestSupport::buildDir() + "/common/coreutil/" + r.name + suffix;
                for (const char* folder : generated)
                    candidates << TestSupport::buildDir() + "/resources/" + folder + "/themes/basic/" + r.name + suffix;
            }
        } else if (r.kind == "theme") {
            candidates << m_source + "/resources/res/themes/" + theme + "/" + r.name << m_basic + "/" + r.name;
            for (const char* folder : generated)
                candidates << TestSupport::buildDir() + "/resources/" + folder + "/themes/basic/" + r.name;
        } else if (r.kind == "resource") {
            candidates << resourceFile(m_source, r.name);
        } else if (r.kind == "tutorial") {
            const QString folder = m_source + "/resources/res/raw/intro/" + theme + "/";
            candidates << folder + r.name + "_nor.png" << folder + r.name + ".png";
        }
        for (const QString& c : qAsConst(candidates))
            if (QFileInfo(c).isFile())
                return c;
        return QString();
    }

private slots:
    void initTestCase()
    {
        m_source = TestSupport::sourceDir();
        m_basic = m_source + "/resources/res/themes/basic";
        QVERIFY2(QFileInfo(m_basic + "/theme.define").isFile(), qPrintable(m_source));
        QFile list(m_source + "/resources/res/themes/themes.ini");
        QVERIFY(list.open(QIODevice::ReadOnly));
        static const QRegularExpression section("^\\[([^\\]]+)\\]", QRegularExpression::MultilineOption);
        auto it = section.globalMatch(QString::fromUtf8(list.readAll()));
        while (it.hasNext())
            m_themes << it.next().captured(1);
        QVERIFY(m_themes.contains("basic"));
    }

    void everyReferenceHasFile()
    {
        QList<Reference> references;
        for (const QString& folder : sourceFolders) {
            QDirIterator it(m_source + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                references += scanSource(QString::fromUtf8(file.readAll()), QDir(m_source).relativeFilePath(path));
            }
        }
        for (const QString& name : runTimeIconNames)
            references.append({"icon", name, "run-time name"});
        QVERIFY(!references.isEmpty());

        QStringList missing;
        for (const Reference& r : qAsConst(references)) {
            // Tutorial folders have no fall-back: each theme needs its own buttons.
            const QStringList themes = r.kind == "tutorial" ? m_themes : QStringList{"basic"};
            for (const QString& theme : themes) {
                const QString file = resolve(r, theme);
                if (file.isEmpty())
                    missing << QStringLiteral("%1 \"%2\"%3 (%4)").arg(r.kind, r.name,
                                                                       themes.size() > 1 ? " in " + theme : QString(),
                                                                       r.where);
                else if (isImage(file) && !QImageReader(file).canRead())
                    missing << QStringLiteral("%1 \"%2\": %3 is not a readable image (%4)")
                                   .arg(r.kind, r.name, QDir(m_source).relativeFilePath(file), r.where);
            }
        }
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable("references without a file in the resource tree:\n  " + missing.join("\n  ")));
    }

    void everyStyleSheetUrlHasFile()
    {
        QStringList missing;
        int seen = 0;
        QDirIterator it(m_source + "/resources/res/themes", {"*.css"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString theme = QFileInfo(path).dir().dirName();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            auto urls = urlForm().globalMatch(text);
            while (urls.hasNext()) {
                const QRegularExpressionMatch m = urls.next();
                const QString target = m.captured(1);
                const Reference r = target.startsWith('@') ? Reference{"theme", target.mid(1), QString()}
                                                           : Reference{"resource", target, QString()};
                ++seen;
                if (resolve(r, theme).isEmpty())
                    missing << QStringLiteral("%1 (%2:%3)")
                                   .arg(target, QDir(m_source).relativeFilePath(path))
                                   .arg(text.leftRef(m.capturedStart(0)).count('\n') + 1);
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable("style sheet urls without a file:\n  " + missing.join("\n  ")));
        QVERIFY(seen > 0);
    }

    // A high-DPI screen takes "<name>@2x.png" where it exists; each theme PNG has one, twice as large.
    void themeImagesHaveDoubleSizeVariant()
    {
        QStringList wrong;
        QDirIterator it(m_source + "/resources/res/themes", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The theme dialog's preview is shown at its own size.
            if (path.endsWith("@2x.png") || path.endsWith("/theme.png"))
                continue;
            const QString relative = QDir(m_source).relativeFilePath(path);
            const QSize plain = QImageReader(path).size();
            QString twin = path;
            twin.insert(twin.size() - 4, "@2x");
            const QSize twice = QImageReader(twin).size();
            if (!plain.isValid())
                wrong << relative + ": not readable";
            else if (!twice.isValid())
                wrong << relative + ": no readable @2x variant";
            else if (twice != plain * 2)
                wrong << QStringLiteral("%1: @2x is %2x%3, not twice %4x%5")
                             .arg(relative)
                             .arg(twice.width())
                             .arg(twice.height())
                             .arg(plain.width())
                             .arg(plain.height());
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    }

    // The spinner is an animation with a transparent background.
    void spinnerIsAnimated()
    {
        QImageReader reader(m_basic + "/common_progress_loading02.gif");
        QVERIFY(reader.canRead());
        QVERIFY(reader.supportsAnimation());
        QVERIFY(reader.imageCount() > 1);
        const QImage first = reader.read();
        QVERIFY(first.hasAlphaChannel());
        QCOMPARE(qAlpha(first.pixel(0, 0)), 0);
    }

    void scannerFindsReferences_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("button") << "new CoIconButton(QStringLiteral(\"nav_plus\"), this);" << QStringList{"icon nav_plus"};
        QTest::newRow("button, other name")
            << "new CoIconButton(QStringLiteral(\"zz_top\"), this);" << QStringList{"icon zz_top"};
        QTest::newRow("ternary") << "b->setIconName(on ? QStringLiteral(\"zz_a\") : QStringLiteral(\"zz_b\"));"
                                 << QStringList{"icon zz_a", "icon zz_b"};
        QTest::newRow("tool tip is no name")
            << "new CoIconButton(tr(\"menu/open\"), QStringLiteral(\"Open\"));" << QStringList{};
        QTest::newRow("family literal in an array") << "const char* icons[] = {\"viewer_exif_iso\"};"
                                                    << QStringList{"icon viewer_exif_iso"};
        QTest::newRow("theme image") << "QPixmap(themeImagePath(QStringLiteral(\"cursor_x.png\")));"
                                     << QStringList{"theme cursor_x.png"};
        QTest::newRow("theme file in call") << "themeImagePath(QStringLiteral(\"theme.define\"))"
                                            << QStringList{"theme theme.define"};
        QTest::newRow("suffix is no file") << "themeImagePath(name + QStringLiteral(\"_nor.png\"))" << QStringList{};
        QTest::newRow("image literal") << "{\"viewer_badge_gps_nor.png\", x}" << QStringList{"theme viewer_badge_gps_nor.png"};
        QTest::newRow("style sheet") << "for (const char* name : {\"common.css\", \"x\"})" << QStringList{"theme common.css"};
        QTest::newRow("plain file name") << "return QStringLiteral(\"noname.png\");" << QStringList{};
        QTest::newRow("resource") << "QIcon(toResourceUrl(QStringLiteral(\":/res/icons/duskmeadow.ico\")))"
                                  << QStringList{"resource :/res/icons/duskmeadow.ico"};
        QTest::newRow("style sheet url") << "setStyleSheet(\"QLabel { image: url(@check.png); }\");"
                                         << QStringList{"theme check.png"};
        QTest::newRow("not a path url") << "\"::down-arrow {image: url(noimg);}\"" << QStringList{};
        QTest::newRow("line comment") << "// new CoIconButton(\"nav_plus\")\nint x;" << QStringList{};
        QTest::newRow("block comment") << "/* \"viewer_gone\" */ int x;" << QStringList{};
        QTest::newRow("help page") << "openHelpPage(QStringLiteral(\"viewer_macro\"));" << QStringList{};
        QTest::newRow("object name") << "w->setObjectName(QStringLiteral(\"viewer_frame\"));" << QStringList{};
        QTest::newRow("family literal after a call")
            << "setObjectName(n); f(QStringLiteral(\"viewer_option\"));" << QStringList{"icon viewer_option"};
        QTest::newRow("tutorial") << "new TutorialImageButton(QStringLiteral(\"tutorial_location\"), this);"
                                  << QStringList{"tutorial tutorial_location"};
    }

    // Guards the scan above: it must see the usual forms and nothing else.
    void scannerFindsReferences()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        QStringList seen;
        for (const Reference& r : scanSource(code, "x.cpp"))
            seen << r.kind + " " + r.name;
        seen.removeDuplicates();
        QCOMPARE(seen, found);
    }
};

QTEST_GUILESS_MAIN(TestIconNames)
#include "tst_iconnames.moc"
