/*
 * Checks the line-style combo boxes by their item data and by the pixels they paint, and the
 * parser that turns a text such as "4:2" into a pen's dashes. initTestCase() loads the resource
 * bundle and selects the theme that the item pictures come from; without the bundle the whole run
 * is skipped. The paint tests give the box a strong text colour, grab it as an image and let
 * inkedPixels() count that colour and report the area it covers.
 */
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/ArrowTypeComboBox.h"
#include "common/widgets/CoComboBoxDelegate.h"
#include "common/widgets/DashPattern.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "common/widgets/LineSegmentTypeComboBox.h"

#include "TestSupport.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Pixels of the image whose alpha or darkness shows something was drawn.
int inkedPixels(const QImage& image, const QColor& ink, QRect* bounds = nullptr)
{
    int count = 0;
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be off by up to 59, so the darker part of an antialiased edge still
            // counts while the background does not.
            if (qAbs(c.red() - ink.red()) < 60 && qAbs(c.green() - ink.green()) < 60
                && qAbs(c.blue() - ink.blue()) < 60 && c.alpha() > 100) {
                ++count;
                // Uniting with a null rectangle gives the other one, so the box starts at the
                // first hit and grows from there. With no hit it stays null.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    if (bounds)
        *bounds = box;
    return count;
}

// Lists the stored values in item order, so a comparison also checks the order in which the styles
// are offered.
QStringList valuesOf(const QComboBox& box)
{
    QStringList values;
    for (int i = 0; i < box.count(); ++i)
        values << box.itemData(i, Qt::UserRole).toString();
    return values;
}

} // namespace

class TestLineStyle : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Skipping in initTestCase() skips all the tests, not just this function.
        if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
            QSKIP("the resource bundle is not built");
        setExternalResourcePath(QString());
        QVERIFY(selectTheme(QStringLiteral("basic")));
    }

    void arrowItems()
    {
        ArrowTypeComboBox box;
        QCOMPARE(box.count(), 17);
        // The list is as tall as its number of rows, so it opens without scrolling.
        QCOMPARE(box.maxVisibleItems(), 17);
        int selectable = 0;
        for (int i = 0; i < box.count(); ++i) {
            const QModelIndex index = box.model()->index(i, 0);
            const bool separator = CoComboBoxDelegate::isSeparator(index);
            // The separator takes up row 7, which shifts the rows after it: there are 17 rows but
            // 16 values, and square is at row 8.
            QCOMPARE(separator, i == 7);
            if (separator)
                continue;
            ++selectable;
            // The items have no text, so the picture is all a user sees of them and must not be
            // missing.
            QVERIFY(box.itemText(i).isEmpty());
            const QPixmap picture = box.itemData(i, CoPixmapComboBox::PixmapRole).value<QPixmap>();
            QVERIFY2(!picture.isNull(), qPrintable(box.itemData(i).toString()));
            // The picture is drawn: grey ink on transparency.
            QVERIFY(inkedPixels(picture.toImage(), QColor(128, 128, 132)) > 20);
        }
        QCOMPARE(selectable, 16);
        QCOMPARE(box.itemData(0).toString(), QStringLiteral("stealth"));
        QCOMPARE(box.findData(QStringLiteral("o_big")), 15);
        QCOMPARE(box.findData(QStringLiteral("square")), 8);
    }

    void segmentAndCapAndPatternItems()
    {
        LineSegmentTypeComboBox segments;
        QCOMPARE(valuesOf(segments), QStringList({"segment1", "segment2_curve", "segment3_curve", "segment2", "segment3"}));
        for (int i = 0; i < segments.count(); ++i)
            QVERIFY(!segments.itemData(i, CoPixmapComboBox::PixmapRole).value<QPixmap>().isNull());
        LineCapComboBox caps;
        QCOMPARE(valuesOf(caps), QStringList({"round", "square"}));
        LinePatternComboBox patterns;
        // The first value is empty, which applyDashPattern() turns into a solid line.
        QCOMPARE(valuesOf(patterns),
                 QStringList({"", "1:2", "2:2", "2:2:1:2", "4:2", "4:2:1:2", "4:2:1:2:1:2"}));
        QCOMPARE(patterns.maxVisibleItems(), 7);
        QStyleOptionViewItem option;
        // The option and the index are blank on purpose: the size is fixed for each box and
        // depends on neither.
        QCOMPARE(patterns.itemSizeHint(option, QModelIndex()), QSize(64, 24));
        QCOMPARE(caps.itemSizeHint(option, QModelIndex()), QSize(32, 24));
    }

    void missingPictureKeepsValue()
    {
        setExternalResourcePath(m_dir.path()); // a resource folder without theme images
        ArrowTypeComboBox box;
        // The other folder is needed only while the box is built, as the items get their pictures
        // then. It is reset at once, so later tests find the theme images again.
        setExternalResourcePath(QString());
        QCOMPARE(box.count(), 17);
        // An item without a picture keeps its row and value; leaving it out would shift the rows
        // after it.
        QCOMPARE(box.itemData(16).toString(), QStringLiteral("o_open_big"));
        QVERIFY(box.itemData(16, CoPixmapComboBox::PixmapRole).value<QPixmap>().isNull());
        box.setCurrentIndex(16);
        box.resize(80, 30);
        QVERIFY(!box.grab().isNull()); // draws nothing for the item, without failing
    }

    // Parts are separated by colons. Empty parts are skipped, negative ones become 0 and very
    // large ones are limited. The line is solid if fewer than two numbers remain or no dash has a
    // length.
    void dashPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("solid");
        QTest::addColumn<QVector<qreal>>("dashes");
        QTest::newRow("empty is solid") << "" << true << QVector<qreal>();
        QTest::newRow("one number is solid") << "4" << true << QVector<qreal>();
        QTest::newRow("four parts") << "4:2:1:2" << false << QVector<qreal>({4, 2, 1, 2});
        QTest::newRow("a letter counts as 0") << "4:a" << false << QVector<qreal>({4, 0});
        QTest::newRow("empty parts are skipped") << "4::2:" << false << QVector<qreal>({4, 2});
        QTest::newRow("one number among empty parts is solid") << ":4:" << true << QVector<qreal>();
        QTest::newRow("all zeros is solid") << "0:0" << true << QVector<qreal>();
        QTest::newRow("negative gap is 0") << "4:-2" << false << QVector<qreal>({4, 0});
        // The dash becomes 0 and only the gap of 2 is left, so nothing would be drawn; the line is
        // made solid instead. A negative gap, as in "4:-2", still leaves a dash to draw.
        QTest::newRow("no dash length is solid") << "-4:2" << true << QVector<qreal>();
        QTest::newRow("huge dash is bounded") << "9999999:1" << false << QVector<qreal>({4096, 1});
    }

    void dashPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, solid);
        QFETCH(QVector<qreal>, dashes);
        QPen pen(Qt::black, 2.0);
        // Starting from a dashed pen shows that the solid style is really set and not just left as
        // it was.
        pen.setStyle(Qt::DashLine);
        applyDashPattern(pen, pattern);
        if (solid) {
            QCOMPARE(pen.style(), Qt::SolidLine);
        } else {
            QCOMPARE(pen.style(), Qt::CustomDashLine);
            QCOMPARE(pen.dashPattern(), dashes);
        }
    }

    // The minimum is the number of red pixels on a face 120 pixels wide. The dash of "9999999:1"
    // is cut to 4096, still longer than the face, so it must look solid; "4:2" leaves a third of
    // the line blank and gets a lower limit.
    void patternFaceDrawsBoundedLine_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("minimum");
        QTest::newRow("solid") << "" << 80;
        QTest::newRow("0:0") << "0:0" << 80;
        QTest::newRow("-4:2") << "-4:2" << 80;
        QTest::newRow("9999999:1") << "9999999:1" << 80;
        QTest::newRow("4:2") << "4:2" << 40;
    }

    void patternFaceDrawsBoundedLine()
    {
        QFETCH(QString, pattern);
        QFETCH(int, minimum);
        LinePatternComboBox box;
        // Overwrites the value of the first item, so that patterns the box does not offer can be
        // painted too.
        box.setItemData(0, pattern, Qt::UserRole);
        box.setCurrentIndex(0);
        QPalette palette = box.palette();
        // Set for both colour groups, so the result does not depend on whether the box counts as
        // active.
        palette.setColor(QPalette::Active, QPalette::Text, QColor(255, 0, 0));
        palette.setColor(QPalette::Inactive, QPalette::Text, QColor(255, 0, 0));
        box.setPalette(palette);
        box.resize(120, 28);
        const QImage face = box.grab().toImage();
        QRect bounds;
        const int red = inkedPixels(face, QColor(255, 0, 0), &bounds);
        QVERIFY2(red >= minimum, qPrintable(QString::number(red)));
        // One line through the middle, 2 pixels thick (antialiased), inside the face.
        QVERIFY(bounds.height() <= 4);
        // Allows two pixels for rounding and soft edges around the middle of the face.
        QVERIFY(qAbs(bounds.center().y() - face.height() / 2) <= 2);
        QVERIFY(bounds.left() >= 0 && bounds.right() < face.width());
    }

    void capFaceDrawsShape_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("cornersInked");
        QTest::newRow("square fills its corners") << "square" << true;
        QTest::newRow("round leaves its corners") << "round" << false;
    }

    void capFaceDrawsShape()
    {
        QFETCH(QString, value);
        QFETCH(bool, cornersInked);
        LineCapComboBox box;
        box.setCurrentIndex(box.findData(value));
        QPalette palette = box.palette();
        palette.setColor(QPalette::Active, QPalette::Text, QColor(0, 0, 255));
        box.setPalette(palette);
        box.resize(60, 30);
        const QImage face = box.grab().toImage();
        QRect bounds;
        const int blue = inkedPixels(face, QColor(0, 0, 255), &bounds);
        QVERIFY(blue > 60);
        // The shape is about 10 pixels wide; the range leaves room for a soft edge pixel on each
        // side.
        QVERIFY(bounds.width() >= 10 && bounds.width() <= 12);
        // The corner of the covered area tells the shapes apart: a square fills it, while a round
        // one touches the sides only at their middle.
        const QColor corner = face.pixelColor(bounds.topLeft());
        // A light background is high in blue as well, so red must also be low before the corner
        // counts as inked.
        QCOMPARE(corner.blue() > 200 && corner.red() < 60, cornersInked);
    }
};

// Widgets need a full application object, which this macro creates.
QTEST_MAIN(TestLineStyle)
#include "tst_linestyle.moc"
