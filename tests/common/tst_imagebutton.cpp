/*
 * Drives an image button and its popup through real windows and compares what the popup holds with
 * what the button reports. Two functions, installed once, take the place of the file dialog and
 * the picture reader; a test puts the path the dialog shall answer into a shared variable before
 * it clicks the open button. Without tracking, the button takes over the popup's state when the
 * popup is accepted. With tracking it follows at once and has to go back when the popup is
 * cancelled.
 */
#include "common/graphics/PictureFile.h"
#include "common/pickers/CoImageButton.h"
#include "common/pickers/CoImageButtonPrivate.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using CoImageButtonPrivate::Popup;

namespace {

// Answer of the next file dialog. An empty one counts as no choice and has to leave the popup's
// image as it is.
QString nextFile;
int openerCalls = 0;

QString fixedOpener(QWidget*)
{
    ++openerCalls;
    return nextFile;
}

QImage fileLoader(const QString& key)
{
    return QImage(key);
}

// Calls the button's slot directly, then searches the children of the button's window, so the
// button must sit in a window without a second popup. The result can be null; callers check it
// before use.
Popup* openPopup(CoImageButton& button)
{
    button.onButtonClicked();
    auto* popup = button.window()->findChild<Popup*>();
    if (popup)
        QTest::qWaitForWindowExposed(popup);
    return popup;
}

} // namespace

class TestImageButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void offsetsNeedRoom_data();
    void offsetsNeedRoom();
    void restoreKeepsImage();
    void undecodableFileKeepsImage_data();
    void undecodableFileKeepsImage();
    void openedImageIsCommittedOnOk();
    void trackingEmitsOnOpenAndCancelRestores();
    void checkedTypeAgainChangesNothing();

private:
    QTemporaryDir m_dir;
    QString m_red;
    QString m_blue;
    QString m_broken;
};

void TestImageButton::initTestCase()
{
    PictureFile::setReader(&fileLoader);
    CoImageStringKey::setFileOpener(&fixedOpener);
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    m_red = m_dir.filePath("red.png");
    QVERIFY(image.save(m_red));
    image.fill(Qt::blue);
    m_blue = m_dir.filePath("blue.png");
    QVERIFY(image.save(m_blue));
    m_broken = m_dir.filePath("broken.png");
    // The name ends in .png but the bytes are text, so QImage yields a null image. Leaving the
    // function closes f, which flushes the bytes before a test reads them.
    QFile f(m_broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
}

void TestImageButton::init()
{
    nextFile.clear();
    openerCalls = 0;
}

void TestImageButton::offsetsNeedRoom_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("enabled");
    // Type 1 gives the offsets room above 100 % only, type 2 already at 100 %. The enabled rows
    // also depart from the defaults, so restore follows the same flag.
    QTest::newRow("stretch at 100 %") << 1 << 100 << false;
    QTest::newRow("stretch at 101 %") << 1 << 101 << true;
    QTest::newRow("fill at 100 %") << 2 << 100 << true;
}

void TestImageButton::offsetsNeedRoom()
{
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(bool, enabled);
    QWidget window;
    auto* button = new CoImageButton(&window);
    window.show();
    Popup* popup = openPopup(*button);
    QVERIFY(popup);
    QVERIFY(!popup->xBox()->isEnabled());
    QVERIFY(!popup->restoreButton()->isEnabled());
    if (type == 2)
        popup->typeGroup()->button(2)->click();
    popup->scaleBox()->setValue(scale);
    QCOMPARE(popup->xBox()->isEnabled(), enabled);
    QCOMPARE(popup->yBox()->isEnabled(), enabled);
    QCOMPARE(popup->restoreButton()->isEnabled(), enabled);
    popup->close();
}

void TestImageButton::restoreKeepsImage()
{
    QWidget window;
    auto* button = new CoImageButton(&window);
    window.show();
    nextFile = m_red;
    Popup* popup = openPopup(*button);
    QVERIFY(popup);
    popup->openButton()->click();
    QCOMPARE(openerCalls, 1);
    QVERIFY(!popup->currentImage().isNull());
    // An image alone does not enable restore.
    QVERIFY(!popup->restoreButton()->isEnabled());
    popup->angleBox()->setValue(30);
    popup->typeGroup()->button(2)->click();
    QVERIFY(popup->restoreButton()->isEnabled());
    popup->restoreButton()->click();
    QVERIFY(!popup->restoreButton()->isEnabled());
    // The box holds a double and the button's angle is an int, and QCOMPARE wants equal types,
    // hence 0.0 here and 0 below.
    QCOMPARE(popup->angleBox()->value(), 0.0);
    QVERIFY(popup->typeGroup()->button(1)->isChecked());
    QVERIFY(!popup->currentImage().isNull());
    // Attached after the edits, so the single signal counted is the one sent on accepting. The
    // test relies on the first button of the box being the accepting one.
    QSignalSpy spy(button, &CoImageButton::imageChanged);
    popup->buttonBox()->buttons().first()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(button->image().image().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(button->angle(), 0);
    QCOMPARE(button->drawType(), 1);
}

void TestImageButton::undecodableFileKeepsImage_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::newRow("tracking off") << false;
    QTest::newRow("tracking on") << true;
}

void TestImageButton::undecodableFileKeepsImage()
{
    QFETCH(bool, tracking);
    QWidget window;
    auto* button = new CoImageButton(&window);
    button->setTracking(tracking);
    window.show();
    nextFile = m_blue;
    Popup* popup = openPopup(*button);
    QVERIFY(popup);
    popup->openButton()->click();
    // Keeps a handle of its own, so the later comparison shows that the popup still refers to the
    // same image after a failed open.
    const CoReference<CoImageStringKey> before = popup->currentImage();
    QVERIFY(!before.isNull());
    QSignalSpy popupSpy(popup, &Popup::imageChanged);
    nextFile = m_broken;
    popup->openButton()->click();
    QCOMPARE(popupSpy.count(), 0);
    QVERIFY(popup->currentImage() == before);
    QVERIFY(popup->isVisible());
    nextFile.clear();
    popup->openButton()->click();
    QCOMPARE(popupSpy.count(), 0);
    popup->close();
}

void TestImageButton::openedImageIsCommittedOnOk()
{
    QWidget window;
    auto* button = new CoImageButton(&window);
    window.show();
    QSignalSpy spy(button, &CoImageButton::imageChanged);
    nextFile = m_blue;
    Popup* popup = openPopup(*button);
    QVERIFY(popup);
    popup->openButton()->click();
    QCOMPARE(spy.count(), 0);
    // Accepting destroys the popup through the event loop, so the raw pointer must not be used
    // after the click; the guard turns null once it is gone.
    QPointer<Popup> guard(popup);
    popup->buttonBox()->buttons().first()->click();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(button->image().image().pixelColor(0, 0), QColor(Qt::blue));
    // The face shows the image.
    const QImage face = button->grab().toImage();
    QVERIFY(face.pixelColor(face.width() / 2, face.height() / 2).blue() > 200);
}

void TestImageButton::trackingEmitsOnOpenAndCancelRestores()
{
    QWidget window;
    auto* button = new CoImageButton(&window);
    button->setTracking(true);
    window.show();
    QSignalSpy spy(button, &CoImageButton::imageChanged);
    Popup* popup = openPopup(*button);
    QVERIFY(popup);
    QCOMPARE(spy.count(), 1);
    popup->hueBox()->setValue(40);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(button->hue(), 40);
    QPointer<Popup> guard(popup);
    popup->buttonBox()->buttons().at(1)->click();
    QTRY_VERIFY(guard.isNull());
    // One signal for opening, one for the hue, one for the rollback: listeners that followed the
    // preview learn of the return to 0 as well.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(button->hue(), 0);
}

void TestImageButton::checkedTypeAgainChangesNothing()
{
    QWidget window;
    auto* button = new CoImageButton(&window);
    button->setTracking(true);
    window.show();
    Popup* popup = openPopup(*button);
    QVERIFY(popup);
    QSignalSpy spy(popup, &Popup::imageChanged);
    // Clicking a checked radio button still emits clicked, so the popup has to notice that type 1
    // was already set.
    popup->typeGroup()->button(1)->click();
    QCOMPARE(spy.count(), 0);
    QVERIFY(!popup->restoreButton()->isEnabled());
    popup->close();
}

QTEST_MAIN(TestImageButton)
#include "tst_imagebutton.moc"
