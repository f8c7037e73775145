// The one road that replaces files (FS::AtomicFile), driven through every writer that takes it:
// a picture save, a project, metadata written into a picture by the batch, a LUT export, the
// browser's copy and move, the batch's copy and move. Each row puts one fault in the way (a sync
// the device fails, a link as the target, a link to a missing file) and checks the file that
// was there byte for byte, the words the user reads, and that nothing is left beside it.
#include "common/fs/AtomicFile.h"
#include "common/shell/CoLanguage.h"
#include "browser/copy/FileCopier.h"
#include "editor/filter/Lut3D.h"
#include "editor/project/ProjectWriter.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/encode/ImageEncoder.h"
#include "tools/batch/BatchCopyWorker.h"
#include "tools/batch/BatchExifWorker.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QImage picture(QRgb colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray jpegOf(QRgb colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture(colour).save(&buffer, "jpeg", 90);
    return bytes;
}

// A folder on another file system than the test's temporary folder, for moves across them.
QString otherFileSystemFolder(const QString& beside)
{
    struct stat here {};
    if (::stat(QFile::encodeName(beside).constData(), &here) != 0)
        return QString();
    for (const QString& candidate : {QStringLiteral("/dev/shm"), QStringLiteral("/run/user/%1").arg(::getuid()),
                                     QStringLiteral("/var/tmp"), QDir::homePath()}) {
        struct stat there {};
        if (::stat(QFile::encodeName(candidate).constData(), &there) == 0 && S_ISDIR(there.st_mode)
            && there.st_dev != here.st_dev && ::access(QFile::encodeName(candidate).constData(), W_OK) == 0)
            return candidate;
    }
    return QString();
}

struct Reply {
    QString message;
    int outcome = -1;
};

Reply runWorker(BatchWorker& worker, const QString& src, const QVariantMap& parameters)
{
    QSignalSpy spy(&worker, &BatchWorker::processed);
    QMetaObject::invokeMethod(&worker, "process", Qt::DirectConnection, Q_ARG(QString, src),
                              Q_ARG(QVariantMap, parameters));
    Reply r;
    if (spy.count() == 1) {
        r.message = spy.first().at(2).toString();
        r.outcome = spy.first().at(3).toInt() >> 16;
    }
    return r;
}

} // namespace

class TestWriteFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dataHome;

    // One write on the road named, to path; true when it reports success. What the user reads
    // of a failure in words (the error, or the batch's log line).
    bool write(const QString& road, const QString& path, const QString& source, QString* words)
    {
        const QString folder = QFileInfo(path).absolutePath();
        if (road == QLatin1String("picture"))
            return IMG::writeImageFile(IMG::Image(picture(qRgb(10, 200, 30))), path, QStringLiteral("png"), -1, words);
        if (road == QLatin1String("project")) {
            ProjectWriter writer;
            writer.addData(QStringLiteral("new"), QByteArray("the new project"));
            return writer.writeFile(path, words);
        }
        if (road == QLatin1String("metadata")) {
            BatchExifWorker worker;
            const Reply r = runWorker(worker, path, {{QStringLiteral("operation"), 5}, {QStringLiteral("data"), 4}});
            *words = r.message;
            return r.outcome == BatchWorker::Done;
        }
        if (road == QLatin1String("export")) {
            Lut3D lut;
            return lut.resize(2) && lut.saveCube(path, 2, words);
        }
        if (road == QLatin1String("browser copy") || road == QLatin1String("browser move")) {
            FileCopier copier(nullptr);
            copier.setConflictHandler([](const QString&, const QString&, bool*) { return FileCopier::Replace; });
            QSignalSpy processed(&copier, &FileCopier::processed);
            if (road == QLatin1String("browser copy"))
                copier.copy({source}, folder);
            else
                copier.move({source}, folder);
            // The browser's copier logs its reasons; what it reports is where the file is.
            return processed.count() == 1 && processed.first().at(0).toBool()
                   && processed.first().at(2).toString() == path && QFileInfo::exists(path);
        }
        if (road == QLatin1String("batch copy") || road == QLatin1String("batch move")) {
            BatchCopyWorker worker;
            const Reply r = runWorker(worker, source,
                                      {{QStringLiteral("folder"), folder},
                                       {QStringLiteral("move"), road == QLatin1String("batch move")},
                                       {QStringLiteral("overwriteMode"), QStringLiteral("overwrite")}});
            *words = r.message;
            return r.outcome == BatchWorker::Done || r.outcome == BatchWorker::Overwritten;
        }
        return false;
    }

    // Whether the bytes are what the road writes.
    static bool isNewContent(const QString& road, const QByteArray& bytes, const QByteArray& source)
    {
        if (road == QLatin1String("picture"))
            return bytes.startsWith("\x89PNG");
        if (road == QLatin1String("project"))
            return bytes.startsWith("PK");
        if (road == QLatin1String("metadata")) {
            IMG::Exif exif;
            exif.load(bytes);
            return bytes.startsWith("\xFF\xD8") && exif.rating() == 4;
        }
        if (road == QLatin1String("export"))
            return bytes.contains("LUT_3D_SIZE 2");
        return bytes == source;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }

    void faults_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("fault");
        const char* roads[] = {"picture", "project", "metadata", "export",
                               "browser copy", "browser move", "batch copy", "batch move"};
        for (const char* road : roads) {
            QTest::addRow("%s: the sync fails", road) << road << "sync";
            QTest::addRow("%s: onto a link", road) << road << "link";
            QTest::addRow("%s: onto a link to a missing file", road) << road << "broken link";
        }
        QTest::addRow("picture: the folder's sync fails") << "picture" << "folder sync";
    }

    void faults()
    {
        QFETCH(QString, road);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const bool moves = road.endsWith(QLatin1String(" move"));
        const bool copies = moves || road.endsWith(QLatin1String(" copy"));
        const QString extension = road == QLatin1String("project") ? QStringLiteral("dmxprj")
                                  : road == QLatin1String("export") ? QStringLiteral("cube")
                                                                    : QStringLiteral("jpg");
        const QString name = QStringLiteral("kept.") + extension;
        const QString path = dir.filePath(name);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString linked = dir.filePath(QStringLiteral("real/") + name);
        const QString missing = dir.filePath(QStringLiteral("real/missing.") + extension);

        // The file that was there: a picture with metadata for the metadata road, plain bytes
        // for the others.
        const QByteArray old = road == QLatin1String("metadata") ? jpegOf(qRgb(200, 20, 20))
                                                                 : QByteArray("the file that was there");
        const QString held = fault == QLatin1String("link") ? linked : path;
        if (fault != QLatin1String("broken link"))
            QVERIFY(put(held, old));
        if (fault == QLatin1String("link"))
            QCOMPARE(::symlink(QFile::encodeName(linked).constData(), QFile::encodeName(path).constData()), 0);
        if (fault == QLatin1String("broken link"))
            QCOMPARE(::symlink(QFile::encodeName(missing).constData(), QFile::encodeName(path).constData()), 0);

        // What a copy or a move brings: from another file system for a move, so that its copy
        // must reach the disk before the source goes.
        QString sourceFolder;
        std::unique_ptr<QTemporaryDir> elsewhere;
        if (moves) {
            const QString other = otherFileSystemFolder(dir.path());
            if (other.isEmpty())
                QSKIP("no second file system is at hand for a move across file systems");
            elsewhere.reset(new QTemporaryDir(other + QStringLiteral("/dmxwritefaults-XXXXXX")));
            QVERIFY(elsewhere->isValid());
            sourceFolder = elsewhere->path();
        } else {
            sourceFolder = dir.filePath(QStringLiteral("from"));
            QVERIFY(QDir().mkpath(sourceFolder));
        }
        const QString source = sourceFolder + QLatin1Char('/') + name;
        const QByteArray brought("the bytes the copy brings");
        if (copies)
            QVERIFY(put(source, brought));

        QString words;
        bool written = false;
        {
            std::unique_ptr<FS::AtomicFile::FailingSyncs> failing;
            if (fault == QLatin1String("sync"))
                failing.reset(new FS::AtomicFile::FailingSyncs(EIO));
            if (fault == QLatin1String("folder sync"))
                failing.reset(new FS::AtomicFile::FailingSyncs(EIO, FS::AtomicFile::FailingSyncs::Folders));
            written = write(road, path, source, &words);
        }

        if (fault == QLatin1String("sync")) {
            QVERIFY2(!written, qPrintable(road + QStringLiteral(" passed a failed sync for a save")));
            QCOMPARE(bytesOf(path), old);
            if (!road.startsWith(QLatin1String("browser"))) {
                const QString reason = FS::AtomicFile::writeFailure(EIO);
                QVERIFY2(words.contains(reason) || words.contains(reason.toHtmlEscaped())
                             || words.contains(QString(reason).chopped(1)),
                         qPrintable(words));
            }
            // A move keeps its source while its copy did not reach the disk.
            if (copies)
                QCOMPARE(bytesOf(source), brought);
        } else if (fault == QLatin1String("folder sync")) {
            // The rename is done but not on the disk: said in words, not passed for a save.
            QVERIFY(!written);
            QVERIFY2(words.contains(QCoreApplication::translate("FS", "error/foldersync")
                                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EIO)))),
                     qPrintable(words));
        } else if (fault == QLatin1String("link")) {
            QVERIFY2(written, qPrintable(words));
            // The link is kept and names the same file, which holds the new bytes.
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QFileInfo(path).symLinkTarget(), linked);
            QVERIFY2(isNewContent(road, bytesOf(linked), brought), qPrintable(road));
            if (moves)
                QVERIFY(!QFileInfo::exists(source));
        } else {
            QVERIFY2(!written, qPrintable(road + QStringLiteral(" wrote through a link to nothing")));
            // Refused with its words; the link stays as it was and nothing is made where it points.
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QFileInfo(path).symLinkTarget(), missing);
            QVERIFY(!QFileInfo::exists(missing));
            if (!road.startsWith(QLatin1String("browser"))) {
                const QString refusal = QCoreApplication::translate("FS", "error/brokenlink")
                                            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(missing));
                QVERIFY2(words.contains(refusal) || words.contains(refusal.toHtmlEscaped())
                             || words.contains(QString(refusal).chopped(1).toHtmlEscaped()),
                         qPrintable(words));
            }
            if (copies)
                QCOMPARE(bytesOf(source), brought);
        }
        // Nothing is left beside the file or beside the file its link names.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left += QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.removeAll(name);
        QCOMPARE(left, QStringList());
    }

    // A replaced file keeps its mode, also through a link; a new one takes the umask's.
    void modes()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.bin"));
        QVERIFY(put(kept, "old"));
        QCOMPARE(::chmod(QFile::encodeName(kept).constData(), 0600), 0);
        const QString link = dir.filePath(QStringLiteral("link.bin"));
        QCOMPARE(::symlink(QFile::encodeName(kept).constData(), QFile::encodeName(link).constData()), 0);
        const mode_t saved = ::umask(027);
        QString error;
        const bool replaced = FS::AtomicFile::writeWhole(link, "new", QStringLiteral("file"), &error);
        const bool made = FS::AtomicFile::writeWhole(dir.filePath(QStringLiteral("new.bin")), "new",
                                                     QStringLiteral("file"), &error);
        ::umask(saved);
        QVERIFY2(replaced && made, qPrintable(error));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(bytesOf(kept), QByteArray("new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("new.bin"))).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
    }
};

QTEST_MAIN(TestWriteFaults)
#include "tst_writefaults.moc"
