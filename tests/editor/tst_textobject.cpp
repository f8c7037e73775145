/*
 * Drives the text object through its setters, its saved maps and its geometry calls, and compares
 * the results with figures read straight from the font. The link between the two is one formula:
 * box size = font size × ink size / line height, with ink and line height taken at the same pixel
 * size. So the expected boxes come from the installed font at run time and not from stored
 * numbers. Slots whose names end in _data feed rows to the slot of the same name. The font set-up
 * in initTestCase() runs first, since the fallback tests build on it.
 */
#include "common/graphics/GraphicsScene.h"
#include "common/platform/FontSubstitutes.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "image/Exif.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The expected figures are measured in this font, so a test that compares sizes must set it on the
// item first. A new item starts with another family.
const QString kFamily = QStringLiteral("DejaVu Sans");

// What the font itself says of a text at pixel size 100: line height, ascent and ink box.
struct Measure {
    // Ascent plus descent without leading, so it equals neither the font's line spacing nor the
    // ink height. It is the divisor that turns ink sizes into box sizes.
    double lineHeight = 0;
    double ascent = 0;
    // Bounds of the outline with the baseline at y = 0, so the top is negative for ordinary
    // letters. The tests use its width and height.
    QRectF ink;
};

// Builds the outline with plain Qt calls and so checks the item by a second route. The pixel size
// of 100 cancels out, since callers divide ink by line height. letterSpacing is an offset from
// normal, as in the item: 50 means 150 %.
Measure measure(const QString& text, int letterSpacing = 0)
{
    QFont font(kFamily);
    font.setPixelSize(100);
    font.setLetterSpacing(QFont::PercentageSpacing, 100 + letterSpacing);
    const QFontMetricsF metrics(font);
    QPainterPath path;
    path.addText(0, 0, font, text);
    return {metrics.ascent() + metrics.descent(), metrics.ascent(), path.boundingRect()};
}

// The tolerance is relative for an expected value above 1 and absolute below it: b = 60 allows
// 0.00006, b = 0 allows 0.000001. Argument order matters, as only b sets the scale. A NaN on
// either side gives false, so a broken size can't pass.
bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

// Gives the tags of a file with no Exif data and no date, so just the values drawn from the name
// matter: "IMG_1.JPG" yields FILENAME = IMG_1.JPG and NAME = IMG_1.
NameTemplateTagMap fileTags(const QString& fileName)
{
    return nameTemplateTagValues(IMG::Exif(), QStringLiteral("/photos/Trip"), fileName, QDateTime());
}

} // namespace

// Qt Test runs all slots on one instance in one process. Fonts and substitutions are therefore
// shared between tests, and a test that adds a font has to remove it again, while items are
// created afresh in each slot.
class TestTextObject : public QObject {
    Q_OBJECT

private slots:
    // A QSKIP here skips the whole test class, not just this slot. Without the font the measured
    // figures would come from some other family.
    void initTestCase()
    {
        if (!QFontDatabase().families().contains(kFamily))
            QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
        // As the program does at start.
        FontSubstitutes::install();
    }

    void missingFamilyDrawsWithAnInstalledOneOfItsKind_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("standIn");
        QTest::newRow("Impact: a condensed sans") << "Impact" << "DejaVu Sans Condensed";
        QTest::newRow("a family no one has: a sans") << "Nowhere Grotesk 7" << "DejaVu Sans";
    }

    void missingFamilyDrawsWithAnInstalledOneOfItsKind()
    {
        QFETCH(QString, family);
        QFETCH(QString, standIn);
        // Precondition of the row: if the family were installed it would draw itself and the
        // comparison below would show nothing about substitution. The row then fails here and
        // isn't skipped.
        QVERIFY(!QFontDatabase().hasFamily(family));
        QVERIFY(QFontDatabase().hasFamily(standIn));
        QCOMPARE(FontSubstitutes::drawnFamily(family), standIn);
        // The same text in the missing family and in its stand-in, each drawn through a scene.
        const auto draw = [](const QString& name, QString* stored) {
            GraphicsScene scene;
            // The scene takes ownership in addItem(), so the item goes when the scene leaves the
            // lambda. Nothing read from it may be kept as a pointer.
            auto* item = new EditorObjectTextItem;
            scene.addItem(item);
            item->setFontFamily(name);
            item->setText(QStringLiteral("Text"));
            *stored = item->saveBaseProperties(0).value(QStringLiteral("fontFamily")).toString();
            const QRectF bounds = item->sceneBoundingRect();
            QImage image(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            // A QImage made from a size holds uninitialised pixels. Without this fill the two
            // images could differ outside the letters.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Source and target have the same size, so the item is drawn at its own scale with its
            // top-left corner at the image's origin.
            scene.render(&painter, QRectF(QPointF(0, 0), bounds.size()), bounds);
            return image;
        };
        QString kept;
        QString other;
        const QImage missing = draw(family, &kept);
        const QImage drawn = draw(standIn, &other);
        // The object and its saved form keep the name it was given.
        QCOMPARE(kept, family);
        // Two null images compare equal, so an empty drawing has to be ruled out before the
        // comparison.
        QVERIFY(!missing.isNull());
        QCOMPARE(missing, drawn);
    }

    // The answers are kept, so a font added while the program runs must be seen at once.
    void drawnFamilyFollowsTheFontsAdded()
    {
        // Eleven characters, like the real name, with just the last one changed. The equal length
        // is what lets the font data be patched in place further down.
        const QString renamed = QStringLiteral("DejaVu Sanz");
        QVERIFY(!QFontDatabase().hasFamily(renamed));
        QCOMPARE(FontSubstitutes::drawnFamily(renamed), kFamily);
        // Asked twice on purpose: the first call may work the answer out, the second may take the
        // kept one, and both must agree.
        QCOMPARE(FontSubstitutes::drawnFamily(renamed), kFamily);

        // The installed font under a name of the same length: its name table only changes.
        QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QByteArray font = file.readAll();
        // Writes the high byte of each character first, because the Unicode entries of a font's
        // name table are big-endian: "D" becomes 00 44.
        const auto utf16 = [](const QString& text) {
            QByteArray bytes;
            for (const QChar c : text)
                bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
            return bytes;
        };
        // Makes sure the name is there in this encoding. Otherwise replace() would change nothing
        // and the font would be added under its old name.
        const int before = font.count(utf16(kFamily));
        QVERIFY(before > 0);
        // Old and new byte strings are equally long, so the offsets and lengths stored in the
        // font's tables still hold. The next line does the same for names stored with one byte per
        // character.
        font.replace(utf16(kFamily), utf16(renamed));
        font.replace(kFamily.toLatin1(), renamed.toLatin1());
        const int id = QFontDatabase::addApplicationFontFromData(font);
        QVERIFY(id >= 0);
        QVERIFY(QFontDatabase().hasFamily(renamed));
        // The answer kept from the calls above is out of date now: the family exists, so it must
        // draw as itself.
        QCOMPARE(FontSubstitutes::drawnFamily(renamed), renamed);

        // Takes the font out again for the sake of later tests, and checks the other direction
        // too: an answer kept while the font was there must not outlive it.
        QVERIFY(QFontDatabase::removeApplicationFont(id));
        QCOMPARE(FontSubstitutes::drawnFamily(renamed), kFamily);
    }

    // An empty text still has one line, and as that line has no ink the letter "A" lends its size
    // to the box. With an ink height of 70 and a line height of 120, size 30 gives a box 17.5
    // high. The glyph path stays empty, so the "A" is measured but not drawn.
    void newObjectIsOneBlankLineMeasuredAsA()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        QCOMPARE(item.lines(), QStringList{QString()});
        QVERIFY(item.glyphPath().isEmpty());
        QCOMPARE(item.fontSize(), 30.0);
        const Measure a = measure(QStringLiteral("A"));
        const double height = 30.0 * a.ink.height() / a.lineHeight;
        QVERIFY2(near(item.rect().height(), height), qPrintable(QString::number(item.rect().height())));
        QVERIFY(near(item.rect().width(), a.ink.width() * 30.0 / a.lineHeight));
        QVERIFY(near(item.rect().center().x(), 0) && near(item.rect().center().y(), 0));
    }

    // Leaves the family unset on purpose, so the layout works from the default name whether or not
    // that font is installed. The width check is loose because the letter shapes depend on the
    // font found.
    void defaultFamilyFallsBackToAnInstalledFont()
    {
        EditorObjectTextItem item;
        QCOMPARE(item.fontFamily(), QStringLiteral("Impact"));
        item.setText(QStringLiteral("Text"));
        QVERIFY(!QFontInfo(item.layoutFont()).family().isEmpty());
        QVERIFY(!item.glyphPath().isEmpty());
        QVERIFY(item.rect().width() > item.rect().height());
    }

    // Setting a text keeps the font size and the centre, and lets the box follow the ink. With the
    // alignment a new item has, pos() stays put; alignedEdgeStaysOnTheCanvas() covers the
    // alignments where it has to move.
    void setTextResizesTheBoxAboutItsCentre()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setPos(200, 100);
        QSignalSpy enter(&item, &EditorObjectItem::requestEnterFastMode);
        QSignalSpy leave(&item, &EditorObjectItem::requestLeaveFastMode);
        item.setText(QStringLiteral("Text"));
        const Measure m = measure(QStringLiteral("Text"));
        const QRectF box = item.rect();
        QVERIFY(near(box.height(), 30.0 * m.ink.height() / m.lineHeight));
        QVERIFY(near(box.width(), 30.0 * m.ink.width() / m.lineHeight));
        QVERIFY(near(box.center().x(), 0) && near(box.center().y(), 0));
        QCOMPARE(item.pos(), QPointF(200, 100));
        QVERIFY(near(item.fontSize(), 30.0));
        // Fast mode is entered during setText() itself, so the count can be read at once. Leaving
        // it comes later through the event loop, which the next line runs for up to two seconds.
        QCOMPARE(enter.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(leave.count(), 1, 2000);
    }

    // withMap = false means that setTagValues() isn't called at all, which differs from a map that
    // lacks the tag. In both cases the tag stays as typed, so a mistyped tag remains visible.
    void tagsExpand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withMap");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no map: the tag stays literal") << "[FILENAME]" << false << QStringList{"[FILENAME]"};
        QTest::newRow("the map's value") << "[FILENAME]" << true << QStringList{"IMG_1.JPG"};
        QTest::newRow("lower case is never a tag") << "[filename]" << true << QStringList{"[filename]"};
        QTest::newRow("unknown tag stays") << "a [NOSUCHTAG] b" << true << QStringList{"a [NOSUCHTAG] b"};
        QTest::newRow("text around the tag") << "<[NAME]>" << true << QStringList{"<IMG_1>"};
    }

    void tagsExpand()
    {
        QFETCH(QString, text);
        QFETCH(bool, withMap);
        QFETCH(QStringList, lines);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        // The values are set before the text here. tagValueWithALineBreakAddsALine() does it the
        // other way round, so a change to either has to lay the text out again.
        if (withMap)
            item.setTagValues(fileTags(QStringLiteral("IMG_1.JPG")));
        item.setText(text);
        QCOMPARE(item.lines(), lines);
        // The title keeps the tags as typed.
        QCOMPARE(item.titleText(), text);
    }

    // Tags are expanded before the text is split into lines, so a break inside a value counts like
    // a typed one. "[NAME] end" with "first\nsecond" becomes "first" and "second end".
    void tagValueWithALineBreakAddsALine()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("[NAME] end"));
        // No values are set yet, so this is the height of the literal "[NAME] end", brackets
        // included.
        const double oneLine = item.rect().height();
        NameTemplateTagMap values;
        values.insert(QStringLiteral("NAME"), QStringLiteral("first\nsecond"));
        item.setTagValues(values);
        QCOMPARE(item.lines(), (QStringList{"first", "second end"}));
        // One more line adds a full line advance, which is about the height of the first line or
        // more. The factor 1.8 leaves room for the different ink of the two texts.
        QVERIFY(item.rect().height() > 1.8 * oneLine);
        // An empty value removes the tag.
        values.insert(QStringLiteral("NAME"), QString());
        item.setTagValues(values);
        // Just the tag goes; the space after it stays, so the line starts with a blank.
        QCOMPARE(item.lines(), QStringList{" end"});
    }

    void twoLineBreaksGiveThreeLinesOfA()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("\n\n"));
        QCOMPARE(item.lines(), (QStringList{"", "", ""}));
        QVERIFY(item.glyphPath().isEmpty());
        const Measure a = measure(QStringLiteral("A"));
        // Two full line advances plus the letter's own ink height.
        const double natural = 2 * a.lineHeight + a.ink.height();
        // naturalSize() is in the units of pixel size 100, whatever the font size. rect() is the
        // same size times font size / line height, hence the factor 30 / lineHeight in the checks
        // that follow.
        QVERIFY(near(item.naturalSize().height(), natural));
        QVERIFY(near(item.rect().height(), 30.0 * natural / a.lineHeight));
        QVERIFY(near(item.rect().width(), 30.0 * a.ink.width() / a.lineHeight));
    }

    // The title is built in one pass: leading white space is dropped, each later run becomes one
    // space, and the result stops at 30 characters. The limit applies to the joined result, not to
    // the typed text.
    void titleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("leading spaces, line breaks and spaces between words")
            << "   one \n\n  two" << "one two";
        QTest::newRow("100 characters keep 30") << QString(100, QLatin1Char('x')) << QString(30, QLatin1Char('x'));
        QTest::newRow("a trailing run is one space") << "one\t\t" << "one ";
        // 29 letters and the joined space make 30, so the "b" no longer fits and the title ends in
        // a space.
        QTest::newRow("the limit counts the joined space")
            << QString(29, QLatin1Char('a')) + "    b" << QString(29, QLatin1Char('a')) + " ";
        QTest::newRow("only white space") << " \n " << "";
    }

    void titleText()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        EditorObjectTextItem item;
        QSignalSpy changed(&item, &EditorObjectItem::titleTextChanged);
        item.setText(text);
        QCOMPARE(item.titleText(), title);
        // A text of white space leaves the title empty as it was, so there is no change to report.
        // Setting the same text again must not signal either, which the second count checks.
        QCOMPARE(changed.count(), title.isEmpty() ? 0 : 1);
        item.setText(text);
        QCOMPARE(changed.count(), title.isEmpty() ? 0 : 1);
    }

    // Both rows expect the same result: a new font size scales width and height alike, even where
    // the box may otherwise be stretched freely.
    void fontSizeScalesTheBox_data()
    {
        QTest::addColumn<bool>("keepAspect");
        QTest::newRow("aspect lock") << true;
        QTest::newRow("free box") << false;
    }

    void fontSizeScalesTheBox()
    {
        QFETCH(bool, keepAspect);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        item.setKeepAspectRatio(keepAspect);
        const QRectF before = item.rect();
        // Connected after the set-up, so the signals of setText() and setFontFamily() aren't
        // counted.
        QSignalSpy height(&item, &EditorObjectTextItem::textHeightChanged);
        item.setFontSize(60);
        QVERIFY(near(item.rect().width(), 2 * before.width()));
        QVERIFY(near(item.rect().height(), 2 * before.height()));
        QVERIFY(near(item.fontSize(), 60));
        QVERIFY(height.count() >= 1);
        // The signal carries the font size, 60 here, and not the height of the box. The saved key
        // "textHeight" in savesAndLoadsItsKeys() does hold the box height.
        QVERIFY(near(height.last().at(0).toDouble(), 60));
    }

    void fontSizeBelowOneIsOne()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setFontSize(0.2);
        QVERIFY(near(item.fontSize(), 1.0));
        // NaN needs care of its own, since any comparison with it is false and a plain "less than
        // 1" test lets it through. Once in the size it would spread to the box, which the last
        // check looks at.
        item.setFontSize(std::numeric_limits<double>::quiet_NaN());
        QVERIFY(near(item.fontSize(), 1.0));
        QVERIFY(std::isfinite(item.rect().height()));
    }

    // With the lock off, setRect() is taken as it is and the font size is worked out backwards
    // from the height alone: size = height × line height / ink height. For ink 75 and line height
    // 120, a box 50 high gives 80. The width just stretches the letters.
    void freeBoxKeepsItsShapeAndTheHeightSetsTheSize()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        item.setKeepAspectRatio(false);
        const Measure m = measure(QStringLiteral("Text"));
        const QRectF stretched(-200, -25, 400, 50);
        item.setRect(stretched);
        QCOMPARE(item.rect(), stretched);
        QVERIFY(near(item.fontSize(), 50 * m.lineHeight / m.ink.height()));
        const double size = item.fontSize();
        // Bold squeezes the letters into the same box.
        item.setBold(true);
        QCOMPARE(item.rect(), stretched);
        QVERIFY(near(item.fontSize(), size));
    }

    // The item counts letter spacing as an offset from normal and the font as a percentage of it,
    // so the two differ by 100. Offsets are clamped to -50..50 first: -80 becomes -50 and reaches
    // the font as 50 %.
    void spacing_data()
    {
        QTest::addColumn<int>("letterSpacing");
        QTest::addColumn<int>("fontSpacing");
        QTest::newRow("-50 gives 50 %") << -50 << 50;
        QTest::newRow("50 gives 150 %") << 50 << 150;
        QTest::newRow("-80 is clamped to 50 %") << -80 << 50;
        QTest::newRow("90 is clamped to 150 %") << 90 << 150;
    }

    void spacing()
    {
        QFETCH(int, letterSpacing);
        QFETCH(int, fontSpacing);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setLetterSpacing(letterSpacing);
        QCOMPARE(item.layoutFont().letterSpacingType(), QFont::PercentageSpacing);
        QCOMPARE(item.layoutFont().letterSpacing(), double(fontSpacing));
        // Reads back the clamped offset, not the number passed in: after 90 the getter gives 50.
        QCOMPARE(item.letterSpacing(), fontSpacing - 100);
    }

    void wideLetterSpacingWidensTheText()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("WWWW"));
        const double normal = item.naturalSize().width();
        item.setLetterSpacing(50);
        // At 150 % each advance grows by about half, but the extra after the last letter carries
        // no ink. Three widened gaps over four letters give roughly 1 + 1.5 / 4 = 1.375, so 1.2
        // leaves a margin.
        QVERIFY(item.naturalSize().width() > 1.2 * normal);
    }

    // The distance between baselines is (1 + spacing / 100) line heights, so even the lowest
    // setting still moves each line down by half a line.
    void lineSpacingMovesTheBaselines_data()
    {
        QTest::addColumn<int>("lineSpacing");
        QTest::addColumn<double>("advance");
        QTest::newRow("50: one and a half line heights") << 50 << 1.5;
        QTest::newRow("0: one line height") << 0 << 1.0;
        QTest::newRow("-50: half a line height") << -50 << 0.5;
    }

    void lineSpacingMovesTheBaselines()
    {
        QFETCH(int, lineSpacing);
        QFETCH(double, advance);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setLineSpacing(lineSpacing);
        item.setText(QStringLiteral("H"));
        // Height of a single line, which is pure ink. Subtracting it from the two-line height
        // leaves exactly one baseline distance. The top is read here as well, before the text
        // changes.
        const double one = item.naturalSize().height();
        const double top = item.glyphPath().boundingRect().top();
        item.setText(QStringLiteral("H\nH"));
        const Measure m = measure(QStringLiteral("H"));
        QVERIFY(near(item.naturalSize().height() - one, advance * m.lineHeight));
        // The tallest letters of the first line touch the top.
        QVERIFY(near(top, 0.0, 1e-3));
        // "H" stands on the baseline with nothing below it, so the ink of the last line must end
        // at the natural height. The wider tolerance allows for rounding in the path.
        QVERIFY(near(item.glyphPath().boundingRect().bottom(), item.naturalSize().height(), 1e-3));
    }

    void alignmentPlacesTheLines_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft);
        QTest::newRow("right") << int(Qt::AlignRight);
        QTest::newRow("centre") << int(Qt::AlignHCenter);
    }

    void alignmentPlacesTheLines()
    {
        QFETCH(int, alignment);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setAlignment(alignment);
        // A wide first line sets the width and a narrow second one has room to move, so its place
        // shows the alignment.
        item.setText(QStringLiteral("WWWWWW\nii"));
        const QSizeF natural = item.naturalSize();
        const QPainterPath glyphs = item.glyphPath();
        // The short second line sits below y = natural height / 2.
        QPainterPath lower;
        // Starts at 0.6 of the height, below the ink of the first line, and reaches far out to
        // both sides. What the intersection keeps is the second line alone, wherever it was
        // placed.
        lower.addRect(QRectF(-1000, natural.height() * 0.6, 3000, natural.height()));
        const QRectF second = glyphs.intersected(lower).boundingRect();
        // An empty rectangle has its left edge at 0 and would pass the check for left alignment
        // without any letters.
        QVERIFY(!second.isEmpty());
        QVERIFY(glyphs.boundingRect().width() <= natural.width() + 1e-3);
        // Letters don't start exactly at the line's edge, so 5 % of the width is allowed for their
        // side bearings.
        const double tolerance = natural.width() * 0.05;
        if (alignment == Qt::AlignLeft)
            QVERIFY(second.left() < tolerance);
        else if (alignment == Qt::AlignRight)
            QVERIFY(second.right() > natural.width() - tolerance);
        else
            QVERIFY(std::abs(second.center().x() - natural.width() / 2) < tolerance);
    }

    void alignedEdgeStaysOnTheCanvas_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left edge") << int(Qt::AlignLeft);
        QTest::newRow("right edge") << int(Qt::AlignRight);
    }

    // The box stays centred on the item's origin, so a growing text can hold its aligned edge only
    // if pos() moves by half the growth. Left-aligned at x = 300, a box going from 40 to 100 wide
    // keeps its left edge at 280 and moves its origin to 330.
    void alignedEdgeStaysOnTheCanvas()
    {
        QFETCH(int, alignment);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setAlignment(alignment);
        item.setText(QStringLiteral("ab"));
        item.setPos(300, 200);
        // Works out the edge in scene coordinates on each call, since the rectangle and the
        // position both change with the text.
        auto edge = [&] {
            const QRectF r = item.mapRectToScene(item.rect());
            return alignment == Qt::AlignLeft ? r.left() : r.right();
        };
        const double before = edge();
        const double width = item.rect().width();
        item.setText(QStringLiteral("abcdef"));
        QVERIFY(item.rect().width() > 2 * width);
        QVERIFY(near(edge(), before));
        // The origin is the centre of the box again.
        QVERIFY(near(item.rect().center().x(), 0) && near(item.rect().center().y(), 0));
    }

    void underlineAddsADecorationBar()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        QVERIFY(item.decorationPath().isEmpty());
        const double height = item.naturalSize().height();
        item.setUnderline(true);
        QVERIFY(!item.decorationPath().isEmpty());
        // The bar lies below the baseline, so the text grows downwards.
        QVERIFY(item.naturalSize().height() > height);
        // The underline has to go first, because its bar lies outside the ink and would still
        // enlarge the height. A strike-through runs inside the ink and leaves the size alone.
        item.setUnderline(false);
        item.setStrikeThrough(true);
        const QRectF bar = item.decorationPath().boundingRect();
        QVERIFY(bar.top() > 0 && bar.bottom() < item.naturalSize().height());
        QVERIFY(near(item.naturalSize().height(), height));
    }

    // Sets the keys to values other than those a new item has, so a key lost in saving or loading
    // shows up as a default. No tag values are set on either item, so both lay out the literal
    // "[NAME]" and their widths can be compared.
    void savesAndLoadsItsKeys()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Hello [NAME]"));
        item.setBold(true);
        item.setItalic(true);
        item.setUnderline(true);
        item.setStrikeThrough(true);
        item.setLetterSpacing(12);
        item.setLineSpacing(-7);
        item.setAlignment(Qt::AlignRight);
        item.setTransparentText(true);
        item.setFontSize(44);
        item.setPos(10, 20);
        const QVariantMap map = item.saveBaseProperties(0);
        // Alignment is stored by name and not as the Qt number, which alignmentNameOnLoad() relies
        // on when reading.
        QCOMPARE(map.value("alignment").toString(), QStringLiteral("right"));
        QCOMPARE(map.value("letterSpacing").toInt(), 12);
        QVERIFY(near(map.value("textHeight").toDouble(), item.rect().height()));

        EditorObjectTextItem loaded;
        loaded.loadBaseProperties(map, 0);
        QCOMPARE(loaded.text(), item.text());
        QCOMPARE(loaded.fontFamily(), kFamily);
        QVERIFY(loaded.isBold() && loaded.isItalic() && loaded.isUnderline() && loaded.isStrikeThrough());
        QCOMPARE(loaded.letterSpacing(), 12);
        QCOMPARE(loaded.lineSpacing(), -7);
        QCOMPARE(loaded.alignment(), int(Qt::AlignRight));
        QVERIFY(loaded.isTransparentText());
        QVERIFY(near(loaded.fontSize(), 44));
        QVERIFY(near(loaded.rect().width(), item.rect().width()));
        QCOMPARE(loaded.pos(), QPointF(10, 20));
    }

    // Mode 1 saves just the look, to be put on another object, so it leaves out the text and what
    // belongs to its layout. Mode 0 saves the text as well.
    void styleModeOmitsTextSpacingAndAspect()
    {
        EditorObjectTextItem item;
        item.setText(QStringLiteral("x"));
        const QVariantMap look = item.saveBaseProperties(1);
        for (const char* key : {"text", "letterSpacing", "lineSpacing", "keepAspectRatio", "useBackground"})
            QVERIFY2(!look.contains(QLatin1String(key)), key);
        QVERIFY(look.contains("fontFamily"));
        QVERIFY(look.contains("fontSize"));
        QVERIFY(item.saveBaseProperties(0).contains("text"));
    }

    // An invalid variant stands for a key that isn't in the map. A name that isn't known and a
    // value that isn't text both fall back to left.
    void alignmentNameOnLoad_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("alignment");
        QTest::newRow("absent gives left") << QVariant() << int(Qt::AlignLeft);
        QTest::newRow("center") << QVariant("center") << int(Qt::AlignHCenter);
        QTest::newRow("right") << QVariant("right") << int(Qt::AlignRight);
        QTest::newRow("unknown gives left") << QVariant("middle") << int(Qt::AlignLeft);
        QTest::newRow("a list gives left") << QVariant(QVariantList{1, 2}) << int(Qt::AlignLeft);
    }

    void alignmentNameOnLoad()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, alignment);
        QVariantMap map{{"text", "a"}, {"fontFamily", kFamily}};
        if (stored.isValid())
            map.insert("alignment", stored);
        EditorObjectTextItem item;
        item.loadBaseProperties(map, 0);
        QCOMPARE(item.alignment(), alignment);
    }

    // Without "fontSize" the size comes from the height of the stored box: 40 × line height / ink
    // height. The ink is measured with the tag's own name in place of its value, "FILENAME two",
    // so the same map gives the same size for each photo. Measuring "a.jpg two" would give another
    // size, as its descenders change the ink height.
    void mapWithoutFontSizeMeasuresTagsOnThePlaceholder()
    {
        const QRectF box(-100, -20, 200, 40);
        // With the aspect lock the box then takes the size of the text shown.
        const QVariantMap common{{"rect", box}, {"fontFamily", kFamily}, {"alignment", "center"}};
        QVariantMap placeholder = common;
        placeholder.insert("text", "FILENAME two");
        EditorObjectTextItem literal;
        literal.loadBaseProperties(placeholder, 0);
        const Measure m = measure(QStringLiteral("FILENAME two"));
        QVERIFY(near(literal.fontSize(), 40 * m.lineHeight / m.ink.height()));

        QVariantMap tagged = common;
        tagged.insert("text", "[FILENAME] two");
        EditorObjectTextItem item;
        // Set before loading, so the values are at hand while the size is worked out and must
        // still not influence it.
        item.setTagValues(fileTags(QStringLiteral("a.jpg")));
        item.loadBaseProperties(tagged, 0);
        QVERIFY(near(item.fontSize(), literal.fontSize()));
        QCOMPARE(item.lines(), QStringList{"a.jpg two"});
    }

    // Each row spoils one setting with a wrong type, NaN, an infinity or a huge number. The test
    // asks for a usable object afterwards, not for a particular fallback value.
    void crookedMapsLoadSafely_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QVariantMap>("map");
        QTest::newRow("NaN font size") << QVariantMap{{"fontSize", nan}};
        QTest::newRow("infinite font size") << QVariantMap{{"fontSize", inf}};
        QTest::newRow("font size as text") << QVariantMap{{"fontSize", "big"}};
        QTest::newRow("huge line spacing") << QVariantMap{{"lineSpacing", 1e300}};
        QTest::newRow("NaN letter spacing") << QVariantMap{{"letterSpacing", nan}};
        QTest::newRow("spacing as a list") << QVariantMap{{"letterSpacing", QVariantList{1}}};
        QTest::newRow("NaN text colour") << QVariantMap{{"textColor", nan}};
        QTest::newRow("infinite gradient angle")
            << QVariantMap{{"textGradientColor0", inf}, {"textGradientAngle", -inf}, {"textGradientEnabled", true}};
        QTest::newRow("font as a map") << QVariantMap{{"font", QVariantMap{{"a", 1}}}};
        QTest::newRow("text as a map") << QVariantMap{{"text", QVariantMap{{"a", 1}}}};
        QTest::newRow("NaN text width") << QVariantMap{{"textWidth", nan}, {"textHeight", inf}};
        QTest::newRow("gradient as a number") << QVariantMap{{"textGradient", 7}};
    }

    void crookedMapsLoadSafely()
    {
        QFETCH(QVariantMap, map);
        // Gives the loader a sound box 40 high, from which a size can be found when the stored one
        // is missing or useless.
        map.insert("rect", QRectF(-50, -20, 100, 40));
        if (!map.contains("text"))
            map.insert("text", "Text\n[NAME]");
        // A row that supplies its own "font" gets no "fontFamily" beside it, so that the spoilt
        // entry is what the loader has to deal with. The same goes for "text" above.
        if (!map.contains("font"))
            map.insert("fontFamily", kFamily);
        EditorObjectTextItem item;
        item.loadBaseProperties(map, 0);
        // Both halves are needed: an infinite size is greater than 0, and a size of 0 is finite.
        QVERIFY(std::isfinite(item.fontSize()) && item.fontSize() > 0);
        QVERIFY(std::isfinite(item.rect().width()) && std::isfinite(item.rect().height()));
        QVERIFY(item.rect().height() > 0);
        QVERIFY(item.letterSpacing() >= -50 && item.letterSpacing() <= 50);
        QVERIFY(item.lineSpacing() >= -50 && item.lineSpacing() <= 50);
        QVERIFY(std::isfinite(item.textWidth()) && std::isfinite(item.textHeight()));
        // Saves the object once more, so that a value which isn't finite can't travel on into the
        // next file.
        const QVariantMap again = item.saveBaseProperties(0);
        QVERIFY(std::isfinite(again.value("fontSize").toDouble()));
    }

    // One stored number feeds both the line and the letter spacing, as both have the range
    // -50..50.
    void spacingFromAFileIsClamped_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("kept");
        QTest::newRow("line spacing -100000") << -100000.0 << -50;
        QTest::newRow("line spacing -200") << -200.0 << -50;
        QTest::newRow("line spacing 900") << 900.0 << 50;
        QTest::newRow("line spacing 20") << 20.0 << 20;
    }

    // The clamp has to come before the layout. Taken literally, -200 would give a baseline
    // distance of 1 - 2 = -1 line heights, and the lines would climb upwards. At -50 three lines
    // measure one line height plus ink.
    void spacingFromAFileIsClamped()
    {
        QFETCH(double, stored);
        QFETCH(int, kept);
        // No "fontSize": the size comes from the box and the laid-out height.
        const QVariantMap map{{"text", "one\ntwo\nthree"}, {"fontFamily", kFamily}, {"lineSpacing", stored},
                              {"letterSpacing", stored}, {"rect", QRectF(-100, -60, 200, 120)}};
        EditorObjectTextItem item;
        item.loadBaseProperties(map, 0);
        QCOMPARE(item.lineSpacing(), kept);
        QCOMPARE(item.letterSpacing(), kept);
        QVERIFY(item.naturalSize().height() > 0);
        // The box is 120 high and three lines measure more than one line height even at the
        // tightest spacing, so the derived size has to stay below 120.
        QVERIFY(std::isfinite(item.fontSize()) && item.fontSize() > 0 && item.fontSize() < 120);

        EditorObjectTextItem reference;
        // Letter spacing is left out here because it changes widths only and heights are compared.
        reference.setFontFamily(kFamily);
        reference.setLineSpacing(kept);
        reference.setText(QStringLiteral("one\ntwo\nthree"));
        QVERIFY(near(item.naturalSize().height(), reference.naturalSize().height()));
    }

    // These maps hold a whole QFont and plain colour numbers instead of separate keys. The style
    // flags come out of the font, and the colours are turned into a brush.
    void olderFilesKeepFontAndColours()
    {
        QFont font(kFamily);
        font.setBold(true);
        font.setUnderline(true);
        const QVariantMap map{{"text", "old"}, {"font", font}, {"textColor", uint(0x80112233)}};
        EditorObjectTextItem item;
        item.loadBaseProperties(map, 0);
        QCOMPARE(item.fontFamily(), kFamily);
        QVERIFY(item.isBold());
        QVERIFY(item.isUnderline());
        QVERIFY(!item.isItalic() && !item.isStrikeThrough());
        QCOMPARE(item.textBrush().type(), int(CoBrush::Color));
        // The number is 0xAARRGGBB. The expected colour is fully opaque, so the 0x80 in the top
        // byte doesn't reach the brush colour.
        QCOMPARE(item.textBrush().color(), QColor(0x11, 0x22, 0x33));

        const QVariantMap gradient{{"text", "old"}, {"fontFamily", kFamily}, {"textGradientColor0", uint(0xff0000ff)},
                                   {"textGradientEnabled", true}, {"textGradientAngle", 45}};
        EditorObjectTextItem graded;
        graded.loadBaseProperties(gradient, 0);
        QCOMPARE(graded.textBrush().type(), int(CoBrush::Gradient));
        QCOMPARE(graded.textBrush().gradient().duoColor0(), QColor(0, 0, 255));
        // The map gives no second colour, so this is the default the loader fills in.
        QCOMPARE(graded.textBrush().gradient().duoColor1(), QColor(255, 153, 0));
        QCOMPARE(graded.textBrush().gradient().angle(), 45);
    }

    void cornerDragFollowsTheAspectLock_data()
    {
        QTest::addColumn<bool>("keepAspect");
        QTest::newRow("aspect lock keeps the proportions") << true;
        QTest::newRow("free box stretches the letters") << false;
    }

    // The box is dragged to twice the width and three times the height. With the lock, the factor
    // 2 of the width applies to both sides and size 30 becomes 60. Without it the box is taken as
    // dragged, the height sets the size, 30 × 3 = 90, and the letters end up 2/3 as wide for their
    // height.
    void cornerDragFollowsTheAspectLock()
    {
        QFETCH(bool, keepAspect);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        item.setKeepAspectRatio(keepAspect);
        QCOMPARE(item.allowsFreeAspect(), !keepAspect);
        const QRectF before = item.rect();
        const double ratio = before.width() / before.height();
        const Measure m = measure(QStringLiteral("Text"));
        // The bottom-right handle: the top-left corner stays.
        const QRectF dragged(before.topLeft(), QSizeF(before.width() * 2, before.height() * 3));
        // The alignment flags name the corner that stays in place. That matters with the lock,
        // where the box ends up smaller than the dragged rectangle.
        item.setRect(dragged, Qt::AlignLeft | Qt::AlignTop);
        const QRectF after = item.rect();
        QVERIFY(near(after.left(), before.left()) && near(after.top(), before.top()));
        QVERIFY(near(item.fontSize(), std::abs(after.height()) * m.lineHeight / m.ink.height()));
        const QRectF letters = item.shape(QSizeF()).boundingRect();
        if (keepAspect) {
            QVERIFY(near(after.width() / after.height(), ratio));
            QVERIFY(near(after.width(), 2 * before.width()));
            QVERIFY(near(item.fontSize(), 60));
            QVERIFY(near(letters.width() / letters.height(), ratio, 1e-3));
        } else {
            QCOMPARE(after, dragged);
            QVERIFY(near(item.fontSize(), 90));
            // The letters fill the stretched box: two thirds as wide for their height as before.
            QVERIFY(near(letters.width() / letters.height(), ratio * 2 / 3, 1e-3));
        }
    }

    // The limit for snapping back lies somewhere between 5 % and 12 % of difference in shape. The
    // last row shows that a box narrowed too far drops the lock as well.
    void distortionOffKeepsOrDropsTheLock_data()
    {
        QTest::addColumn<double>("stretch");
        QTest::addColumn<bool>("kept");
        QTest::newRow("5 % wider snaps back") << 1.05 << true;
        QTest::newRow("12 % wider drops the lock") << 1.12 << false;
        QTest::newRow("half as wide drops the lock") << 0.5 << false;
    }

    void distortionOffKeepsOrDropsTheLock()
    {
        QFETCH(double, stretch);
        QFETCH(bool, kept);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        const QRectF textBox = item.rect();
        // While distortion is on, the box may take any shape even though the aspect lock was never
        // switched off. Switching distortion off is the moment when the two have to be reconciled.
        item.setDistortionEnabled(true);
        QVERIFY(item.allowsFreeAspect());
        // Symmetric about x = 0 and as high as before, so the proportions change but the font size
        // doesn't.
        const QRectF stretched(-textBox.width() * stretch / 2, textBox.top(), textBox.width() * stretch,
                               textBox.height());
        item.setRect(stretched, Qt::AlignRight);
        QCOMPARE(item.rect(), stretched);
        // Either the box returns to the text's proportions and the lock stays, or the box stays
        // and the lock goes. In neither case may the user's box be changed while the lock is
        // dropped.
        item.setDistortionEnabled(false);
        QCOMPARE(item.keepAspectRatio(), kept);
        const QRectF box = kept ? textBox : stretched;
        QVERIFY(near(item.rect().width(), box.width()) && near(item.rect().height(), box.height()));
    }

    // A flat text resizes its box when the text changes, as setTextResizesTheBoxAboutItsCentre()
    // shows. A warped one is fitted into the box it has, so the longer text must leave the
    // rectangle untouched.
    void warpedTextKeepsItsBox()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        item.distortion().setWarpByName(QStringLiteral("Arc"));
        item.setDistortionEnabled(true);
        const QRectF box = item.rect();
        item.setText(QStringLiteral("Much longer text"));
        QCOMPARE(item.rect(), box);
        // The warped letters fill the natural rectangle.
        const QRectF letters = item.glyphPath().boundingRect();
        QVERIFY(near(letters.width(), item.naturalSize().width(), 1e-3));
        QVERIFY(near(letters.height(), item.naturalSize().height(), 1e-3));
    }

    // Corners are given as fractions of the box, clockwise from the top left. The bottom corners
    // stay, so the outline narrows towards the top while the full width is still reached below.
    void perspectiveBendsTheOutline()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("HHHH"));
        const QRectF box = item.rect();
        const QRectF flat = item.glyphPath().boundingRect();
        item.setDistortionEnabled(true);
        // The top edge pulled in to a quarter on each side.
        item.setDistortionQuad(QPolygonF(QVector<QPointF>{{0.25, 0}, {0.75, 0}, {1, 1}, {0, 1}}));
        QVERIFY(item.isDistorted());
        const QPainterPath bent = item.glyphPath();
        QPainterPath topBand;
        // The top tenth of the flat text. Its lower end at y = 0.1 lies between x = 0.225 and
        // 0.775, so at most 0.55 of the width is left there; the limits 0.7 and 0.15 leave room
        // for the letter shapes.
        topBand.addRect(QRectF(flat.left(), flat.top(), flat.width(), flat.height() * 0.1));
        const QRectF top = bent.intersected(topBand).boundingRect();
        QVERIFY(top.width() < 0.7 * flat.width());
        QVERIFY(top.left() > flat.left() + 0.15 * flat.width());
        QVERIFY(near(item.contentBounds(box, 0).width(), box.width(), 1e-6));
    }

    void flipMirrorsTheLetters_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("horizontal") << true;
        QTest::newRow("vertical") << false;
    }

    // A flip is kept in the rectangle itself, as a negative width or height, so code that needs a
    // size has to take the absolute value. The shape then has to follow the sign.
    void flipMirrorsTheLetters()
    {
        QFETCH(bool, horizontal);
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("L"));
        item.setFontSize(100);
        QVERIFY(item.canFlip());
        const QRectF box = item.rect();
        // Ink of the "L" whose mirror image is empty: the top of its stem for a horizontal flip,
        // the end of its foot for a vertical one.
        const QRectF ink = item.shape(QSizeF()).boundingRect();
        const QPointF foot = horizontal ? QPointF(ink.left() + ink.width() * 0.05, ink.top() + ink.height() * 0.05)
                                        : QPointF(ink.right() - ink.width() * 0.1, ink.bottom() - ink.height() * 0.03);
        // Reflects the point about the centre of the box: with the centre at 0, x = -20 goes to
        // 20.
        const QPointF mirrored = horizontal ? QPointF(2 * box.center().x() - foot.x(), foot.y())
                                            : QPointF(foot.x(), 2 * box.center().y() - foot.y());
        QVERIFY(item.shape(QSizeF()).contains(foot));
        QVERIFY(!item.shape(QSizeF()).contains(mirrored));
        item.flip(horizontal);
        QVERIFY(horizontal ? item.rect().width() < 0 : item.rect().height() < 0);
        QVERIFY(item.shape(QSizeF()).contains(mirrored));
        QVERIFY(!item.shape(QSizeF()).contains(foot));
        QVERIFY(near(std::abs(item.rect().width()), box.width()));
        item.resetFlip();
        // Compares the whole rectangle exactly: after a flip and its reset, position, size and
        // signs are those from before.
        QCOMPARE(item.rect(), box);
        QVERIFY(item.shape(QSizeF()).contains(foot));
    }

    // Without a background a hit counts inside the box; with one, the margins count too. At size
    // 40 they are 4 wide, so a point 3 outside goes from miss to hit and one 5 outside stays a
    // miss.
    void hitTestAndBackgroundMargins()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        item.setFontSize(40);
        const QRectF box = item.rect();
        const QPointF justOutside(box.right() + 3, box.center().y());
        QVERIFY(item.contains(box.center(), QSizeF()));
        QVERIFY(!item.contains(justOutside, QSizeF()));
        QVERIFY(item.backgroundShape(QSizeF()).isEmpty());
        // Margins of 20 % of half the font size: 4 canvas pixels on every side.
        item.setUseBackground(true);
        QVERIFY(item.contains(justOutside, QSizeF()));
        QVERIFY(!item.contains(QPointF(box.right() + 5, box.center().y()), QSizeF()));
        const QRectF background = item.backgroundShape(QSizeF()).boundingRect();
        QVERIFY(near(background.width(), box.width() + 8, 1e-6));
        // A huge negative margin shrinks the box by no more than 0.49 of its height.
        item.setMarginTop(-100000);
        const QVector<double> margins = item.backgroundMargins(box);
        // Margins are percentages of half the font size, so canvas pixels are margin × size / 200;
        // the default checks out as 20 × 40 / 200 = 4. Index 0 is the top margin.
        QVERIFY(near(margins[0] * item.fontSize() / 200.0, -0.49 * box.height()));
        QVERIFY(item.backgroundShape(QSizeF()).boundingRect().height() > 0);
    }

    // Half of the outline's width lies outside the letters, which is what outlineExtent() reports.
    // contentBounds() allows more and adds the full width on each side, hence the factor 2 in its
    // check.
    void boundsFollowOutlineAndLetters()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Text"));
        item.setPos(50, 60);
        const QRectF box = item.rect();
        QCOMPARE(item.contentBounds(box, 255), box);
        QCOMPARE(item.outlineExtent(), 0.0);
        item.setOutlineEnabled(true);
        const double width = item.outline().effectiveWidth(item.fontSize());
        QVERIFY(width > 0);
        QVERIFY(near(item.outlineExtent(), width / 2));
        QVERIFY(near(item.contentBounds(box, 1).width(), box.width() + 2 * width));
        // The guides snap to the letters, which lie inside the box.
        const QRectF letters = item.sceneBoundsOf(box);
        // The item is moved but not rotated or scaled, so shifting the box by its position is
        // enough to get scene coordinates.
        const QRectF sceneBox = box.translated(50, 60).adjusted(-width, -width, width, width);
        QVERIFY(sceneBox.contains(letters));
        // Sets a lower bound, as a far too small rectangle would also lie inside the box.
        QVERIFY(letters.width() > box.width() * 0.8);
    }

    void titleAndThumbnail()
    {
        EditorObjectTextItem item;
        // QGraphicsItem::UserType is 65536, so this is the second value above it. Casts that go by
        // type() depend on the number staying unique.
        QCOMPARE(item.type(), 65538);
        QCOMPARE(item.title(), QStringLiteral("object/text"));
        QCOMPARE(item.kind(), 1);
    }

    // The copy has to bring its tag values along, or "[NAME]!" would show as typed instead of
    // "b!". It comes back without a parent and belongs to the caller, so the unique_ptr deletes
    // it.
    void cloneShowsTheSameExpandedText()
    {
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setTagValues(fileTags(QStringLiteral("b.png")));
        item.setText(QStringLiteral("[NAME]!"));
        item.setFontSize(70);
        item.setRotation(15);
        std::unique_ptr<EditorObjectTextItem> copy(item.clone());
        QCOMPARE(copy->lines(), QStringList{"b!"});
        QCOMPARE(copy->tagValues(), item.tagValues());
        QVERIFY(near(copy->fontSize(), 70));
        QVERIFY(near(copy->rect().width(), item.rect().width()));
        QCOMPARE(copy->rotation(), 15.0);
        QVERIFY(copy->parentItem() == nullptr);
    }
};

// Supplies main() with the application object that the font database and the graphics items need.
// The moc output is included below because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestTextObject)
#include "tst_textobject.moc"
