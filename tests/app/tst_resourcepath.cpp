/*
 * Tests the dialog that points the program at a resource folder outside the bundle, and the
 * copying of resources into such a folder. The stored setting (a flag and a path) and the external
 * path in use are two separate states that live for the whole process, so they are cleared before
 * each test. The dialog is not run modally: the tests click its widgets directly and read the
 * result, the setting and the copied files afterwards.
 */
#include "app/CoResourcePathDialog.h"

#include "common/shell/Resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestResourcePath : public QObject {
    Q_OBJECT
private:
    static QPushButton* okButton(CoResourcePathDialog& d) { return d.buttonBox()->button(QDialogButtonBox::Ok); }

private slots:
    void init()
    {
        // Both states are cleared, since a test may change either one and the next dialog takes
        // its first look from the stored setting.
        setResourcePathSetting(false, QString());
        setExternalResourcePath(QString());
    }

    void formFollowsStoredSetting()
    {
        setResourcePathSetting(true, "/somewhere");
        CoResourcePathDialog dialog;
        QCOMPARE(dialog.objectName(), QString("CoResourcePathDialog"));
        QVERIFY(dialog.checkBox()->isChecked());
        QCOMPARE(dialog.lineEdit()->text(), QString("/somewhere"));
        QVERIFY(dialog.lineEdit()->isEnabled());
        QVERIFY(dialog.lineEdit()->isReadOnly());
        QCOMPARE(dialog.exportButton()->text(), QString::fromUtf8("내보내기"));
        QCOMPARE(dialog.buttonBox()->buttonRole(dialog.exportButton()), QDialogButtonBox::ActionRole);
        QVERIFY(okButton(dialog)->isEnabled());
    }

    void okNeedsThemeListWhenChecked()
    {
        QTemporaryDir dir;
        CoResourcePathDialog dialog;
        QVERIFY(!dialog.lineEdit()->isEnabled());
        dialog.lineEdit()->setText(dir.path());
        dialog.checkBox()->click();
        QVERIFY(dialog.pushButton()->isEnabled());
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(QDir().mkpath(dir.filePath("res/themes")));
        QFile f(dir.filePath("res/themes/themes.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The list file appeared while the box was checked. Clicking twice, off and on, ends in
        // the same state but makes the dialog judge the folder again; an empty themes.ini is
        // enough.
        dialog.checkBox()->click();
        dialog.checkBox()->click();
        QVERIFY(okButton(dialog)->isEnabled());
        dialog.checkBox()->click();
        QVERIFY(okButton(dialog)->isEnabled());
    }

    void unchangedIsRejected()
    {
        setResourcePathSetting(false, "/kept");
        CoResourcePathDialog dialog;
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        okButton(dialog)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(accepted.count(), 0);
    }

    void uncheckStoresOffWithLastPath()
    {
        QTemporaryDir dir;
        setResourcePathSetting(true, dir.path());
        setExternalResourcePath(dir.path());
        CoResourcePathDialog dialog;
        dialog.checkBox()->click();
        okButton(dialog)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Starts as true so that a call which fails to fill it in cannot pass for a stored false.
        bool enabled = true;
        QString path;
        resourcePathSetting(&enabled, &path);
        QVERIFY(!enabled);
        QCOMPARE(path, dir.path());
        QVERIFY(externalResourcePath().isEmpty());
    }

    void exportCopiesTreeAndOverwrites()
    {
        if (!QFile::exists(":/res/themes/themes.ini"))
            QSKIP("resource bundle not built");
        QTemporaryDir dir;
        CoResourcePathDialog dialog;
        dialog.exportTo(dir.path());
        const QString ini = dir.filePath("res/themes/themes.ini");
        QVERIFY(QFile::exists(ini));
        QVERIFY(QFile::exists(dir.filePath("res/lang/en.ini")));
        // Files in a Qt resource are read-only and QFile::copy hands permissions on. An export
        // that kept them would leave files that neither the user nor a second export could change.
        QVERIFY(QFileInfo(ini).isWritable());
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("changed");
        f.close();
        dialog.exportTo(dir.path());
        QFile again(ini);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QFile original(":/res/themes/themes.ini");
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), original.readAll());
    }

    void copyTreeFromFolder()
    {
        QTemporaryDir src, dst;
        QVERIFY(QDir().mkpath(src.filePath("a/b")));
        // Each file holds its own relative name, so the content read back shows which source it
        // came from.
        for (const char* name : {"top.txt", "a/b/deep.txt"}) {
            QFile f(src.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
            f.close();
            f.setPermissions(QFileDevice::ReadOwner);
        }
        CoResourcePathDialog::copyResourceTree(src.path(), dst.filePath("out"));
        QFile deep(dst.filePath("out/a/b/deep.txt"));
        QVERIFY(deep.open(QIODevice::ReadOnly));
        QCOMPARE(deep.readAll(), QByteArray("a/b/deep.txt"));
        // The source was readable by its owner only, yet the copy must have every permission in
        // the mask. Bits outside the mask are ignored, as they may differ between systems.
        QCOMPARE(int(QFile::permissions(dst.filePath("out/top.txt")) & 0x6664), 0x6664);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The export test reads from this bundle and skips itself when the theme list is not found in
    // it.
    registerResourceBundle(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/resource.rsc"));
    TestResourcePath test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resourcepath.moc"
