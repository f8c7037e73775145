#include "TestSupport.h"
#include "explorer/BackgroundStyleWidget.h"
#include "explorer/ImageListItemDelegate.h"
#include "explorer/StyleResource.h"
#include "files/ImageFileModel.h"
#include "shell/Resources.h"

#include <QButtonGroup>
#include <QListView>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

// The thumbnail cell painter and the background and icon styles, on real widgets.
class TestImageListItemDelegate : public QObject {
    Q_OBJECT
private:
    static QStandardItemModel* itemModel(const QList<FileItem>& items, const QList<QImage>& thumbs, QObject* parent)
    {
        auto* model = new QStandardItemModel(parent);
        for (int i = 0; i < items.size(); ++i) {
            auto* row = new QStandardItem(items[i].fileName);
            row->setData(QVariant::fromValue(items[i]), ImageFileModel::FileItemRole);
            row->setData(thumbs.value(i), ImageFileModel::ThumbnailRole);
            row->setData(thumbs.value(i), ImageFileModel::CachedThumbnailRole);
            model->appendRow(row);
        }
        return model;
    }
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
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // QListView wraps a row that ends exactly at its edge; the delegate is given 1000.
        view.resize(1010, 420);
        auto* delegate = new ImageListItemDelegate(&view);
        QList<FileItem> items;
        QList<QImage> thumbs;
        for (int i = 0; i < 6; ++i) {
            items << item(QStringLiteral("picture%1.jpg").arg(i + 1), i % 6, i % 3);
            QImage t(256, 192, QImage::Format_RGB32);
            t.fill(QColor::fromHsv(i * 50, 200, 220));
            thumbs << t;
        }
        items[5] = item("broken.jpg", 0, 0, 0, 2);
        thumbs[5] = QImage();
        view.setModel(itemModel(items, thumbs, &view));
        view.setItemDelegate(delegate);
        view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
        view.show();
        QTest::qWaitForWindowExposed(&view);
        delegate->setViewWidth(1000);
        view.doItemsLayout();
        *hint = delegate->sizeHint(QStyleOptionViewItem(), view.model()->index(0, 0));
        *firstCell = view.visualRect(view.model()->index(0, 0));
        *secondCell = view.visualRect(view.model()->index(1, 0));
        const QRect fourth = view.visualRect(view.model()->index(3, 0));
        if (fourth.top() != firstCell->top() || fourth.right() != 8 + 4 * 248 - 8 - 1)
            *secondCell = QRect(); // not four columns filling the row

        return view.grab().toImage();
    }

private slots:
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
        if (app.pointSize() > 0)
            QCOMPARE(d.captionFont().pointSize(), qMax(2, int(app.pointSize() * fontFactor)));
    }

    void sizeHint_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("spacing");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("four columns") << 1000 << false << true << QSize(240, 180);
        QTest::newRow("narrow view") << 200 << false << true << QSize(184, 138);
        QTest::newRow("no spacing") << 1024 << false << false << QSize(204, 153);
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
        QCOMPARE(d.sizeHint(QStyleOptionViewItem(), QModelIndex()), expected);
    }

    void filenameAddsTextBlock()
    {
        ImageListItemDelegate d;
        d.setViewWidth(1000);
        StyleResource::IconStyle style;
        style.filename = true;
        d.setIconStyle(style);
        QCOMPARE(d.sizeHint(QStyleOptionViewItem(), QModelIndex()).height(), 180 + d.textBlockHeight());
    }

    void tiltIsStable()
    {
        const QStringList names = {"a.jpg", "IMG_0001.JPG", "x", "photo-2024.png", QString::fromUtf8("été.jpg")};
        for (const QString& n : names) {
            const int a = ImageListItemDelegate::tiltAngle(n);
            QCOMPARE(ImageListItemDelegate::tiltAngle(n), a);
            QVERIFY((a >= 2 && a <= 6) || (a >= -7 && a <= -2));
        }
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("hours") << qint64(3725000) << "01:02:05";
        QTest::newRow("minutes") << qint64(65000) << "01:05";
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
        QCOMPARE(d.infoLine(i, 60), QStringLiteral("640x480"));
        const QString wide = d.infoLine(i, 2000);
        QVERIFY(wide.startsWith("640x480   "));
        QVERIFY(wide.endsWith("2024:03:01"));
    }

    void menuHit()
    {
        QStandardItemModel model;
        QList<FileItem> items;
        FileItem gif = item("anim.gif", 0, 0);
        gif.kind = 3;
        gif.imageCount = 2;
        FileItem still = gif;
        still.imageCount = 1;
        FileItem located = still;
        located.gps = 1;
        QScopedPointer<QStandardItemModel> m(itemModel({gif, still, located}, {}, nullptr));
        ImageListItemDelegate d;
        const QRect cell(0, 0, 240, 180);
        QRect hit;
        QVERIFY(d.menuAt(m->index(0, 0), cell, QPoint(230, 5), &hit).isEmpty()); // badges hidden
        d.setBadgesVisible(true);
        QCOMPARE(d.menuAt(m->index(0, 0), cell, QPoint(230, 5), &hit), QStringLiteral("play"));
        QVERIFY(hit.contains(QPoint(230, 5)));
        QVERIFY(d.menuAt(m->index(1, 0), cell, QPoint(230, 5), &hit).isEmpty());
        QCOMPARE(d.menuAt(m->index(2, 0), cell, QPoint(230, 5), &hit), QStringLiteral("gps"));
        QVERIFY(d.menuAt(m->index(2, 0), cell, QPoint(10, 100), &hit).isEmpty());
    }

    void paintsCells()
    {
        QRect first, second;
        QSize hint;
        const QImage shot = screenshot(&first, &second, &hint);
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
        QVERIFY2(qAbs(edge.blue() - 0xd7) < 60 && edge.red() < 140, qPrintable(edge.name()));
        // Stars of the cell rated 1 at the bottom left: a warm, non-thumbnail colour.
        const QRect third = first.translated(2 * (second.left() - first.left()), 0);
        bool star = false;
        for (int x = third.left() + 2; x < third.left() + 40 && !star; ++x) {
            for (int y = third.bottom() - 20; y < third.bottom() - 1 && !star; ++y) {
                const QColor c = shot.pixelColor(x, y);
                star = c.red() > 230 && c.green() > 150 && c.blue() < 110;
            }
        }
        QVERIFY(star);
        const QString out = qEnvironmentVariable("DMX_SCREENSHOT_OUT");
        if (!out.isEmpty())
            QVERIFY(shot.save(out));
    }

    void screenshotUnderXvfb()
    {
        if (!qEnvironmentVariableIsEmpty("DMX_SCREENSHOT_OUT"))
            QSKIP("running inside the screenshot process");
        const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
        if (xvfb.isEmpty())
            QSKIP("xvfb-run is not installed");
        QTemporaryDir dir;
        const QString out = dir.filePath("grid.png");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DMX_SCREENSHOT_OUT", out);
        process.setProcessEnvironment(env);
        process.start(xvfb, {"-a", QCoreApplication::applicationFilePath(), "paintsCells"});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
        const QImage shot(out);
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.width(), 1010);
    }

    void styleText()
    {
        const auto sections = StyleResource::parseStyleText(
            "orphan=1\n[a]\ncolor=#ff0000\n[empty]\n# note\n[b]\ncolor = #00ff00\n[c\nx=1\n");
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections[0].first, QStringLiteral("a"));
        QCOMPARE(sections[1].first, QStringLiteral("b"));
        QVERIFY(sections[1].second.contains("color "));
        QCOMPARE(sections[2].first, QStringLiteral("c"));
        const StyleResource::BackgroundStyle b(sections[1].first, sections[1].second);
        QCOMPARE(b.color, QColor("#000000"));
        const StyleResource::BackgroundStyle a(sections[0].first, sections[0].second);
        QCOMPARE(a.color, QColor("#ff0000"));
        QCOMPARE(a.hoverBackgroundColor, QColor(255, 255, 255, 196));
    }

    void colors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("rgba") << "rgba(255, 255, 255, 196)" << QColor(255, 255, 255, 196);
        QTest::newRow("rgba tight") << "rgba(1,2,3,4)" << QColor(1, 2, 3, 4);
        QTest::newRow("hex") << "#c0c0c0" << QColor(192, 192, 192);
        QTest::newRow("name") << "red" << QColor(Qt::red);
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
        m["fill"] = true;
        const StyleResource::IconStyle s(m);
        QVERIFY(s.fill && s.spacing && s.numbering);
        QVERIFY(!s.frame && !s.rotate && !s.filename && !s.gpsbadge);
        QCOMPARE(s.toMap().size(), 7);
    }

    void stylesFromResource()
    {
        const QList<StyleResource::BackgroundStyle> styles = StyleResource::backgroundStyles();
        QVERIFY(styles.size() >= 2);
        QCOMPARE(StyleResource::BackgroundStyle("no such").name, styles.first().name);
        QVariantMap map;
        map["othertheme"] = styles.at(1).name;
        QCOMPARE(StyleResource::backgroundStyleFromMap("gridBackgroundStyle", map).name, styles.first().name);
        map = StyleResource::backgroundStyleToMap(styles.at(1).name, map);
        QCOMPARE(map.size(), 2);
        QCOMPARE(StyleResource::backgroundStyleFromMap("gridBackgroundStyle", map).name, styles.at(1).name);
    }

    void picker()
    {
        BackgroundStyleWidget w;
        const QList<StyleResource::BackgroundStyle> styles = StyleResource::backgroundStyles();
        QCOMPARE(w.buttonGroup()->buttons().size(), styles.size());
        QVERIFY(w.buttonGroup()->buttons().first()->isChecked());
        QSignalSpy spy(&w, &BackgroundStyleWidget::backgroundStyleChanged);
        w.setCurrentStyle(styles.last().name);
        QCOMPARE(spy.count(), 0);
        QVERIFY(w.buttonGroup()->buttons().last()->isChecked());
        w.buttonGroup()->buttons().at(1)->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<StyleResource::BackgroundStyle>().name, styles.at(1).name);
    }
};

QTEST_MAIN(TestImageListItemDelegate)
#include "tst_imagelistitemdelegate.moc"
