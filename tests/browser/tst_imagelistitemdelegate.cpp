/*
 * Checks ImageListItemDelegate's sizes, badges, texts and painting, together with the
 * StyleResource styles and the widget that picks one. Size, text and badge rules are asked of a
 * delegate directly, while painting is checked by grabbing a shown QListView and reading single
 * pixels. The items mostly come from item() and a plain QStandardItemModel filled with
 * ImageFileModel's roles; one test lists real files through ImageFileModel to see that its items
 * lead to the same badges. The grid test also runs a second time in a child process under a
 * virtual X server, which passes its picture back as a file.
 */
#include "TestSupport.h"
#include "image/Exif.h"
#include "image/gif/GifWriter.h"
#include "browser/explorer/BackgroundStyleWidget.h"
#include "browser/explorer/ImageListItemDelegate.h"
#include "browser/explorer/StyleResource.h"
#include "browser/files/ImageFileModel.h"
#include "common/shell/Resources.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QDataStream>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The thumbnail cell painter and the background and icon styles, on real widgets.
class TestImageListItemDelegate : public QObject {
    Q_OBJECT
private:
    // Supplies the roles the delegate reads without any file on disk. The caller owns the result
    // if parent is null.
    static QStandardItemModel* itemModel(const QList<FileItem>& items, const QList<QImage>& thumbs, QObject* parent)
    {
        auto* model = new QStandardItemModel(parent);
        for (int i = 0; i < items.size(); ++i) {
            auto* row = new QStandardItem(items[i].fileName);
            row->setData(QVariant::fromValue(items[i]), ImageFileModel::FileItemRole);
            // value(i) gives a null image past the end of the list, so a test that needs no
            // pictures can pass an empty one.
            row->setData(thumbs.value(i), ImageFileModel::ThumbnailRole);
            row->setData(thumbs.value(i), ImageFileModel::CachedThumbnailRole);
            model->appendRow(row);
        }
        return model;
    }
    // Fills an item with fixed dimensions, size and date, which the info line test depends on. The
    // name is split at its first dot: the base name lies before it and the suffix is everything
    // after.
    static FileItem item(const QString& name, int rating, int flag, int fileType = 0, qint64 thumbnailFlag = 0)
    {
        FileItem i;
        i.fileName = name;
        i.baseName = name.section('.', 0, 0);
        i.suffix = name.section('.', 1);
        i.rating = rating;
        i.flag = flag;
        i.fileType = fileType;
        i.thumbnailFlag = thumbnailFlag;
        i.width = 640;
        i.height = 480;
        i.size = 123456;
        i.modifyTime = QDateTime(QDate(2024, 3, 1), QTime(9, 0)).toMSecsSinceEpoch();
        return i;
    }
    // A grid of generated pictures, painted into an image.
    static QImage screenshot(QRect* firstCell, QRect* secondCell, QSize* hint)
    {
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setResizeMode(QListView::Adjust);
        view.setUniformItemSizes(true);
        view.setSpacing(8);
        // Without a frame or a scroll bar the viewport is as wide as the view, so the column
        // arithmetic below holds.
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // QListView wraps a row that ends exactly at its edge; the delegate is given 1000.
        view.resize(1010, 420);
        auto* delegate = new ImageListItemDelegate(&view);
        QList<FileItem> items;
        QList<QImage> thumbs;
        for (int i = 0; i < 6; ++i) {
            // Ratings run from 0 to 5 and flags repeat 0, 1, 2, so the grid shows a mix of
            // decorations.
            items << item(QStringLiteral("picture%1.jpg").arg(i + 1), i % 6, i % 3);
            QImage t(256, 192, QImage::Format_RGB32);
            // Each thumbnail has its own hue, starting with 0 for the first cell, so a pixel tells
            // whose picture was painted.
            t.fill(QColor::fromHsv(i * 50, 200, 220));
            thumbs << t;
        }
        // The last cell becomes a broken picture: thumbnailFlag 2 and no thumbnail.
        items[5] = item("broken.jpg", 0, 0, 0, 2);
        thumbs[5] = QImage();
        view.setModel(itemModel(items, thumbs, &view));
        view.setItemDelegate(delegate);
        view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
        view.show();
        QTest::qWaitForWindowExposed(&view);
        delegate->setViewWidth(1000);
        // The view may have laid out its items with the hint from before the width was set, so the
        // layout is forced again.
        view.doItemsLayout();
        *hint = delegate->sizeHint(QStyleOptionViewItem(), view.model()->index(0, 0));
        *firstCell = view.visualRect(view.model()->index(0, 0));
        *secondCell = view.visualRect(view.model()->index(1, 0));
        // With cells 240 wide and gaps of 8, the fourth cell ends at 8 + 4 x 248 - 8 - 1 = 991, as
        // right() is the last pixel inside.
        const QRect fourth = view.visualRect(view.model()->index(3, 0));
        // QVERIFY cannot be used in a function that returns a value, so a wrong layout is reported
        // through an empty rectangle, which fails the caller's size check.
        if (fourth.top() != firstCell->top() || fourth.right() != 8 + 4 * 248 - 8 - 1)
            *secondCell = QRect(); // not four columns filling the row

        return view.grab().toImage();
    }

private slots:
    // QtTest runs this before the tests. Badges and styles are read from the resource folder, so
    // its path must be set before they are asked for, and the item type must be registered before
    // it travels in a QVariant.
    void initTestCase()
    {
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        registerFileItemTypes();
    }

    void scale_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<double>("fontFactor");
        // The cell is a share of 256 x 192, so 25 percent gives 64 x 48. It is the one scale
        // listed here that also shrinks the caption font.
        QTest::newRow("25") << 25 << QSize(64, 48) << 0.75;
        QTest::newRow("50") << 50 << QSize(128, 96) << 1.0;
        QTest::newRow("100") << 100 << QSize(256, 192) << 1.0;
    }
    void scale()
    {
        QFETCH(int, percent);
        QFETCH(QSize, cell);
        QFETCH(double, fontFactor);
        ImageListItemDelegate d;
        QSignalSpy spy(&d, &ImageListItemDelegate::cellSizeChanged);
        d.setScale(percent);
        QCOMPARE(d.cellSize(), cell);
        QCOMPARE(spy.count(), 1);
        const QFont app = QApplication::font();
        // A font set in pixels reports a point size of -1, so the check is left out then. The
        // product is cut down, not rounded: 10 points at 0.75 give 7.
        if (app.pointSize() > 0)
            QCOMPARE(d.captionFont().pointSize(), qMax(2, int(app.pointSize() * fontFactor)));
    }

    void sizeHint_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("spacing");
        QTest::addColumn<QSize>("expected");
        // Four columns need five gaps of 8: (1000 - 40) / 4 = 240, and three quarters of that is
        // the height, 180.
        QTest::newRow("four columns") << 1000 << false << true << QSize(240, 180);
        // Only one column fits, with a gap on either side: 200 - 16 = 184, and 184 x 3 / 4 = 138.
        QTest::newRow("narrow view") << 200 << false << true << QSize(184, 138);
        // Without gaps five columns share the width: 1024 / 5 is cut down to 204, and 204 x 3 / 4
        // = 153.
        QTest::newRow("no spacing") << 1024 << false << false << QSize(204, 153);
        // The frame leaves the width alone and adds one pixel to the height.
        QTest::newRow("frame") << 1000 << true << true << QSize(240, 181);
    }
    void sizeHint()
    {
        QFETCH(int, viewWidth);
        QFETCH(bool, frame);
        QFETCH(bool, spacing);
        QFETCH(QSize, expected);
        ImageListItemDelegate d;
        StyleResource::IconStyle style;
        style.frame = frame;
        style.spacing = spacing;
        d.setIconStyle(style);
        d.setViewWidth(viewWidth);
        // An empty option and an invalid index are enough, because the hint follows from the
        // delegate's own style and width and not from the item.
        QCOMPARE(d.sizeHint(QStyleOptionViewItem(), QModelIndex()), expected);
    }

    void filenameAddsTextBlock()
    {
        ImageListItemDelegate d;
        d.setViewWidth(1000);
        StyleResource::IconStyle style;
        style.filename = true;
        d.setIconStyle(style);
        // 180 is the picture height for this width; the text block is added below it and takes
        // nothing from the picture.
        QCOMPARE(d.sizeHint(QStyleOptionViewItem(), QModelIndex()).height(), 180 + d.textBlockHeight());
    }

    // A name wider than its cell fills the first line and goes on, shortened in the middle, on a
    // second; nothing of it spills into the gap beside the cell.
    void longNameIsElided()
    {
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setUniformItemSizes(true);
        view.setSpacing(8);
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(1010, 420);
        auto* delegate = new ImageListItemDelegate(&view);
        StyleResource::IconStyle style;
        style.filename = true;
        // The text block changes the size hint, so the style is set before the view lays out its
        // cells.
        delegate->setIconStyle(style);
        QImage thumb(256, 192, QImage::Format_RGB32);
        thumb.fill(QColor(40, 160, 90));
        // The second, short name is there for its cell: the space between the two cells is where
        // an overlong first name would spill.
        const QList<FileItem> items{item(QStringLiteral("harbour_at_dawn_with_the_fishing_boats_coming_home_"
                                                        "after_the_long_night_at_sea_2024_03_01.jpg"),
                                         0, 0),
                                    item(QStringLiteral("b.jpg"), 0, 0)};
        view.setModel(itemModel(items, {thumb, thumb}, &view));
        view.setItemDelegate(delegate);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        delegate->setViewWidth(1000);
        view.doItemsLayout();
        const QRect first = view.visualRect(view.model()->index(0, 0));
        const QRect second = view.visualRect(view.model()->index(1, 0));
        // There must be at least one pixel between the cells, or the last check would look at
        // nothing and pass.
        QVERIFY(second.left() > first.right() + 1);
        const QImage shot = view.grab().toImage();
        const int block = delegate->textBlockHeight();
        // The text block is the bottom part of the cell, so it starts at bottom() + 1 - block.
        // Four pixels are taken off each side to keep the block's edges out of the count.
        const QRect text(first.left() + 4, first.bottom() + 1 - block + 4, first.width() - 8, block - 8);
        const QRgb ground = shot.pixel(text.left(), text.top()); // the bare view under the name
        // Counts the pixel rows of an area that hold ink. One dark pixel is enough for a row, so
        // the result tells whether text is there and not how much.
        auto inkRows = [&](int top, int bottom, int left, int right) {
            int rows = 0;
            for (int y = top; y <= bottom; ++y) {
                for (int x = left; x <= right; ++x) {
                    // A pixel counts as ink when it is over 60 grey levels darker than the ground,
                    // so faint smoothing at the edges of letters is passed over.
                    if (qGray(shot.pixel(x, y)) < qGray(ground) - 60) {
                        ++rows;
                        break;
                    }
                }
            }
            return rows;
        };
        // Two lines share the block, so ink in the upper half proves the first and ink in the
        // lower half the second.
        const int middle = text.top() + text.height() / 2;
        QVERIFY2(inkRows(text.top(), middle - 1, text.left(), text.right()) > 0, "no first line");
        QVERIFY2(inkRows(middle, text.bottom(), text.left(), text.right()) > 0, "no second line");
        // The gap between the two cells stays bare.
        QCOMPARE(inkRows(first.top(), first.bottom(), first.right() + 1, second.left() - 1), 0);
    }

    void tiltIsStable()
    {
        const QStringList names = {"a.jpg", "IMG_0001.JPG", "x", "photo-2024.png", QString::fromUtf8("été.jpg")};
        for (const QString& n : names) {
            const int a = ImageListItemDelegate::tiltAngle(n);
            // The angle depends on the name alone, so a cell does not change its tilt from one
            // painting to the next.
            QCOMPARE(ImageListItemDelegate::tiltAngle(n), a);
            // The ranges leave out -1, 0 and 1: each of these names gets a visible tilt, to one
            // side or the other.
            QVERIFY((a >= 2 && a <= 6) || (a >= -7 && a <= -2));
        }
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds.
        QTest::newRow("hours") << qint64(3725000) << "01:02:05";
        // 65 seconds are 1 minute and 5 seconds; below an hour the hour part is left out.
        QTest::newRow("minutes") << qint64(65000) << "01:05";
        // A duration of zero gives an empty text, not 00:00.
        QTest::newRow("none") << qint64(0) << "";
    }
    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(ImageListItemDelegate::durationText(ms), text);
    }

    void infoLineFits()
    {
        ImageListItemDelegate d;
        const FileItem i = item("a.jpg", 0, 0);
        // In 60 pixels only the dimensions find room; what does not fit is left out.
        QCOMPARE(d.infoLine(i, 60), QStringLiteral("640x480"));
        // Given room enough, the parts are joined by three spaces and end with the modification
        // date that item() sets, written with colons.
        const QString wide = d.infoLine(i, 2000);
        QVERIFY(wide.startsWith("640x480   "));
        QVERIFY(wide.endsWith("2024:03:01"));
    }

    void menuHit()
    {
        QStandardItemModel model;
        QList<FileItem> items;
        FileItem gif = item("anim.gif", 0, 0);
        // Kind 3 with more than one image is an animated GIF; the copies below differ in just the
        // image count and then the position.
        gif.kind = 3;
        gif.imageCount = 2;
        FileItem still = gif;
        still.imageCount = 1;
        FileItem located = still;
        located.gps = 1;
        // The model is made without a parent, so the scoped pointer has to delete it.
        QScopedPointer<QStandardItemModel> m(itemModel({gif, still, located}, {}, nullptr));
        ImageListItemDelegate d;
        const QRect cell(0, 0, 240, 180);
        QRect hit;
        QVERIFY(d.menuAt(m->index(0, 0), cell, QPoint(230, 5), &hit).isEmpty()); // badges hidden
        d.setBadgesVisible(true);
        // The cell is 240 wide, so (230, 5) lies in its top right corner, where the badge is. The
        // rectangle handed back must hold the point that was hit.
        QCOMPARE(d.menuAt(m->index(0, 0), cell, QPoint(230, 5), &hit), QStringLiteral("play"));
        QVERIFY(hit.contains(QPoint(230, 5)));
        // With a single image there is nothing to play, so the same spot opens no menu.
        QVERIFY(d.menuAt(m->index(1, 0), cell, QPoint(230, 5), &hit).isEmpty());
        QCOMPARE(d.menuAt(m->index(2, 0), cell, QPoint(230, 5), &hit), QStringLiteral("gps"));
        // The located item does have a menu, but (10, 100) is off the badge, so the answer is
        // empty.
        QVERIFY(d.menuAt(m->index(2, 0), cell, QPoint(10, 100), &hit).isEmpty());
    }

    // Which cell shows which badge, for items as the model records them.
    void badgeChoice_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("imageCount");
        QTest::addColumn<int>("gps");
        QTest::addColumn<bool>("gpsbadge");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("hovered");
        QTest::newRow("video") << 2 << 0 << 1 << 0 << false << "viewer_badge_video_nor.png" << "viewer_badge_video_hov.png";
        // The video badge wins over the position, even with the gps badge switched on and under
        // the mouse.
        QTest::newRow("located video") << 2 << 0 << 1 << 1 << true << "viewer_badge_video_nor.png"
                                       << "viewer_badge_video_hov.png";
        QTest::newRow("audio") << 3 << 0 << 1 << 0 << false << "viewer_badge_audio_nor.png" << "viewer_badge_audio_hov.png";
        // The image count decides: two images get the badge, while the same kind with one image
        // gets none in the next row.
        QTest::newRow("animated gif") << 0 << 3 << 2 << 0 << false << "viewer_badge_gif_nor.png" << "viewer_badge_gif_hov.png";
        QTest::newRow("still gif") << 0 << 3 << 1 << 0 << false << "" << "";
        QTest::newRow("project") << 0 << 7 << 1 << 0 << false << "viewer_badge_project_nor.png"
                                 << "viewer_badge_project_nor.png";
        // A project keeps its own badge at rest, but a position takes over when hovered. Without a
        // position the same project picture serves for both states.
        QTest::newRow("located project") << 0 << 7 << 1 << 1 << false << "viewer_badge_project_nor.png"
                                         << "viewer_badge_gps_hov.png";
        // With gpsbadge off a position shows only under the mouse; the next row turns it on and
        // gets a badge at rest too.
        QTest::newRow("located jpeg") << 0 << 1 << 1 << 1 << false << "" << "viewer_badge_gps_hov.png";
        QTest::newRow("located jpeg, gps flag") << 0 << 1 << 1 << 1 << true << "viewer_badge_gps_nor.png"
                                                << "viewer_badge_gps_hov.png";
        QTest::newRow("located raw") << 1 << 0 << 1 << 1 << false << "" << "viewer_badge_gps_hov.png";
        // gpsbadge alone puts nothing on a picture that has no position.
        QTest::newRow("plain jpeg") << 0 << 1 << 1 << 0 << true << "" << "";
    }
    void badgeChoice()
    {
        QFETCH(int, fileType);
        QFETCH(int, kind);
        QFETCH(int, imageCount);
        QFETCH(int, gps);
        QFETCH(bool, gpsbadge);
        QFETCH(QString, normal);
        QFETCH(QString, hovered);
        FileItem i = item("x", 0, 0, fileType);
        i.kind = kind;
        i.imageCount = imageCount;
        i.gps = gps;
        ImageListItemDelegate d;
        StyleResource::IconStyle style;
        style.gpsbadge = gpsbadge;
        d.setIconStyle(style);
        // Badges are hidden until setBadgesVisible(true), whatever the item is, so a delegate that
        // skips that call shows none.
        QVERIFY(d.badgeName(i, false).isEmpty()); // badges hidden
        d.setBadgesVisible(true);
        QCOMPARE(d.badgeName(i, false), normal);
        QCOMPARE(d.badgeName(i, true), hovered);
    }

    // Real files listed by the model: the badge each gets and the menu its badge opens.
    void badgesOfListedFiles()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        QStringList expected; // name, normal badge, hovered badge, menu id
        // Adds four strings for each file to one flat list, which the checks below walk in steps
        // of four.
        auto expect = [&expected](const QString& name, const QString& normal, const QString& hovered, const QString& menu) {
            expected << name << normal << hovered << menu;
        };
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);

        QVERIFY(picture.save(folder + "/plain.jpg", "JPEG"));
        expect("plain.jpg", "", "", "");
        QVERIFY(picture.save(folder + "/located.jpg", "JPEG"));
        IMG::Exif exif;
        // The position is added to a picture already on disk: its metadata is loaded, changed and
        // saved back into the same file.
        exif.load(folder + "/located.jpg");
        exif.setPosition(35.25f, 139.5f);
        QVERIFY(exif.save(folder + "/located.jpg"));
        expect("located.jpg", "", "viewer_badge_gps_hov.png", "gps");

        QImage second = picture;
        second.fill(Qt::yellow);
        QFile animated(folder + "/animated.gif");
        QVERIFY(animated.open(QIODevice::WriteOnly));
        QVERIFY(IMG::writeAnimatedGif({picture, second}, {100, 100}, &animated));
        // Closing writes out what is still buffered, so the model finds a complete file when it
        // lists the folder.
        animated.close();
        expect("animated.gif", "viewer_badge_gif_nor.png", "viewer_badge_gif_hov.png", "play");
        QFile still(folder + "/still.gif");
        QVERIFY(still.open(QIODevice::WriteOnly));
        QVERIFY(IMG::writeGif(picture, false, &still));
        still.close();
        expect("still.gif", "", "", "");

        // One second of silence as 8 kHz 8-bit PCM.
        QByteArray wav;
        {
            QDataStream out(&wav, QIODevice::WriteOnly);
            // QDataStream writes big-endian unless told otherwise, while the numbers in a WAV
            // header are little-endian.
            out.setByteOrder(QDataStream::LittleEndian);
            const quint32 samples = 8000;
            // writeRawData() puts out just the four letters; streaming a byte array with << would
            // add a length in front.
            out.writeRawData("RIFF", 4);
            // The RIFF size covers everything after itself: 4 for WAVE, 24 for the format chunk, 8
            // for the data header, 36 in all, plus one byte per sample.
            out << quint32(36 + samples);
            out.writeRawData("WAVEfmt ", 8);
            // A format chunk of 16 bytes: PCM, one channel, 8000 samples and 8000 bytes a second,
            // 1 byte per sample frame, 8 bits.
            out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1) << quint16(8);
            out.writeRawData("data", 4);
            out << samples;
            // Eight-bit WAV samples are unsigned with 0x80 in the middle, so this is silence;
            // zeros would be the lowest level.
            out.writeRawData(QByteArray(int(samples), char(0x80)).constData(), int(samples));
        }
        QFile sound(folder + "/sound.wav");
        QVERIFY(sound.open(QIODevice::WriteOnly));
        QCOMPARE(sound.write(wav), qint64(wav.size()));
        sound.close();
        expect("sound.wav", "viewer_badge_audio_nor.png", "viewer_badge_audio_hov.png", "play");

        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        // Where ffmpeg is not installed the video is left out of both the folder and the expected
        // list, so the other files are still checked.
        if (!ffmpeg.isEmpty()) {
            QProcess process;
            process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=blue:s=64x48:r=2:d=1", "-c:v", "mpeg4",
                                   folder + "/clip.mp4"});
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
            expect("clip.mp4", "viewer_badge_video_nor.png", "viewer_badge_video_hov.png", "play");
        }

        ImageFileModel model;
        // Set before the path, so that sound and video files are taken into the listing besides
        // pictures.
        model.setFileTypes(true, true, true);
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.setPath(FS::PathInfo::fromPath(folder));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
        // Four strings stand for one file: the five files made without ffmpeg give 20 strings and
        // so 5 rows.
        QCOMPARE(model.rowCount(), expected.size() / 4);

        ImageListItemDelegate d;
        d.setBadgesVisible(true);
        const QRect cell(0, 0, 240, 180);
        // right() of the 240 wide cell is 239, so the point is (227, 12), inside the badge in the
        // top right corner.
        const QPoint onBadge(cell.right() - 12, cell.top() + 12);
        for (int k = 0; k < expected.size(); k += 4) {
            const QString name = expected.at(k);
            const QModelIndex index = model.indexOfFile(folder + "/" + name);
            QVERIFY2(index.isValid(), qPrintable(name));
            const FileItem listed = index.data(ImageFileModel::FileItemRole).value<FileItem>();
            // The file name goes out as the message, since every file runs through the same checks
            // and a failure has to say which one it was.
            QVERIFY2(d.badgeName(listed, false) == expected.at(k + 1), qPrintable(name));
            QVERIFY2(d.badgeName(listed, true) == expected.at(k + 2), qPrintable(name));
            QRect menuRect;
            QVERIFY2(d.menuAt(index, cell, onBadge, &menuRect) == expected.at(k + 3), qPrintable(name));
            // The rectangle is looked at only when a menu is expected, because a miss promises
            // nothing about it.
            if (!expected.at(k + 3).isEmpty())
                QVERIFY(menuRect.contains(onBadge));
        }
    }

    // The flashed cell's content slides up from the bottom of its cell.
    void flashShiftsTheCell_data()
    {
        QTest::addColumn<double>("flash");
        QTest::addColumn<bool>("upperShowsThumbnail");
        QTest::addColumn<bool>("lowerShowsThumbnail");
        // At 0 the content is still wholly below its cell, so neither sample point shows the
        // thumbnail.
        QTest::newRow("start") << 0.0 << false << false;
        // Half way the content starts at the middle of the cell: the point at a quarter of the
        // height is bare, the one at three quarters is covered.
        QTest::newRow("half way") << 0.5 << false << true;
        QTest::newRow("end") << 1.0 << true << true;
    }
    void flashShiftsTheCell()
    {
        QFETCH(double, flash);
        QFETCH(bool, upperShowsThumbnail);
        QFETCH(bool, lowerShowsThumbnail);
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setSpacing(8);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(600, 300);
        auto* delegate = new ImageListItemDelegate(&view);
        delegate->setViewWidth(590);
        QImage thumb(256, 192, QImage::Format_RGB32);
        const QColor colour = QColor::fromHsv(120, 200, 220);
        thumb.fill(colour);
        // Both cells get the same colour, so the unflashed one shows what an unmoved cell looks
        // like at the same height.
        view.setModel(itemModel({item("a.jpg", 0, 0), item("b.jpg", 0, 0)}, {thumb, thumb}, &view));
        view.setItemDelegate(delegate);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        delegate->setFlashRow(1);
        delegate->setFlash(flash);
        view.doItemsLayout();
        const QImage shot = view.grab().toImage();
        const QRect other = view.visualRect(view.model()->index(0, 0));
        const QRect flashed = view.visualRect(view.model()->index(1, 0));
        // One point in each half of the cell is enough to tell the three stages apart.
        const int upper = flashed.top() + flashed.height() / 4, lower = flashed.top() + flashed.height() * 3 / 4;
        QCOMPARE(shot.pixel(flashed.center().x(), upper) == colour.rgb(), upperShowsThumbnail);
        QCOMPARE(shot.pixel(flashed.center().x(), lower) == colour.rgb(), lowerShowsThumbnail);
        // Other rows are not moved.
        QCOMPARE(shot.pixel(other.center().x(), other.top() + other.height() / 4), colour.rgb());
    }

    void paintsCells()
    {
        QRect first, second;
        QSize hint;
        const QImage shot = screenshot(&first, &second, &hint);
        // The rectangle the view gives a cell must equal the delegate's hint, or the columns would
        // not fill the row.
        QCOMPARE(first.size(), hint);
        QCOMPARE(second.size(), hint);
        QCOMPARE(second.left() - first.right() - 1, 8);
        QCOMPARE(second.top(), first.top());
        QCOMPARE(first.left(), 8);
        // Four columns and five gaps fill the 1000-pixel row: 8 + 4 x (240 + 8).
        QCOMPARE(hint, QSize(240, 180));
        // The first cell shows its thumbnail at the centre.
        QCOMPARE(QColor(shot.pixel(first.center())).name(), QColor::fromHsv(0, 200, 220).name());
        // The selected second cell has its selection frame on the edge.
        const QColor edge = shot.pixelColor(second.left() + 2, second.center().y());
        // The colour is compared with a margin, blue within 60 of 215 and little red, because
        // painting may blend the frame with what lies under it.
        QVERIFY2(qAbs(edge.blue() - 0xd7) < 60 && edge.red() < 140, qPrintable(edge.name()));
        // Stars of the cell rated 1 at the bottom left: a warm, non-thumbnail colour.
        const QRect third = first.translated(2 * (second.left() - first.left()), 0);
        bool star = false;
        for (int x = third.left() + 2; x < third.left() + 40 && !star; ++x) {
            for (int y = third.bottom() - 20; y < third.bottom() - 1 && !star; ++y) {
                const QColor c = shot.pixelColor(x, y);
                // The thumbnails are filled with an HSV value of 220, so no channel of theirs
                // exceeds that; red above 230 must come from something painted over them.
                star = c.red() > 230 && c.green() > 150 && c.blue() < 110;
            }
        }
        QVERIFY(star);
        // The variable is set by the test below in the process it starts, and its value is the
        // path the picture is saved to.
        const QString out = qEnvironmentVariable("DMX_SCREENSHOT_OUT");
        if (!out.isEmpty())
            QVERIFY(shot.save(out));
    }

    void screenshotUnderXvfb()
    {
        // The child process carries this variable, so it can never start a further child.
        if (!qEnvironmentVariableIsEmpty("DMX_SCREENSHOT_OUT"))
            QSKIP("running inside the screenshot process");
        const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
        DMX_REQUIRE_XVFB();
        QTemporaryDir dir;
        const QString out = dir.filePath("grid.png");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the child uses the xcb platform; the environment is a copy, and the running test
        // keeps its own platform.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DMX_SCREENSHOT_OUT", out);
        process.setProcessEnvironment(env);
        // Starts this same program with the name of one test, so only the grid is painted there.
        // -a lets xvfb-run look for a free display number.
        process.start(xvfb, {"-a", QCoreApplication::applicationFilePath(), "paintsCells"});
        QVERIFY(process.waitForFinished(60000));
        // The child's own test output becomes the message, so a failure inside it can be read
        // here.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
        const QImage shot(out);
        QVERIFY(!shot.isNull());
        // 1010 is the width screenshot() gives its view, so the grab has one image pixel for each
        // widget pixel.
        QCOMPARE(shot.width(), 1010);
    }

    void styleText()
    {
        // The text holds one case per rule: a line before the first section is dropped, a section
        // with nothing but a comment is left out, and a header without its closing bracket still
        // opens a section. That leaves a, b and c.
        const auto sections = StyleResource::parseStyleText(
            "orphan=1\n[a]\ncolor=#ff0000\n[empty]\n# note\n[b]\ncolor = #00ff00\n[c\nx=1\n");
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections[0].first, QStringLiteral("a"));
        QCOMPARE(sections[1].first, QStringLiteral("b"));
        // Keys are not trimmed: "color = #00ff00" is stored under "color " with the space before
        // the equals sign.
        QVERIFY(sections[1].second.contains("color "));
        QCOMPARE(sections[2].first, QStringLiteral("c"));
        const StyleResource::BackgroundStyle b(sections[1].first, sections[1].second);
        // The key with the trailing space is not taken for color, so the style keeps its default,
        // black.
        QCOMPARE(b.color, QColor("#000000"));
        const StyleResource::BackgroundStyle a(sections[0].first, sections[0].second);
        QCOMPARE(a.color, QColor("#ff0000"));
        // The section sets only color; the hover background comes from the style's defaults.
        QCOMPARE(a.hoverBackgroundColor, QColor(255, 255, 255, 196));
    }

    void colors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("rgba") << "rgba(255, 255, 255, 196)" << QColor(255, 255, 255, 196);
        // Spaces after the commas are optional.
        QTest::newRow("rgba tight") << "rgba(1,2,3,4)" << QColor(1, 2, 3, 4);
        QTest::newRow("hex") << "#c0c0c0" << QColor(192, 192, 192);
        QTest::newRow("name") << "red" << QColor(Qt::red);
        // Unreadable text gives an invalid QColor, which a caller can tell from black with
        // isValid().
        QTest::newRow("bad") << "nonsense" << QColor();
    }
    void colors()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(StyleResource::parseColor(text), color);
    }

    void iconStyleMap()
    {
        QVariantMap m;
        // Only one key is given, so the checks below show the defaults: spacing and numbering are
        // on, the other four off.
        m["fill"] = true;
        const StyleResource::IconStyle s(m);
        QVERIFY(s.fill && s.spacing && s.numbering);
        QVERIFY(!s.frame && !s.rotate && !s.filename && !s.gpsbadge);
        // toMap() writes all seven settings, the defaults included, and not just the one that was
        // passed in.
        QCOMPARE(s.toMap().size(), 7);
    }

    void stylesFromResource()
    {
        const QList<StyleResource::BackgroundStyle> styles = StyleResource::backgroundStyles();
        // The checks below need a second style to tell a stored choice from the fallback.
        QVERIFY(styles.size() >= 2);
        // An unknown name falls back to the first style instead of giving an empty one.
        QCOMPARE(StyleResource::BackgroundStyle("no such").name, styles.first().name);
        QVariantMap map;
        // The map keeps one style name per theme. A choice stored for another theme must not be
        // used for the current one, so the first style is expected next.
        map["othertheme"] = styles.at(1).name;
        QCOMPARE(StyleResource::backgroundStyleFromMap("gridBackgroundStyle", map).name, styles.first().name);
        map = StyleResource::backgroundStyleToMap(styles.at(1).name, map);
        // Storing the choice adds an entry for the current theme and leaves the other theme's
        // entry in place.
        QCOMPARE(map.size(), 2);
        QCOMPARE(StyleResource::backgroundStyleFromMap("gridBackgroundStyle", map).name, styles.at(1).name);
    }

    void picker()
    {
        BackgroundStyleWidget w;
        const QList<StyleResource::BackgroundStyle> styles = StyleResource::backgroundStyles();
        // There is one button for each style, in the order of the list, so a position in one
        // serves for the other.
        QCOMPARE(w.buttonGroup()->buttons().size(), styles.size());
        QVERIFY(w.buttonGroup()->buttons().first()->isChecked());
        QSignalSpy spy(&w, &BackgroundStyleWidget::backgroundStyleChanged);
        w.setCurrentStyle(styles.last().name);
        // Setting the style from code moves the checked button without a signal; only a click
        // below announces a change, so a caller can restore a stored choice without setting off
        // its own handler.
        QCOMPARE(spy.count(), 0);
        QVERIFY(w.buttonGroup()->buttons().last()->isChecked());
        w.buttonGroup()->buttons().at(1)->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<StyleResource::BackgroundStyle>().name, styles.at(1).name);
    }
};

// The tests show widgets, so they need the QApplication this main sets up.
QTEST_MAIN(TestImageListItemDelegate)
#include "tst_imagelistitemdelegate.moc"
