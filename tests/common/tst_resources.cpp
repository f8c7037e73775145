/*
 * Covers the path from an enciphered resource bundle to the files read out of it: the cipher
 * itself, registering a bundle, mapping resource paths to an external folder or a high-resolution
 * variant, and reading ini sections. initTestCase() loads the bundle made by the build and
 * deciphers it once, and later tests register it or damage copies of it. The external folder and
 * the pixel ratio are global settings, so cleanup() resets them after each test.
 */
#include "common/shell/AppLog.h"
#include "common/shell/BundleCipher.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"

#include "TestSupport.h"

#include <QPasswordDigestor>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty, so callers have to check for that.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure too, so a test never goes on with half a file.
bool writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestResources : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and removed with its contents when the object goes, so each test picks
    // its own file names.
    QTemporaryDir m_dir;
    QByteArray m_bundle; // the real bundle file from the build
    QByteArray m_image;  // its deciphered resource image

    QString realBundlePath() const
    {
        return TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc");
    }

    // Creates the parent folders first, because opening a file for writing does not.
    void makeFile(const QString& relative, const QByteArray& data = "x")
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(writeAll(path, data));
    }

private slots:
    // If a check fails here QtTest skips the tests, which matters because refused_data() changes
    // bytes at fixed places in the loaded bundle.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bundle = readAll(realBundlePath());
        QVERIFY2(!m_bundle.isEmpty(), qPrintable(realBundlePath()));
        QVERIFY(BundleCipher::decipher(m_bundle, BundleCipher::defaultPassPhrase(), &m_image));
        // These four bytes open Qt's binary resource format, so the deciphered data is an image
        // that Qt can register.
        QVERIFY(m_image.startsWith("qres"));
    }

    // Runs even after a failed test. A ratio of 0 drops the value a test has set, and
    // cachedDevicePixelRatio() then still has to answer at least 1.
    void cleanup()
    {
        setExternalResourcePath(QString());
        setCachedDevicePixelRatio(0);
        setHiDpiImagesEnabled(true);
    }

    void passPhraseDefault()
    {
        QCOMPARE(BundleCipher::defaultPassPhrase().size(), 51);
        QCOMPARE(resourcePassPhrase(), BundleCipher::defaultPassPhrase());
    }

    void pbkdf2MatchesReference()
    {
        // RFC 7914 section 11, PBKDF2-HMAC-SHA256 with one round.
        QCOMPARE(BundleCipher::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
        // Compares with Qt's own derivation over many rounds. 64 bytes take two SHA-256 blocks of
        // 32, so the block counter is exercised as well.
        QCOMPARE(BundleCipher::pbkdf2Sha256("phrase", "0123456789abcdef", 1000, 64),
                 QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "phrase",
                                                    "0123456789abcdef", 1000, 64));
    }

    void chacha20MatchesReference()
    {
        // RFC 8439 section 2.4.2.
        const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
        const QByteArray nonce = QByteArray::fromHex("000000000000004a00000000");
        // 114 bytes: one full 64 byte block and 50 bytes of a second, so both the step of the
        // block counter and a partial block are covered.
        const QByteArray plain("Ladies and Gentlemen of the class of '99: If I could offer you only one tip "
                               "for the future, sunscreen would be it.");
        // Sized beforehand, because chacha20() writes through a raw pointer and cannot grow the
        // array.
        QByteArray out(plain.size(), '\0');
        BundleCipher::chacha20(key, nonce, 1, plain.constData(), out.data(), plain.size());
        QCOMPARE(out.toHex(),
                 QByteArray("6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c552"
                            "4733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d807ca0dbf500d6a6156a3"
                            "8e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf74a35be6b40b8eedf2785e"
                            "42874d"));
    }

    // The sizes lie around the 64 byte cipher block: below it, exactly on it and one past it. The
    // last is 1562 blocks and 35 bytes.
    void cipherRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("one byte") << 1;
        QTest::newRow("one block") << 64;
        QTest::newRow("block and a bit") << 65;
        QTest::newRow("larger") << 100003;
    }

    void cipherRoundTrip()
    {
        QFETCH(int, size);
        QByteArray body(size, '\0');
        // Fills the body with a pattern that runs through all byte values: i = 8 gives 255, and i
        // = 9 gives 286, which the cast cuts to 30.
        for (int i = 0; i < size; ++i)
            body[i] = char(i * 31 + 7);
        const QByteArray file = BundleCipher::encipher(body, "phrase");
        // The cipher adds no padding, so only the header makes the file longer than the body.
        QCOMPARE(file.size(), BundleCipher::HeaderSize + size);
        QVERIFY(file.startsWith(QByteArray("RSC\0", 4)));
        // One enciphered byte equals its plain byte once in 256 salts.
        if (size >= 16)
            QVERIFY(file.mid(BundleCipher::HeaderSize) != body);
        QByteArray back;
        QVERIFY(BundleCipher::decipher(file, "phrase", &back));
        QCOMPARE(back, body);
        QString error;
        // The array still holds the body from the successful call, so finding it empty afterwards
        // proves that a failed decipher clears its output.
        QVERIFY(!BundleCipher::decipher(file, "other phrase", &back, &error));
        QVERIFY(back.isEmpty());
        QVERIFY(!error.isEmpty());
        // A fresh salt each time: the same body never enciphers the same way twice.
        QVERIFY(BundleCipher::encipher(body, "phrase") != file);
    }

    // Sections keep the order of the file, so basic has to come first and darkgray second.
    void realBundleRegisters()
    {
        QVERIFY(registerResourceBundle(realBundlePath()));
        QVERIFY(QFile::exists(":/res/themes/themes.ini"));
        QVERIFY(QFile::exists(":/res/lang/en.ini"));
        QList<IniSection> sections;
        QVERIFY(readIniFile(":/res/themes/themes.ini", &sections) >= 2);
        QCOMPARE(sections.at(0).first, QString("basic"));
        QCOMPARE(sections.at(1).first, QString("darkgray"));
    }

    // Each row departs from a good bundle in one respect, so a refusal can be traced to that one
    // check.
    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");

        QByteArray wrongMagic = m_bundle;
        // The magic is RSC followed by a zero byte, so this changes only its last byte.
        wrongMagic[3] = 1;
        QByteArray flippedBody = m_bundle;
        // One changed bit in the middle of the body must be enough for a refusal.
        flippedBody[flippedBody.size() / 2 + 256] = char(flippedBody.at(flippedBody.size() / 2 + 256) ^ 0x01);
        QByteArray flippedLast = m_bundle;
        flippedLast[flippedLast.size() - 1] = char(flippedLast.at(flippedLast.size() - 1) ^ 0x80);
        QByteArray flippedHeader = m_bundle;
        flippedHeader[21] = char(flippedHeader.at(21) ^ 0x10); // inside the salt
        QByteArray huge = m_bundle;
        huge[16] = char(0x7f); // claims an absurd number of derivation rounds

        // The contents of this row and the next are good, so only the capital suffix can cause the
        // refusal.
        QTest::newRow("capital RSC") << "upper.RSC" << m_bundle;
        QTest::newRow("capital RCC") << "upper.RCC" << m_image;
        QTest::newRow("other suffix") << "bundle.dat" << m_bundle;
        QTest::newRow("exactly 512") << "short.rsc" << m_bundle.left(512);
        QTest::newRow("empty") << "empty.rsc" << QByteArray();
        QTest::newRow("fourth byte") << "magic.rsc" << wrongMagic;
        QTest::newRow("truncated body") << "truncated.rsc" << m_bundle.left(m_bundle.size() - 100);
        QTest::newRow("extended body") << "extended.rsc" << m_bundle + QByteArray(16, 'z');
        QTest::newRow("flipped body byte") << "flipped.rsc" << flippedBody;
        QTest::newRow("flipped last byte") << "flippedlast.rsc" << flippedLast;
        QTest::newRow("flipped header byte") << "flippedheader.rsc" << flippedHeader;
        QTest::newRow("huge rounds") << "rounds.rsc" << huge;
        // plainRccRegisters() shows that the same bytes are accepted with the suffix rcc; under
        // rsc they would have to be enciphered.
        QTest::newRow("plain image as rsc") << "plain.rsc" << m_image;
    }

    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(name);
        QVERIFY(writeAll(path, content));
        QVERIFY(!registerResourceBundle(path));
        // A refusal must name the file in the log. Each row uses its own file name, so the match
        // cannot come from an earlier row.
        QVERIFY2(logText().contains(path), qPrintable(logText()));
    }

    void missingRefused()
    {
        const QString path = m_dir.filePath("absent/resource.rsc");
        QVERIFY(!registerResourceBundle(path));
        QVERIFY(logText().contains(path));
    }

    void wrongPassPhraseRefused()
    {
        const QString path = m_dir.filePath("phrase.rsc");
        QVERIFY(writeAll(path, m_bundle));
        QVERIFY(CoConfigStore::setValue("System/ResourcePassPhrase", "not the phrase"));
        // Kept in a variable so that the default phrase is back before any check: a failing
        // QVERIFY leaves the function at once and would hand the wrong phrase to later tests.
        const bool ok = registerResourceBundle(path);
        CoConfigStore::setValue("System/ResourcePassPhrase", BundleCipher::defaultPassPhrase());
        QVERIFY(!ok);
        // The same file now registers, which shows that the phrase alone caused the refusal.
        QVERIFY(registerResourceBundle(path));
    }

    // The suffix rcc marks an image that is registered as it is, without deciphering.
    void plainRccRegisters()
    {
        const QString path = m_dir.filePath("plain.rcc");
        QVERIFY(writeAll(path, m_image));
        QVERIFY(registerResourceBundle(path));
        QVERIFY(QFile::exists(":/res/themes/basic/theme.define"));
    }

    void toResourceUrl_data()
    {
        QTest::addColumn<QString>("external");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain resource") << "" << ":/res/themes/themes.ini" << ":/res/themes/themes.ini";
        QTest::newRow("external resource") << "/tmp/ext" << ":/res/themes/themes.ini"
                                           << "/tmp/ext/res/themes/themes.ini";
        QTest::newRow("qrc url") << "" << "qrc:///res/a.html" << "qrc:///res/a.html";
        QTest::newRow("qrc url external") << "/tmp/ext" << "qrc:///res/a.html" << "file:///tmp/ext/res/a.html";
        QTest::newRow("QRC url is no url") << "/tmp/ext" << "QRC:///res/a.html" << "QRC:///res/a.html";
        QTest::newRow("file path unchanged") << "/tmp/ext" << "/home/x/a.txt" << "/home/x/a.txt";
        QTest::newRow("empty") << "/tmp/ext" << "" << "";
    }

    void toResourceUrl()
    {
        QFETCH(QString, external);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        setExternalResourcePath(external);
        QCOMPARE(externalResourcePath(), external);
        // The leading colons are needed, because this slot has the same name and hides the global
        // function.
        QCOMPARE(::toResourceUrl(path), expected);
    }

    void hiDpiNames_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("ratio 1.5") << 1.5 << true << "a/b.png" << "";
        QTest::newRow("ratio 2 png") << 2.0 << true << "a/b.png" << "a/b@2x.png";
        QTest::newRow("ratio 3 gif") << 3.0 << true << ":/x.gif" << ":/x@2x.gif";
        QTest::newRow("switched off") << 2.0 << false << "a/b.png" << "";
        QTest::newRow("capital suffix") << 2.0 << true << "a/b.PNG" << "";
        QTest::newRow("no dot") << 2.0 << true << "a/bpng" << "";
        QTest::newRow("jpeg") << 2.0 << true << "a/b.jpg" << "";
    }

    void hiDpiNames()
    {
        QFETCH(double, ratio);
        QFETCH(bool, enabled);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        setCachedDevicePixelRatio(ratio);
        setHiDpiImagesEnabled(enabled);
        QCOMPARE(resolveHiDpiImagePath(path), expected);
    }

    // A ratio below 1 is raised to 1.
    void ratioNeverBelowOne()
    {
        setCachedDevicePixelRatio(0.5);
        QCOMPARE(cachedDevicePixelRatio(), 1.0);
        setCachedDevicePixelRatio(0);
        QVERIFY(cachedDevicePixelRatio() >= 1.0);
    }

    // Unlike resolveHiDpiImagePath(), these functions look for the file: with.gif has a variant on
    // disk and is replaced, while without.png has none and keeps its name.
    void hiDpiVariantOnlyWhenPresent()
    {
        makeFile("res/img/with.gif");
        makeFile("res/img/with@2x.gif");
        makeFile("res/img/without.png");
        setExternalResourcePath(m_dir.path());
        const QString base = m_dir.path() + "/res/img/";

        setCachedDevicePixelRatio(2.0);
        QCOMPARE(::toResourceUrl(":/res/img/with.gif"), base + "with@2x.gif");
        QCOMPARE(::toResourceUrl(":/res/img/without.png"), base + "without.png");
        QCOMPARE(hiDpiImagePathIfExists(base + "with.gif"), base + "with@2x.gif");
        QCOMPARE(hiDpiImagePathIfExists(base + "without.png"), base + "without.png");
        QCOMPARE(::toResourceUrl("qrc:///res/img/with.gif"), "file://" + base + "with@2x.gif");

        // Below a ratio of 2 the plain file is used although the variant exists.
        setCachedDevicePixelRatio(1.5);
        QCOMPARE(::toResourceUrl(":/res/img/with.gif"), base + "with.gif");
    }

    // The same lookup has to work inside a registered bundle, for both path forms. check.png has a
    // variant there and theme.png has none.
    void hiDpiVariantInBundle()
    {
        QVERIFY(registerResourceBundle(realBundlePath()));
        setCachedDevicePixelRatio(2.0);
        QCOMPARE(::toResourceUrl(":/res/themes/basic/check.png"), QString(":/res/themes/basic/check@2x.png"));
        QCOMPARE(::toResourceUrl("qrc:///res/themes/basic/check.png"), QString("qrc:///res/themes/basic/check@2x.png"));
        QCOMPARE(::toResourceUrl(":/res/themes/basic/theme.png"), QString(":/res/themes/basic/theme.png"));
    }

    void iniLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // sections as "name{k=v,k=v}" joined by ';'

        QTest::newRow("empty value") << QByteArray("[a]\nk =\n") << "a{k=}";
        QTest::newRow("equals first ignored") << QByteArray("[a]\n=v\nk=1\n") << "a{k=1}";
        QTest::newRow("no equals ignored") << QByteArray("[a]\nword\nk=1\n") << "a{k=1}";
        QTest::newRow("blanks in brackets") << QByteArray("[  name  ]\nk = v\n") << "name{k=v}";
        QTest::newRow("no closing bracket") << QByteArray("[open name\nk=v\n") << "open name{k=v}";
        QTest::newRow("keys before section") << QByteArray("k=0\n[a]\nk=1\n") << "a{k=1}";
        QTest::newRow("empty section dropped") << QByteArray("[a]\n[b]\nk=1\n[c]\n") << "b{k=1}";
        // Sections with the same name stay separate here, whereas the resource categories merge
        // them.
        QTest::newRow("same name twice") << QByteArray("[a]\nk=1\n[a]\nk=2\n") << "a{k=1};a{k=2}";
        QTest::newRow("repeated key") << QByteArray("[a]\nk=1\nk=2\n") << "a{k=2}";
        // Keys are expected in sorted order and not in file order.
        QTest::newRow("sorted keys") << QByteArray("[a]\nz=1\nb=2\n") << "a{b=2,z=1}";
        // A comment line may be indented, and a value keeps any equals sign after the first: "k =
        // a = b " gives "a = b".
        QTest::newRow("comments") << QByteArray("# c\n; c\n[a]\n#k=1\n  ;x=2\nk = a = b \n") << "a{k=a = b}";
        QTest::newRow("empty name section") << QByteArray("[]\nk=1\n[ ]\nj=2\n") << "";
        QTest::newRow("nothing") << QByteArray("") << "";
    }

    void iniLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString path = m_dir.filePath("lines.ini");
        QVERIFY(writeAll(path, content));
        QList<IniSection> sections;
        const int count = readIniFile(path, &sections);
        // The return value is the number of sections kept, so dropped empty or nameless ones are
        // not counted.
        QCOMPARE(count, sections.size());
        QStringList parts;
        // qAsConst keeps the range loop from detaching, and so copying, the Qt list.
        for (const IniSection& s : qAsConst(sections)) {
            QStringList keys;
            for (auto it = s.second.cbegin(); it != s.second.cend(); ++it)
                keys << it.key() + "=" + it.value();
            parts << s.first + "{" + keys.join(",") + "}";
        }
        QCOMPARE(parts.join(";"), expected);
    }

    // The list starts with an old entry to show that a failed read clears it instead of leaving
    // earlier sections behind.
    void iniMissingFile()
    {
        QList<IniSection> sections{{"stale", {}}};
        QCOMPARE(readIniFile(m_dir.filePath("none.ini"), &sections), 0);
        QVERIFY(sections.isEmpty());
    }

    // A resource path given to readIniFile() is redirected to the external folder too, so the file
    // there is the one read.
    void iniFollowsExternalFolder()
    {
        makeFile("res/data/x.ini", "[s]\nk=external\n");
        setExternalResourcePath(m_dir.path());
        QList<IniSection> sections;
        QCOMPARE(readIniFile(":/res/data/x.ini", &sections), 1);
        QCOMPARE(sections.at(0).second.value("k"), QString("external"));
    }

    // Both variables start with the opposite of the expected defaults, so the first call must
    // write both.
    void resourcePathSettingRoundTrip()
    {
        bool enabled = true;
        QString path = "stale";
        resourcePathSetting(&enabled, &path);
        QCOMPARE(enabled, false);
        QCOMPARE(path, QString());

        setResourcePathSetting(true, m_dir.path());
        resourcePathSetting(&enabled, &path);
        QCOMPARE(enabled, true);
        QCOMPARE(path, m_dir.path());
        // Storing the setting changes nothing by itself here; this call applies the stored value
        // to the running program.
        initExternalResourcePath();
        QCOMPARE(externalResourcePath(), m_dir.path());

        // The path is still stored but switched off, so applying it must leave the external folder
        // empty.
        setResourcePathSetting(false, m_dir.path());
        initExternalResourcePath();
        QCOMPARE(externalResourcePath(), QString());
    }

    // The first check needs the folder never to have been set. cleanup() does not reset it, so a
    // test that sets it must not run before this one.
    void iccFolder()
    {
        QCOMPARE(iccProfileFolder(), QString());
        setIccProfileFolder(":/res/icc");
        QCOMPARE(iccProfileFolder(), QString(":/res/icc"));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
