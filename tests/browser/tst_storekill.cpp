// The stores under a hard kill: a child process writes to the settings, thumbnail and favourite
// stores in a loop and reports every value once it is stored; the test kills it at once, reopens
// each store and finds it whole, with every reported value in it.
#include "TestSupport.h"
#include "browser/favorites/DirFavManager.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "browser/thumbnails/ThumbnailDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const char* const ChildSwitch = "--write-stores";

QString filesFolder()
{
    return appDataPath() + QStringLiteral("/kill-files");
}

QString favoriteFolder(int i)
{
    return filesFolder() + QStringLiteral("/fav%1").arg(i);
}

QString mediaFile(int i)
{
    return filesFolder() + QStringLiteral("/m%1.png").arg(i);
}

void report(const char* store, int i)
{
    std::printf("%s %d\n", store, i);
    std::fflush(stdout);
}

// Writes values from first on until it is killed; each line names a value that is stored.
int writeStores(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
    const int first = QByteArray(argv[2]).toInt();
    QDir().mkpath(filesFolder());
    QImage picture(8, 8, QImage::Format_RGB32);
    ThumbnailDatabase* media = ThumbnailDatabase::instance();
    DirFavManager* favorites = DirFavManager::instance();
    for (int i = first;; ++i) {
        CoConfigStore::setValue(QStringLiteral("Kill/Last"), i);
        CoConfigStore::setValue(QStringLiteral("Kill/k%1").arg(i), i);
        CoConfigStore::flushNow();
        report("config", i);

        picture.fill(QColor::fromHsv(i * 37 % 360, 200, 200));
        if (!picture.save(mediaFile(i)))
            return 2;
        FileItem item(mediaFile(i));
        bool valid = false;
        if (media->buildItem(item, &valid) && valid)
            report("media", i);

        QDir().mkpath(favoriteFolder(i));
        if (favorites->add(FS::PathInfo::fromPath(favoriteFolder(i)), DirFavManager::End, FS::PathInfo()))
            report("fav", i);
    }
}

} // namespace

class TestStoreKill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        QCoreApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
    }

    void killedWriterLeavesWholeStores()
    {
        QHash<QString, QSet<int>> stored;
        int next = 0;
        for (int round = 0; round < 20; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(ChildSwitch), QString::number(next)});
            QVERIFY(child.waitForStarted(30000));

            // The kill falls at a different point of the loop each round.
            const int wanted = 2 + round % 7;
            int lines = 0;
            QByteArray pending;
            // Every whole line read so far; a line cut by the kill is not counted.
            auto takeLines = [&] {
                int end = 0;
                while ((end = pending.indexOf('\n')) >= 0) {
                    const QList<QByteArray> parts = pending.left(end).split(' ');
                    pending.remove(0, end + 1);
                    if (parts.size() != 2)
                        continue;
                    const int value = parts.at(1).toInt();
                    stored[QString::fromLatin1(parts.at(0))].insert(value);
                    next = qMax(next, value + 1);
                    ++lines;
                }
            };
            while (lines < wanted) {
                QVERIFY2(child.waitForReadyRead(60000), "the writer stopped reporting");
                pending += child.readAllStandardOutput();
                takeLines();
            }
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            pending += child.readAllStandardOutput();
            takeLines();
            // The value being written at the kill may or may not be there; the next run starts
            // past it.
            next += 1;

            for (const char* file : {"config.sqlite", "media.sqlite", "favorites.sqlite"})
                QCOMPARE(TestSupport::sqliteIntegrity(appDataPath() + QLatin1Char('/') + QLatin1String(file)), QStringLiteral("ok"));

            for (int value : stored.value(QStringLiteral("config")))
                QCOMPARE(CoConfigStore::intValue(QStringLiteral("Kill/k%1").arg(value), -1), value);
            delete QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);

            {
                ThumbnailDatabase media(appDataPath());
                QVERIFY(media.isOpen());
                for (int value : stored.value(QStringLiteral("media"))) {
                    FileItem item(mediaFile(value));
                    QVERIFY(media.readItem(item));
                    QVERIFY2(item.imageId >= 0, qPrintable(mediaFile(value)));
                    QCOMPARE(item.width, 8);
                }
            }

            {
                QSet<QString> names;
                for (const DirFavLink& link : DirFavManager::instance()->list())
                    names.insert(link.path.filePath());
                for (int value : stored.value(QStringLiteral("fav")))
                    QVERIFY2(names.contains(favoriteFolder(value)), qPrintable(favoriteFolder(value)));
                delete DirFavManager::instance();
            }
            // Nothing was moved aside or rebuilt: the kill damaged nothing.
            QVERIFY(!QFile::exists(appDataPath() + QStringLiteral("/config.sqlite.broken")));
            QVERIFY(!QFile::exists(appDataPath() + QStringLiteral("/favorites.sqlite.broken")));
        }
        QVERIFY(!stored.value(QStringLiteral("fav")).isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], ChildSwitch) == 0)
        return writeStores(argc, argv);
    QCoreApplication app(argc, argv);
    TestStoreKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_storekill.moc"
