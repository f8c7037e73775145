#include "browser/thumbnails/ThumbnailDatabase.h"

#include "browser/files/FilePreviewLoader.h"
#include "common/fs/AtomicWrite.h"
#include "common/platform/FileRename.h"
#include "common/shell/AppLog.h"
#include "common/shell/SqliteStore.h"
#include "common/shell/WritableLocations.h"
#include "image/DecodeControl.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

const char* const kJoin =
    "FROM PATH3 AS A JOIN IMAGES3 AS B ON A.PATH_ID = B.PATH_ID WHERE A.PATH = ? AND B.FILENAME = ?";

// Writes in one open transaction before it is committed. Each commit syncs the journal, the
// store and its folder while holding the connection, and every worker reaching the store in
// the meantime waits it out, so a listing commits seldom; rows lost to a crash in between are
// rebuilt by the next listing.
const int kBatchRows = 1024;
const qint64 kBatchMs = 2000;
// How long a job of another thread waits for the listing to commit its batch; a listing
// writes after every file, so only a listing stuck on one file comes near it.
const int kCommitWaitMs = 30000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void splitPath(const QString& filePath, QString* folder, QString* name)
{
    const QFileInfo info(filePath);
    *folder = info.absolutePath();
    *name = info.fileName();
}

QString joinKeywords(const QStringList& keywords)
{
    return keywords.join(QLatin1Char(','));
}

void bindColumns(QSqlQuery& q, const FileItem& item)
{
    q.addBindValue(item.fileType);
    q.addBindValue(item.width);
    q.addBindValue(item.height);
    q.addBindValue(item.size);
    q.addBindValue(item.gps);
    q.addBindValue(double(item.latitude));
    q.addBindValue(double(item.longitude));
    q.addBindValue(item.exif);
    q.addBindValue(item.takenTime);
    q.addBindValue(item.rating);
    q.addBindValue(item.imageCount);
    q.addBindValue(item.duration);
    q.addBindValue(item.make);
    q.addBindValue(item.model);
    q.addBindValue(joinKeywords(item.keywords));
    q.addBindValue(item.flag);
    q.addBindValue(item.modifyTime);
    q.addBindValue(item.thumbnailSize);
    q.addBindValue(item.thumbnailTime);
    q.addBindValue(item.thumbnailFlag);
}

// A stored width or height, made positive; a damaged store can hold any integer, and the
// negative of the smallest int is no int.
int storedSide(const QVariant& value)
{
    const qint64 v = value.toLongLong();
    return int(qBound<qint64>(0, v < 0 ? -qMax<qint64>(v, -INT_MAX) : v, INT_MAX));
}

QImage transparentPixel()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

// Tables of older versions of the store, dropped at open.
const char* const OlderTables[] = {"PATH", "IMAGES", "PATH2", "IMAGES2"};
// The current tables, and the index on PATH3.
const char* const CurrentTables[] = {"CONFIG", "PATH3", "IMAGES3"};
const char* const PathTimeIndex = "PATH3_MODIFY_TIME_IDX";

// Whether the store holds the current tables and index and none of the older tables: then
// every statement of createSchema would do nothing, and one read of the schema saves parsing
// them all at each start. Names compare as SQLite compares them, without case.
bool schemaIsCurrent(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT type, upper(name) FROM sqlite_master WHERE type IN ('table', 'index')")))
        return false;
    const auto named = [](const QString& name, const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&](const char* n) { return name == QLatin1String(n); });
    };
    int found = 0;
    bool indexed = false;
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (q.value(0).toString() == QLatin1String("index")) {
            indexed = indexed || name == QLatin1String(PathTimeIndex);
            continue;
        }
        if (named(name, OlderTables))
            return false;
        if (named(name, CurrentTables))
            ++found;
    }
    return found == int(std::size(CurrentTables)) && indexed;
}

} // namespace

ThumbnailDatabase* ThumbnailDatabase::instance()
{
    static QMutex creation;
    static ThumbnailDatabase* object = nullptr;
    QMutexLocker locker(&creation);
    if (!object)
        object = new ThumbnailDatabase(appDataPath());
    return object;
}

ThumbnailDatabase::ThumbnailDatabase(const QString& dataFolder) : m_dataFolder(dataFolder)
{
    m_commitWaitMs = kCommitWaitMs;
    static QAtomicInt serial;
    const int n = serial.fetchAndAddOrdered(1);
    m_connectionName = n == 0 ? QStringLiteral("media") : QStringLiteral("media_%1").arg(n);
    m_ownerThread = QThread::currentThread();
    QDir().mkpath(m_dataFolder);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    const QString file = m_dataFolder + QStringLiteral("/media.sqlite");
    m_db.setDatabaseName(file);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_db.open())
            continue;
        QSqlQuery pragma(m_db);
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = EXTRA;"));
        // Page 1 alone makes the schema look whole; damaged later pages would fail every read
        // and write, run after run, so the whole file is checked here.
        QString detail;
        if (SqliteStore::check(m_db, &detail) == SqliteStore::Health::Damaged)
            appendLog(QStringLiteral("ThumbnailDatabase"), QStringLiteral("Database corrupt: %1").arg(detail));
        else if (createSchema() == SchemaOk)
            break;
        // Kept aside, one copy, not deleted: the flags in it can still be recovered by hand.
        if (!SqliteStore::putAside(m_db, SqliteStore::Damage::MoveAside, QStringLiteral("ThumbnailDatabase")))
            break;
    }
}

ThumbnailDatabase::~ThumbnailDatabase()
{
    {
        QMutexLocker locker(&m_mutex);
        commitBatch();
        m_statements.clear();
        m_db.close();
        for (QSqlDatabase& db : m_threadConnections) {
            const QString name = db.connectionName();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        m_threadConnections.clear();
    }
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase ThumbnailDatabase::threadConnection()
{
    QThread* const thread = QThread::currentThread();
    if (thread == m_ownerThread)
        return m_db;
    const auto found = m_threadConnections.constFind(thread);
    if (found != m_threadConnections.constEnd())
        return *found;
    const QString name = QStringLiteral("%1@%2").arg(m_connectionName).arg(++m_threadConnectionSerial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_db.databaseName());
    if (db.open()) {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = EXTRA;"));
    }
    m_threadConnections.insert(thread, db);
    // Run on the ending thread itself, the only one that uses the connection.
    connect(thread, &QThread::finished, this, [this, thread] { dropThreadConnection(thread); }, Qt::DirectConnection);
    return db;
}

void ThumbnailDatabase::dropThreadConnection(QThread* thread)
{
    QMutexLocker locker(&m_mutex);
    if (!m_threadConnections.contains(thread))
        return;
    QSqlDatabase db = m_threadConnections.take(thread);
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QString ThumbnailDatabase::threadConnectionName()
{
    QMutexLocker locker(&m_mutex);
    return threadConnection().connectionName();
}

bool ThumbnailDatabase::isOpen() const
{
    QMutexLocker locker(&m_mutex);
    return usable();
}

bool ThumbnailDatabase::usable() const
{
    return !m_disabled && m_db.isOpen();
}

ThumbnailDatabase::SchemaResult ThumbnailDatabase::createSchema()
{
    if (schemaIsCurrent(m_db))
        return SchemaOk;
    QSqlQuery q(m_db);
    // One commit for the whole schema: a fresh store writes its tables and index once, not a
    // journal and a sync for each, and a current one takes its read lock once.
    const bool inTransaction = q.exec(QStringLiteral("BEGIN"));
    for (const char* table : OlderTables)
        q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CONFIG (NAME VARCHAR NOT NULL PRIMARY KEY, VALUE VARCHAR)"));
    // Linux file names are case-sensitive: PATH and FILENAME compare exactly, so "a.JPG" and
    // "a.jpg" keep rows of their own.
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS PATH3 (PATH_ID INTEGER NOT NULL PRIMARY KEY, "
                          "PATH VARCHAR NOT NULL UNIQUE, OPTIONS VARCHAR NULL, MODIFY_TIME INTEGER NOT NULL)"));
    q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON PATH3(MODIFY_TIME)").arg(QLatin1String(PathTimeIndex)));
    const bool ok = q.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS IMAGES3 (IMAGE_ID INTEGER NOT NULL PRIMARY KEY, PATH_ID INTEGER NOT NULL, "
        "FILENAME VARCHAR NOT NULL, FILETYPE INTEGER NOT NULL, WIDTH INTEGER NOT NULL, HEIGHT INTEGER NOT NULL, "
        "SIZE INTEGER NOT NULL, GPS INTEGER NOT NULL, LATITUDE REAL NOT NULL, LONGITUDE REAL NOT NULL, "
        "EXIF INTEGER NOT NULL, TAKEN_TIME INTEGER NOT NULL, RATING INTEGER NOT NULL, IMAGE_COUNT INTEGER NOT NULL, "
        "DURATION INTEGER NOT NULL, MAKE VARCHAR NULL, MODEL VARCHAR NULL, KEYWORDS VARCHAR NULL, "
        "FLAG INTEGER NOT NULL, MODIFY_TIME INTEGER NOT NULL, THUMBNAIL_SIZE INTEGER NOT NULL, "
        "THUMBNAIL_TIME INTEGER NOT NULL, THUMBNAIL_FLAG INTEGER NOT NULL, UNIQUE (PATH_ID, FILENAME), "
        "FOREIGN KEY (PATH_ID) REFERENCES PATH3(PATH_ID) ON UPDATE CASCADE ON DELETE CASCADE)"));
    if (!ok) {
        if (SqliteStore::isDamage(q.lastError())) {
            appendLog(QStringLiteral("ThumbnailDatabase"),
                      QStringLiteral("Database corrupt: %1").arg(q.lastError().nativeErrorCode()));
            if (inTransaction)
                q.exec(QStringLiteral("ROLLBACK"));
            return SchemaCorrupt;
        }
    }
    if (inTransaction && !q.exec(QStringLiteral("COMMIT"))) {
        const QSqlError error = q.lastError();
        appendLog(QStringLiteral("ThumbnailDatabase"), error.text());
        q.exec(QStringLiteral("ROLLBACK"));
        if (SqliteStore::isDamage(error))
            return SchemaCorrupt;
    }
    return SchemaOk;
}

void ThumbnailDatabase::setCommitWaitMs(int ms)
{
    QMutexLocker locker(&m_mutex);
    m_commitWaitMs = ms;
}

void ThumbnailDatabase::beginWriteBatch()
{
    QMutexLocker locker(&m_mutex);
    ++m_batchDepth;
}

void ThumbnailDatabase::endWriteBatch()
{
    QMutexLocker locker(&m_mutex);
    if (m_batchDepth > 0 && --m_batchDepth == 0)
        commitBatch();
}

// Called under the mutex before a write.
void ThumbnailDatabase::wroteRow()
{
    if (m_batchDepth <= 0)
        return;
    // A job of another thread waits for the write lock: the batch ends here, on the
    // connection that holds it, and no new one begins until the job is done.
    if (m_commitRequests > 0) {
        commitBatch();
        return;
    }
    if (!m_inTransaction) {
        m_inTransaction = m_db.transaction();
        m_batchRows = 0;
        m_batchTimer.start();
        return;
    }
    if (++m_batchRows >= kBatchRows || m_batchTimer.elapsed() >= kBatchMs) {
        commitBatch();
        m_inTransaction = m_db.transaction();
        m_batchRows = 0;
        m_batchTimer.start();
    }
}

SqlStatements::Run ThumbnailDatabase::statement(const QString& sql)
{
    return m_statements.run(m_db, sql);
}

void ThumbnailDatabase::commitBatch()
{
    if (m_inTransaction) {
        if (!m_db.commit())
            m_db.rollback();
        m_inTransaction = false;
        m_batchCommitted.wakeAll();
    }
}

// Called under the mutex by a job on a thread of its own. The listing's open batch holds the
// file's write lock and only the connection that holds a transaction can end it: the listing
// is asked to commit at its next write (or at the batch's end) and the job waits for it.
// Holding the mutex from then on, the job writes before the listing begins another batch.
bool ThumbnailDatabase::awaitBatchCommitted()
{
    if (!m_inTransaction)
        return true;
    ++m_commitRequests;
    QDeadlineTimer deadline(m_commitWaitMs);
    while (m_inTransaction) {
        if (!m_batchCommitted.wait(&m_mutex, deadline))
            break;
    }
    --m_commitRequests;
    if (m_inTransaction)
        appendLog(QStringLiteral("ThumbnailDatabase"), QStringLiteral("The listing kept its batch open"));
    return !m_inTransaction;
}

// Called under the mutex before a job's statements on db: once it returns true the listing's
// batch holds no write lock on the file.
bool ThumbnailDatabase::batchOutOfTheWay(const QSqlDatabase& db)
{
    if (db.connectionName() != m_connectionName)
        return awaitBatchCommitted();
    commitBatch();
    return true;
}

bool ThumbnailDatabase::readItem(FileItem& item)
{
    QMutexLocker locker(&m_mutex);
    if (!usable()) {
        item.dirty = true;
        return false;
    }
    // The statement must be gone before another thread may use the connection.
    qint64 storedSize = 0, storedModify = 0, storedThumbSize = 0, storedThumbTime = 0;
    {
        SqlStatements::Run q = statement(QStringLiteral(
            "SELECT A.PATH_ID, A.PATH, B.IMAGE_ID, B.FILENAME, B.FILETYPE, B.WIDTH, B.HEIGHT, B.SIZE, B.GPS, "
            "B.LATITUDE, B.LONGITUDE, B.EXIF, B.TAKEN_TIME, B.RATING, B.IMAGE_COUNT, B.DURATION, B.MAKE, B.MODEL, "
            "B.KEYWORDS, B.FLAG, B.MODIFY_TIME, B.THUMBNAIL_SIZE, B.THUMBNAIL_TIME, B.THUMBNAIL_FLAG ")
                                          + QLatin1String(kJoin));
        if (!q) {
            item.dirty = true;
            return false;
        }
        q->addBindValue(item.path);
        q->addBindValue(item.fileName);
        if (!q->exec()) {
            item.dirty = true;
            return false;
        }
        if (!q->next()) {
            item.dirty = true;
            return true;
        }
        item.pathId = q->value(0).toLongLong();
        item.imageId = q->value(2).toLongLong();
        item.fileType = q->value(4).toInt();
        // Earlier builds stored a top-down BMP's height as the negative number of its header.
        item.width = storedSide(q->value(5));
        item.height = storedSide(q->value(6));
        storedSize = q->value(7).toLongLong();
        item.gps = q->value(8).toInt();
        item.latitude = q->value(9).toFloat();
        item.longitude = q->value(10).toFloat();
        item.exif = q->value(11).toInt();
        item.takenTime = q->value(12).toLongLong();
        item.rating = q->value(13).toInt();
        item.imageCount = q->value(14).toInt();
        item.duration = q->value(15).toLongLong();
        item.make = q->value(16).toString().trimmed();
        item.model = q->value(17).toString().trimmed();
        item.keywords = q->value(18).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        item.flag = q->value(19).toLongLong();
        storedModify = q->value(20).toLongLong();
        storedThumbSize = q->value(21).toLongLong();
        storedThumbTime = q->value(22).toLongLong();
        item.thumbnailFlag = q->value(23).toLongLong();
    }
    locker.unlock();

    if (item.thumbnailFlag == 2) {
        item.thumbnailSize = 0;
        item.thumbnailTime = 0;
    } else {
        const QFileInfo thumb(thumbnailPath(item.imageId));
        if (thumb.exists()) {
            item.thumbnailSize = thumb.size();
            item.thumbnailTime = thumb.lastModified().toMSecsSinceEpoch();
        } else {
            item.dirty = true;
        }
    }
    if (storedSize != item.size || storedModify != item.modifyTime || storedThumbSize != item.thumbnailSize
        || storedThumbTime != item.thumbnailTime)
        item.dirty = true;
    return true;
}

bool ThumbnailDatabase::insertItem(FileItem& item)
{
    QMutexLocker locker(&m_mutex);
    return insertItemLocked(item);
}

bool ThumbnailDatabase::insertItemLocked(FileItem& item)
{
    if (!usable())
        return false;
    wroteRow();
    qint64 folderId = -1;
    bool folderFound = false;
    {
        SqlStatements::Run q = statement(QStringLiteral("SELECT PATH_ID FROM PATH3 WHERE PATH = ?"));
        if (!q)
            return false;
        q->addBindValue(item.path);
        if (!q->exec())
            return false;
        folderFound = q->next();
        if (folderFound)
            folderId = q->value(0).toLongLong();
    }
    if (!folderFound) {
        SqlStatements::Run ins =
            statement(QStringLiteral("INSERT INTO PATH3 (PATH, OPTIONS, MODIFY_TIME) VALUES (?, NULL, ?)"));
        if (!ins)
            return false;
        ins->addBindValue(item.path);
        ins->addBindValue(nowMs());
        if (!ins->exec())
            return false;
        folderId = ins->lastInsertId().toLongLong();
    }
    SqlStatements::Run img = statement(QStringLiteral(
        "INSERT OR REPLACE INTO IMAGES3 (PATH_ID, FILENAME, FILETYPE, WIDTH, HEIGHT, SIZE, GPS, LATITUDE, "
        "LONGITUDE, EXIF, TAKEN_TIME, RATING, IMAGE_COUNT, DURATION, MAKE, MODEL, KEYWORDS, FLAG, MODIFY_TIME, "
        "THUMBNAIL_SIZE, THUMBNAIL_TIME, THUMBNAIL_FLAG) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?)"));
    if (!img)
        return false;
    img->addBindValue(folderId);
    img->addBindValue(item.fileName);
    bindColumns(*img, item);
    if (!img->exec())
        return false;
    item.imageId = img->lastInsertId().toLongLong();
    item.pathId = folderId;
    return true;
}

bool ThumbnailDatabase::insertItemUnlessStored(FileItem& item)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    // Another listing may have stored the file while this one decoded it (a raw file's
    // development is slow): its row is taken, since a replacing insert would leave that listing
    // holding an id whose thumbnail the expunger then removes.
    {
        SqlStatements::Run q = statement(QStringLiteral("SELECT A.PATH_ID, B.IMAGE_ID ") + QLatin1String(kJoin));
        if (!q)
            return false;
        q->addBindValue(item.path);
        q->addBindValue(item.fileName);
        if (!q->exec())
            return false;
        if (q->next()) {
            item.pathId = q->value(0).toLongLong();
            item.imageId = q->value(1).toLongLong();
            return true;
        }
    }
    return insertItemLocked(item);
}

bool ThumbnailDatabase::updateItem(const FileItem& item)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    wroteRow();
    SqlStatements::Run q = statement(QStringLiteral(
        "UPDATE IMAGES3 SET FILETYPE = ?, WIDTH = ?, HEIGHT = ?, SIZE = ?, GPS = ?, LATITUDE = ?, LONGITUDE = ?, "
        "EXIF = ?, TAKEN_TIME = ?, RATING = ?, IMAGE_COUNT = ?, DURATION = ?, MAKE = ?, MODEL = ?, KEYWORDS = ?, "
        "FLAG = ?, MODIFY_TIME = ?, THUMBNAIL_SIZE = ?, THUMBNAIL_TIME = ?, THUMBNAIL_FLAG = ? WHERE IMAGE_ID = ?"));
    if (!q)
        return false;
    bindColumns(*q, item);
    q->addBindValue(item.imageId);
    return q->exec();
}

bool ThumbnailDatabase::buildItem(FileItem& item, bool* valid)
{
    if (valid)
        *valid = true;
    const bool wasDirty = item.dirty;
    if (!readItem(item))
        return false;
    if (!wasDirty && !item.dirty)
        return true;
    item.dirty = true;
    const FilePreviewLoader loader(item.filePath);
    // A decode stopped because its listing was left says nothing of the file: nothing is stored.
    if (IMG::DecodeControl::cancelled())
        return false;
    const QImage preview = loader.image();
    if (item.imageId < 0 && !insertItemUnlessStored(item))
        return false;
    item.fileType = loader.fileType();
    item.width = loader.size().width();
    item.height = loader.size().height();
    if (loader.hasGps()) {
        item.gps = 1;
        item.latitude = loader.latitude();
        item.longitude = loader.longitude();
    } else {
        item.gps = 0;
        item.latitude = 0.0f;
        item.longitude = 0.0f;
    }
    item.exif = loader.hasMetadata() ? 1 : 0;
    item.takenTime = loader.takenTime();
    item.rating = loader.rating();
    item.imageCount = loader.imageCount();
    item.duration = loader.duration();
    item.make = loader.make();
    item.model = loader.model();
    item.keywords = loader.keywords();
    item.thumbnailFlag = loader.previewState();
    if (!isOpen())
        return false;
    QDir().mkpath(thumbnailDir(item.imageId));
    if (preview.isNull()) {
        item.thumbnailSize = 0;
        item.thumbnailTime = 0;
    } else {
        saveThumbnail(item.imageId, preview, &item.thumbnailSize, &item.thumbnailTime);
    }
    return updateItem(item);
}

qint64 ThumbnailDatabase::findImageId(const QString& filePath, qint64* flag, int* fileType)
{
    QString folder, name;
    splitPath(filePath, &folder, &name);
    SqlStatements::Run q = statement(QStringLiteral("SELECT B.IMAGE_ID, B.FLAG, B.FILETYPE ") + QLatin1String(kJoin));
    if (!q)
        return -2;
    q->addBindValue(folder);
    q->addBindValue(name);
    if (!q->exec())
        return -2;
    if (!q->next())
        return -1;
    if (flag)
        *flag = q->value(1).toLongLong();
    if (fileType)
        *fileType = q->value(2).toInt();
    return q->value(0).toLongLong();
}

int ThumbnailDatabase::fileFlag(const QString& filePath, bool* found)
{
    if (found)
        *found = false;
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return 0;
    qint64 flag = 0;
    if (findImageId(filePath, &flag) < 0)
        return 0;
    if (found)
        *found = true;
    return int(flag);
}

bool ThumbnailDatabase::setFileFlag(const QString& filePath, int flag, bool notify)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    const qint64 id = findImageId(filePath);
    if (id == -2)
        return false;
    bool ok = false;
    if (id >= 0) {
        wroteRow();
        SqlStatements::Run q = statement(QStringLiteral("UPDATE IMAGES3 SET FLAG = ? WHERE IMAGE_ID = ?"));
        if (q) {
            q->addBindValue(flag);
            q->addBindValue(id);
            ok = q->exec();
        }
    } else {
        // A flag on a file not listed yet gets a row of its own, so the flag is really stored.
        // Its thumbnail is missing, so the next listing rebuilds the row and keeps the flag.
        if (!QFileInfo(filePath).isFile())
            return false;
        FileItem item(filePath);
        item.flag = flag;
        item.thumbnailFlag = 0;
        ok = insertItemLocked(item);
    }
    locker.unlock();
    if (ok && notify)
        emit flagChanged(QList<QString>() << filePath, flag);
    return ok;
}

void ThumbnailDatabase::notifyFlagChanged(const QStringList& paths, int flag)
{
    emit flagChanged(paths, flag);
}

bool ThumbnailDatabase::moveFileFlag(const QString& newPath, const QString& oldPath, bool clearOld)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    qint64 flag = 0;
    const qint64 id = findImageId(oldPath, &flag);
    if (id >= 0) {
        if (clearOld) {
            wroteRow();
            SqlStatements::Run q = statement(QStringLiteral("UPDATE IMAGES3 SET FLAG = 0 WHERE IMAGE_ID = ?"));
            if (q) {
                q->addBindValue(id);
                q->exec();
            }
        }
        locker.unlock();
        FileItem item(newPath);
        item.flag = flag;
        return insertItem(item);
    }
    locker.unlock();
    return invalidateThumbnail(newPath);
}

bool ThumbnailDatabase::invalidateThumbnail(const QString& filePath)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    QString folder, name;
    splitPath(filePath, &folder, &name);
    wroteRow();
    SqlStatements::Run q = statement(QStringLiteral("UPDATE IMAGES3 SET THUMBNAIL_TIME = 0 WHERE IMAGE_ID IN "
                                                    "(SELECT B.IMAGE_ID ")
                                     + QLatin1String(kJoin) + QLatin1Char(')'));
    if (!q)
        return false;
    q->addBindValue(folder);
    q->addBindValue(name);
    return q->exec();
}

bool ThumbnailDatabase::storeMediaPicture(const QString& filePath, const QImage& image, int width, int height,
                                          qint64 duration, int state, int wantedType)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    int fileType = -1;
    const qint64 id = findImageId(filePath, nullptr, &fileType);
    if (id < 0 || fileType != wantedType)
        return false;
    wroteRow();
    bool ok = false;
    if (state == 2) {
        SqlStatements::Run q =
            statement(QStringLiteral("UPDATE IMAGES3 SET WIDTH = 0, HEIGHT = 0, DURATION = 0, THUMBNAIL_SIZE = 0, "
                                     "THUMBNAIL_TIME = 0, THUMBNAIL_FLAG = 2 WHERE IMAGE_ID = ?"));
        if (q) {
            q->addBindValue(id);
            ok = q->exec();
        }
    } else {
        QImage picture;
        if (state == 0 && !image.isNull())
            picture = image;
        else if (state == 4)
            picture = transparentPixel();
        else
            return false;
        qint64 size = 0, time = 0;
        if (!saveThumbnail(id, picture, &size, &time))
            return false;
        SqlStatements::Run q =
            statement(QStringLiteral("UPDATE IMAGES3 SET WIDTH = ?, HEIGHT = ?, DURATION = ?, THUMBNAIL_SIZE = ?, "
                                     "THUMBNAIL_TIME = ?, THUMBNAIL_FLAG = ? WHERE IMAGE_ID = ?"));
        if (q) {
            q->addBindValue(width);
            q->addBindValue(height);
            q->addBindValue(duration);
            q->addBindValue(size);
            q->addBindValue(time);
            q->addBindValue(state);
            q->addBindValue(id);
            ok = q->exec();
        }
    }
    if (!ok)
        return false;
    locker.unlock();
    emit videoThumbnailChange(filePath);
    return true;
}

bool ThumbnailDatabase::setVideoThumbnail(const QString& filePath, const QImage& image, int width, int height,
                                          qint64 duration, int state)
{
    return storeMediaPicture(filePath, image, width, height, duration, state, 2);
}

bool ThumbnailDatabase::setAudioThumbnail(const QString& filePath, const QImage& image, qint64 duration, int state)
{
    return storeMediaPicture(filePath, image, 0, 0, duration, state, 3);
}

bool ThumbnailDatabase::touchFolders(const QStringList& folders)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    const qint64 now = nowMs();
    wroteRow();
    bool ok = true;
    for (const QString& folder : folders) {
        SqlStatements::Run q = statement(QStringLiteral("UPDATE PATH3 SET MODIFY_TIME = ? WHERE PATH = ?"));
        if (!q) {
            ok = false;
            continue;
        }
        q->addBindValue(now);
        q->addBindValue(folder);
        if (!q->exec())
            ok = false;
    }
    if (!ok)
        return false;
    // Forgetting a folder keeps its flagged files: only unflagged rows go, and the folder row
    // stays while flagged rows still hang on it.
    const qint64 limit = now - 5184000000LL;
    if (SqlStatements::Run del = statement(QStringLiteral("DELETE FROM IMAGES3 WHERE FLAG = 0 AND PATH_ID IN "
                                                          "(SELECT PATH_ID FROM PATH3 WHERE MODIFY_TIME < ?)"))) {
        del->addBindValue(limit);
        del->exec();
    }
    if (SqlStatements::Run drop = statement(QStringLiteral("DELETE FROM PATH3 WHERE MODIFY_TIME < ? AND NOT EXISTS "
                                                           "(SELECT 1 FROM IMAGES3 WHERE IMAGES3.PATH_ID = PATH3.PATH_ID)"))) {
        drop->addBindValue(limit);
        drop->exec();
    }
    return true;
}

bool ThumbnailDatabase::imageFilePath(qint64 imageId, QString* filePath)
{
    if (filePath)
        filePath->clear();
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    // The expunger's question: asked on its own thread's connection.
    QSqlQuery q(threadConnection());
    if (!q.prepare(QStringLiteral("SELECT A.PATH, B.FILENAME FROM PATH3 AS A JOIN IMAGES3 AS B "
                                  "ON A.PATH_ID = B.PATH_ID WHERE B.IMAGE_ID = ?")))
        return false;
    q.addBindValue(imageId);
    if (!q.exec())
        return false;
    if (q.next()) {
        const QString folder = q.value(0).toString();
        const QString name = q.value(1).toString();
        if (!folder.isEmpty() && !name.isEmpty() && filePath)
            *filePath = folder + QLatin1Char('/') + name;
    }
    return true;
}

bool ThumbnailDatabase::deleteImage(qint64 imageId, bool onlyUnflagged)
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    QSqlDatabase db = threadConnection();
    // A write on another connection waits for the open batch to be committed.
    if (db.connectionName() == m_connectionName)
        wroteRow();
    else if (!awaitBatchCommitted())
        return false;
    QSqlQuery q(db);
    if (!q.prepare(onlyUnflagged ? QStringLiteral("DELETE FROM IMAGES3 WHERE IMAGE_ID = ? AND FLAG = 0")
                                 : QStringLiteral("DELETE FROM IMAGES3 WHERE IMAGE_ID = ?")))
        return false;
    q.addBindValue(imageId);
    return q.exec();
}

bool ThumbnailDatabase::purge()
{
    QMutexLocker locker(&m_mutex);
    if (!usable())
        return false;
    // The batch holds the write lock until committed; the job's statements then run on its own
    // thread's connection.
    QSqlDatabase db = threadConnection();
    if (!batchOutOfTheWay(db))
        return false;
    QSqlQuery q(db);
    q.exec(QStringLiteral("DELETE FROM IMAGES3 WHERE FLAG = 0"));
    return q.exec(QStringLiteral("UPDATE IMAGES3 SET THUMBNAIL_SIZE = 0, THUMBNAIL_TIME = 0, THUMBNAIL_FLAG = 0"));
}

bool ThumbnailDatabase::reset()
{
    QMutexLocker locker(&m_mutex);
    if (!m_db.isOpen())
        return false;
    // The reset-all job runs on a worker thread: the tables go through that thread's connection,
    // once the batch's transaction no longer holds the file against the drop. The kept
    // statements are finished after each run and hold no lock.
    QSqlDatabase db = threadConnection();
    if (!batchOutOfTheWay(db))
        return false;
    m_disabled = true;
    QSqlQuery q(db);
    bool ok = true;
    for (const char* table : {"CONFIG", "IMAGES3", "PATH3"})
        ok = q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))) && ok;
    q.finish();
    return ok;
}

QString ThumbnailDatabase::thumbnailsFolder() const
{
    return m_dataFolder + QStringLiteral("/thumbnails");
}

QString ThumbnailDatabase::thumbnailDir(qint64 imageId) const
{
    return thumbnailsFolder() + QLatin1Char('/') + QString::number((imageId / 1000) % 1000);
}

QString ThumbnailDatabase::thumbnailPath(qint64 imageId) const
{
    return thumbnailDir(imageId) + QLatin1Char('/') + QString::number(imageId);
}

bool ThumbnailDatabase::saveThumbnail(qint64 imageId, const QImage& image, qint64* size, qint64* time)
{
    const QString file = thumbnailPath(imageId);
    const bool alpha = image.hasAlphaChannel();
    // Written beside the old picture and renamed over it, so a failed write leaves the old one
    // whole and a reader never meets half a file. Not synced: a lost thumbnail is made again.
    // Not listed: a thousand thumbnails a listing would rewrite the list as often; one that a
    // kill leaves goes with the next thumbnail written in its folder.
    const QString temporary = FS::tempFileFor(file, QStringLiteral("thumbnail"), false);
    const bool ok = !temporary.isEmpty()
                    && (alpha ? image.save(temporary, "png") : image.save(temporary, "jpeg", 80))
                    && FS::Platform::moveReplacing(temporary, file);
    if (!ok && !temporary.isEmpty())
        QFile::remove(temporary);
    qint64 s = 0, t = 0;
    if (ok) {
        const QFileInfo info(file);
        s = info.size();
        t = info.lastModified().toMSecsSinceEpoch();
    }
    if (size)
        *size = s;
    if (time)
        *time = t;
    return ok;
}

qint64 ThumbnailDatabase::thumbnailsSize() const
{
    qint64 total = 0;
    QDirIterator it(thumbnailsFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

bool ThumbnailDatabase::removeThumbnails()
{
    removeFolderRecursively(thumbnailsFolder());
    return true;
}

bool ThumbnailDatabase::removeFolderRecursively(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return true;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files) {
        if (!QFile::remove(f.absoluteFilePath()))
            return false;
    }
    const QFileInfoList dirs = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& d : dirs) {
        if (d.isSymLink()) {
            if (!QFile::remove(d.absoluteFilePath()))
                return false;
        } else if (!removeFolderRecursively(d.absoluteFilePath())) {
            return false;
        }
    }
    return QDir().rmdir(folder);
}
