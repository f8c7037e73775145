// Every translation key written literally in the program's sources must be in en.ini.
//
// Scanned: *.cpp and *.h under app/ common/ image/ browser/ editor/ tools/ raw/.
// A key is the first string literal of tr("..."), QT_TR_NOOP("...") and
// QT_TRANSLATE_NOOP/QT_TRANSLATE_NOOP3, or the second literal of translate("context", "...")
// (QCoreApplication::translate and friends), when its text — trimmed, '&' removed, as the
// translator looks it up — has the form section/name (letters, digits, '_', '-', '.').
// Keys built at run time ("themename/" + name) are not seen here; add them by hand.
#include "common/shell/LangTable.h"

#include "TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// tr( "key" | QT_TR_NOOP( "key" | QT_TRANSLATE_NOOP[3]( "ctx", "key" | translate( "ctx", "key"
const QRegularExpression& callPattern()
{
    static const QRegularExpression pattern(
        "(?:\\b(?:tr|QT_TR_NOOP)\\s*\\(|\\b(?:QT_TRANSLATE_NOOP3?|translate)\\s*\\(\\s*\"(?:[^\"\\\\]|\\\\.)*\"\\s*,)\\s*\"((?:[^\"\\\\]|\\\\.)*)\"");
    return pattern;
}

} // namespace

class TestLangKeys : public QObject {
    Q_OBJECT

private:
    QString m_source;

private slots:
    void initTestCase()
    {
        m_source = TestSupport::sourceDir();
        QVERIFY2(QFileInfo(m_source + "/resources/res/lang/en.ini").isFile(), qPrintable(m_source));
    }

    void everyKeyInEnglish()
    {
        CoLanguage::LangTable english;
        english.load(m_source + "/resources/res/lang/en.ini", false);
        english.stripComments();
        english.applyPlatformVariants();
        english.resolveReferences();
        QVERIFY(!english.isEmpty());

        const QRegularExpression& call = callPattern();
        static const QRegularExpression keyForm("^[A-Za-z0-9_.\\-]+/[A-Za-z0-9_.\\-]+$");

        QStringList missing;
        int seen = 0;
        const QStringList folders = {"app", "common", "image", "browser", "editor", "tools", "raw"};
        for (const QString& folder : folders) {
            QDirIterator it(m_source + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                auto matches = call.globalMatch(text);
                while (matches.hasNext()) {
                    const QRegularExpressionMatch m = matches.next();
                    QString key = m.captured(1).trimmed();
                    key.remove('&');
                    if (!keyForm.match(key).hasMatch())
                        continue;
                    ++seen;
                    if (english.value(key).isNull()) {
                        const int line = text.leftRef(m.capturedStart(1)).count('\n') + 1;
                        missing << QString("%1 (%2:%3)").arg(key, QDir(m_source).relativeFilePath(path)).arg(line);
                    }
                }
            }
        }
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable("keys missing from resources/res/lang/en.ini:\n  " + missing.join("\n  ")));
        QVERIFY(seen > 0);
    }

    void patternFindsKeys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("tr") << "label->setText(tr(\"menu/open\"));" << "menu/open";
        QTest::newRow("translate") << "QCoreApplication::translate(\"Ctx\", \"error/error\")" << "error/error";
        QTest::newRow("noop") << "QT_TRANSLATE_NOOP(\"Ctx\", \"a/b\")" << "a/b";
        QTest::newRow("tr noop") << "QT_TR_NOOP(\"a/c\")" << "a/c";
        QTest::newRow("not tr") << "attr(\"menu/open\")" << "";
        QTest::newRow("tr without call") << "tr \"menu/open\"" << "";
        QTest::newRow("escaped quote in context") << "translate(\"C\\\"x\", \"a/d\")" << "a/d";
    }

    // Guards the pattern above: it must see the usual call forms and nothing else.
    void patternFindsKeys()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        const QRegularExpression& call = callPattern();
        const QRegularExpressionMatch m = call.match(code);
        QCOMPARE(m.hasMatch() ? m.captured(1) : QString(), key);
    }
};

QTEST_GUILESS_MAIN(TestLangKeys)
#include "tst_langkeys.moc"
