/*
 * Drives the save dialog and the editor page's save keys end to end, writing real files into
 * temporary folders and reading them back. Most cases go through Fixture, which opens a picture in
 * a document, optionally adds a history entry to make it modified, and builds the dialog on it.
 * The key cases use a whole editor page instead and answer the windows that come up through
 * TestSupport. Saves finish in the background, so a test creates its signal spies before the click
 * and then waits on them. Options, the target folder, the JPEG quality and the matte colour are
 * program-wide state, which a test has to set before the dialog is built.
 */
#include "EditorPageFixture.h"
#include "TestSupport.h"
#include "editor/area/EditorArea.h"
#include "editor/shell/bars/EditorBottomFrame.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoColorPopup.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaveDialog.h"
#include "image/save/SaveOptionWidget.h"
#include "editor/project/ProjectReader.h"
#include "common/shell/CoConfigStore.h"
#include "image/save/SaveConfig.h"
#include "common/widgets/CoIconButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The fill stores the value as it is in a premultiplied image, so no colour channel may exceed the
// alpha: 0x80402010 is valid because 0x40, 0x20 and 0x10 are all below 0x80.
QImage picture(QRgb colour)
{
    QImage image(16, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The area is declared first because the document's initialiser takes its address, and members are
// built in order of declaration. The dialog stays null until open() has run.
struct Fixture {
    EditorArea area{nullptr};
    EditorDocument* document = new EditorDocument(&area);
    EditorSaveDialog* dialog = nullptr;

    // An empty folder and name stand for a new image that has no file. Nothing is written here: a
    // test that needs the source on disk saves it itself, before or after choosing the name.
    void open(const QString& folder, const QString& name, const QImage& image, bool modified)
    {
        document->openImage(folder, name, IMG::Image(image));
        // The history entry carries the same picture, so only the modified state changes and the
        // pixels to be saved stay those the test passed in.
        if (modified)
            area.historyManager()->add(document, ActionProperty("x", {}), image, 3000, true, document->currentState(), 0);
        // The dialog is built last, so it starts from the configuration the test has stored by
        // then and from a document that is already in its final state.
        dialog = new EditorSaveDialog(document);
        // The last argument means unchanged, the reverse of the modified parameter: modified =
        // true ends up as false here.
        dialog->setSource(folder, name, document->document(), !document->isModified());
    }
};

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT

    // Presses key on an editor page holding an edited photo.png; file choosers are answered
    // with the name written (when given) and other windows closed. Checks the first window
    // that came up and which file got written.
    void pressSaveKey(const QKeySequence& key, const QString& firstWindow, const QString& written)
    {
        QTemporaryDir dir;
        const QString original = dir.filePath("photo.png");
        // The file on disk is larger than the picture being edited, so a write over it shows.
        QVERIFY(picture(0xff2040c0).scaled(32, 24).save(original));
        // This opens the picture in a page of its own; the document is pointed at photo.png in the
        // temporary folder only once the window is exposed and can take keys.
        EditorPageFixture f(picture(0xff2040c0));
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        f.page.document()->openImage(dir.path(), QStringLiteral("photo.png"), IMG::Image(picture(0xff2040c0)));
        // An edit, so the file is not at its saved state.
        f.history()->add(f.page.document(), ActionProperty("x", {}), picture(0xffc04020), 3000, true,
                         f.page.document()->currentState(), 0);
        // Class names are collected in the order the windows appear, so the first entry tells
        // which window the key opened even if others follow.
        QStringList windows;
        auto answering = TestSupport::answerModals([&](QWidget* w) {
            windows << QString::fromLatin1(w->metaObject()->className());
            if (auto* files = qobject_cast<QFileDialog*>(w)) {
                // Rejecting the chooser ends the command without a file, which suits the rows that
                // expect none.
                if (written.isEmpty())
                    files->reject();
                else
                    TestSupport::acceptFileDialog(files, dir.filePath(written));
            } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->reject();
            }
            return true;
        });
        const QDateTime before = QFileInfo(original).lastModified();
        QTest::qWait(20);
        QCOMPARE(key.count(), 1);
        // A key sequence entry holds key and modifiers in one integer, while keyClick wants them
        // apart. For Ctrl+S the mask splits Qt::CTRL | Qt::Key_S into Qt::ControlModifier and
        // Qt::Key_S.
        const int combined = key[0];
        QTest::keyClick(&f.page, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        // Existence alone proves nothing for photo.png, which is there from the start; the history
        // reaching its saved state is what shows that the save is complete. Without a file to
        // expect, the first window is the only thing to wait for.
        if (!written.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath(written)) && f.history()->isSaved(), 5000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!windows.isEmpty(), 5000);
        // value(0) gives an empty string when no window came up, which is what the row for writing
        // over the file without a window expects.
        QCOMPARE(windows.value(0), firstWindow);
        // Only the file of the command is written: the photo keeps its size unless it is the one.
        QCOMPARE(QImage(original).size(), written == QLatin1String("photo.png") ? QSize(16, 12) : QSize(32, 24));
        if (written == QLatin1String("renamed.png")) {
            // After Save As the document goes on under the new name, so a later plain save would
            // go to renamed.png.
            QCOMPARE(f.page.document()->fileName(), QStringLiteral("renamed.png"));
        } else if (written == QLatin1String("renamed.dmxprj")) {
            // Reading the archive back and finding its main entry shows that a project was
            // written, not just an image under a project's name.
            ProjectReader reader;
            QString error;
            QVERIFY2(reader.readFile(dir.filePath(written), &error), qPrintable(error));
            QVERIFY(reader.contains("dmxproject.json"));
        } else if (written == QLatin1String("photo.png")) {
            QVERIFY(QFileInfo(original).lastModified() >= before);
        }
        // One file means only the original is there, two means the original plus the new one. A
        // backup copy beside them would break the count, which is why init() turns backups off.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), written.isEmpty() || written == QLatin1String("photo.png") ? 1 : 2);
        // No save dialog is left behind, shown or hidden.
        QTRY_VERIFY(f.page.findChildren<EditorSaveDialog*>().isEmpty() || firstWindow == "EditorSaveDialog");
        // After Ctrl+S the rejected dialog may still exist as a child of the page, so there it
        // only has to be hidden.
        for (EditorSaveDialog* dialog : f.page.findChildren<EditorSaveDialog*>())
            QVERIFY(!dialog->isVisible());
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so a folder or option
    // stored by one case does not leak into the next. The JPEG quality and the matte colour are
    // not reset here; the tests that change them set them back at their end.
    void init()
    {
        CoConfigStore::setMapValue("Editor/Save.SaveOption", {{"backup", false}});
        CoConfigStore::setMapValue("Editor/Save", {});
    }

    // Save needs a known source in a writable format, and then either a change or a missing file:
    // an unmodified a.png that was deleted can be saved again. Save To needs only the writable
    // source, so it stays enabled for an unchanged file.
    void buttonStates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("saveTo");
        QTest::newRow("unchanged file") << "a.png" << true << false << false << true;
        QTest::newRow("modified file") << "a.png" << true << true << true << true;
        QTest::newRow("file deleted outside") << "a.png" << false << false << true << true;
        QTest::newRow("unwritable format") << "a.dmxprj" << true << true << false << false;
        QTest::newRow("new image") << "" << false << true << false << false;
    }
    void buttonStates()
    {
        QFETCH(QString, name);
        QFETCH(bool, fileExists);
        QFETCH(bool, modified);
        QFETCH(bool, save);
        QFETCH(bool, saveTo);
        QTemporaryDir dir;
        // The format is given outright because QImage would otherwise derive it from the suffix,
        // and a.dmxprj names no image format.
        if (fileExists)
            picture(0xff102030).save(dir.filePath(name), "png");
        Fixture f;
        // A nameless picture gets no folder either, so the dialog sees it as new and not as a file
        // with an empty name in an existing folder.
        f.open(name.isEmpty() ? QString() : dir.path(), name, picture(0xff102030), modified);
        QCOMPARE(f.dialog->saveButton()->isEnabled(), save);
        QCOMPARE(f.dialog->saveToButton()->isEnabled(), saveTo);
        QVERIFY(f.dialog->saveAsButton()->isEnabled());
        // The dialog is never shown here, so isVisible() would be false for any child. isHidden()
        // tells whether the frame itself was hidden, which is right for an opaque picture.
        QVERIFY(f.dialog->matteFrame()->isHidden());
    }

    // The alpha of 0x80 makes the picture half transparent, which is what brings up the matte
    // frame; the opaque pictures of buttonStates() keep it hidden.
    void matteFrameFollowsTransparency()
    {
        Fixture f;
        f.open(QString(), QString(), picture(0x80402010), true);
        QVERIFY(!f.dialog->matteFrame()->isHidden());
    }

    void matteColourThroughTheColourButton()
    {
        // The matte colour belongs to the whole program, so the test starts from a known white
        // instead of whatever an earlier test or the stored configuration left.
        IMG::setBackgroundColor(QColor(255, 255, 255));
        Fixture f;
        f.open(QString(), QString(), picture(0x80402010), true);
        f.dialog->show();
        CoColorButton* button = f.dialog->matteColorButton();
        QCOMPARE(button->color(), QColor(255, 255, 255));
        QVERIFY(!button->isAlphaEnabled());
        button->click();
        auto* popup = f.dialog->findChild<CoColorButtonPrivate::Popup*>();
        QVERIFY(popup);
        // Qt reads eight hex digits as alpha, red, green, blue, so this is a red with alpha 0x80
        // and gives the button an alpha that it has to drop.
        QGuiApplication::clipboard()->setText(QStringLiteral("#80ff0000"));
        popup->onPasteButtonClicked();
        popup->accept();
        // The matte is opaque: the pasted alpha is dropped.
        QCOMPARE(IMG::backgroundColor().rgba(), qRgb(255, 0, 0));
        QCOMPARE(button->color().rgba(), qRgb(255, 0, 0));
        // The colour is stored as an unsigned number with its alpha byte: opaque red is
        // 0xffff0000, or 4294901760, which does not fit a signed 32-bit integer.
        QCOMPARE(CoConfigStore::uintValue("Image/BackgroundForNTF"), uint(qRgb(255, 0, 0)));
        IMG::setBackgroundColor(QColor(255, 255, 255));
    }

    // Only what follows the last dot is replaced, so holiday.2024.jpg keeps its 2024. A name
    // without a dot gets the suffix appended, and an empty name falls back to a fixed one.
    void projectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "a.jpg" << "a.dmxprj";
        QTest::newRow("two dots") << "holiday.2024.jpg" << "holiday.2024.dmxprj";
        QTest::newRow("no dot") << "raw" << "raw.dmxprj";
        QTest::newRow("empty") << "" << "noname;.dmxprj";
    }
    void projectNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        QCOMPARE(EditorSaveDialog::proposedProjectName(name), proposed);
    }

    // The file starts black and the edited picture is blue, so the pixel read at the end can only
    // come from this save.
    void saveOverSource()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.png");
        picture(0xff000000).save(path, "png");
        Fixture f;
        f.open(dir.path(), "a.png", picture(0xff3366cc), true);
        QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
        QSignalSpy started(f.dialog, &EditorSaveDialog::saveStarted);
        QVERIFY(f.dialog->clickSave(false));
        // saveStarted comes before clickSave() returns, and from then on the dialog is disabled,
        // so no second command can be given while the file is being written.
        QCOMPARE(started.count(), 1);
        QVERIFY(!f.dialog->isEnabled());
        QVERIFY(saved.wait(5000));
        // The first argument of saved is false when the source itself was written and true when
        // the result went to another file, as in the Save To, Save As and project tests.
        QCOMPARE(saved.at(0).at(0).toBool(), false);
        QCOMPARE(saved.at(0).at(1).toString(), path);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        // PNG is lossless, so the colour can be compared exactly.
        QCOMPARE(QImage(path).pixel(3, 3), 0xff3366ccu);
    }

    void saveToFolderKeepsFileTime()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("src/b.jpg");
        QDir().mkpath(dir.filePath("src"));
        picture(0xff000000).save(source, "jpeg");
        // A fixed time far in the past cannot be mistaken for the moment of saving, so finding it
        // on the target shows that it was copied from the source.
        struct utimbuf times {1000000000, 1000000000};
        QCOMPARE(utime(QFile::encodeName(source).constData(), &times), 0);
        // Both maps are stored before open(), because the dialog picks up its folder and options
        // when it is built. The out folder is not created here, so the save has to make it.
        CoConfigStore::setMapValue("Editor/Save", {{"folderPath", dir.filePath("out")}});
        CoConfigStore::setMapValue("Editor/Save.SaveOption", {{"backup", false}, {"keepFileTime", true}});
        Fixture f;
        f.open(dir.filePath("src"), "b.jpg", picture(0xffffffff), true);
        QCOMPARE(f.dialog->saveToFolder(), dir.filePath("out"));
        QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
        // The button is clicked instead of calling a method, so the test also covers that it is
        // enabled and connected.
        f.dialog->saveToButton()->click();
        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        const QString target = dir.filePath("out/b.jpg");
        QCOMPARE(saved.at(0).at(1).toString(), target);
        // Compared in whole seconds, the unit in which utime() set the source.
        QCOMPARE(QFileInfo(target).lastModified().toSecsSinceEpoch(), qint64(1000000000));
        // Closing the dialog writes its settings back, and the folder has to survive that.
        f.dialog->done(QDialog::Accepted);
        QCOMPARE(CoConfigStore::mapValue("Editor/Save").value("folderPath").toString(), dir.filePath("out"));
    }

    // The JPEG quality is the program-wide one that every save dialog shares.
    void jpegQualityIsTheSharedOne()
    {
        QTemporaryDir dir;
        // Noise makes the JPEG size depend strongly on the quality; a flat picture would come out
        // nearly as small at 100 as at 10. For x = 10, y = 20 the formulas give red 590 % 256 =
        // 78, green 200 and blue 1870 % 256 = 78.
        QImage noisy(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 91) % 256));
        qint64 sizes[2] = {};
        const int qualities[2] = {100, 10};
        for (int i = 0; i < 2; ++i) {
            // The quality is set before the dialog is built, and options() then has to report the
            // same number without the dialog being told about it.
            setSaveQuality("jpeg", qualities[i]);
            const QString folder = dir.filePath(QString::number(i));
            QDir().mkpath(folder);
            noisy.save(folder + "/q.jpg", "jpeg");
            Fixture f;
            // The picture is opened as modified because Save is disabled for an unchanged file,
            // and click() on a disabled button does nothing.
            f.open(folder, "q.jpg", noisy, true);
            QCOMPARE(f.dialog->options().jpegQuality, qualities[i]);
            QVERIFY(!f.dialog->options().backup);
            QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
            f.dialog->saveButton()->click();
            QVERIFY(saved.wait(5000));
            sizes[i] = QFileInfo(folder + "/q.jpg").size();
        }
        // init() does not touch the quality, so without this the 10 of the last pass would apply
        // to the tests that follow.
        setSaveQuality("jpeg", 95);
        // The file at quality 10 must take less than half the bytes of the one at 100, which shows
        // that the number reached the encoder and not only the options.
        QVERIFY2(sizes[1] * 2 < sizes[0], qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));
    }

    // The option panel edits the dialog's own options, stored under "Editor/Save" on saving.
    void optionPanelIsStoredOnSave()
    {
        QTemporaryDir dir;
        picture(0xff102030).save(dir.filePath("d.png"), "png");
        Fixture f;
        f.open(dir.path(), "d.png", picture(0xff405060), true);
        SaveOptionWidget* panel = f.dialog->optionWidget();
        QVERIFY(panel);
        QVERIFY(panel->group()->isFlat());
        QVERIFY(!panel->keepFileTimeCheckBox()->isChecked());
        panel->keepFileTimeCheckBox()->click();
        // The click changes the dialog's options at once; storing them is a separate step that
        // comes with the save.
        QVERIFY(f.dialog->options().keepFileTime);
        QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
        f.dialog->saveButton()->click();
        QVERIFY(saved.wait(5000));
        // A separate config object loads the values by prefix, so it sees what was stored and not
        // what the dialog still holds in memory.
        SaveOptionConfig back;
        back.setPrefix("Editor/Save");
        back.load();
        QVERIFY(back.keepFileTime);
        QVERIFY(!back.backup);
    }

    // Options changed and the dialog left without an image save (cancelled, closed, or a project
    // saved instead) are still the options the next save dialog shows.
    void optionPanelIsStoredOnClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "reject";
        QTest::newRow("window closed") << "close";
        QTest::newRow("project saved") << "project";
    }
    void optionPanelIsStoredOnClose()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        picture(0xff102030).save(dir.filePath("d.png"), "png");
        Fixture f;
        f.open(dir.path(), "d.png", picture(0xff405060), true);
        // QDialog turns a close into reject() only while it is visible, so the dialog has to be on
        // screen for the window closed row to mean anything.
        f.dialog->show();
        SaveOptionWidget* panel = f.dialog->optionWidget();
        QVERIFY(!panel->keepFileTimeCheckBox()->isChecked());
        panel->keepFileTimeCheckBox()->click();
        if (how == QLatin1String("reject")) {
            f.dialog->reject();
        } else if (how == QLatin1String("close")) {
            QVERIFY(f.dialog->close());
        } else {
            QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
            // The answer is prepared before the command that opens the chooser; a modal chooser
            // without one would hold up the test.
            TestSupport::answerNextFileDialog(dir.filePath("d.dmxprj"));
            f.dialog->clickSaveProject();
            QVERIFY(saved.wait(5000));
            // The dialog may still be visible at the moment saved arrives, so its closing is
            // polled for.
            QTRY_VERIFY(!f.dialog->isVisible());
        }
        SaveOptionConfig back;
        back.setPrefix("Editor/Save");
        back.load();
        QVERIFY(back.keepFileTime);
        // A second dialog on the same document checks the way back: the stored option must also
        // reach the check box the user sees.
        EditorSaveDialog again(f.document);
        again.setSource(dir.path(), "d.png", f.document->document(), false);
        QVERIFY(again.optionWidget()->keepFileTimeCheckBox()->isChecked());
    }

    void saveAsWithDialog()
    {
        QTemporaryDir dir;
        Fixture f;
        f.open(dir.path(), "c.png", picture(0xff00ff00), true);
        QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
        // The new suffix alone selects the format: the source is named c.png and the result has to
        // be a readable WebP.
        const QString target = dir.filePath("renamed.webp");
        TestSupport::answerNextFileDialog(target);
        QVERIFY(f.dialog->clickSave(true));
        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        QCOMPARE(saved.at(0).at(1).toString(), target);
        QVERIFY(!QImage(target).isNull());
    }

    // Save As into a format that cannot hold the picture is refused at once, naming the format's
    // limit; a save whose file cannot be written says why. Either way the file that was there
    // stays byte for byte and the dialog stays open for another try.
    void saveAsSaysWhyItFailed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fileLimit");
        QTest::addColumn<QString>("reason");
        // Builds the expected text from the program's own translation, so the test holds in any
        // language. The placeholders are filled in the order format, limit, width, height.
        const auto side = [](const char* format, int limit, int w, int h) {
            return QCoreApplication::translate("IMG::FormatLimits", "image/sidelimit")
                .arg(QLatin1String(format))
                .arg(limit)
                .arg(w)
                .arg(h);
        };
        // Each picture is just one pixel over its format's limit, 16384 against 16383 and 65536
        // against 65535, and the other side is tiny to keep the image small. A file limit of 0
        // means that none is set.
        QTest::newRow("WebP 16384 wide") << "wide.webp" << QSize(16384, 4) << 0 << side("WebP", 16383, 16384, 4);
        QTest::newRow("GIF 65536 high") << "high.gif" << QSize(2, 65536) << 0 << side("GIF", 65535, 2, 65536);
        // The 300 x 300 noise is 270000 bytes of colour and cannot fit into 4096, so the write
        // runs into the limit. The system reports that as EFBIG, whose text must appear in the
        // message.
        QTest::newRow("a disk that takes no more") << "full.png" << QSize(300, 300) << 4096
                                                   << QCoreApplication::translate("FS", "error/writereason")
                                                          .arg(QString::fromLocal8Bit(strerror(EFBIG)));
    }

    void saveAsSaysWhyItFailed()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, fileLimit);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        const QByteArray older("the file that was there");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(older);
        }
        // Noise, so no coding writes it in a few kilobytes.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A fixed seed gives the same picture on every run. Unsigned overflow wraps by definition,
        // and the shift takes the upper 24 bits because the low bits of such a generator repeat
        // quickly; the alpha is then forced to opaque.
        quint32 seed = 5;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                image.setPixel(x, y, (seed >> 8) | 0xff000000u);
            }
        Fixture f;
        f.open(dir.path(), "c.png", image, true);
        QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
        QSignalSpy finished(f.dialog, &EditorSaveDialog::saveFinished);
        QStringList messages;
        auto answering = TestSupport::answerModals([&](QWidget* w) {
            if (auto* files = qobject_cast<QFileDialog*>(w)) {
                // Accepting is put off to the event loop: it brings up the question whether to
                // replace the file, and this handler has to have returned before it can answer
                // that. With the dialog as context the call is dropped if the dialog goes away
                // first.
                QTimer::singleShot(0, files, [files, target] { TestSupport::acceptFileDialog(files, target); });
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                // The file dialog's question whether to replace the file is answered yes.
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    QTimer::singleShot(0, yes, &QAbstractButton::click);
                    return true;
                }
                // A box without a Yes button is taken for the failure message; its text is kept
                // for the comparison below.
                messages << box->text();
                box->accept();
            }
            return true;
        });
        {
            // The limit applies to the whole process, so it lives only in this block. It must
            // still be in force while the background save writes, and be gone before the checks
            // that follow.
            std::unique_ptr<TestSupport::FileSizeLimit> full;
            if (fileLimit > 0) {
                full.reset(new TestSupport::FileSizeLimit(quint64(fileLimit)));
                QVERIFY(full->isActive());
            }
            QVERIFY(f.dialog->clickSave(true));
            // A picture over the side limit is refused before any save starts, so only the row
            // with a file limit has a saveFinished to wait for.
            if (fileLimit > 0)
                QVERIFY(finished.wait(10000));
            QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 10000);
        }
        answering.reset();
        QCOMPARE(messages.value(0), QCoreApplication::translate("EditorSaveDialog", "msg/failedtosave") + QLatin1Char(' ') + reason);
        // A failed save must not report success, and the dialog has to be usable again.
        QCOMPARE(saved.count(), 0);
        QVERIFY(f.dialog->isEnabled());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), older);
        // Hidden files are listed too, so a partly written temporary file left in the folder would
        // show. The source c.png was never written to disk, which leaves the target alone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void saveProjectWithDialog()
    {
        QTemporaryDir dir;
        Fixture f;
        f.open(dir.path(), "d.png", picture(0xff884422), true);
        QSignalSpy saved(f.dialog, &EditorSaveDialog::saved);
        const QString target = dir.filePath("d.dmxprj");
        TestSupport::answerNextFileDialog(target);
        f.dialog->clickSaveProject();
        QVERIFY(saved.wait(5000));
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        ProjectReader reader;
        QString error;
        QVERIFY(reader.readFile(target, &error));
        QVERIFY(reader.contains("dmxproject.json"));
        // Fixture connects nothing to saved, so the test passes the result on to the document
        // itself; only then does the document count as unmodified.
        f.document->onImageSaved(true, target);
        QVERIFY(!f.document->isModified());
    }

    // The editor's save keys on the real page: Ctrl+S opens the save dialog; Ctrl+Shift+S asks
    // for the new name at once; Alt+Shift+S saves the project; Ctrl+Alt+S writes over the file
    // without a window.
    void saveKeysOnThePage_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("firstWindow");
        QTest::addColumn<QString>("written");
        // An empty written column means that no file is expected, and an empty firstWindow that no
        // window may open.
        QTest::newRow("Ctrl+S: the save dialog") << QKeySequence(Qt::CTRL | Qt::Key_S) << "EditorSaveDialog" << "";
        QTest::newRow("Ctrl+Shift+S: the name chooser at once")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << "QFileDialog" << "renamed.png";
        QTest::newRow("Alt+Shift+S: the project")
            << QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_S) << "QFileDialog" << "renamed.dmxprj";
        QTest::newRow("Ctrl+Alt+S: over the file, no window")
            << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S) << "" << "photo.png";
    }
    void saveKeysOnThePage()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, firstWindow);
        QFETCH(QString, written);
        // A failed check inside the helper returns from the helper only, so nothing that relies on
        // its success should be placed after this call.
        pressSaveKey(key, firstWindow, written);
    }

    // Every caption that names a save key, in the MORE menu and in the save dialog: the key it
    // shows, pressed on the page, runs the command of that caption.
    void saveLabelsNameTheKeysThatRunThem_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("firstWindow");
        QTest::addColumn<QString>("written");
        QTest::newRow("menu: save") << "menu:save" << "EditorSaveDialog" << "";
        QTest::newRow("menu: save as") << "menu:saveAs" << "QFileDialog" << "renamed.png";
        QTest::newRow("menu: save project") << "menu:saveProject" << "QFileDialog" << "renamed.dmxprj";
        QTest::newRow("dialog: save") << "dialog:save" << "EditorSaveDialog" << "";
        QTest::newRow("dialog: save as") << "dialog:saveAs" << "QFileDialog" << "renamed.png";
        QTest::newRow("dialog: save project") << "dialog:saveProject" << "QFileDialog" << "renamed.dmxprj";
    }
    void saveLabelsNameTheKeysThatRunThem()
    {
        QFETCH(QString, label);
        QFETCH(QString, firstWindow);
        QFETCH(QString, written);
        QKeySequence shown;
        {
            // This page only supplies the caption. It is destroyed at the end of the block, before
            // pressSaveKey() opens its own page and needs the keyboard focus.
            EditorPageFixture f(picture(0xff2040c0));
            // Takes what follows the colon: menu:saveAs gives saveAs, the value the menu actions
            // carry in their _cmd property.
            const QString command = label.section(QLatin1Char(':'), 1);
            if (label.startsWith(QLatin1String("menu:"))) {
                // The menu shows its action's shortcut beside the caption.
                QAction* action = nullptr;
                for (QAction* a : f.area()->bottomBar()->menuActions())
                    if (a->property("_cmd").toString() == command)
                        action = a;
                QVERIFY(action);
                QVERIFY(f.area()->bottomBar()->moreMenu()->actions().contains(action));
                shown = action->shortcut();
            } else {
                EditorSaveDialog dialog(f.page.document());
                CoIconButton* button = command == QLatin1String("save") ? dialog.saveButton()
                    : command == QLatin1String("saveAs")                 ? dialog.saveAsButton()
                                                                         : dialog.saveProjectButton();
                // The caption ends with the key in brackets, as the user reads it.
                const QString text = button->text();
                // The last bracket is searched for, so earlier brackets in a translated caption do
                // no harm. For Save (Ctrl+S), 13 characters long, open is 5 and mid(6, 6) gives
                // Ctrl+S.
                const int open = text.lastIndexOf(QLatin1Char('('));
                QVERIFY2(open >= 0 && text.endsWith(QLatin1Char(')')), qPrintable(text));
                shown = QKeySequence::fromString(text.mid(open + 1, text.size() - open - 2), QKeySequence::NativeText);
                // In the dialog the caption's key presses the button itself.
                QCOMPARE(button->shortcut(), shown);
            }
        }
        // An empty sequence would mean that the caption names no key, so there would be nothing to
        // press.
        QVERIFY(!shown.isEmpty());
        pressSaveKey(shown, firstWindow, written);
    }

    void closingWhileSavingIsIgnored()
    {
        QTemporaryDir dir;
        Fixture f;
        f.open(dir.path(), "e.png", picture(0xff884422), true);
        f.dialog->show();
        QSignalSpy finished(f.dialog, &EditorSaveDialog::saveFinished);
        f.dialog->clickSave(false);
        // close() returns false when the close event was ignored, as it has to be while the file
        // is being written.
        QVERIFY(!f.dialog->close());
        QVERIFY(f.dialog->isVisible() || f.dialog->result() == QDialog::Accepted);
        // Waiting for the end keeps the fixture and the temporary folder alive until the
        // background save is done with them.
        QVERIFY(finished.wait(5000));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class, for its signals and slots to link.
QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
