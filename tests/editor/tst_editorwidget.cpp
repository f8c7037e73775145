#include "area/EditorArea.h"
#include "core/HistoryManager.h"
#include "document/EditorDocument.h"
#include "page/EditorWidget.h"
#include "project/ProjectWriter.h"

#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

QImage picture(QRgb colour, int w = 12, int h = 8)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Presses button on the next message box; text receives what it said.
void answerMessageBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
    timer->start();
}

void modify(EditorWidget& page)
{
    EditorDocument* document = page.document();
    const QImage image = picture(0xff0000ff, document->document().image().width(), document->document().image().height());
    document->replaceImage(image, 1);
    page.area()->historyManager()->add(document, ActionProperty("blue", {}), image, 3000, true,
                                       document->currentState(), 0);
}

QString writeProject(const QString& path, const QStringList& list, int version = 1)
{
    ProjectWriter writer;
    writer.addImage("0.png", picture(0xff112233));
    writer.addImage("1.png", picture(0xff445566));
    writer.addJson("dmxproject.json", {{"version", version}, {"imageList", list}});
    QString error;
    writer.writeFile(path, &error);
    return error;
}

} // namespace

class TestEditorWidget : public QObject {
    Q_OBJECT
private slots:
    void loadsImageFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        picture(0xff336699).save(path, "png");
        EditorWidget page;
        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
        QCOMPARE(page.document()->fileName(), QStringLiteral("p.png"));
        QCOMPARE(page.document()->folder(), dir.path());
        QVERIFY(!page.isWaiting());
    }

    void projectSuffixIgnoresCase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("P.DMXPRJ");
        QVERIFY(writeProject(path, {"0.png", "1.png"}).isEmpty());
        EditorWidget page;
        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!page.document()->document().isNull(), 10000);
        QCOMPARE(page.area()->historyManager()->count(), 2);
        QCOMPARE(page.document()->document().image().pixel(0, 0), 0xff445566u);
    }

    void badProjectsReportAndOpenNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("not a zip") << QByteArray("plain text, no archive") << "(Code: #1.0.";
        QTest::newRow("version 2") << QByteArray() << "";
    }
    void badProjectsReportAndOpenNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorPart);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.dmxprj");
        if (bytes.isEmpty()) {
            writeProject(path, {"0.png"}, 2);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        EditorWidget page;
        QString said;
        answerMessageBox(QMessageBox::Ok, &said);
        page.loadImage(path);
        QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 10000);
        QVERIFY(said.startsWith(QCoreApplication::translate("EditorWidget", "msg/failedtoload")));
        QVERIFY(said.contains(errorPart));
        QVERIFY(page.document()->document().isNull());
    }

    void saveQuestion_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no drops the changes") << int(QMessageBox::No) << true;
        QTest::newRow("cancel keeps the document") << int(QMessageBox::Cancel) << false;
    }
    void saveQuestion()
    {
        QFETCH(int, button);
        QFETCH(bool, allowed);
        EditorWidget page;
        page.document()->openImage(QString(), "noname.png", IMG::Image(picture(0xff000000)));
        QVERIFY(page.confirmSave(false, nullptr)); // nothing changed: no question
        modify(page);
        QSignalSpy tab(&page, &CommWidget::tabRequested);
        answerMessageBox(QMessageBox::StandardButton(button));
        QCOMPARE(page.confirmQuit(nullptr), allowed);
        QCOMPARE(tab.count(), 1);
        QCOMPARE(tab.at(0).at(0).toString(), QStringLiteral("editor"));
    }

    void dropsAndPastes()
    {
        QTemporaryDir dir;
        EditorWidget page;
        QMimeData macro;
        macro.setUrls({QUrl::fromLocalFile(dir.filePath("m.dmxmcr"))});
        page.processMimeData(macro);
        QVERIFY(page.document()->document().isNull());

        QMimeData image;
        image.setImageData(picture(0xff777777));
        page.processMimeData(image);
        QVERIFY(!page.document()->document().isNull());
        QCOMPARE(page.document()->fileName(), QStringLiteral("noname.png"));
        QVERIFY(page.document()->folder().isEmpty());

        // With unsaved changes a cancelled question keeps the document.
        modify(page);
        answerMessageBox(QMessageBox::Cancel);
        QMimeData other;
        other.setImageData(picture(0xff888888));
        page.processMimeData(other, "open");
        QCOMPARE(page.document()->document().image().pixel(0, 0), 0xff0000ffu);
    }

    void macros()
    {
        QTemporaryDir dir;
        EditorWidget page;
        QVERIFY(!page.loadMacro(dir.filePath("x.png")));
        const QString path = dir.filePath("m.DMXMCR");
        ProjectWriter writer;
        writer.addJson("dmxmacro.json", {{"version", 1}, {"filter", QVariantList{QVariantMap{{"action", "blur"}}}}});
        QString error;
        QVERIFY(writer.writeFile(path, &error));
        QSignalSpy info(&page, &EditorWidget::macroInfo);
        QVERIFY(page.loadMacro(path));
        QVERIFY(info.wait(5000));
        QCOMPARE(info.at(0).at(0).toMap().value("filter").toList().size(), 1);
    }

    void failedExtensionSaveIsNotMarkedSaved()
    {
        QTemporaryDir dir;
        EditorWidget page;
        page.setExtensionMode(true);
        // The target's folder is gone by the time the window closes.
        page.document()->openImage(dir.filePath("gone"), "e.dmxext", IMG::Image(picture(0xff000000)));
        modify(page);
        QString said;
        answerMessageBox(QMessageBox::Ok, &said);
        QVERIFY(!page.document()->saveOnExtensionClose());
        QVERIFY(!said.isEmpty());
        QVERIFY(page.document()->isModified());

        const QString source = dir.filePath("f.dmxext");
        QFile(source).open(QIODevice::WriteOnly);
        page.document()->openImage(dir.path(), "f.dmxext", IMG::Image(picture(0xff000000)));
        QVERIFY(page.document()->saveOnExtensionClose()); // unchanged: nothing written
        QVERIFY(QFile::exists(source));
        QVERIFY(!QFile::exists(source + ".jpg"));
        modify(page);
        QVERIFY(page.document()->saveOnExtensionClose());
        QVERIFY(!page.document()->isModified());
        QVERIFY(QFile::exists(source + ".jpg"));
        QVERIFY(!QFile::exists(source));
    }
};

QTEST_MAIN(TestEditorWidget)
#include "tst_editorwidget.moc"
