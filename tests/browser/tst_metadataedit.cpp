// The viewer's metadata editing dialogs and their field frames, driven offscreen over small
// JPEG, PNG and TIFF files and read back with IMG::Exif.
#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/GpsTextParser.h"
#include "browser/viewer/MetaDataEditDialog.h"
#include "browser/viewer/MetaDataEditDpiFrame.h"
#include "browser/viewer/MetaDataEditGpsFrame.h"
#include "browser/viewer/MetaDataEditLineFrame.h"
#include "browser/viewer/MetaDataEditRatingFrame.h"
#include "browser/viewer/MetaDataEditTextFrame.h"
#include "browser/viewer/MetaDataPasteDialog.h"
#include "browser/viewer/MetaTimeEditDialog.h"
#include "browser/viewer/MetaTimeEditItemModel.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/DpiComboBox.h"
#include "image/Exif.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <time.h>

namespace {

// First argument of the child process that screenshots() starts under Xvfb; main passes the same
// constant on together with runChild, so both sides agree on it.
const char* const ChildSwitch = "--shoot-metadata";

// A picture with the given entries (id to value) written through IMG::Exif.
void writePicture(const QString& path, const QMap<int, QVariant>& entries, const char* format = "JPEG")
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, format));
    // With no entries the file stays just as QImage saved it, with nothing written through
    // IMG::Exif. Tests that need a picture without fields pass an empty map.
    if (entries.isEmpty())
        return;
    IMG::Exif exif(path);
    // QVERIFY2 leaves the enclosing function with a plain return, so this helper must stay void. A
    // failure marks the test as failed but returns from here, not from the test that called it.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        QVERIFY2(exif.setValue(it.key(), it.value()), qPrintable(QStringLiteral("entry %1").arg(it.key())));
    QVERIFY(exif.save(path));
}

// Runs the dialog's exec with body called once the load has finished; the dialog is closed
// afterwards when body left it open.
template <typename Dialog, typename Exec>
int runLoaded(Dialog* dialog, Exec exec, std::function<void()> body)
{
    // The lambda below holds references to these locals and to body. That works because exec()
    // blocks in this function until the dialog closes, so they outlive the timer's call.
    bool ran = false;
    // Queued before exec() starts and therefore delivered by the dialog's own event loop. Calling
    // body directly would be too early, since nothing is shown or loaded until exec() runs.
    QTimer::singleShot(0, dialog, [&]() {
        // Waits until the dialog is visible and its overlay is gone. Visibility is tested too
        // because the overlay may not be up yet on the first pass. The limit is 1000 rounds of 10
        // ms, about ten seconds; after that body runs anyway and its checks report the state.
        for (int i = 0; i < 1000 && (dialog->waitingWidget()->isWaiting() || !dialog->isVisible()); ++i)
            QTest::qWait(10);
        // Set before body runs, so that a check failing inside body is not also reported as a
        // dialog that closed too early.
        ran = true;
        body();
        // A failing QVERIFY in body returns from body alone, so control still reaches this point
        // and the modal loop ends instead of hanging. A body that clicked OK has hidden the dialog
        // already, and its result is kept.
        if (dialog->isVisible())
            dialog->done(0);
    });
    // Blocks until the dialog is closed. The result is 0 when body left the dialog open; callers
    // whose exec returns bool map it to 1 or 0 themselves.
    const int result = exec();
    if (!ran)
        qWarning("the dialog closed before it had loaded");
    return result;
}

void setClipboardText(const QString& text)
{
    // The clipboard takes ownership of the mime object, so it is not deleted here. The text is
    // stored as UTF-8 bytes, which carries the degree and prime signs of the GPS rows.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), text.toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

void setClipboardExif(const QByteArray& block)
{
    // The block is offered under MimeExif alone, with no text beside it. The bytes go in
    // unchecked, which lets pasteDialogWithBadClipboard put damaged blocks there.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeExif), block);
    QApplication::clipboard()->setMimeData(mime);
}

QVariantMap values(const QStringList& keys)
{
    // Builds the map that a frame's setValues takes: the key is the value's text and the entry
    // tells how many files have it. Keys are unique and sorted, so a repeated text would collapse
    // into one entry and the order of the list passed in is lost.
    QVariantMap map;
    for (const QString& key : keys)
        map.insert(key, QVariantMap{{QStringLiteral("count"), 1}});
    return map;
}

QVariantMap dpiValues(const QList<QPoint>& points)
{
    // As in values(), but with the QPoint itself under "data", because the key is only its text:
    // QPoint(72, 72) becomes the key "72 x 72".
    QVariantMap map;
    for (const QPoint& p : points)
        map.insert(QStringLiteral("%1 x %2").arg(p.x()).arg(p.y()),
                   QVariantMap{{QStringLiteral("count"), 1}, {QStringLiteral("data"), p}});
    return map;
}

// A clock reading with no zone; built from its parts, since a local reading in a skipped hour
// would not exist.
QDateTime clock(const QString& text)
{
    // Characters 0 to 9 are the date and those from 11 on the time; the separator at 10 is
    // skipped. UTC has no skipped or repeated hours, so a reading such as 2024-03-31 02:30:00
    // stays valid in any local zone.
    return QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                     QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name without it. The clipboard is shared by the
// tests, so a test that depends on its contents sets them first.
class TestMetadataEdit : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_count = 0;
    QString newPath(const QString& suffix = QStringLiteral("jpg"))
    {
        // Counts up before use, so the names run p1.jpg, p2.jpg and so on without repeating. No
        // file is created here; the tests of missing files rely on that by taking a path and not
        // writing to it.
        return m_dir.filePath(QStringLiteral("p%1.%2").arg(++m_count).arg(suffix));
    }

private slots:
    // Runs once before the other slots. Expected texts such as "0 days, 1 hour" are spelled out in
    // English, so the language is set to en here. runChild makes the same three calls for the
    // child process.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::loadLanguage(QStringLiteral("en"));
    }

    void gpsText_data();
    void gpsText();
    void gpsPasteFollowsTheClipboard();
    void gpsMapFallsBack();

    void lineAddAndReplace_data();
    void lineAddAndReplace();
    void lineTrailingSpaceCountsAsModified();
    void textAddJoinsWithALineFeed();
    void emptyMoreListDisablesItsButtons();

    void dpiCoupling_data();
    void dpiCoupling();
    void dpiValuesTheChooserCannotShowStayUnmodified();
    void ratingValuesTheStarsCannotShowStayUnmodified_data();
    void ratingValuesTheStarsCannotShowStayUnmodified();
    void ratingStarsAndDelete();

    void editOneFile();
    void editTwoFiles();
    void editFilesMergesEqualValues();
    void editProgressAndRefusedClose();
    void editFilesOfEveryFormat();

    void applyTime_data();
    void applyTime();
    void differenceLabel_data();
    void differenceLabel();
    void captureTimeDialogShiftsAndSets();
    void captureTimeFallsBackToTheFileTime();
    void captureTimeShiftIsZoneLess_data();
    void captureTimeShiftIsZoneLess();

    void pasteDialogComparesAndChecks();
    void pasteDialogWithBadClipboard_data();
    void pasteDialogWithBadClipboard();
    void pasteDialogDeletedTarget();

    void screenshots();
};

// --- GPS text -----------------------------------------------------------------------------------

void TestMetadataEdit::gpsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    // Degrees plus minutes / 60 plus seconds / 3600: 37 + 33/60 + 35.9/3600 = 37.5599722, and 126
    // + 58/60 + 40.7/3600 = 126.9779722.
    QTest::newRow("the program's own text form")
        << QStringLiteral("37°33′35.9″N, 126°58′40.7″E") << true << 37.5599722 << 126.9779722;
    // With hemisphere letters the letter decides which number is the latitude, not the order, so
    // the result equals that of the row above.
    QTest::newRow("longitude first") << QStringLiteral("126°58′40.7″E 37°33′35.9″N") << true << 37.5599722 << 126.9779722;
    QTest::newRow("spaces as marks") << QStringLiteral("37 33 35.9 N 126 58 40.7 E") << true << 37.5599722 << 126.9779722;
    // S and W make the result negative. The comma in "35,9" is a decimal sign here, while in the
    // row "decimal pair" a comma separates the two numbers.
    QTest::newRow("letters, comma seconds, south and west")
        << QStringLiteral("37d33m35,9sS/126g58m40.7sW") << true << -37.5599722 << -126.9779722;
    QTest::newRow("no seconds") << QStringLiteral("37°33'N 126°58'E") << true << 37.55 << 126.9666667;
    // The letter O is read as east, and 30 minutes are half a degree, which gives 20.5.
    QTest::newRow("O is east") << QStringLiteral("10°0'N 20°30'O") << true << 10.0 << 20.5;
    // Two latitudes leave the longitude unknown, so the whole text is refused. Refused rows expect
    // 0 for both coordinates, not a half-filled tag.
    QTest::newRow("two latitudes") << QStringLiteral("37°33′35.9″N 126°58′40.7″N") << false << 0.0 << 0.0;
    // Without letters the order counts: latitude first, then longitude.
    QTest::newRow("decimal pair") << QStringLiteral("37.5665, 126.978") << true << 37.5665 << 126.978;
    // A trailing line feed, as copied text often has, is accepted after a decimal pair. The row
    // "line break after the letter" fixes the opposite result for the form with degrees and
    // letters.
    QTest::newRow("decimal with a line break") << QStringLiteral("37.5, 127.0\n") << true << 37.5 << 127.0;
    QTest::newRow("three decimal parts") << QStringLiteral("37.5665,126.978,0") << false << 0.0 << 0.0;
    // A latitude ends at 90 degrees, so 95 is refused in the decimal form here and in the degree
    // form in the next row.
    QTest::newRow("latitude out of range") << QStringLiteral("95.0, 10.0") << false << 0.0 << 0.0;
    QTest::newRow("dms out of range") << QStringLiteral("95°0'N 10°0'E") << false << 0.0 << 0.0;
    QTest::newRow("line break after the letter") << QStringLiteral("37°33'N 126°58'E\n") << false << 0.0 << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0 << 0.0;
    QTest::newRow("words") << QStringLiteral("north, east") << false << 0.0 << 0.0;
    QTest::newRow("not finite") << QStringLiteral("nan, inf") << false << 0.0 << 0.0;
}

void TestMetadataEdit::gpsText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const IMG::ExifGpsTag tag = parseGpsText(text);
    QCOMPARE(tag.valid, valid);
    // The expected double is cast because the tag's coordinates are floats and QCOMPARE wants
    // equal types. It compares floats with a small relative tolerance, but an expected 0 has to be
    // matched by exactly 0.
    QCOMPARE(tag.latitude, float(latitude));
    QCOMPARE(tag.longitude, float(longitude));
    // The clipboard road reads the same.
    setClipboardText(text);
    // Without an argument parseGpsText reads the clipboard, which the line above has just filled
    // with the same text.
    QCOMPARE(parseGpsText().valid, valid);
}

void TestMetadataEdit::gpsPasteFollowsTheClipboard()
{
    // gpsText leaves its last text on the clipboard, so it is emptied before the frame is built.
    // Otherwise the paste button's starting state would depend on which tests ran before.
    QApplication::clipboard()->clear();
    MetaDataEditGpsFrame frame(QStringLiteral("GPS"));
    frame.setSingleFile(true);
    frame.setValues({});
    frame.applyMode();
    QVERIFY(!frame.pasteButton()->isEnabled());
    setClipboardText(QStringLiteral("37.5665, 126.978"));
    // The button's state may follow the clipboard with a delay, so it is polled for up to 1.5
    // seconds instead of being checked once.
    QTRY_VERIFY_WITH_TIMEOUT(frame.pasteButton()->isEnabled(), 1500);
    QSignalSpy changed(&frame, &MetaDataEditBaseFrame::changed);
    QTest::mouseClick(frame.pasteButton(), Qt::LeftButton);
    // One paste sets latitude and longitude together and has to announce itself as a single
    // change.
    QCOMPARE(changed.count(), 1);
    QVERIFY(frame.isModified());
    const IMG::ExifGpsTag tag = frame.value().value<IMG::ExifGpsTag>();
    QVERIFY(tag.valid);
    QCOMPARE(tag.latitude, 37.5665f);
    // An image on the clipboard is no location.
    auto* mime = new QMimeData;
    // The mime object carries an image and no text, so the button has to go back to disabled
    // without the clipboard being emptied.
    mime->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(mime);
    QTRY_VERIFY_WITH_TIMEOUT(!frame.pasteButton()->isEnabled(), 1500);
    // Delete gives no location back.
    QTest::mouseClick(frame.deleteButton(), Qt::LeftButton);
    QVERIFY(!frame.value().value<IMG::ExifGpsTag>().valid);
    // The frame was loaded without a location, so deleting the pasted one restores the loaded
    // state. Modified means different from what was loaded, not that something was clicked.
    QVERIFY(!frame.isModified());
}

void TestMetadataEdit::gpsMapFallsBack()
{
    MetaDataEditGpsFrame frame(QStringLiteral("GPS"));
    frame.setSingleFile(true);
    frame.setValues({});
    frame.applyMode();
    // With no location loaded the map still needs a place to open at, and this fixed point is it.
    // Latitude is x and longitude is y.
    QCOMPARE(frame.mapLocation(), QPointF(47.639324, -122.12838));
    QCOMPARE(frame.locationButton()->text(), QCoreApplication::translate("MetaDataEditGpsFrame", "map/map") + QStringLiteral("..."));

    // Two files in different places: the list offers both; picking one does not move the fallback.
    IMG::ExifGpsTag a{true, 10.0f, 20.0f}, b{true, -30.0f, 40.0f};
    // The shape a merged field has: keyed by the location's text, with the tag itself under
    // "data". QVariantMap sorts by key, so the row order follows the texts and not the order in
    // which a and b are written.
    QVariantMap merged{{a.toString(), QVariantMap{{QStringLiteral("count"), 1}, {QStringLiteral("data"), QVariant::fromValue(a)}}},
                       {b.toString(), QVariantMap{{QStringLiteral("count"), 1}, {QStringLiteral("data"), QVariant::fromValue(b)}}}};
    MetaDataEditGpsFrame multi(QStringLiteral("GPS"));
    multi.setSingleFile(false);
    multi.setValues(merged);
    // Mode 0 shows the loaded values, 1 edits and 2 deletes. For files that differ, switching to 1
    // already counts as modified, although no valid location has been chosen yet.
    multi.modeComboBox()->setCurrentIndex(1);
    QVERIFY(multi.isModified());
    QVERIFY(!multi.value().value<IMG::ExifGpsTag>().valid);
    QCOMPARE(multi.valueModel()->rowCount(), 2);
    // Taken before the click, so the last check compares the fallback that came from the loaded
    // files alone with the fixed default.
    const QPointF fallback = multi.mapLocation();
    multi.onListViewClicked(multi.valueModel()->index(1, 0));
    // Compares with whatever location row 1 holds rather than with a or b, so the test does not
    // depend on how their texts sort.
    QCOMPARE(multi.value().value<IMG::ExifGpsTag>(), multi.valueModel()->index(1, 0).data(Qt::UserRole).value<IMG::ExifGpsTag>());
    // Picking a row changes the value but not the location kept as last taken, which still equals
    // the loaded one.
    QCOMPARE(multi.lastTakenLocation(), multi.loadedLocation());
    QVERIFY(fallback != QPointF(47.639324, -122.12838));
    multi.modeComboBox()->setCurrentIndex(0);
    QCOMPARE(multi.statusButton()->text(), QStringLiteral("(") + QCoreApplication::translate("MetaDataEditGpsFrame", "metadata/multiplevalues") + QStringLiteral(")"));
}

// --- line and text frames -----------------------------------------------------------------------

void TestMetadataEdit::lineAddAndReplace_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // The comma already at the end is reused, so the result is "a, b" and not "a,, b". The next
    // row gives the same result from a line without a comma, and an empty line gets no separator
    // at all.
    QTest::newRow("add after a comma") << QStringLiteral("a,") << QStringLiteral("add") << QStringLiteral("a, b");
    QTest::newRow("add after a word") << QStringLiteral("a") << QStringLiteral("add") << QStringLiteral("a, b");
    QTest::newRow("add to nothing") << QString() << QStringLiteral("add") << QStringLiteral("b");
    QTest::newRow("replace") << QStringLiteral("a, c") << QStringLiteral("replace") << QStringLiteral("b");
}

void TestMetadataEdit::lineAddAndReplace()
{
    // The command column also names the button: "add" finds the child "addButton", "replace" finds
    // "replaceButton".
    QFETCH(QString, line);
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QWidget window;
    auto* frame = new MetaDataEditLineFrame(QStringLiteral("Keywords"), &window);
    frame->setSingleFile(false);
    // The empty key stands for the files that have no value in this field.
    frame->setValues(values({QString(), QStringLiteral("b")}));
    frame->modeComboBox()->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    frame->editLine()->setText(line);
    QVERIFY(frame->moreButton()->isEnabled());
    QTest::mouseClick(frame->moreButton(), Qt::LeftButton);
    // Held in a QPointer because the popup may be deleted when it closes. The wait at the end
    // accepts either outcome, deleted or merely hidden.
    QPointer<CoPopup> popup = frame->popup();
    QVERIFY(popup);
    auto* list = popup->findChild<QListView*>();
    QVERIFY(list);
    // Only the name is offered; the file without a value adds no row.
    QCOMPARE(list->model()->rowCount(), 1);
    // The first row is current as soon as the popup opens, so the buttons have a value to work
    // with before the user picks one.
    QCOMPARE(list->currentIndex().row(), 0);
    auto* button = popup->findChild<QPushButton*>(command + QStringLiteral("Button"));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(frame->editLine()->text(), expected);
    QCOMPARE(frame->value().toString(), expected);
    QTRY_VERIFY(!popup || !popup->isVisible());
}

// The loaded text is "Ann " but the frame hands back "Ann". The two differ, so the field is
// modified before anything is typed, and its mark shows that.
void TestMetadataEdit::lineTrailingSpaceCountsAsModified()
{
    MetaDataEditLineFrame frame(QStringLiteral("Artist"));
    frame.setSingleFile(true);
    frame.setValues(values({QStringLiteral("Ann ")}));
    frame.applyMode();
    QVERIFY(frame.isModified());
    QCOMPARE(frame.value().toString(), QStringLiteral("Ann"));
    QVERIFY(frame.modifiedMark()->isChecked());
    // The mark cannot be toggled by the user.
    frame.show();
    QTest::mouseClick(frame.modifiedMark(), Qt::LeftButton);
    QVERIFY(frame.modifiedMark()->isChecked());
}

void TestMetadataEdit::textAddJoinsWithALineFeed()
{
    QWidget window;
    auto* frame = new MetaDataEditTextFrame(QStringLiteral("Comment"), &window);
    frame->setSingleFile(false);
    // "one\ntwo" sorts before "x" and so becomes row 0, the row that the add button takes below
    // without a selection being made.
    frame->setValues(values({QStringLiteral("one\ntwo"), QStringLiteral("x")}));
    frame->modeComboBox()->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    frame->editText()->setPlainText(QStringLiteral("start"));
    frame->showMoreMenu();
    auto* list = frame->popup()->findChild<QListView*>();
    // The list shows a value on one line with the line feed as a space. Adding it has to use the
    // stored value, otherwise the result below would lose its inner line break.
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("one two"));
    QTest::mouseClick(frame->popup()->findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
    // "start", one line feed as the joint, then the value with its own line feed: three lines in
    // all.
    QCOMPARE(frame->value().toString(), QStringLiteral("start\none\ntwo"));
}

void TestMetadataEdit::emptyMoreListDisablesItsButtons()
{
    QWidget window;
    auto* frame = new MetaDataEditLineFrame(QStringLiteral("Artist"), &window);
    frame->setSingleFile(false);
    frame->setValues({});
    frame->modeComboBox()->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Opened by a direct call, so the test does not depend on whether the more button is enabled
    // when there is nothing to offer.
    frame->showMoreMenu();
    QVERIFY(frame->popup());
    QVERIFY(frame->popup()->findChild<QLabel*>(QStringLiteral("emptyLabel")));
    for (const char* name : {"addButton", "replaceButton"})
        QVERIFY(!frame->popup()->findChild<QPushButton*>(QLatin1String(name))->isEnabled());
}

// --- resolution and rating ----------------------------------------------------------------------

void TestMetadataEdit::dpiCoupling_data()
{
    QTest::addColumn<QList<int>>("steps"); // chooser (0 x, 1 y), value, chooser, value...
    QTest::addColumn<QPoint>("expected");
    // Choosing x carries y along. The next row then changes y to 240, and x stays at 300 because
    // it already has a value.
    QTest::newRow("x sets y") << QList<int>{0, 300} << QPoint(300, 300);
    QTest::newRow("y then leaves x") << QList<int>{0, 300, 1, 240} << QPoint(300, 240);
    // 0 stands for no resolution. The steps give (300, 300), then (300, 240), then (0, 0): a
    // resolution on one axis alone is not kept, so clearing y clears x as well.
    QTest::newRow("none on y sets x") << QList<int>{0, 300, 1, 240, 1, 0} << QPoint(0, 0);
    QTest::newRow("y sets an x at none") << QList<int>{1, 150} << QPoint(150, 150);
}

void TestMetadataEdit::dpiCoupling()
{
    QFETCH(QList<int>, steps);
    QFETCH(QPoint, expected);
    MetaDataEditDpiFrame frame(QStringLiteral("Resolution"));
    frame.setSingleFile(true);
    frame.setValues({});
    frame.applyMode();
    // The steps are read in pairs of chooser and value. The bound i + 1 < size keeps the read of
    // the value inside the list.
    for (int i = 0; i + 1 < steps.size(); i += 2) {
        DpiComboBox* box = steps.at(i) == 0 ? frame.xComboBox() : frame.yComboBox();
        // findData returns -1 for a value without an entry, and that would clear the box, so the
        // rows may use only resolutions the chooser offers.
        box->setCurrentIndex(box->findData(QVariant::fromValue(unsigned(steps.at(i + 1)))));
    }
    QCOMPARE(QPoint(frame.xComboBox()->dpi(), frame.yComboBox()->dpi()), expected);
    QCOMPARE(frame.value().toPoint(), expected);
}

void TestMetadataEdit::dpiValuesTheChooserCannotShowStayUnmodified()
{
    MetaDataEditDpiFrame frame(QStringLiteral("Resolution"));
    frame.setSingleFile(true);
    frame.setValues(dpiValues({QPoint(72, 72)}));
    frame.applyMode();
    QVERIFY(!frame.isModified());
    QSignalSpy changed(&frame, &MetaDataEditBaseFrame::changed);
    frame.xComboBox()->setDpi(96);
    QCOMPARE(frame.yComboBox()->dpi(), 96);
    QVERIFY(frame.isModified());
    QCOMPARE(frame.value().toPoint(), QPoint(96, 96));
    // Both choosers moved, so the number of signals is left open; what counts is that at least one
    // arrived.
    QVERIFY(changed.count() >= 1);

    // 254 dpi has no entry and shows as 240: not a change by itself.
    frame.setValues(dpiValues({QPoint(254, 254)}));
    frame.applyMode();
    // The frame has to tell the 240 it shows from the 254 it loaded. If it took the shown entry as
    // a new value, merely opening the dialog would offer to rewrite the resolution.
    QCOMPARE(frame.xComboBox()->dpi(), 240);
    QVERIFY(!frame.isModified());
    frame.xComboBox()->setDpi(300);
    QVERIFY(frame.isModified());

    // Files that differ: both at none, modified in the edit mode.
    MetaDataEditDpiFrame multi(QStringLiteral("Resolution"));
    multi.setSingleFile(false);
    multi.setValues(dpiValues({QPoint(72, 72), QPoint(300, 300)}));
    multi.applyMode();
    QCOMPARE(multi.xComboBox()->dpi(), 0);
    QVERIFY(!multi.isModified());
    multi.modeComboBox()->setCurrentIndex(1);
    QVERIFY(multi.isModified());
    // Files with different resolutions start the edit at none, so applying without a choice hands
    // back (0, 0).
    QCOMPARE(multi.value().toPoint(), QPoint(0, 0));
}

void TestMetadataEdit::ratingValuesTheStarsCannotShowStayUnmodified_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("stars");
    QTest::addColumn<bool>("modified");
    QTest::newRow("three") << QStringLiteral("3") << 3 << false;
    QTest::newRow("none") << QStringLiteral("0") << 0 << false;
    // -1 and 7 lie outside what the stars can show and appear as 0 stars. The stored value still
    // counts as unmodified, so opening and applying leaves it alone.
    QTest::newRow("minus one") << QStringLiteral("-1") << 0 << false;
    QTest::newRow("seven") << QStringLiteral("7") << 0 << false;
}

void TestMetadataEdit::ratingValuesTheStarsCannotShowStayUnmodified()
{
    QFETCH(QString, stored);
    QFETCH(int, stars);
    QFETCH(bool, modified);
    MetaDataEditRatingFrame frame(QStringLiteral("Rating"));
    frame.setSingleFile(true);
    frame.setValues(values({stored}));
    frame.applyMode();
    QCOMPARE(frame.rating(), stars);
    QCOMPARE(frame.isModified(), modified);
    // The delete button is a deliberate change, also of a rating the stars cannot show.
    frame.show();
    QTest::mouseClick(frame.deleteButton(), Qt::LeftButton);
    // For "3", "-1" and "7" the 0 after deleting differs from what was stored, while for "0"
    // nothing changes. With "-1" and "7" the stars showed 0 before the click as well, so the stars
    // alone cannot decide this.
    QCOMPARE(frame.isModified(), stored != QLatin1String("0"));
    QCOMPARE(frame.value().toInt(), 0);
}

void TestMetadataEdit::ratingStarsAndDelete()
{
    MetaDataEditRatingFrame frame(QStringLiteral("Rating"));
    frame.setSingleFile(true);
    frame.setValues(values({QStringLiteral("2")}));
    frame.applyMode();
    frame.show();
    QSignalSpy changed(&frame, &MetaDataEditBaseFrame::changed);
    // The star buttons count from 0, so button 3 sets a rating of 4.
    QTest::mouseClick(frame.starButton(3), Qt::LeftButton);
    QCOMPARE(frame.rating(), 4);
    QTest::mouseClick(frame.starButton(3), Qt::LeftButton);
    // Clicking the same star again does not clear the rating; clearing is the delete button's job.
    // The second click still emits changed, hence the count of 2 below.
    QCOMPARE(frame.rating(), 4);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(frame.value().toInt(), 4);
    // Several files: no delete button, the delete mode hands back 0.
    MetaDataEditRatingFrame multi(QStringLiteral("Rating"));
    multi.setSingleFile(false);
    multi.show();
    QVERIFY(!multi.deleteButton()->isVisible());
    QVERIFY(!multi.moreButton()->isVisible());
    multi.setValues(values({QStringLiteral("2"), QStringLiteral("5")}));
    // Mode 2, delete, replaces the delete button when several files are edited.
    multi.modeComboBox()->setCurrentIndex(2);
    QVERIFY(multi.isModified());
    QCOMPARE(multi.value().toInt(), 0);
}

// --- edit dialog --------------------------------------------------------------------------------

void TestMetadataEdit::editOneFile()
{
    const QString path = newPath();
    writePicture(path, {{40, QStringLiteral("(c) Bo")}, {44, QPoint(72, 72)}});
    MetaDataEditDialog dialog;
    QVariantMap changed;
    const int result = runLoaded(&dialog, [&]() { return dialog.exec({path}); }, [&]() {
        QVERIFY(!dialog.countLabel()->isVisible());
        QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->text(), QCoreApplication::translate("MetaDataEditDialog", "apply"));
        QVERIFY(!ok->isEnabled());
        auto* artist = qobject_cast<MetaDataEditLineFrame*>(dialog.frame(QStringLiteral("artist")));
        QVERIFY(artist);
        QVERIFY(artist->editLine()->isVisible());
        // With one file there is nothing to merge, so the editor is shown at once and the mode box
        // stays hidden.
        QVERIFY(!artist->modeComboBox()->isVisible());
        auto* copyright = qobject_cast<MetaDataEditLineFrame*>(dialog.frame(QStringLiteral("copyright")));
        QCOMPARE(copyright->editLine()->text(), QStringLiteral("(c) Bo"));
        QTest::keyClicks(artist->editLine(), QStringLiteral("Ann"));
        QVERIFY(ok->isEnabled());
        artist->editLine()->clear();
        // Clearing the line brings back the empty value that was loaded, so OK is disabled again.
        // It follows the comparison with the file, not the fact that keys were pressed.
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(artist->editLine(), QStringLiteral("Ann"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // The click has ended the dialog, but exec() cannot return before this callback does, so
        // the dialog can still be asked for its values.
        changed = dialog.changedValues();
    });
    QCOMPARE(result, 1);
    QCOMPARE(changed, (QVariantMap{{QStringLiteral("artist"), QStringLiteral("Ann")}}));
}

void TestMetadataEdit::editTwoFiles()
{
    const QString a = newPath(), b = newPath();
    writePicture(a, {{3, QStringLiteral("Ann")}, {40, QStringLiteral("same")}});
    writePicture(b, {{40, QStringLiteral("same")}});
    MetaDataEditDialog dialog;
    QVariantMap changed;
    runLoaded(&dialog, [&]() { return dialog.exec({a, b}); }, [&]() {
        QVERIFY(dialog.countLabel()->isVisible());
        QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->text(), QCoreApplication::translate("MetaDataEditDialog", "applyall"));
        QVERIFY(!ok->isEnabled());
        auto* artist = qobject_cast<MetaDataEditLineFrame*>(dialog.frame(QStringLiteral("artist")));
        QVERIFY(artist->isMultiple());
        // The second file has no artist. That makes the field a multiple one, yet an empty value
        // is no useful choice, so the list offers "Ann" alone.
        QCOMPARE(artist->valueModel()->rowCount(), 1);
        // The full value is read from the user role, since the text a list displays can be altered
        // for display, as textAddJoinsWithALineFeed shows.
        QCOMPARE(artist->valueModel()->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("Ann"));
        QCOMPARE(artist->readOnlyLine()->text(),
                 QStringLiteral("(") + QCoreApplication::translate("MetaDataEditLineFrame", "metadata/multiplevalues") + QStringLiteral(")"));
        auto* copyright = qobject_cast<MetaDataEditLineFrame*>(dialog.frame(QStringLiteral("copyright")));
        QVERIFY(!copyright->isMultiple());
        QCOMPARE(copyright->readOnlyLine()->text(), QStringLiteral("same"));
        // The title labels line up.
        QCOMPARE(artist->titleLabel()->width(), copyright->titleLabel()->width());
        copyright->modeComboBox()->setCurrentIndex(2);
        QVERIFY(ok->isEnabled());
        // A multiple field in the edit mode is modified even with nothing typed.
        artist->modeComboBox()->setCurrentIndex(1);
        QVERIFY(artist->editLine()->text().isEmpty());
        QTest::mouseClick(ok, Qt::LeftButton);
        changed = dialog.changedValues();
    });
    // Delete mode and a blank edit of a field hand back the same empty value.
    QCOMPARE(changed.value(QStringLiteral("artist")), QVariant(QString()));
    QCOMPARE(changed.value(QStringLiteral("copyright")), QVariant(QString()));
    // Just the two fields whose mode was changed are reported; fields left in mode 0 do not
    // appear.
    QCOMPARE(changed.size(), 2);
}

// Values that several files share count as one, and keep the data the frames need.
void TestMetadataEdit::editFilesMergesEqualValues()
{
    const QString a = newPath(), b = newPath(), c = newPath();
    writePicture(a, {{3, QStringLiteral("Ann")}, {44, QPoint(300, 300)}});
    writePicture(b, {{3, QStringLiteral("Ann")}, {44, QPoint(300, 300)}});
    writePicture(c, {{3, QStringLiteral("Bo")}, {44, QPoint(300, 300)}});
    MetaDataEditDialog dialog;
    runLoaded(&dialog, [&]() { return dialog.exec({a, b, c}); }, [&]() {
        auto* artist = qobject_cast<MetaDataEditLineFrame*>(dialog.frame(QStringLiteral("artist")));
        QVERIFY(artist->isMultiple());
        QCOMPARE(artist->valueModel()->rowCount(), 2);
        auto* dpi = qobject_cast<MetaDataEditDpiFrame*>(dialog.frame(QStringLiteral("dpi")));
        QVERIFY(!dpi->isMultiple());
        // Three equal resolutions merge into one value that the chooser can still show. This needs
        // the QPoint to survive the merge, not just its text and a count.
        QCOMPARE(dpi->xComboBox()->dpi(), 300);
        QVERIFY(!dpi->isModified());
    });
}

void TestMetadataEdit::editProgressAndRefusedClose()
{
    QList<QString> files;
    for (int i = 0; i < 3; ++i) {
        files << newPath();
        writePicture(files.last(), {});
    }
    MetaDataEditDialog dialog;
    auto* bar = dialog.waitingWidget()->findChild<QProgressBar*>();
    QVERIFY(bar);
    // Attached before exec() so that no step of the loading is missed.
    QSignalSpy progress(bar, &QProgressBar::valueChanged);
    bool stayedOpen = false;
    // A close while the overlay is up is refused; Escape too.
    QTimer::singleShot(0, &dialog, [&]() {
        if (dialog.waitingWidget()->isWaiting()) {
            // Both ways out are tried, because reject() is what Escape triggers and close() is
            // what the window's close button does. The dialog has to be visible after both.
            dialog.reject();
            dialog.close();
            stayedOpen = dialog.isVisible();
        } else {
            stayedOpen = true; // loaded before the first event: nothing to refuse
        }
    });
    // This timer is queued after the one above, so the refused close is tried first. The empty
    // body then lets runLoaded close the dialog with done(0), which has to work once loading is
    // over.
    runLoaded(&dialog, [&]() { return dialog.exec(files); }, [&]() {});
    QVERIFY(stayedOpen);
    QList<int> seen;
    for (const auto& args : progress) {
        // The overlay itself resets its bar to 0 when it shows and hides.
        if (args.at(0).toInt() != 0)
            seen << args.at(0).toInt();
    }
    // Whole percentages of three files: 100/3, 200/3 and 300/3 give 33, 66 and 100 with the
    // fractions dropped. The value has to move once per file and in this order.
    QCOMPARE(seen, (QList<int>{33, 66, 100}));
}

void TestMetadataEdit::editFilesOfEveryFormat()
{
    // PNG and TIFF carry the fields as well; a file that is gone reads as empty fields.
    const QString png = newPath(QStringLiteral("png")), tif = newPath(QStringLiteral("tif"));
    writePicture(png, {{3, QStringLiteral("Pia")}}, "PNG");
    writePicture(tif, {{3, QStringLiteral("Pia")}}, "TIFF");
    // Just a name: no file is written to this path.
    const QString gone = newPath();
    MetaDataEditDialog dialog;
    runLoaded(&dialog, [&]() { return dialog.exec({png, tif, gone}); }, [&]() {
        auto* artist = qobject_cast<MetaDataEditLineFrame*>(dialog.frame(QStringLiteral("artist")));
        QVERIFY(artist->isMultiple());
        QCOMPARE(artist->valueModel()->rowCount(), 1);
        QCOMPARE(artist->loadedText(), QStringLiteral("Pia"));
        auto* rating = qobject_cast<MetaDataEditRatingFrame*>(dialog.frame(QStringLiteral("rating")));
        // None of the files has a rating. The missing file reads like a file without one, so it
        // must not turn the field into a multiple one.
        QVERIFY(!rating->isMultiple());
    });
}

// --- capture time -------------------------------------------------------------------------------

void TestMetadataEdit::applyTime_data()
{
    QTest::addColumn<QStringList>("originals");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("changed");
    const QString t10 = QStringLiteral("2024-05-01 10:00:00"), t1005 = QStringLiteral("2024-05-01 10:05:00");
    // In shift mode the given time is the new time of the first file. The offset, 11:00 - 10:00 =
    // 1 hour, is then added to the others, so 10:05 becomes 11:05 and the spacing is kept.
    QTest::newRow("shift by an hour") << QStringList{t10, t1005} << QStringLiteral("2024-05-01 11:00:00") << true << qint64(0)
                                      << QStringList{QStringLiteral("2024-05-01 11:00:00"), QStringLiteral("2024-05-01 11:05:00")} << true;
    QTest::newRow("set, no interval") << QStringList{t10, t1005} << QStringLiteral("2024-05-02 08:00:00") << false << qint64(0)
                                      << QStringList{QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("2024-05-02 08:00:00")} << true;
    // In set mode file i gets time + i * interval. With 120000 ms that is 08:00, 08:02 and 08:04,
    // whatever the originals were.
    QTest::newRow("set, two minutes") << QStringList{t10, t10, t10} << QStringLiteral("2024-05-02 08:00:00") << false << qint64(120000)
                                      << QStringList{QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("2024-05-02 08:02:00"),
                                                     QStringLiteral("2024-05-02 08:04:00")} << true;
    // 100 days are 8640000000 ms, more than a 32-bit int can hold. The first factor is a qint64 so
    // that the product is computed in 64 bits, and the interval has to stay 64 bits wide through
    // the model too.
    QTest::newRow("set, 100 days, no wrap") << QStringList{t10, t10} << t10 << false << qint64(100) * 86400 * 1000
                                            << QStringList{t10, QStringLiteral("2024-08-09 10:00:00")} << true;
    // The times come out as they were, so applyTime reports no change.
    QTest::newRow("set to the same time") << QStringList{t10, t10} << t10 << false << qint64(0) << QStringList{t10, t10} << false;
}

void TestMetadataEdit::applyTime()
{
    QFETCH(QStringList, originals);
    QFETCH(QString, time);
    QFETCH(bool, shift);
    QFETCH(qint64, interval);
    QFETCH(QStringList, expected);
    QFETCH(bool, changed);
    MetaTimeEditItemModel model;
    QVariantList items;
    // An item is a pair of path and original time. The paths name no real files; the model works
    // from the pair alone.
    for (int i = 0; i < originals.size(); ++i)
        items << QVariant::fromValue(QPair<QString, QDateTime>(QStringLiteral("/x/%1.jpg").arg(i), clock(originals.at(i))));
    model.appendItems(items);
    QCOMPARE(model.applyTime(clock(time), shift, interval), changed);
    QStringList got;
    // Column 0 is the file name, 1 the original time and 2 the corrected one.
    for (int r = 0; r < model.rowCount(); ++r)
        got << model.index(r, 2).data().toString();
    QCOMPARE(got, expected);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("0.jpg"));
    // No data for the edit role, so a view has no value to put into an editor for the cell.
    QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
}

void TestMetadataEdit::differenceLabel_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("one hour") << qint64(3600000) << QStringLiteral("0 days, 1 hour, 0 minutes, 0 seconds");
    // -90 seconds split into -1 minute and -30 seconds: the sign is carried by the parts that are
    // not zero. The singular is used for -1 as well as for 1, and the plural for 0.
    QTest::newRow("minus 90 seconds") << qint64(-90000) << QStringLiteral("0 days, 0 hours, -1 minute, -30 seconds");
    QTest::newRow("a day and a second") << qint64(86401000) << QStringLiteral("1 day, 0 hours, 0 minutes, 1 second");
}

void TestMetadataEdit::differenceLabel()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(MetaTimeEditDialog::differenceText(ms), text);
}

void TestMetadataEdit::captureTimeDialogShiftsAndSets()
{
    QList<QString> files;
    for (const char* t : {"2024:05:01 10:00:00", "2024:05:01 10:05:00", "2024:05:01 10:07:00"}) {
        files << newPath();
        writePicture(files.last(), {{5, QString::fromLatin1(t)}});
    }
    MetaTimeEditDialog dialog;
    QList<QString> outFiles;
    QVariantList dates;
    // Holds an entry beforehand to show that getResult adds to the caller's map and does not
    // replace it.
    QVariantMap parameters{{QStringLiteral("title"), QStringLiteral("kept")}};
    const bool accepted = runLoaded(&dialog, [&]() { return dialog.exec(files) ? 1 : 0; }, [&]() {
        QVERIFY(dialog.multiFrame()->isVisible());
        QVERIFY(!dialog.singleFrame()->isVisible());
        QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(dialog.model()->index(0, 1).data().toString(), QStringLiteral("2024-05-01 10:00:00"));
        // Moves the first file from 10:00 to 11:00. The second follows by the same hour, from
        // 10:05 to 11:05, and the difference label names the offset.
        dialog.shiftCorrectedEdit()->setDateTime(clock(QStringLiteral("2024-05-01 11:00:00")));
        QCOMPARE(dialog.model()->index(1, 2).data().toString(), QStringLiteral("2024-05-01 11:05:00"));
        QCOMPARE(dialog.differenceLabel()->text(), QStringLiteral("0 days, 1 hour, 0 minutes, 0 seconds"));
        QVERIFY(ok->isEnabled());
        // Switches from shifting to setting. From here on the corrected times come from the set
        // time and the interval, and the hour of shift no longer counts.
        dialog.setRadio()->click();
        dialog.setTimeEdit()->setDateTime(clock(QStringLiteral("2024-06-01 09:00:00")));
        dialog.intervalCheckBox()->setChecked(true);
        dialog.intervalSpinBox()->setValue(2);
        dialog.unitComboBox()->setCurrentIndex(1);
        // Unit index 1 is minutes, so the third file gets 09:00 + 2 * 2 minutes = 09:04.
        QCOMPARE(dialog.model()->index(2, 2).data().toString(), QStringLiteral("2024-06-01 09:04:00"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QVERIFY(accepted);
    // Asked after exec() has returned, so the dialog has to keep its result past closing. The
    // files come back in the order they were given, which ties each date to its file by position.
    dialog.getResult(outFiles, dates, parameters);
    QCOMPARE(outFiles, files);
    QCOMPARE(dates.size(), 3);
    QCOMPARE(dates.at(1).toDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")), QStringLiteral("2024:06:01 09:02:00"));
    QCOMPARE(parameters.value(QStringLiteral("includeDateTime")), QVariant(true));
    QCOMPARE(parameters.value(QStringLiteral("title")).toString(), QStringLiteral("kept"));
}

void TestMetadataEdit::captureTimeFallsBackToTheFileTime()
{
    const QString path = newPath(QStringLiteral("png"));
    writePicture(path, {}, "PNG");
    // Read after the picture is written, since writing sets this time. The PNG has no capture
    // time, so the file's time has to appear in the original column.
    const QDateTime modified = QFileInfo(path).lastModified();
    MetaTimeEditDialog dialog;
    runLoaded(&dialog, [&]() { return dialog.exec({path}) ? 1 : 0; }, [&]() {
        QVERIFY(dialog.singleFrame()->isVisible());
        QCOMPARE(dialog.model()->index(0, 1).data().toString(), modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        dialog.singleCorrectedEdit()->setDateTime(dialog.singleCorrectedEdit()->dateTime().addSecs(60));
        QVERIFY(ok->isEnabled());
        // Going one minute forward and back restores the starting time, and OK is disabled again:
        // the dialog compares times and does not remember that an edit took place.
        dialog.singleCorrectedEdit()->setDateTime(dialog.singleCorrectedEdit()->dateTime().addSecs(-60));
        QVERIFY(!ok->isEnabled());
    });
}

void TestMetadataEdit::captureTimeShiftIsZoneLess_data()
{
    QTest::addColumn<QStringList>("originals");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("difference");
    // Berlin skips 02:00 to 03:00 on 2024-03-31 and repeats 02:00 to 03:00 on 2024-10-27.
    QTest::newRow("spring, into the skipped hour")
        << QStringList{QStringLiteral("2024:03:31 01:30:00"), QStringLiteral("2024:03:31 03:30:00")} << QStringLiteral("2024-03-31 02:30:00")
        << QStringList{QStringLiteral("2024-03-31 02:30:00"), QStringLiteral("2024-03-31 04:30:00")}
        << QStringLiteral("0 days, 1 hour, 0 minutes, 0 seconds");
    QTest::newRow("spring, a file in the skipped hour")
        << QStringList{QStringLiteral("2024:03:31 02:30:00"), QStringLiteral("2024:03:31 04:00:00")} << QStringLiteral("2024-03-31 02:45:00")
        << QStringList{QStringLiteral("2024-03-31 02:45:00"), QStringLiteral("2024-03-31 04:15:00")}
        << QStringLiteral("0 days, 0 hours, 15 minutes, 0 seconds");
    // From 01:30 to 03:30 the clock moves by 2 hours, though 3 hours pass in Berlin because one
    // hour is repeated. The label and the second file must follow the clock.
    QTest::newRow("autumn, over the repeated hour")
        << QStringList{QStringLiteral("2024:10:27 01:30:00"), QStringLiteral("2024:10:27 02:30:00")} << QStringLiteral("2024-10-27 03:30:00")
        << QStringList{QStringLiteral("2024-10-27 03:30:00"), QStringLiteral("2024-10-27 04:30:00")}
        << QStringLiteral("0 days, 2 hours, 0 minutes, 0 seconds");
}

void TestMetadataEdit::captureTimeShiftIsZoneLess()
{
    QFETCH(QStringList, originals);
    QFETCH(QString, target);
    QFETCH(QStringList, expected);
    QFETCH(QString, difference);
    // qgetenv returns a null array for a variable that is not set and an empty one for a variable
    // set to nothing. The restore below needs that difference to choose between unsetting and
    // writing back.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the changed TZ; setting the variable alone need not affect later
    // conversions.
    tzset();
    QList<QString> files;
    for (const QString& t : originals) {
        files << newPath();
        writePicture(files.last(), {{5, t}});
    }
    MetaTimeEditDialog dialog;
    QStringList corrected;
    QString label;
    // The body just collects, and the comparisons wait until TZ is restored. A QCOMPARE that
    // failed earlier in the test function would return from it and leave Berlin time to the tests
    // after it.
    runLoaded(&dialog, [&]() { return dialog.exec(files) ? 1 : 0; }, [&]() {
        dialog.shiftCorrectedEdit()->setDateTime(clock(target));
        label = dialog.differenceLabel()->text();
        for (int r = 0; r < 2; ++r)
            corrected << dialog.model()->index(r, 2).data().toString();
    });
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    QCOMPARE(corrected, expected);
    QCOMPARE(label, difference);
}

// --- paste dialog -------------------------------------------------------------------------------

void TestMetadataEdit::pasteDialogComparesAndChecks()
{
    const QString source = newPath();
    writePicture(source, {{3, QStringLiteral("Ann")}, {0, QStringLiteral("Maker")}, {8, QStringLiteral("line one\nline two")}});
    setClipboardExif(IMG::Exif(source).toJpegData());
    QList<QString> targets;
    for (int i = 0; i < 3; ++i) {
        targets << newPath();
        writePicture(targets.last(), {{3, QStringLiteral("Target %1").arg(i)}});
    }
    MetaDataPasteDialog dialog;
    QVariantMap data;
    const int result = runLoaded(&dialog, [&]() { return dialog.exec(targets); }, [&]() {
        // A fixed number, so adding or dropping a check box means changing it here too.
        QCOMPARE(dialog.checkBoxes().size(), 37);
        QVERIFY(dialog.checkBox(QStringLiteral("artist"))->isChecked());
        QVERIFY(dialog.checkBox(QStringLiteral("make"))->isChecked());
        QVERIFY(!dialog.checkBox(QStringLiteral("copyright"))->isChecked());
        QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("1/3"));
        QVERIFY(!dialog.previousButton()->isEnabled());
        // A click on the disabled button must do nothing; the counter stays at the first file.
        QTest::mouseClick(dialog.previousButton(), Qt::LeftButton);
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("1/3"));
        QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("3/3"));
        QVERIFY(!dialog.nextButton()->isEnabled());
        QAbstractItemModel* model = dialog.tableView()->model();
        // The table's rows follow the order of offeredFields, so a field's index there is its row.
        // Column 1 holds the value of the target on show, column 2 the one to be pasted.
        const int row = QList<QString>(MetaDataPasteDialog::offeredFields()).indexOf(QStringLiteral("artist"));
        QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("Target 2"));
        QCOMPARE(model->index(row, 2).data().toString(), QStringLiteral("Ann"));
        // Checked: the present value is dimmed and the pasted one bright; unchecked the reverse.
        QCOMPARE(model->index(row, 1).data(Qt::UserRole).toBool(), false);
        QCOMPARE(model->index(row, 2).data(Qt::UserRole).toBool(), true);
        dialog.checkBox(QStringLiteral("artist"))->click();
        QCOMPARE(model->index(row, 1).data(Qt::UserRole).toBool(), true);
        QCOMPARE(model->index(row, 2).data(Qt::UserRole).toBool(), false);
        // The multi-line comment grows its row.
        const int comment = QList<QString>(MetaDataPasteDialog::offeredFields()).indexOf(QStringLiteral("usercomment"));
        QVERIFY(dialog.tableView()->sizeHintForIndex(model->index(comment, 2)).height()
                > dialog.tableView()->sizeHintForIndex(model->index(row, 2)).height());
        QTest::mouseClick(dialog.checkNoneButton(), Qt::LeftButton);
        QVERIFY(!ok->isEnabled());
        QTest::mouseClick(dialog.checkAllButton(), Qt::LeftButton);
        QVERIFY(ok->isEnabled());
        // "Check all" checks the fields that have something to paste. An empty field stays
        // unchecked, so the paste cannot blank out the target's own value.
        QVERIFY(!dialog.checkBox(QStringLiteral("copyright"))->isChecked());
        QTest::mouseClick(ok, Qt::LeftButton);
        data = dialog.pasteData();
    });
    QCOMPARE(result, 1);
    QCOMPARE(data.value(QStringLiteral("artist")).toString(), QStringLiteral("Ann"));
    QCOMPARE(data.value(QStringLiteral("make")).toString(), QStringLiteral("Maker"));
    QVERIFY(!data.contains(QStringLiteral("copyright")));
}

void TestMetadataEdit::pasteDialogWithBadClipboard_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("hasFormat");
    // The block is made from a real file, so the truncated row starts with valid bytes and breaks
    // off in the middle.
    const QString source = newPath();
    writePicture(source, {{3, QStringLiteral("Ann")}});
    const QByteArray good = IMG::Exif(source).toJpegData();
    // hasFormat tells this row from the next, whose block is empty as well: here the clipboard has
    // no metadata format at all, there the format is present without content.
    QTest::newRow("no metadata format") << QByteArray() << false;
    QTest::newRow("empty block") << QByteArray() << true;
    QTest::newRow("truncated block") << good.left(40) << true;
    // QByteArrayLiteral takes its length from the literal, so the zero bytes inside do not cut the
    // block short.
    QTest::newRow("not a JPEG") << QByteArrayLiteral("GIF89a\x01\x00\x01\x00 plainly not a jpeg") << true;
}

void TestMetadataEdit::pasteDialogWithBadClipboard()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, hasFormat);
    if (hasFormat)
        setClipboardExif(block);
    else
        setClipboardText(QStringLiteral("just text"));
    const QString target = newPath();
    writePicture(target, {{3, QStringLiteral("Keep")}});
    MetaDataPasteDialog dialog;
    runLoaded(&dialog, [&]() { return dialog.exec({target}); }, [&]() {
        QPushButton* ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->text(), QCoreApplication::translate("MetaDataPasteDialog", "apply"));
        QVERIFY(!ok->isEnabled());
        // With nothing to paste, "check all" has to leave the boxes unchecked, and OK stays
        // disabled with them.
        QTest::mouseClick(dialog.checkAllButton(), Qt::LeftButton);
        for (QCheckBox* box : dialog.checkBoxes())
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(!ok->isEnabled());
        // Even a field checked by hand pastes nothing from an empty block.
        dialog.checkBox(QStringLiteral("artist"))->click();
        QVERIFY(!ok->isEnabled());
    });
}

void TestMetadataEdit::pasteDialogDeletedTarget()
{
    const QString source = newPath();
    writePicture(source, {{3, QStringLiteral("Ann")}});
    setClipboardExif(IMG::Exif(source).toJpegData());
    const QString gone = newPath();
    MetaDataPasteDialog dialog;
    runLoaded(&dialog, [&]() { return dialog.exec({gone}); }, [&]() {
        QAbstractItemModel* model = dialog.tableView()->model();
        // The missing target shows no present value in any row, but it still counts as a file: the
        // counter reads 1/1.
        for (int r = 0; r < model->rowCount(); ++r)
            QVERIFY(model->index(r, 1).data().toString().isEmpty());
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("1/1"));
    });
}

// --- screenshots --------------------------------------------------------------------------------

void TestMetadataEdit::screenshots()
{
    DMX_REQUIRE_XVFB();
    for (const QString& which : {QStringLiteral("edit"), QStringLiteral("paste")}) {
        const QString output = TestSupport::screenshotPath(QStringLiteral("metadata_%1_dialog.png").arg(which), m_dir.path());
        // The child gets the switch, the dialog to show, the picture's path and the work folder;
        // the last three are the parameters of runChild.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1200x900x24"),
                                          {QString::fromLatin1(ChildSwitch), which, output, m_dir.path()}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        QRect area;
        QColor colour;
        // The child notes which area to look at and which colour it expects, so this process needs
        // no knowledge of the dialog's layout.
        QVERIFY(TestSupport::readCellNote(output, &area, &colour));
        // Checked before any pixels are counted, so an area outside the picture fails with its
        // measurements in the message.
        QVERIFY2(shot.rect().contains(area), qPrintable(QStringLiteral("%1: %2x%3 %4,%5 %6x%7").arg(which).arg(shot.width()).arg(shot.height())
                                                        .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
        const int near = TestSupport::pixelsNear(shot, area, colour, 30);
        // Both noted areas have 16 pixels, 4 x 4 or 8 x 2. 16 / 10 is 1 in whole numbers, so at
        // least 2 pixels have to come close to the colour; this leaves room for smoothed edges.
        QVERIFY2(near > area.width() * area.height() / 10, qPrintable(which + QStringLiteral(": %1").arg(near)));
        // Guards against a blank or single-coloured picture, which could still match the colour in
        // the noted area.
        QVERIFY(TestSupport::distinctColours(shot, 4) > 8);
    }
}

namespace {

// Under Xvfb: the two-file edit dialog with the artist set to be deleted (its modified mark
// lit), or the paste dialog over one target; the noted area is the mark, or the panel behind
// the pasted cell of an empty row.
int runChild(const QString& which, const QString& output, const QString& folder)
{
    registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    const QString a = folder + QStringLiteral("/shot-a.jpg"), b = folder + QStringLiteral("/shot-b.jpg");
    // One file with artist and make, one with neither. The edit dialog thus gets a differing
    // artist, and the paste dialog a block without a model, which leaves that row's cell empty for
    // the colour check.
    writePicture(a, {{3, QStringLiteral("Ann")}, {0, QStringLiteral("Maker")}});
    writePicture(b, {});
    // The exit code if no picture was taken, as when the dialog closes before it has loaded.
    // shoot() replaces it with 3 when the note could not be written, 1 when the picture could not
    // be saved, or 0 on success.
    int code = 4;
    auto shoot = [&](QDialog* dialog, const QRect& area, const QColor& colour) {
        // Keeps the event loop running for a moment, so that the last change is painted before the
        // window is grabbed.
        QTest::qWait(300);
        const QPixmap shot = dialog->screen()->grabWindow(dialog->winId());
        code = !TestSupport::writeCellNote(output, area, colour) ? 3 : shot.save(output, "PNG") ? 0 : 1;
    };
    if (which == QLatin1String("edit")) {
        MetaDataEditDialog dialog;
        runLoaded(&dialog, [&]() { return dialog.exec({a, b}); }, [&]() {
            MetaDataEditBaseFrame* artist = dialog.frame(QStringLiteral("artist"));
            artist->modeComboBox()->setCurrentIndex(2);
            QWidget* mark = artist->modifiedMark();
            // A 4 x 4 square around the middle of the mark: for a mark 16 pixels wide it starts at
            // 8 - 2 = 6 and ends before 10. It is mapped to the dialog because the picture's
            // origin is the dialog's top left corner.
            shoot(&dialog, QRect(mark->mapTo(&dialog, QPoint(mark->width() / 2 - 2, mark->height() / 2 - 2)), QSize(4, 4)),
                  QColor(230, 120, 30));
        });
    } else {
        setClipboardExif(IMG::Exif(a).toJpegData());
        MetaDataPasteDialog dialog;
        runLoaded(&dialog, [&]() { return dialog.exec({b}); }, [&]() {
            QTreeView* table = dialog.tableView();
            const int row = MetaDataPasteDialog::offeredFields().indexOf(QStringLiteral("model"));
            // visualRect gives coordinates of the viewport and not of the table, so the mapping
            // below starts from the viewport. Starting from the table would leave out the header's
            // height.
            const QRect cell = table->visualRect(table->model()->index(row, 2));
            // The row's panel: the view's base or alternate base colour behind the text.
            const QColor panel = (row % 2) ? table->palette().color(QPalette::AlternateBase) : table->palette().color(QPalette::Base);
            // A strip of 8 x 2 pixels, 120 to the right of the cell's corner and 2 below its top,
            // inside the cell but away from its left edge.
            shoot(&dialog, QRect(table->viewport()->mapTo(&dialog, cell.topLeft() + QPoint(120, 2)), QSize(8, 2)),
                  panel);
        });
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Joins the normal test run and the child run in one program: ChildSwitch and runChild are
    // passed along for the processes that screenshots() starts.
    return TestSupport::mainWithScreenshotChild<TestMetadataEdit>(argc, argv, ChildSwitch, runChild);
}

#include "tst_metadataedit.moc"
