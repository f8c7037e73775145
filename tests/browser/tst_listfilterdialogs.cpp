/*
 * Checks the rating frame, the rating dialog and the custom filter dialog with items built in
 * memory, reading back masks, combo rows, count labels and the filter map. Most tests follow one
 * path: setup() gets items, counts and a stored filter, a widget is changed, and filter() or the
 * "matched / total" label shows the effect. The screenshot test works across two processes: main()
 * can run runChild(), which shows the dialog and saves a picture plus a note about the star area,
 * and the test then reads both files.
 */
#include "browser/files/ListCustomFilterDialog.h"
#include "browser/files/ListRatingFilterDialog.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/viewer/ListRatingFrame.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoClickableLabel.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Passed by screenshot() as the first argument and given to main()'s helper as well, so both ends
// must use this one constant.
const char* const ChildSwitch = "--shoot-custom-filter";
// The child writes this colour into its note and the test counts pixels near it, so it has to
// match the colour the stars are painted in.
const QColor StarColour(250, 190, 40);

// Taken times are wall-clock values counted as UTC.
qint64 wallClock(int year, int month, int day)
{
    // Naming UTC makes the value the same in any time zone the tests run in; with local time the
    // same call would give different milliseconds from machine to machine.
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
}

// The defaults describe a picture with no taken time, no keywords and no camera, so a test names
// just the values it is about.
FileItem item(const QString& baseName, qint64 taken = 0, const QStringList& keywords = {},
              const QString& make = QString(), const QString& model = QString())
{
    FileItem i;
    i.baseName = baseName;
    i.fileName = baseName + QStringLiteral(".jpg");
    i.suffix = QStringLiteral("jpg");
    i.kind = 1;
    i.width = 40;
    i.height = 30;
    i.takenTime = taken;
    // A year no date test expects: a 2020 row in the date combo would show that the modify time
    // was counted although a taken time is present.
    i.modifyTime = wallClock(2020, 1, 1);
    i.keywords = keywords;
    i.make = make;
    i.model = model;
    return i;
}

bool isSeparator(const QComboBox* combo, int i)
{
    // QComboBox has no query for separators; insertSeparator() marks its row with this text under
    // the accessible description role.
    return combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

// The combo's rows: texts, with "--" for separators.
QStringList rows(const QComboBox* combo)
{
    QStringList list;
    // Separators keep their place in the list, so an index into the result is also the combo's own
    // index.
    for (int i = 0; i < combo->count(); ++i)
        list << (isSeparator(combo, i) ? QStringLiteral("--") : combo->itemText(i));
    return list;
}

void loadBundle()
{
    // A registration lives in the process that makes it, so initTestCase() and runChild() each
    // call this.
    registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
}

// The return value becomes the child's result: 0 when the picture is saved, 1 when saving fails, 2
// when the window never shows, 3 when the note cannot be written.
int runChild(const QString& output)
{
    loadBundle();
    ListCustomFilterDialog dialog(nullptr);
    dialog.setup({item(QStringLiteral("a"), wallClock(2018, 3, 2)), item(QStringLiteral("b"), wallClock(2019, 5, 1))},
                 {{100, 2}}, QVariant());
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    // An exposed window may still be unpainted, and the grab below would then catch an empty
    // dialog.
    QTest::qWait(300);
    QLabel* stars = dialog.ratingFrame()->starLabel(5);
    // The label's own position is relative to its parent. Mapping it to the dialog gives
    // coordinates that fit the grabbed picture, which starts at the dialog's top left corner.
    const QRect area(stars->mapTo(&dialog, QPoint(0, 0)), stars->size());
    const QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
    if (!TestSupport::writeCellNote(output, area, StarColour))
        return 3;
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

class TestListFilterDialogs : public QObject {
    Q_OBJECT
private:
    // Offered to screenshotPath() as the place for the picture; the folder goes away with the test
    // object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { loadBundle(); }

    void frameEmitsMasks();
    void frameIgnoresHighBits();
    void frameCountsDefaultToZero();
    void starStripClicksItsBox();
    void ratingDialogNeedsARating();
    void dateComboListsNewestYearFirst();
    void keywordsFoldCase();
    void keywordListStopsAtAThousand();
    void camerasWithoutMake();
    void namesCountAndResult_data();
    void namesCountAndResult();
    void resetLetsEverythingThrough();
    void currentFilterIsRestored();
    void missingValuesFallBackToFirstItem();
    void screenshot();
};

// Box r stands for bit r, and changed() carries the whole mask, not just the box that was clicked:
// box 0 gives 1, then box 5 adds 32 and gives 33.
void TestListFilterDialogs::frameEmitsMasks()
{
    ListRatingFrame frame;
    frame.show();
    QSignalSpy spy(&frame, &ListRatingFrame::changed);
    QTest::mouseClick(frame.checkBox(0), Qt::LeftButton);
    QTest::mouseClick(frame.checkBox(5), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(1).at(0).toInt(), 33);
    QCOMPARE(frame.ratingMask(), 33);
}

// Only the six bits for ratings 0 to 5 are kept: 64 is bit 6 and leaves 0, 64 | 4 | 1 leaves 5,
// and -1 with all bits set leaves 63.
void TestListFilterDialogs::frameIgnoresHighBits()
{
    ListRatingFrame frame;
    QSignalSpy spy(&frame, &ListRatingFrame::changed);
    frame.setRatingMask(64);
    QCOMPARE(frame.ratingMask(), 0);
    frame.setRatingMask(64 | 4 | 1);
    QCOMPARE(frame.ratingMask(), 5);
    frame.setRatingMask(-1);
    QCOMPARE(frame.ratingMask(), 63);
    // Setting a mask from code is silent. Whoever calls setRatingMask() must refresh what depends
    // on the mask without waiting for changed().
    QCOMPARE(spy.count(), 0);
}

// Counts are keyed by 100 plus the rating, so key 103 fills row 3. A rating without a key shows
// zero and not a blank label.
void TestListFilterDialogs::frameCountsDefaultToZero()
{
    ListRatingFrame frame;
    frame.setCounts({});
    for (int r = 0; r <= 5; ++r)
        QCOMPARE(frame.countLabel(r)->text(), QStringLiteral("  (0)"));
    frame.setCounts({{103, 7}});
    QCOMPARE(frame.countLabel(3)->text(), QStringLiteral("  (7)"));
    QCOMPARE(frame.countLabel(2)->text(), QStringLiteral("  (0)"));
}

void TestListFilterDialogs::starStripClicksItsBox()
{
    ListRatingFrame frame;
    frame.show();
    QSignalSpy spy(&frame, &ListRatingFrame::changed);
    QTest::mouseClick(frame.starLabel(3), Qt::LeftButton);
    QVERIFY(frame.checkBox(3)->isChecked());
    // The strip toggles the check box and lets that report the change, so one click gives one
    // signal; a second one would mean both widgets report it. Bit 3 is 8.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 8);
}

// Ok is enabled only while at least one rating is chosen, since a mask of 0 would let no picture
// through.
void TestListFilterDialogs::ratingDialogNeedsARating()
{
    ListRatingFilterDialog dialog;
    dialog.show();
    dialog.setCounts({{100, 3}, {105, 1}});
    dialog.setRating(0);
    QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
    for (int r = 0; r <= 5; ++r)
        QVERIFY(!dialog.ratingFrame()->checkBox(r)->isChecked());
    QVERIFY(!ok->isEnabled());
    QCOMPARE(dialog.ratingFrame()->countLabel(5)->text(), QStringLiteral("  (1)"));
    QTest::mouseClick(dialog.ratingFrame()->checkBox(4), Qt::LeftButton);
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.rating(), 16);
    // The frame sends no changed() for a mask set from code, so the button must follow setRating()
    // in some other way than that signal.
    dialog.setRating(0);
    QVERIFY(!ok->isEnabled());
}

// Each date row carries year * 100 + month, with month 0 for the whole year: 2019.05 is 201905 and
// 2018 is 201800. Years run from newest to oldest, while the months inside a year run forward.
void TestListFilterDialogs::dateComboListsNewestYearFirst()
{
    ListCustomFilterDialog dialog;
    dialog.setup({item("a", wallClock(2018, 3, 10)), item("b", wallClock(2018, 7, 4)), item("c", wallClock(2019, 5, 20))},
                 {}, QVariant());
    QComboBox* dates = dialog.dateCombo();
    const QStringList shown = rows(dates);
    // The first row is left out because its text is not checked here; its data, 0, is what marks
    // it as no date filter.
    QCOMPARE(shown.mid(1), (QStringList{"--", "2019 (1)", "2019.05 (1)", "--", "2018 (2)", "2018.03 (1)", "2018.07 (1)"}));
    QCOMPARE(dates->itemData(0).toInt(), 0);
    QCOMPARE(dates->itemData(3).toInt(), 201905);
    QCOMPARE(dates->itemData(5).toInt(), 201800);
    QCOMPARE(dates->currentIndex(), 0);

    // Choosing a month filters the items down to it.
    dates->setCurrentIndex(6);
    QCOMPARE(dialog.filter().toMap().value("date").toInt(), 201803);
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("1 / 3"));
}

// Spellings that differ in case share one row. It shows the spelling met first, "Beach", counts
// both items, and carries the folded "beach" that goes into the filter.
void TestListFilterDialogs::keywordsFoldCase()
{
    ListCustomFilterDialog dialog;
    dialog.setup({item("a", 0, {"Beach"}), item("b", 0, {"beach", "Sun"}), item("c")}, {}, QVariant());
    QComboBox* include = dialog.keywordIncludeCombo();
    QCOMPARE(include->count(), 3);
    QCOMPARE(include->itemText(1), QStringLiteral("Beach (2)"));
    QCOMPARE(include->itemData(1).toString(), QStringLiteral("beach"));
    QCOMPARE(include->itemText(2), QStringLiteral("Sun (1)"));
    QVERIFY(include->isEnabled());
    QCOMPARE(dialog.keywordExcludeCombo()->count(), 3);

    include->setCurrentIndex(1);
    QCOMPARE(dialog.filter().toMap().value("keywordInclude").toString(), QStringLiteral("beach"));
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("2 / 3"));
    // Row 2 is Sun. Including beach leaves a and b, and excluding Sun then takes b away, so 1 of 3
    // remains.
    dialog.keywordExcludeCombo()->setCurrentIndex(2);
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("1 / 3"));

    // Without keywords the combo holds just its first row and is disabled, and the filter map gets
    // no key at all instead of an empty one.
    ListCustomFilterDialog none;
    none.setup({item("a")}, {}, QVariant());
    QCOMPARE(none.keywordIncludeCombo()->count(), 1);
    QVERIFY(!none.keywordIncludeCombo()->isEnabled());
    QVERIFY(!none.filter().toMap().contains("keywordInclude"));
}

// The limit stops new rows, not counting. Item a fills all 1000 places, so zzz from b is dropped,
// yet K0000 still raises k0000 to 2. The 1001 entries are the 1000 keywords and the first row.
void TestListFilterDialogs::keywordListStopsAtAThousand()
{
    QList<FileItem> items;
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0'));
    items << item("a", 0, many) << item("b", 0, {"zzz", "K0000"});
    ListCustomFilterDialog dialog;
    dialog.setup(items, {}, QVariant());
    QComboBox* include = dialog.keywordIncludeCombo();
    QCOMPARE(include->count(), 1001);
    QCOMPARE(include->itemText(1), QStringLiteral("k0000 (2)"));
    QCOMPARE(include->findData(QStringLiteral("zzz")), -1);
}

// Rows are grouped by make with indented models below. Items a and b form the Canon group, c the
// group without make, and d and e, which have neither, a last row of their own, so the row without
// make counts 1 and not 3.
void TestListFilterDialogs::camerasWithoutMake()
{
    ListCustomFilterDialog dialog;
    dialog.setup({item("a", 0, {}, "Canon", "EOS"), item("b", 0, {}, "Canon", QString()),
                  item("c", 0, {}, QString(), "X100"), item("d"), item("e")},
                 {}, QVariant());
    QComboBox* cameras = dialog.cameraCombo();
    const QStringList shown = rows(cameras);
    QCOMPARE(shown.size(), 10);
    QCOMPARE(shown.at(1), QStringLiteral("--"));
    QCOMPARE(shown.at(2), QStringLiteral("Canon (2)"));
    QVERIFY(shown.at(3).startsWith(QStringLiteral("   <")));      // the empty model sorts first
    QCOMPARE(shown.at(4), QStringLiteral("   EOS (1)"));
    QCOMPARE(shown.at(5), QStringLiteral("--"));
    QVERIFY(shown.at(6).endsWith(QStringLiteral("> (1)")));
    QCOMPARE(shown.at(7), QStringLiteral("   X100 (1)"));
    QCOMPARE(shown.at(8), QStringLiteral("--"));
    QVERIFY(shown.at(9).endsWith(QStringLiteral("> (2)")));

    // A missing "model" key means any model, while a present but empty one asks for pictures
    // without a model. Since value() returns an empty string in both cases, the keys are tested
    // with contains().
    const QVariantMap noMake = cameras->itemData(6).toMap();
    QCOMPARE(noMake.value("make").toString(), QString());
    QVERIFY(!noMake.contains("model"));
    const QVariantMap neither = cameras->itemData(9).toMap();
    QVERIFY(neither.contains("make") && neither.contains("model"));
    QCOMPARE(neither.value("model").toString(), QString());

    cameras->setCurrentIndex(9);
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("2 / 5"));
    // The total is the same as for row 9, but these are a and b: the Canon row takes the item with
    // a model and the one without.
    cameras->setCurrentIndex(2);
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("2 / 5"));
}

// Field 0 is the prefix, 1 the suffix and 2 the contained text. "count" is the label beside that
// field, and "result" is the label for the whole dialog.
void TestListFilterDialogs::namesCountAndResult_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty prefix shows no count") << 0 << QString() << QString() << "3 / 3";
    QTest::newRow("blank text counts as empty") << 2 << QStringLiteral("   ") << QString() << "3 / 3";
    QTest::newRow("prefix ignores case") << 0 << QStringLiteral("img") << "(2)" << "2 / 3";
    // Matches IMG_001 and holiday01, so the suffix is compared with the base name; against the
    // full file name, ".jpg" would end every item.
    QTest::newRow("suffix") << 1 << QStringLiteral("01") << "(2)" << "2 / 3";
    QTest::newRow("contains") << 2 << QStringLiteral("G_0") << "(2)" << "2 / 3";
    QTest::newRow("no match shows zero") << 2 << QStringLiteral("xyz") << "(0)" << "0 / 3";
}

void TestListFilterDialogs::namesCountAndResult()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, count);
    QFETCH(QString, result);
    ListCustomFilterDialog dialog;
    dialog.setup({item("IMG_001"), item("img_002"), item("holiday01")}, {}, QVariant());
    // Both arrays are indexed by the field column, so their order must stay that of the data rows.
    QLineEdit* edits[3] = {dialog.prefixEdit(), dialog.suffixEdit(), dialog.containsEdit()};
    QLabel* counts[3] = {dialog.prefixCount(), dialog.suffixCount(), dialog.containsCount()};
    // setText() emits textChanged() but not textEdited(), so a dialog listening to the latter
    // alone would leave the labels stale.
    edits[field]->setText(text);
    QCOMPARE(counts[field]->text(), count);
    QCOMPARE(dialog.resultLabel()->text(), result);
}

void TestListFilterDialogs::resetLetsEverythingThrough()
{
    ListCustomFilterDialog dialog;
    QVariantMap current;
    // No item starts with "zz", so this alone brings the result to 0 before the reset.
    current.insert("namePrefix", "zz");
    current.insert("filter", qlonglong(1) << 2);
    current.insert("rating", 2);
    current.insert("date", 201903);
    dialog.setup({item("a", wallClock(2019, 3, 1)), item("b", wallClock(2019, 4, 1))}, {{1, 2}, {104, 1}}, current);
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("0 / 2"));
    QPushButton* reset = nullptr;
    // Looking for the role finds the button whether it is a standard one or was added with its own
    // text.
    for (QAbstractButton* b : dialog.buttonBox()->buttons()) {
        if (dialog.buttonBox()->buttonRole(b) == QDialogButtonBox::ResetRole)
            reset = qobject_cast<QPushButton*>(b);
    }
    QVERIFY(reset);
    QTest::mouseClick(reset, Qt::LeftButton);
    for (QCheckBox* box : dialog.checkBoxes())
        QVERIFY(box->isChecked());
    QCOMPARE(dialog.ratingFrame()->ratingMask(), 63);
    QVERIFY(dialog.prefixEdit()->text().isEmpty());
    QCOMPARE(dialog.dateCombo()->currentIndex(), 0);
    QCOMPARE(dialog.cameraCombo()->currentIndex(), 0);
    QCOMPARE(dialog.keywordIncludeCombo()->currentIndex(), 0);
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("2 / 2"));
    // The counts given to setup() outlive a reset: key 1 still labels the first check box and key
    // 104 the row for rating 4.
    QVERIFY(dialog.checkBoxes().first()->text().endsWith(QStringLiteral(" (2)")));
    QCOMPARE(dialog.ratingFrame()->countLabel(4)->text(), QStringLiteral("  (1)"));
}

void TestListFilterDialogs::currentFilterIsRestored()
{
    ListCustomFilterDialog dialog;
    QVariantMap current;
    current.insert("namePrefix", "a");
    // The two empty names are needed for the comparison at the end: filter() writes the name keys
    // even when empty, but leaves out "keywordExclude" while that combo stands on its first row.
    current.insert("nameSuffix", "");
    current.insert("nameContains", "");
    current.insert("keywordInclude", "beach");
    current.insert("filter", (qlonglong(1) << 1) | (qlonglong(1) << 4) | (qlonglong(1) << 7) | (qlonglong(1) << 19));
    current.insert("rating", 1);
    current.insert("date", 201903);
    current.insert("make", "Canon");
    current.insert("model", "EOS");
    dialog.setup({item("a1", wallClock(2019, 3, 1), {"Beach"}, "Canon", "EOS"), item("b", wallClock(2019, 4, 1))}, {},
                 current);
    QCOMPARE(dialog.prefixEdit()->text(), QStringLiteral("a"));
    QCOMPARE(dialog.keywordIncludeCombo()->currentData().toString(), QStringLiteral("beach"));
    QCOMPARE(dialog.dateCombo()->currentData().toInt(), 201903);
    QCOMPARE(dialog.cameraCombo()->currentData().toMap().value("model").toString(), QStringLiteral("EOS"));
    QCOMPARE(dialog.ratingFrame()->ratingMask(), 1);
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("1 / 2"));
    // What comes back is what went in.
    QCOMPARE(dialog.filter().toMap(), current);
}

// Stored values that these items do not offer are dropped, so no combo filters by something it
// cannot show. The check boxes and ratings are all on, so a leftover keyword, date or make would
// be what hides the item.
void TestListFilterDialogs::missingValuesFallBackToFirstItem()
{
    ListCustomFilterDialog dialog;
    QVariantMap current;
    current.insert("keywordInclude", "gone");
    current.insert("date", 199901);
    current.insert("make", "Nikon");
    current.insert("filter", qlonglong(-1));
    current.insert("rating", 63);
    dialog.setup({item("a", wallClock(2019, 3, 1), {"Beach"}, "Canon", "EOS")}, {}, current);
    QCOMPARE(dialog.keywordIncludeCombo()->currentIndex(), 0);
    QCOMPARE(dialog.dateCombo()->currentIndex(), 0);
    QCOMPARE(dialog.cameraCombo()->currentIndex(), 0);
    QVERIFY(!dialog.filter().toMap().contains("date"));
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("1 / 1"));
}

void TestListFilterDialogs::screenshot()
{
    DMX_REQUIRE_XVFB();
    const QString output = TestSupport::screenshotPath(QStringLiteral("custom_filter_dialog.png"), m_dir.path());
    // The child reads its arguments by position, the switch first and then the output path.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), output}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    QRect stars;
    QColor colour;
    QVERIFY(TestSupport::readCellNote(output, &stars, &colour));
    QVERIFY(shot.rect().contains(stars));
    // Row five of the rating frame shows five filled stars.
    const int filled = TestSupport::pixelsNear(shot, stars, colour, 30);
    // Stars leave gaps and have soft edges, so a fifth of the area is enough: a strip of 100 by 20
    // pixels needs more than 400 matching ones.
    QVERIFY2(filled > stars.width() * stars.height() / 5, qPrintable(QString::number(filled)));
    // Catches a picture that is blank or nearly so, which could still have the right size.
    QVERIFY(TestSupport::distinctColours(shot, 4) > 8);
}

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestListFilterDialogs>(argc, argv, ChildSwitch, runChild);
}

#include "tst_listfilterdialogs.moc"
