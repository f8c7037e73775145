/*
 * Builds small language folders in a temporary folder, points CoLanguage at them and checks which
 * language is chosen and which texts come out. A typical test calls makeBase(), setLanguageBase()
 * and a load function in that order, then reads texts through tr_(), which takes the same route as
 * the translated texts of an application. The base folder, the loaded texts, the override file and
 * the stored setting are shared by the whole process; cleanup() resets the last two after each
 * test. main() fixes the system locale, on which the automatic choice depends.
 */
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"

#include "TestSupport.h"

#include <QtTest>

namespace {

// Creates the folders above the file first, so callers can name a lang folder that does not exist
// yet. A partial write counts as a failure.
bool writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Qt returns the source text if no installed translator has an answer. That is why a missing key
// shows up as the key itself in the tests.
QString tr_(const char* key)
{
    return QCoreApplication::translate("Test", key);
}

class LanguageChangeCounter : public QObject {
public:
    int count = 0;
    // The filter sits on the application object and so sees the events of other objects too.
    // Without the check on the receiver, one change could be counted several times. Returning
    // false lets each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

// The texts are shared by many tests, and each special form in them is expected somewhere: the
// comment, the (win) variant that turns Close into Exit, the references and the escaped line
// break. Changing a value here means changing those expectations.
const QByteArray kEnglish =
    "[language]\nauto = Automatic\n"
    "[menu]\nopen = &Open\nsave = Save /* verb */ now\nclose = Close\nclose(win) = Exit\n"
    "plain = Plain\nboth = [[menu/open]] and [[menu/close]]\nlines = one\\ntwo\n"
    "[mac_application_menu]\nQuit = Quit App\n";

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A language folder holding en.ini, lang.ini and the given extra files.
    QString makeBase(const QString& name, const QMap<QString, QByteArray>& files, bool withEnglish = true)
    {
        // The same name gives the same folder again. Files written by an earlier call stay there
        // unless they are overwritten, so tests with different files need different names.
        const QString base = m_dir.filePath(name);
        if (withEnglish)
            writeAll(base + "/lang/en.ini", kEnglish);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeAll(base + "/lang/" + it.key(), it.value());
        // The returned path is the folder above lang, which is what setLanguageBase() expects.
        return base;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Stops here if the locale set in main() did not take effect, since the tests of the
        // automatic choice would then fail for the wrong reason.
        QCOMPARE(QLocale::system().name(), QString("ko_KR")); // set by main() below
    }

    // Runs after each test and each data row. A leftover override file would otherwise win over
    // the language that the next test stores.
    void cleanup()
    {
        CoLanguage::setLanguageOverrideFile(QString());
        CoConfigStore::setValue("System/Language", QString());
    }

    void englishTexts_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("menu/close") << "Exit"; // the desktop variant
        // Ampersands, case and outer blanks are ignored when a key is looked up.
        QTest::newRow("ampersand in key") << QByteArray("menu/&close") << "Exit";
        QTest::newRow("case and blanks") << QByteArray("  MENU/Close ") << "Exit";
        QTest::newRow("comment stripped") << QByteArray("menu/save") << "Save  now";
        QTest::newRow("references") << QByteArray("menu/both") << "&Open and Exit";
        QTest::newRow("line break") << QByteArray("menu/lines") << "one\ntwo";
        // That clean-up serves the lookup alone: an unknown key comes back exactly as it was
        // passed, with blanks and ampersand.
        QTest::newRow("unknown shows key") << QByteArray(" menu/&missing ") << " menu/&missing ";
        QTest::newRow("not a key") << QByteArray("Hello") << "Hello";
    }

    void englishTexts()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, expected);
        CoLanguage::setLanguageBase(makeBase("plain", {}));
        CoLanguage::loadLanguage("en");
        QCOMPARE(CoLanguage::currentLanguage(), QString("en"));
        QCOMPARE(tr_(key.constData()), expected);
    }

    // Asks the translator itself, because tr_() cannot show the difference between a null answer,
    // meaning not found, and an empty text.
    void translatorDirect()
    {
        CoLanguage::setLanguageBase(makeBase("plain", {}));
        CoLanguage::loadLanguage("en");
        CoLanguage::LangTranslator* t = CoLanguage::translator();
        QVERIFY(!t->isEmpty());
        // An empty source text gets an empty but not null answer, so it counts as found.
        const QString empty = t->translate("ctx", "");
        QVERIFY(empty.isEmpty() && !empty.isNull());
        QVERIFY(t->translate("ctx", "no/such").isNull());
        // This context acts as the section name, so the text is found as
        // mac_application_menu/Quit. The next check shows that another context does not get this
        // treatment.
        QCOMPARE(t->translate("MAC_APPLICATION_MENU", " &Quit "), QString("Quit App"));
        QVERIFY(t->translate("OtherContext", "Quit").isNull());
        QVERIFY(CoLanguage::lookup("menu/nothing").isNull());
        QCOMPARE(CoLanguage::lookup("MENU/OPEN"), QString("&Open"));
    }

    void translationFallsBackToEnglish()
    {
        // The value of "both" names menu/close, which only English has. It can become "Ö&ffnen /
        // Exit" only if references are resolved after the translation has been laid over the
        // English texts.
        const QString base = makeBase("de", {{"de.ini",
            "[menu]\nopen = Ö&ffnen\nboth = [[menu/open]] / [[menu/close]]\nnew = Neu\n"}});
        CoLanguage::setLanguageBase(base);
        CoLanguage::loadLanguage("de");
        QCOMPARE(CoLanguage::currentLanguage(), QString("de"));
        QCOMPARE(tr_("menu/open"), QString::fromUtf8("Ö&ffnen"));
        QCOMPARE(tr_("menu/close"), QString("Exit"));             // the language lacks it
        QCOMPARE(tr_("menu/both"), QString::fromUtf8("Ö&ffnen / Exit")); // names English keys
        QCOMPARE(tr_("menu/save"), QString("Save  now"));
        QCOMPARE(tr_("menu/new"), QString("menu/new"));            // a translation adds no keys
    }

    void systemLocaleChoice_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // With the locale ko_KR the full name in lower case is tried before the language part
        // alone.
        QTest::newRow("full name") << QStringList{"ko_kr.ini", "ko.ini"} << "" << "ko_kr";
        QTest::newRow("language part") << QStringList{"ko.ini"} << "" << "ko";
        QTest::newRow("neither") << QStringList{"de.ini"} << "" << "en";
        // A stored language without a file is treated like no choice at all, so the system locale
        // decides and ko wins over fr.
        QTest::newRow("stored missing is automatic") << QStringList{"ko.ini"} << "fr" << "ko";
        QTest::newRow("stored present") << QStringList{"ko.ini", "de.ini"} << "de" << "de";
    }

    void systemLocaleChoice()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // Each file stores its own name as menu/plain. The last check can thus prove which file
        // was really read, not just which code is reported.
        QMap<QString, QByteArray> map;
        for (const QString& f : files)
            map.insert(f, "[menu]\nplain = " + f.toUtf8() + "\n");
        // Each row needs its own folder. In a shared one, ko_kr.ini from the first row would still
        // be found by the later rows.
        const QString base = makeBase(QString("sys-%1").arg(QTest::currentDataTag()), map);
        CoLanguage::setLanguageBase(base);
        CoConfigStore::setValue("System/Language", stored);
        CoLanguage::loadLanguageFromSettings();
        QCOMPARE(CoLanguage::currentLanguage(), expected);
        // The system language ignores the stored choice: in the last row it is ko while the
        // current language is de.
        QCOMPARE(CoLanguage::systemLanguage(), files.contains("ko_kr.ini") ? QString("ko_kr")
                                                : files.contains("ko.ini") ? QString("ko") : QString("en"));
        QCOMPARE(tr_("menu/plain"), expected == "en" ? QString("Plain") : expected + ".ini");
    }

    void languageFilePath()
    {
        const QString base = makeBase("paths", {{"ko.ini", "x = y\n"}});
        CoLanguage::setLanguageBase(base);
        QCOMPARE(CoLanguage::languageFilePath("ko"), base + "/lang/ko.ini");
        // A language without a file gives an empty path, not the path where the file would be.
        QCOMPARE(CoLanguage::languageFilePath("fr"), QString());
    }

    void overrideFileKeepsEnglishCode()
    {
        const QString base = makeBase("override", {{"de.ini", "[menu]\nopen = Auf\n"}});
        const QString dropped = m_dir.filePath("dropped.ini");
        QVERIFY(writeAll(dropped, "[menu]\nopen = Dropped\nplain = [[menu/open]]!\n"));
        CoLanguage::setLanguageBase(base);
        // de is stored and its file exists, so the test shows that the override file goes first.
        // The language code still reads en.
        CoConfigStore::setValue("System/Language", "de");
        CoLanguage::setLanguageOverrideFile(dropped);
        CoLanguage::loadLanguageFromSettings();
        QCOMPARE(CoLanguage::currentLanguage(), QString("en"));
        QCOMPARE(tr_("menu/open"), QString("Dropped"));
        // The reference takes the text of the dropped file, not the English one.
        QCOMPARE(tr_("menu/plain"), QString("Dropped!"));
    }

    // A translation only replaces texts of keys that English has. Without en.ini there are none,
    // so even the German text for menu/open is not used.
    void missingEnglishShowsKeys()
    {
        const QString base = makeBase("noenglish", {{"de.ini", "[menu]\nopen = Auf\n"}}, false);
        CoLanguage::setLanguageBase(base);
        CoLanguage::loadLanguage("de");
        QCOMPARE(tr_("menu/open"), QString("menu/open"));
        QCOMPARE(tr_("language/auto"), QString("language/auto"));
    }

    void displayNames()
    {
        // The list comes from lang.ini in the order of its lines. It includes de although this
        // folder has no de.ini.
        const QString base = makeBase("names", {{"lang.ini", QByteArray("en = English\nko = \xed\x95\x9c\xea\xb5\xad\xec\x96\xb4\nde = Deutsch\n")},
                                                {"ko.ini", "x = y\n"}});
        CoLanguage::setLanguageBase(base);
        CoLanguage::loadLanguage("en");
        const QString korean = QString::fromUtf8("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4");
        const QList<QPair<QString, QString>> list = {{"en", "English"}, {"ko", korean}, {"de", "Deutsch"}};
        QCOMPARE(CoLanguage::languageList(), list);
        QCOMPARE(CoLanguage::languageDisplayName("de"), QString("Deutsch"));
        // For an empty or unknown code the name is the text of language/auto plus the name of the
        // system language, here Korean because ko.ini exists.
        QCOMPARE(CoLanguage::languageDisplayName(""), "Automatic - " + korean);
        QCOMPARE(CoLanguage::languageDisplayName("xx"), "Automatic - " + korean);

        // Without lang.ini there is no list and no name to add, so the bare word remains.
        CoLanguage::setLanguageBase(makeBase("nolist", {}));
        CoLanguage::loadLanguage("en");
        QVERIFY(CoLanguage::languageList().isEmpty());
        QCOMPARE(CoLanguage::languageDisplayName(""), QString("Automatic"));
    }

    void setLanguagePostsChange()
    {
        LanguageChangeCounter counter;
        qApp->installEventFilter(&counter);
        // True means that the setting changed. The event is waited for, as it arrives only once
        // the event loop runs.
        QVERIFY(CoLanguage::setLanguage("de"));
        QCOMPARE(CoLanguage::languageSetting(), QString("de"));
        QCOMPARE(CoConfigStore::stringValue("System/Language"), QString("de"));
        QTRY_COMPARE(counter.count, 1);
        QVERIFY(!CoLanguage::setLanguage("de"));
        // Gives an event posted by the second call the chance to arrive, so that the unchanged
        // count means something.
        QCoreApplication::processEvents();
        QCOMPARE(counter.count, 1);
        // The counter is a local object, so it is taken off the application before it goes away.
        qApp->removeEventFilter(&counter);
    }

    // The exported text is the merged table in the key order of the English file: open is German,
    // save and close are English with the comment removed and the variant applied.
    void exportActiveTable()
    {
        QCoreApplication::setApplicationVersion("4.2.1");
        const QString base = makeBase("export", {{"de.ini", "[menu]\nopen = Auf\n"}});
        CoLanguage::setLanguageBase(base);
        CoLanguage::loadLanguage("de");
        const QString text = CoLanguage::exportLanguageText();
        QVERIFY(text.startsWith("\n#Language File\n#Version 4.2.1\n"));
        QVERIFY(text.contains("\n[menu]\nopen = Auf\nsave = Save  now\nclose = Exit\nclose(win) = Exit\n"));
        QVERIFY(text.contains("lines = one\\ntwo\n"));
    }

    void realEnglishFromBundle()
    {
        // Needs the resource bundle in the build folder; the test fails if it cannot be
        // registered.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        CoLanguage::setLanguageBase(toResourceUrl(":/res"));
        CoLanguage::loadLanguage("en");
        QCOMPARE(CoLanguage::currentLanguage(), QString("en"));
        QCOMPARE(tr_("language/auto"), QString("Automatic"));
        QCOMPARE(tr_("error/error"), QString("Error"));
        // value(0) gives an empty pair for an empty list, so the check fails in the normal way
        // instead of reading past the end.
        QCOMPARE(CoLanguage::languageList().value(0).first, QString("en"));
    }
};

// Written by hand because the variables must be set before the application object exists, which
// takes over the locale when it starts. LC_ALL goes before LANG and the other locale variables.
int main(int argc, char** argv)
{
    // The automatic choice follows the system locale; pin it to Korean (Korea).
    qputenv("LC_ALL", "ko_KR.UTF-8");
    qputenv("LANG", "ko_KR.UTF-8");
    QApplication app(argc, argv);
    TestLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
