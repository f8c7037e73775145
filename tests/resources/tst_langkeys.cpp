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

#include <functional>

namespace {

// tr( "key" | QT_TR_NOOP( "key" | QT_TRANSLATE_NOOP[3]( "ctx", "key" | translate( "ctx", "key"
const QRegularExpression& callPattern()
{
    static const QRegularExpression pattern(
        "(?:\\b(?:tr|QT_TR_NOOP)\\s*\\(|\\b(?:QT_TRANSLATE_NOOP3?|translate)\\s*\\(\\s*\"(?:[^\"\\\\]|\\\\.)*\"\\s*,)\\s*\"((?:[^\"\\\\]|\\\\.)*)\"");
    return pattern;
}

// How many .arg( calls follow the call whose key ends at keyEnd (the key's closing quote); 0 when
// the call goes on with more arguments or nothing is chained.
int chainedArgs(const QString& text, int keyEnd)
{
    int i = keyEnd + 1;
    const auto skipSpace = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    skipSpace();
    if (i >= text.size() || text.at(i) != QLatin1Char(')'))
        return 0;
    ++i;
    int count = 0;
    for (;;) {
        skipSpace();
        if (!text.midRef(i).startsWith(QLatin1String(".arg")))
            return count;
        i += 4;
        skipSpace();
        if (i >= text.size() || text.at(i) != QLatin1Char('('))
            return count;
        // To the matching parenthesis, over string and character literals.
        int depth = 0;
        for (; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                for (++i; i < text.size() && text.at(i) != c; ++i)
                    if (text.at(i) == QLatin1Char('\\'))
                        ++i;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') && --depth == 0) {
                ++i;
                break;
            }
        }
        ++count;
    }
}

// The placeholders %1 .. %count (or %L1 ..) that a text lacks; %1 inside %10 is not %1.
QStringList missingPlaceholders(const QString& text, int count)
{
    QStringList missing;
    for (int n = 1; n <= count; ++n) {
        const QRegularExpression mark(QStringLiteral("%L?%1(?![0-9])").arg(n));
        if (!mark.match(text).hasMatch())
            missing << QStringLiteral("%") + QString::number(n);
    }
    return missing;
}

} // namespace

class TestLangKeys : public QObject {
    Q_OBJECT

private:
    QString m_source;

    // Calls found(key, its English text or a null string, the file's text, where the key's
    // literal ends, "file:line") for every key of the form section/name written literally in
    // the program's sources. False when the table or a file cannot be read.
    bool walkKeys(const std::function<void(const QString&, const QString&, const QString&, int, const QString&)>& found)
    {
        CoLanguage::LangTable english;
        english.load(m_source + "/resources/res/lang/en.ini", false);
        english.stripComments();
        english.applyPlatformVariants();
        english.resolveReferences();
        if (english.isEmpty())
            return false;
        static const QRegularExpression keyForm("^[A-Za-z0-9_.\\-]+/[A-Za-z0-9_.\\-]+$");
        const QStringList folders = {"app", "common", "image", "browser", "editor", "tools", "raw"};
        for (const QString& folder : folders) {
            QDirIterator it(m_source + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                const QString text = QString::fromUtf8(file.readAll());
                auto matches = callPattern().globalMatch(text);
                while (matches.hasNext()) {
                    const QRegularExpressionMatch m = matches.next();
                    QString key = m.captured(1).trimmed();
                    key.remove('&');
                    if (!keyForm.match(key).hasMatch())
                        continue;
                    const int line = text.leftRef(m.capturedStart(1)).count('\n') + 1;
                    found(key, english.value(key), text, m.capturedEnd(1),
                          QString("%1:%2").arg(QDir(m_source).relativeFilePath(path)).arg(line));
                }
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        m_source = TestSupport::sourceDir();
        QVERIFY2(QFileInfo(m_source + "/resources/res/lang/en.ini").isFile(), qPrintable(m_source));
    }

    void everyKeyInEnglish()
    {
        QStringList missing;
        int seen = 0;
        const bool read = walkKeys([&](const QString& key, const QString& english, const QString& text, int keyEnd,
                                       const QString& where) {
            Q_UNUSED(text)
            Q_UNUSED(keyEnd)
            ++seen;
            if (english.isNull())
                missing << QString("%1 (%2)").arg(key, where);
        });
        QVERIFY(read);
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable("keys missing from resources/res/lang/en.ini:\n  " + missing.join("\n  ")));
        QVERIFY(seen > 0);
    }

    // A key whose text is given arguments holds a placeholder for each: QString::arg on a text
    // without one warns and leaves the argument out.
    void argumentsHavePlaceholders()
    {
        QStringList wrong;
        int seen = 0;
        const bool read = walkKeys([&](const QString& key, const QString& english, const QString& text, int keyEnd,
                                       const QString& where) {
            const int count = chainedArgs(text, keyEnd);
            if (count == 0 || english.isNull())
                return;
            ++seen;
            const QStringList missing = missingPlaceholders(english, count);
            if (!missing.isEmpty())
                wrong << QString("%1 lacks %2 (%3)").arg(key, missing.join(' '), where);
        });
        QVERIFY(read);
        QVERIFY2(wrong.isEmpty(), qPrintable("texts in resources/res/lang/en.ini given more arguments than "
                                             "placeholders:\n  " + wrong.join("\n  ")));
        QVERIFY(seen > 0);
    }

    void argumentsAreCounted_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");
        QTest::newRow("one argument, one placeholder") << "tr(\"a/b\").arg(n)" << "%1 files" << "";
        QTest::newRow("one argument, none") << "tr(\"a/b\").arg(n)" << "files" << "%1";
        QTest::newRow("chained over lines") << "translate(\"C\", \"a/b\")\n  .arg(f(x, \")\"))\n  .arg(y)"
                                            << "%1 of %2" << "";
        QTest::newRow("second of two lacking") << "tr(\"a/b\") .arg(g(h(1))).arg('(')" << "%1 only" << "%2";
        QTest::newRow("%10 is not %1") << "tr(\"a/b\").arg(1)" << "%10" << "%1";
        QTest::newRow("localized form") << "tr(\"a/b\").arg(1)" << "%L1 items" << "";
        QTest::newRow("no chain") << "tr(\"a/b\") + x.arg(1)" << "none" << "";
        QTest::newRow("more call arguments") << "tr(\"a/b\", \"c\").arg(1)" << "none" << "";
    }

    // Guards the counting above on the forms the sources use.
    void argumentsAreCounted()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, missing);
        const QRegularExpressionMatch m = callPattern().match(code);
        QVERIFY(m.hasMatch());
        QCOMPARE(missingPlaceholders(text, chainedArgs(code, m.capturedEnd(1))).join(' '), missing);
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
