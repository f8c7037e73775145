// The information strip under the viewer's list: one file's facts and shooting values, the
// summary of a selection, the caption, the stars and the metadata menu request.
#include "MetadataFixtures.h"

#include "browser/viewer/ImageInfoDialog.h"
#include "browser/viewer/ImageInfoFrame.h"
#include "browser/viewer/ImageInfoFrame_Model.h"
#include "browser/viewer/ImageInfoView.h"

#include "image/Exif.h"
#include "RefusedPictures.h"
#include "TestSupport.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoIconButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The pixels don't matter to these tests, only the size and that the image can be saved, so one
// flat colour is enough.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    return image;
}

// Looks the key up in the same context name as the panel's strings, so an expected text follows
// whatever language is loaded. With no translation loaded, translate() hands back the key itself
// and the comparison still has something to match.
QString text(const char* key)
{
    return QCoreApplication::translate("ImageInfoView", key);
}

} // namespace

// Qt Test runs the slots in the order they are declared, with initTestCase() first. The later
// tests rely on the two pictures it writes and on the resource bundle it registers. Each test
// builds its own view, so no panel state passes from one to the next.
class TestInfoPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fileWithoutMetadata();
    void shootingValues();
    void hiddenFacts_data();
    void hiddenFacts();
    void selectionSummary();
    void captionWaitsForReset();
    void stars_data();
    void stars();
    void dialogFollowsPanel();
    void positionInDegrees();
    void refusedPictureSaysWhy_data();
    void refusedPictureSaysWhy();

private:
    // The folder and what is in it are removed when this member is destroyed, so the paths below
    // stay good for the whole run.
    QTemporaryDir m_dir;
    QString m_plain;
    QString m_shot;
};

void TestInfoPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The star images come from the theme in the resource bundle.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    // The name holds a tag and an entity on purpose: a label that read it as rich text would show
    // something else, which fileWithoutMetadata() would catch.
    m_plain = m_dir.filePath(QStringLiteral("<i>plain<\\i> &amp;.png"));
    QVERIFY(picture(40, 30).save(m_plain, "PNG"));
    m_shot = m_dir.filePath(QStringLiteral("shot.jpg"));
    QVERIFY(picture(40, 30).save(m_shot, "JPEG"));
    // The values go into a JPEG that is already on disk, so the picture has to be saved first.
    // Value 1 comes back in shootingValues() as part of cameraName().
    IMG::Exif exif(m_shot);
    exif.setValue(0, QStringLiteral("Meadow"));
    exif.setValue(1, QStringLiteral("Heron 5"));
    exif.setValue(10, 3);
    QVERIFY(exif.save(m_shot));
}

void TestInfoPanel::fileWithoutMetadata()
{
    QWidget page;
    // The page owns the view and deletes it, so there is no delete here.
    auto* view = new ImageInfoView(&page);
    QSignalSpy menu(view, &ImageInfoView::metaMenuRequested);
    const IMG::ImageInfo info(m_plain, QSize(40, 30), QSize(), 0, IMG::Exif(m_plain));
    view->setImageInfo(info);
    QVERIFY(view->isBusy());
    // The name is shown as it is, not as markup.
    QCOMPARE(view->nameLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(view->nameLabel()->text(), QStringLiteral("<i>plain<\\i> &amp;.png"));
    // With no metadata each button falls back to a dash and is disabled. The frame around them is
    // checked separately because it must stay enabled: a press on a disabled button still has to
    // bring up the menu request below.
    for (CoIconButton* b : view->summaryButtons()) {
        QCOMPARE(b->text(), QStringLiteral("-"));
        QVERIFY(!b->isEnabled());
    }
    QVERIFY(view->summaryFrame()->isEnabled());
    // The press needs real geometry: the button's centre and its screen position mean something
    // only once the page has a size and is on screen.
    page.resize(600, 80);
    view->resize(600, 80);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CoIconButton* button = view->summaryButtons().at(2);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QCOMPARE(menu.count(), 1);
    // The signal carries a screen position, so the expected point is mapped from the button's own
    // coordinates.
    QCOMPARE(menu.at(0).at(0).toPoint(), button->mapToGlobal(button->rect().center()));
    QCOMPARE(view->dialog()->frame()->path(), m_plain);
}

void TestInfoPanel::shootingValues()
{
    ImageInfoView view;
    const IMG::Exif exif(m_shot);
    view.setImageInfo(IMG::ImageInfo(m_shot, QSize(40, 30), QSize(), 0, exif));
    const QList<CoIconButton*> buttons = view.summaryButtons();
    QCOMPARE(buttons.at(0)->text(), exif.cameraName());
    QVERIFY(buttons.at(0)->text().contains(QStringLiteral("Heron 5")));
    // Being enabled depends on the file having metadata at all, not on each value: button 1 has
    // nothing to show and keeps its dash, yet it is enabled like the rest.
    for (CoIconButton* b : buttons)
        QVERIFY(b->isEnabled());
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("-"));
}

void TestInfoPanel::hiddenFacts_data()
{
    QTest::addColumn<QSize>("dimensions");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("dimsShown");
    QTest::addColumn<bool>("durationShown");
    QTest::addColumn<QString>("durationText");
    // Durations are in milliseconds. 65000 is 65 seconds, shown as 01:05; 3723000 is 3600 + 120 +
    // 3 seconds, shown as 01:02:03, so the hours appear only in the longer one. A duration of zero
    // hides the fact, as does a size of 0 x 0.
    QTest::newRow("still") << QSize(40, 30) << qint64(0) << true << false << "";
    QTest::newRow("video without size") << QSize(0, 0) << qint64(65000) << false << true << "01:05";
    QTest::newRow("long video") << QSize(64, 48) << qint64(3723000) << true << true << "01:02:03";
}

void TestInfoPanel::hiddenFacts()
{
    QFETCH(QSize, dimensions);
    QFETCH(qint64, duration);
    QFETCH(bool, dimsShown);
    QFETCH(bool, durationShown);
    QFETCH(QString, durationText);
    ImageInfoView view;
    view.setImageInfo(IMG::ImageInfo(m_plain, dimensions, QSize(), duration, IMG::Exif()));
    const QList<QLabel*> labels = view.factLabels();
    const QList<QFrame*> lines = view.factLines();
    // The view is never shown here, so isVisible() would be false for every child. isHidden()
    // tells whether the panel itself hid the label.
    QCOMPARE(!labels.at(0)->isHidden(), dimsShown);
    QCOMPARE(!lines.at(2)->isHidden(), dimsShown);
    QCOMPARE(!labels.at(1)->isHidden(), durationShown);
    QCOMPARE(!lines.at(3)->isHidden(), durationShown);
    QCOMPARE(labels.at(1)->text(), durationText);
    QVERIFY(!labels.at(2)->text().isEmpty());
    QVERIFY(!labels.at(3)->text().isEmpty());
    QVERIFY(!view.factsFrame()->isHidden());
}

void TestInfoPanel::selectionSummary()
{
    ImageInfoView view;
    view.setCaption(QStringLiteral("12 files"));
    view.setFiles(0, 0);
    QCOMPARE(view.nameLabel()->text(), QStringLiteral("12 files"));
    // No files is no file display: the next counter shows at once.
    QVERIFY(!view.isBusy());
    view.setCaption(QStringLiteral("13 files"));
    QCOMPARE(view.nameLabel()->text(), QStringLiteral("13 files"));
    // A total of zero is written as a bare 0. The total of 1536 further down also ends with the
    // exact byte count in brackets, grouped by the current language's locale, for example (1,536)
    // in English.
    view.setFiles(3, 0);
    QCOMPARE(view.nameLabel()->text(),
             text("file/numberoffiles") + QStringLiteral(": 3   ") + text("file/totalsize") + QStringLiteral(": 0"));
    view.setFiles(2, 1536);
    QVERIFY(view.nameLabel()->text().endsWith(
        QStringLiteral(" (%1)").arg(QLocale(CoLanguage::currentLanguage()).toString(1536))));
    // The facts describe a single file, so a selection summary hides them, and the first group of
    // the details list is left with two rows.
    QVERIFY(view.factsFrame()->isHidden());
    QCOMPARE(view.dialog()->frame()->model()->item(0, 0)->rowCount(), 2);
}

void TestInfoPanel::captionWaitsForReset()
{
    ImageInfoView view;
    view.setCaption(QStringLiteral("first"));
    QCOMPARE(view.nameLabel()->text(), QStringLiteral("first"));
    view.setImageInfo(IMG::ImageInfo(m_shot, QSize(40, 30), QSize(), 0, IMG::Exif(m_shot)));
    // A caption set while a file is displayed is kept but not shown: the label still holds the
    // file's name. reset() ends the busy state and brings up the waiting caption.
    view.setCaption(QStringLiteral("second"));
    QCOMPARE(view.nameLabel()->text(), QStringLiteral("shot.jpg"));
    view.reset();
    QCOMPARE(view.nameLabel()->text(), QStringLiteral("second"));
    QVERIFY(!view.isBusy());
    QCOMPARE(view.summaryButtons().at(0)->text(), QStringLiteral("-"));
}

void TestInfoPanel::stars_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<int>("filled");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("three") << 3 << 3;
    // Ratings outside 0 to 5 are clamped for drawing: 7 fills five stars and -2 fills none.
    QTest::newRow("seven") << 7 << 5;
    QTest::newRow("negative") << -2 << 0;
}

void TestInfoPanel::stars()
{
    QFETCH(int, rating);
    QFETCH(int, filled);
    ImageInfoView view;
    view.setRating(rating);
    const QPixmap strip = view.ratingLabel()->pixmap(Qt::ReturnByValue);
    QVERIFY(!strip.isNull());
    const QImage image = strip.toImage();
    // The division rounds down, so the next check fails if the strip is not exactly five equal
    // stars wide. The sample points below depend on that.
    const int star = image.width() / 5;
    QCOMPARE(image.width(), star * 5);
    // A filled star is gold at its centre, an empty one is transparent there.
    for (int i = 0; i < 5; ++i) {
        // Samples the middle column of each star. With stars 16 pixels wide, star 2 is read at x =
        // 2 * 16 + 8 = 40.
        const QColor c = image.pixelColor(i * star + star / 2, image.height() / 2 + 1);
        const bool gold = c.alpha() > 128 && c.red() > 200 && c.blue() < 100;
        QCOMPARE(gold, i < filled);
    }
}

void TestInfoPanel::dialogFollowsPanel()
{
    QWidget page;
    auto* view = new ImageInfoView(&page);
    ImageInfoDialog* dialog = view->dialog();
    QCOMPARE(dialog->parentWidget(), &page);
    QVERIFY(!dialog->isDialogEnabled());
    // Toggling while the dialog is disabled must not open it; the same call works once it is
    // enabled.
    view->toggleDialog();
    QVERIFY(!dialog->isVisible());
    view->setDialogEnabled(true);
    view->toggleDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->frame()->editButton()->isHidden());
    // Disabling hides an open dialog but remembers that it was open, so enabling it again shows it
    // without another toggle.
    view->setDialogEnabled(false);
    QVERIFY(!dialog->isVisible());
    view->setDialogEnabled(true);
    QVERIFY(dialog->isVisible());
    QSignalSpy nav(view, &ImageInfoView::navigate);
    view->setNavigationVisible(true);
    dialog->frame()->backButton()->click();
    QCOMPARE(nav.count(), 1);
    // The signal's argument is a signed step, and going back is -1.
    QCOMPARE(nav.at(0).at(0).toInt(), -1);
}

// The details list of the Info panel writes a photo's position with the degree sign.
void TestInfoPanel::positionInDegrees()
{
    const QString file = Fixtures::writeGpsJpeg(m_dir.filePath(QStringLiteral("gps")), QSize(40, 30), 41, 12, 2, 10);
    QVERIFY(!file.isEmpty());
    QWidget page;
    auto* view = new ImageInfoView(&page);
    view->setImageInfo(IMG::ImageInfo(file, QSize(40, 30), QSize(), 0, IMG::Exif(file)));
    view->setDialogEnabled(true);
    view->toggleDialog();
    QStandardItemModel* model = view->dialog()->frame()->model();
    QStringList positions;
    // The model is a tree of two levels: groups at the top, facts beneath them with the value in
    // column 1.
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        for (int r = 0; r < model->rowCount(group); ++r) {
            const QString value = model->index(r, 1, group).data().toString();
            // The prefixes only narrow the list and may let other values through, so the checks
            // below look for the two positions instead of comparing the whole list.
            if (value.startsWith(QLatin1String("41")) || value.startsWith(QLatin1String("2")))
                positions << value;
        }
    }
    QVERIFY2(positions.contains(QStringLiteral("41\u00b0 12' 0\"")), qPrintable(positions.join(" | ")));
    QVERIFY2(positions.contains(QStringLiteral("2\u00b0 10' 0\"")), qPrintable(positions.join(" | ")));
    for (const QString& text : qAsConst(positions))
        QVERIFY2(!text.contains(QLatin1String("deg")), qPrintable(text));
}

// A file whose picture the reader refuses has no shooting values: the panel says, in words, why
// it was refused; a picture that reads keeps its values.
void TestInfoPanel::refusedPictureSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    RefusedPictures::addRows();
    QTest::newRow("not a picture") << QByteArray("words only") << "The file is not a picture that can be read.";
    QTest::newRow("a picture that reads") << TestSupport::topDownBmp(40, 30) << "";
}

void TestInfoPanel::refusedPictureSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The expected reasons are English sentences, so the language is loaded explicitly instead of
    // depending on the system's.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    // The row's tag is part of the name, so each row writes and reads a file of its own.
    const QString path = m_dir.filePath(QStringLiteral("refused-%1.bmp").arg(QTest::currentDataTag()));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QWidget page;
    auto* view = new ImageInfoView(&page);
    page.resize(600, 80);
    view->resize(600, 80);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    view->setImageInfo(IMG::ImageInfo(path, QSize(), QSize(), 0, IMG::Exif()));
    view->explainRefusal(path);
    if (reason.isEmpty()) {
        // Nothing signals that a picture was accepted, so this branch waits a moment and checks
        // that no refusal has turned up. The refused rows poll instead, for up to three seconds,
        // because the reason may arrive after explainRefusal() has returned.
        QTest::qWait(200);
        QVERIFY(view->refusalLabel()->isHidden());
        QVERIFY(!view->summaryButtons().at(0)->isHidden());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(view->refusalLabel()->isVisible(), 3000);
    QCOMPARE(view->refusalLabel()->text(), reason);
    for (CoIconButton* b : view->summaryButtons())
        QVERIFY(b->isHidden());
    // Another file shown: its own facts, no reason of the one before.
    view->setImageInfo(IMG::ImageInfo(m_plain, QSize(40, 30), QSize(), 0, IMG::Exif(m_plain)));
    QVERIFY(view->refusalLabel()->isHidden());
    QVERIFY(!view->summaryButtons().at(0)->isHidden());
}

QTEST_MAIN(TestInfoPanel)
#include "tst_infopanel.moc"
