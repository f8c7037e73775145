// The metadata tree and its floating dialog: the groups of one file's facts, the summary of a
// selection, the metadata commands offered by suffix, wrapping, and the dialog's placement and
// enabled state.
#include "MetadataFixtures.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/ImageInfoDialog.h"
#include "browser/viewer/ImageInfoFrame.h"
#include "browser/viewer/ImageInfoFrame_Delegate.h"
#include "browser/viewer/ImageInfoFrame_Model.h"
#include "browser/viewer/MetadataWriteFormats.h"

#include "image/Exif.h"
#include "ProfileBytes.h"
#include "TestSupport.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// Translates a key in the given context. Qt returns the key itself when no translation is
// installed, so comparisons built on this hold with or without a loaded language.
QString text(const char* context, const char* key)
{
    return QCoreApplication::translate(context, key);
}

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A QImage built from a size has uninitialised pixels, so it is filled before use.
    image.fill(qRgb(90, 160, 60));
    return image;
}

// Builds the record from the file's own metadata but with a fixed size. The size is handed in, not
// measured: the 32 x 24 Olympus picture is also described as 64 x 48.
IMG::ImageInfo infoOf(const QString& path)
{
    const IMG::Exif exif(path);
    return IMG::ImageInfo(path, QSize(64, 48), QSize(72, 72), 0, exif);
}

// Collects one column of a group's rows from top to bottom, so the lists for column 0 and column 1
// share row indexes. Each row needs an item in the requested column, since the child pointer is
// dereferenced unchecked. A group without rows gives an empty list.
QStringList childTexts(QStandardItemModel* model, int group, int column)
{
    QStringList texts;
    QStandardItem* g = model->item(group, 0);
    for (int r = 0; r < g->rowCount(); ++r)
        texts << g->child(r, column)->data(Qt::DisplayRole).toString();
    return texts;
}

// An Olympus makernote with Macro on and an Equipment directory (lens and aperture): the
// current form (own byte order, offsets from the note) or the older one (offsets from the TIFF
// header, `base` bytes before the note).
QByteArray olympusNote(bool older, bool little, quint32 base)
{
    const Fixtures::Tiff t(little);
    // The explicit lengths keep the embedded zero bytes, which a plain C string conversion would
    // cut off. The older header is 8 bytes; the current one is 8 + 2 + 2 = 12, with its byte order
    // mark.
    QByteArray note = older ? QByteArray("OLYMP\0\1\0", 8)
                            : QByteArray("OLYMPUS\0", 8) + (little ? "II" : "MM") + t.u16(3);
    const quint32 header = quint32(note.size());
    // Each directory takes 30 bytes: a 2-byte count, two 12-byte entries and a 4-byte link to the
    // next. In the current form the header is 12, so the equipment directory starts at 42 and the
    // lens bytes at 72; in the older form they start at 38 and 68. Adding an entry to either
    // directory means changing these sums.
    const quint32 equipment = header + 30, lens = equipment + 30;
    note += t.u16(2);
    // A single 16-bit value sits in the first half of the 4-byte value field in both byte orders,
    // so it is written as the value followed by two zero bytes.
    note += t.u16(0x0202) + t.u16(3) + t.u32(1) + t.u16(1) + t.u16(0);
    note += t.u16(0x2010) + t.u16(13) + t.u32(1) + t.u32(base + equipment);
    note += t.u32(0);
    note += t.u16(2);
    // Six bytes don't fit in the 4-byte value field, so the entry holds an offset to the data
    // appended at the end of the note.
    note += t.u16(0x0201) + t.u16(1) + t.u32(6) + t.u32(base + lens);
    note += t.u16(0x0205) + t.u16(3) + t.u32(1) + t.u16(768) + t.u16(0);
    note += t.u32(0);
    note += QByteArray("\0\xff\1\x10\0\0", 6);
    return note;
}

// A JPEG whose Exif block carries that note. The older form's offsets need the note's place in
// the TIFF data, found by building once; the second build has the same layout.
QByteArray olympusJpeg(bool older, bool little)
{
    // The maker name differs between the two forms, but for a given form the layout depends on the
    // note's length alone, so notes of equal length land at the same place.
    auto tiffWith = [&](const QByteArray& note) {
        Fixtures::Tiff t(little);
        t.ifd0 << Fixtures::Tiff::ascii(271, older ? "OLYMPUS OPTICAL CO.,LTD" : "OLYMPUS CORPORATION")
               << Fixtures::Tiff::ascii(272, "C5050Z");
        t.exif << Fixtures::Entry{37500, 7, quint32(note.size()), note};
        return t.build();
    };
    QByteArray tiff = tiffWith(olympusNote(older, little, 0));
    // The zero byte in the search pattern matters: the maker string also begins with OLYMPUS, and
    // without the terminator the search could stop there instead of at the note.
    const int place = tiff.indexOf(older ? QByteArray("OLYMP\0", 6) : QByteArray("OLYMPUS\0", 8));
    if (older) {
        // The first build used base 0 just to locate the note. If the note starts at byte 200, the
        // equipment offset is rewritten from 38 to 238.
        tiff = tiffWith(olympusNote(older, little, quint32(place)));
        // A note that moved between the builds would carry wrong offsets. QVERIFY can't be used in
        // a function that returns a value, so an empty array reports the failure and the caller
        // checks for it.
        if (tiff.indexOf(QByteArray("OLYMP\0", 6)) != place)
            return QByteArray();
    }
    return Fixtures::jpegWith(picture(32, 24), {Fixtures::exifSegment(tiff)});
}

} // namespace

// QtTest runs the private slots in declaration order, and a slot named with _data supplies the
// rows for the test of the same name. The tests share the two files made in initTestCase.
class TestMetadataTree : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void plainFileShowsEmptyGroups();
    void metadataThumbnailAndProfile();
    void metadataTitlesAreTranslated();
    void olympusMakernoteValues_data();
    void olympusMakernoteValues();
    void editButtonBySuffix_data();
    void editButtonBySuffix();
    void writeFormats_data();
    void writeFormats();
    void recordWithoutNameKeepsCopy();
    void selectionSummary();
    void clearKeepsTitles();
    void buttons();
    void wrapping();
    void dialogEnabledState();
    void dialogPlacement();
    void dialogTitleAndEscape();

private:
    // Holds the files the tests write, and is deleted with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_plain;
    QString m_rich;
};

// Makes a PNG without added metadata and a JPEG with camera tags, a thumbnail, a marked-up text
// value and a colour profile. If a check fails here, QtTest skips the remaining tests.
void TestMetadataTree::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_plain = m_dir.filePath(QStringLiteral("plain.png"));
    QVERIFY(picture(64, 48).save(m_plain, "PNG"));

    Fixtures::Tiff t;
    t.ifd0 << Fixtures::Tiff::ascii(271, "Meadow") << Fixtures::Tiff::ascii(272, "Heron 5");
    // At 160 x 120 the thumbnail is larger than the 100 x 100 limit checked later, so the tree has
    // to shrink it.
    t.thumbnail = Fixtures::jpegBytes(picture(160, 120), 80);
    m_rich = m_dir.filePath(QStringLiteral("rich.jpg"));
    QVERIFY(Fixtures::writeFile(m_rich, Fixtures::jpegWith(picture(64, 48), {Fixtures::exifSegment(t.build())})));
    IMG::Exif exif(m_rich);
    // Confirms that the hand-built block is readable before the file is changed and saved again
    // through the same class.
    QCOMPARE(exif.displayText(1), QStringLiteral("Heron 5"));
    exif.setValue(3, QStringLiteral("<b>Ann</b>"));
    exif.setIccProfile(srgbProfile());
    QVERIFY(exif.save(m_rich));
}

void TestMetadataTree::plainFileShowsEmptyGroups()
{
    ImageInfoFrame frame;
    frame.setImageInfo(infoOf(m_plain));
    ImageInfoFrame_Model* model = frame.model();
    QCOMPARE(model->item(0, 0)->text(), text("ImageInfoFrame", "file/file"));
    QCOMPARE(model->item(1, 0)->text(), text("ImageInfoFrame", "metadata/metadata"));
    QCOMPARE(model->item(2, 0)->text(), text("ImageInfoFrame", "iccprofile/iccprofile"));
    // A group with nothing to show still gets one row, with the bracketed text in its label
    // column.
    const QString empty = QStringLiteral("(%1)").arg(text("ImageInfoFrame", "status/empty"));
    QCOMPARE(childTexts(model, 1, 0), QStringList{empty});
    QCOMPARE(childTexts(model, 2, 0), QStringList{empty});
    const QStringList values = childTexts(model, 0, 1);
    QCOMPARE(values.at(0), QStringLiteral("plain.png"));
    QCOMPARE(values.at(2), QStringLiteral("64 x 48"));
    QCOMPARE(frame.path(), m_plain);
}

void TestMetadataTree::metadataThumbnailAndProfile()
{
    ImageInfoFrame frame;
    frame.setImageInfo(infoOf(m_rich));
    ImageInfoFrame_Model* model = frame.model();
    const QStringList values = childTexts(model, 1, 1);
    QVERIFY(values.contains(QStringLiteral("Heron 5")));
    // Marked-up metadata stays plain text.
    QVERIFY(values.contains(QStringLiteral("<b>Ann</b>")));
    QStandardItem* meta = model->item(1, 0);
    // The thumbnail has to be the last row of the metadata group, so it is found by row count
    // rather than by a fixed index.
    QStandardItem* last = meta->child(meta->rowCount() - 1, 1);
    QCOMPARE(meta->child(meta->rowCount() - 1, 0)->text(), text("ImageInfoFrame", "viewer/thumbnail"));
    // The text gives the embedded thumbnail's real size, while the picture under Qt::UserRole is
    // the reduced one.
    QCOMPARE(last->text(), QStringLiteral("160 x 120"));
    const QImage thumb = last->data(Qt::UserRole).value<QImage>();
    QVERIFY(!thumb.isNull());
    QVERIFY(thumb.width() <= 100 && thumb.height() <= 100);
    // Only the thumbnail row carries a picture.
    QVERIFY(meta->child(0, 1)->data(Qt::UserRole).isNull());

    const QStringList icc = childTexts(model, 2, 1);
    QVERIFY(icc.size() >= 3);
    // The colour-space signature keeps all four characters, its blank included.
    QCOMPARE(icc.first(), QStringLiteral("RGB "));
    // This label is looked up in the ImageInfo context, not in ImageInfoFrame like the other
    // titles.
    QCOMPARE(childTexts(model, 2, 0).last(), text("ImageInfo", "file/size"));
}

// The tree shows each entry under its English title, translated once from its key.
void TestMetadataTree::metadataTitlesAreTranslated()
{
    // The bundle is read from the build directory, so the resources must be built before this test
    // runs. It is registered before the language is loaded.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    ImageInfoFrame frame;
    frame.setImageInfo(infoOf(m_rich));
    const QStringList titles = childTexts(frame.model(), 1, 0);
    QVERIFY2(titles.contains(QStringLiteral("Camera Maker")), qPrintable(titles.join(QLatin1Char('|'))));
    QVERIFY2(titles.contains(QStringLiteral("Camera Model")), qPrintable(titles.join(QLatin1Char('|'))));
    // Translation keys contain a slash, as in file/file, so a slash in a title means that a key
    // was left untranslated.
    for (const QString& title : titles)
        QVERIFY2(!title.contains(QLatin1Char('/')), qPrintable(title));
    const QStringList values = childTexts(frame.model(), 1, 1);
    QCOMPARE(values.at(titles.indexOf(QStringLiteral("Camera Maker"))), QStringLiteral("Meadow"));
}

void TestMetadataTree::olympusMakernoteValues_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("little");
    QTest::newRow("current form, II") << false << true;
    QTest::newRow("current form, MM") << false << false;
    QTest::newRow("older form, II") << true << true;
    QTest::newRow("older form, MM") << true << false;
}

// The maker's values show as text in either makernote form, the older one placed by the
// metadata layer's note offset.
void TestMetadataTree::olympusMakernoteValues()
{
    QFETCH(bool, older);
    QFETCH(bool, little);
    const QByteArray bytes = olympusJpeg(older, little);
    QVERIFY(!bytes.isEmpty());
    // Each data row overwrites the same file, and infoOf reads it again, so nothing carries over
    // from the previous form.
    const QString path = m_dir.filePath(QStringLiteral("olympus.jpg"));
    QVERIFY(Fixtures::writeFile(path, bytes));
    ImageInfoFrame frame;
    frame.setImageInfo(infoOf(path));
    const QStringList titles = childTexts(frame.model(), 1, 0);
    const QStringList values = childTexts(frame.model(), 1, 1);
    // The raw aperture 768 in the note must appear as 2.8, and the six lens bytes as a full lens
    // name. Both are reached through offsets, so a wrong base loses them, whereas Macro is stored
    // inline.
    const QList<QPair<QString, QString>> expected{
        {"Macro", "On"},
        {"LensType", "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6"},
        {"MaxApertureAtMinFocal", "2.8"}};
    for (const auto& row : expected) {
        const int at = titles.indexOf(row.first);
        QVERIFY2(at >= 0, qPrintable(row.first + QLatin1String(" not in ") + titles.join(QLatin1Char('|'))));
        QCOMPARE(values.at(at), row.second);
    }
}

void TestMetadataTree::editButtonBySuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("jpg") << "a.jpg" << true;
    QTest::newRow("upper JPG") << "a.JPG" << true;
    QTest::newRow("tiff") << "a.tiff" << true;
    QTest::newRow("tif") << "a.tif" << true;
    QTest::newRow("dng") << "a.dng" << true;
    QTest::newRow("gif") << "a.gif" << false;
    QTest::newRow("no suffix") << "README" << false;
}

void TestMetadataTree::editButtonBySuffix()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    const QString path = m_dir.filePath(name);
    // The content is a JPEG whatever the name says, so the suffix is what differs between rows.
    // Copying stays available even where editing is not.
    QVERIFY(Fixtures::writeFile(path, Fixtures::jpegBytes(picture(8, 8))));
    ImageInfoFrame frame;
    frame.setEditButtonVisible(true);
    frame.setImageInfo(infoOf(path));
    QCOMPARE(frame.editButton()->isEnabled(), enabled);
    QVERIFY(frame.copyButton()->isEnabled());
}

void TestMetadataTree::writeFormats_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("supported");
    QTest::newRow("remove jpeg") << 1 << "JPEG" << true;
    QTest::newRow("remove webp") << 1 << "webp" << true;
    // The mode matters as well as the suffix: tiff is refused in mode 1 but accepted in mode 3.
    QTest::newRow("remove tiff") << 1 << "tiff" << false;
    QTest::newRow("write tiff") << 3 << "TIFF" << true;
    QTest::newRow("write tif") << 3 << "tif" << true;
    QTest::newRow("write project") << 5 << "dmxprj" << true;
    QTest::newRow("write gif") << 3 << "gif" << false;
    QTest::newRow("empty") << 3 << "" << false;
}

void TestMetadataTree::writeFormats()
{
    QFETCH(int, mode);
    QFETCH(QString, suffix);
    QFETCH(bool, supported);
    QCOMPARE(metadataWriteSupported(mode, suffix), supported);
    // A dot in a directory name doesn't count as a suffix. In the next check the last dot decides,
    // and the letter case is kept, so ignoring case is left to metadataWriteSupported.
    QCOMPARE(metadataSuffixOfPath(QStringLiteral("/x/y.z/name")), QString());
    QCOMPARE(metadataSuffixOfPath(QStringLiteral("/x/a.b.Tif")), QStringLiteral("Tif"));
}

// A default-constructed record has no path, which disables editing but not copying. A selection
// summary, in contrast, disables both.
void TestMetadataTree::recordWithoutNameKeepsCopy()
{
    ImageInfoFrame frame;
    frame.setImageInfo(IMG::ImageInfo());
    QVERIFY(frame.path().isEmpty());
    QVERIFY(!frame.editButton()->isEnabled());
    QVERIFY(frame.copyButton()->isEnabled());
}

void TestMetadataTree::selectionSummary()
{
    ImageInfoFrame frame;
    frame.setImageInfo(infoOf(m_rich));
    frame.setFiles(3, 2048);
    ImageInfoFrame_Model* model = frame.model();
    // The second and third groups stay in the model with blank titles and no rows, so the group
    // indexes remain valid.
    QVERIFY(model->item(1, 0)->text().isEmpty());
    QVERIFY(model->item(2, 0)->text().isEmpty());
    QCOMPARE(model->item(1, 0)->rowCount(), 0);
    QCOMPARE(childTexts(model, 0, 0),
             (QStringList{text("ImageInfoFrame", "file/numberoffiles"), text("ImageInfoFrame", "file/totalsize")}));
    QCOMPARE(model->item(0, 0)->child(0, 1)->data(Qt::DisplayRole).toInt(), 3);
    // The total ends with the exact byte count in brackets, grouped by the current language's
    // rules; in English 2048 ends as (2,048). A total of zero is a bare 0 without brackets.
    QVERIFY(model->item(0, 0)->child(1, 1)->text().endsWith(
        QStringLiteral("(%1)").arg(QLocale(CoLanguage::currentLanguage()).toString(2048))));
    QVERIFY(!frame.editButton()->isEnabled());
    QVERIFY(!frame.copyButton()->isEnabled());
    QVERIFY(!frame.imageInfo().exists());
    frame.setFiles(0, 0);
    QCOMPARE(model->item(0, 0)->child(1, 1)->text(), QStringLiteral("0"));
}

void TestMetadataTree::clearKeepsTitles()
{
    ImageInfoFrame frame;
    frame.setImageInfo(infoOf(m_plain));
    frame.clear();
    QVERIFY(frame.path().isEmpty());
    QCOMPARE(frame.model()->item(1, 0)->text(), text("ImageInfoFrame", "metadata/metadata"));
    for (int g = 0; g < 3; ++g)
        QCOMPARE(frame.model()->item(g, 0)->rowCount(), 0);
    // Clearing empties the path and rows, yet the record still reports that it exists, unlike
    // after setFiles.
    QVERIFY(frame.imageInfo().exists());
}

void TestMetadataTree::buttons()
{
    ImageInfoFrame frame;
    // The frame is never shown here, so isVisible would be false for every button; isHidden tells
    // whether the button itself was hidden.
    QVERIFY(frame.backButton()->isHidden());
    QVERIFY(frame.editButton()->isHidden());
    frame.setNavigationVisible(true);
    frame.setEditButtonVisible(true);
    // The edit button has to be enabled for its click to emit anything, so a file with an editable
    // suffix is set first.
    frame.setImageInfo(infoOf(m_rich));
    QSignalSpy nav(&frame, &ImageInfoFrame::navigate);
    QSignalSpy edit(&frame, &ImageInfoFrame::editMetaRequested);
    frame.backButton()->click();
    frame.forwardButton()->click();
    frame.editButton()->click();
    QCOMPARE(nav.count(), 2);
    // The signal carries a step: -1 for back and 1 for forward.
    QCOMPARE(nav.at(0).at(0).toInt(), -1);
    QCOMPARE(nav.at(1).at(0).toInt(), 1);
    QCOMPARE(edit.at(0).at(0).toString(), m_rich);
    frame.copyButton()->click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(QLatin1String(MimeExif)));
    QVERIFY(data->text().contains(QStringLiteral("rich.jpg")));
}

void TestMetadataTree::wrapping()
{
    ImageInfoFrame frame;
    ImageInfoFrame_Delegate* d = frame.delegate();
    QCOMPARE(d->wrapColumn(), -1);
    // The first group has no rows yet, so the three added below become children 0, 1 and 2.
    QStandardItem* g = frame.model()->item(0, 0);
    frame.addRow(g, QStringLiteral("Label"), QStringLiteral("one line"), QVariant());
    frame.addRow(g, QStringLiteral("Label"), QStringLiteral("one\ntwo\nthree"), QVariant());
    // A run of 200 letters has no space to break at, so it grows taller only if the delegate also
    // breaks inside words.
    frame.addRow(g, QStringLiteral("Label"), QString(200, QLatin1Char('w')), QVariant());
    // With the scroll bar off, the value column gets exactly what the label column leaves of the
    // 300 pixels. With it as needed, room is held back for the bar.
    frame.tree()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.updateWrapWidth(300);
    QCOMPARE(d->wrapColumn(), 1);
    QCOMPARE(d->wrapWidth(), 300 - frame.tree()->columnWidth(0));
    frame.tree()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    frame.updateWrapWidth(300);
    QVERIFY(d->wrapWidth() < 300 - frame.tree()->columnWidth(0));

    QStyleOptionViewItem option;
    const QSize one = d->sizeHint(option, g->child(0, 1)->index());
    const QSize three = d->sizeHint(option, g->child(1, 1)->index());
    const QSize word = d->sizeHint(option, g->child(2, 1)->index());
    QCOMPARE(one.width(), d->wrapWidth());
    // Each height includes 6 pixels of padding, removed before comparing lines. With 16-pixel
    // lines, one row is 22 high and three lines must reach at least 53; the 1 allows for rounding.
    QVERIFY(three.height() - 6 >= 3 * (one.height() - 6) - 1);
    QVERIFY(word.height() > one.height());
    // The label column never wraps.
    const QSize label = d->sizeHint(option, g->child(0, 0)->index());
    QCOMPARE(label.height(), QFontMetrics(d->font()).height() + 6);
}

void TestMetadataTree::dialogEnabledState()
{
    QWidget page;
    // The page owns the dialog and deletes it at the end of the test. As a separate window, the
    // dialog can be visible though the page is not shown.
    auto* dialog = new ImageInfoDialog(&page);
    QVERIFY(dialog->windowFlags() & Qt::Tool);
    dialog->toggleDialog();
    QVERIFY(dialog->isVisible());
    dialog->setDialogEnabled(false);
    QVERIFY(!dialog->isVisible());
    // While disabled, neither an explicit show nor a toggle makes the dialog appear, but the wish
    // to see it survives, so enabling it brings it back.
    dialog->setDialogVisible(true);
    QVERIFY(!dialog->isVisible());
    dialog->toggleDialog();
    QVERIFY(!dialog->isVisible());
    dialog->setDialogEnabled(true);
    QVERIFY(dialog->isVisible());
    dialog->toggleDialog();
    QVERIFY(!dialog->isVisible());
    // A dialog that was closed before being disabled stays closed when enabled again.
    dialog->setDialogEnabled(false);
    dialog->setDialogEnabled(true);
    QVERIFY(!dialog->isVisible());
}

void TestMetadataTree::dialogPlacement()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect area = screen->availableGeometry();
    QWidget page;
    // The page sits near the right screen edge, so a dialog opened at its top right corner would
    // run off the screen.
    page.setGeometry(area.right() - 60, area.top() + 10, 50, 50);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* dialog = new ImageInfoDialog(&page);
    dialog->setAnchor(&page, QPoint(page.width(), 0));
    dialog->toggleDialog();
    const QSize hint = dialog->sizeHint();
    // The dialog is pushed left until it fits. On a 1920-pixel-wide area starting at 0, right() is
    // 1919, so a hint 300 wide gives x = 1619.
    QCOMPARE(dialog->pos().x(), area.right() - hint.width());
    const QPoint placed = dialog->pos();
    dialog->hide();
    dialog->move(placed + QPoint(-30, 20));
    // Once the dialog has been placed and moved, a new anchor must not pull it away from where it
    // was left.
    dialog->setAnchor(&page, QPoint(0, 0));
    dialog->toggleDialog();
    QCOMPARE(dialog->pos(), placed + QPoint(-30, 20));
}

void TestMetadataTree::dialogTitleAndEscape()
{
    QWidget page;
    auto* dialog = new ImageInfoDialog(&page);
    dialog->setTitleSuffix(QStringLiteral(" *"));
    QCOMPARE(dialog->titleButton()->text(), text("ImageInfoDialog", "label/information") + QStringLiteral(" *"));
    QSignalSpy nav(dialog, &ImageInfoDialog::navigate);
    dialog->setNavigationVisible(true);
    // The click happens on the inner frame, and the dialog has to pass the signal on as its own.
    dialog->frame()->forwardButton()->click();
    QCOMPARE(nav.count(), 1);
    dialog->toggleDialog();
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    // Escape hides the dialog without disabling it, so it can still be toggled open again.
    QVERIFY(dialog->isDialogEnabled());
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included at
// the end, after the full definition.
QTEST_MAIN(TestMetadataTree)
#include "tst_metadatatree.moc"
