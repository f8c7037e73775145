/*
 * Shared helpers that find test folders, take and judge screenshots, measure memory, answer
 * dialogs, probe SQLite files and limit file writes. A screenshot check starts the test program
 * again under xvfb-run, then judges the picture file it left, if asked with the help of a ".cell"
 * note beside it. The dialog helpers poll from timers, so they are set up before the call that
 * opens the modal and act inside its event loop. For memory, resetPeakMemory() comes before the
 * work and peakMemory() after it; both use the same source, counted heap bytes or /proc.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <QTest>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace TestSupport {

// Empty when the variable is unset or names no existing folder, so a caller has one value to test
// for.
QString testDataDir()
{
    const QString dir = qEnvironmentVariable("DMX_TESTDATA_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QString();
    return QDir(dir).absolutePath();
}

// Without a data folder the result stays empty and does not become "/" + relative, a path at the
// root of the file system.
QString testDataFile(const QString& relative)
{
    const QString dir = testDataDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + relative;
}

// CTest names both folders; a test program started by hand falls back to those it was built in.
QString sourceDir()
{
    return qEnvironmentVariable("DMX_SOURCE_DIR", QStringLiteral(DMX_DEFAULT_SOURCE_DIR));
}

QString buildDir()
{
    return qEnvironmentVariable("DMX_BUILD_DIR", QStringLiteral(DMX_DEFAULT_BUILD_DIR));
}

bool hasXvfb()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty();
}

QString screenshotPath(const QString& fileName, const QString& fallbackDir)
{
    // The default applies only when the variable is unset. Set but empty, it yields an empty build
    // folder, and the fallback folder is used.
    const QString build = buildDir();
    const QString folder = build.isEmpty() ? fallbackDir : build + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + fileName;
    // A shot left by an earlier run must not pass for the one about to be taken.
    QFile::remove(path);
    return path;
}

// Counts the pixels whose red, green and blue each lie within tolerance, bounds included: a red of
// 200 with tolerance 12 takes 188 to 212. Alpha is ignored. The area is clipped to the image
// first, so an area wholly outside it counts 0.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    const QRect r = area.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - colour.red()) <= tolerance && qAbs(qGreen(p) - colour.green()) <= tolerance
                && qAbs(qBlue(p) - colour.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// Waits 50 ms before each grab, which also lets pending events run and windows paint. After about
// ten seconds it gives up and returns the last shot all the same, so the caller still has to check
// what it shows.
QImage grabScreenUntil(const std::function<bool(const QImage&)>& shown)
{
    QElapsedTimer timer;
    timer.start();
    QImage shot;
    do {
        QTest::qWait(50);
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    } while (!shown(shot) && timer.elapsed() < 10000);
    return shot;
}

QImage grabScreenUntil(const QRect& area, const QColor& colour, int tolerance, int count)
{
    return grabScreenUntil(
        [&](const QImage& shot) { return pixelsNear(shot, area, colour, tolerance) >= count; });
}

// Writes one line such as "10 20 64 48 #0000ff": x, y, width, height and fill. The colour's name
// carries no alpha. readCellNote() expects exactly these five fields in this order.
bool writeCellNote(const QString& shotPath, const QRect& cell, const QColor& fill)
{
    QFile file(shotPath + QStringLiteral(".cell"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray line = QStringLiteral("%1 %2 %3 %4 %5\n")
                                .arg(cell.x())
                                .arg(cell.y())
                                .arg(cell.width())
                                .arg(cell.height())
                                .arg(fill.name())
                                .toLatin1();
    return file.write(line) == line.size();
}

bool readCellNote(const QString& shotPath, QRect* cell, QColor* fill)
{
    QFile file(shotPath + QStringLiteral(".cell"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList parts = QString::fromLatin1(file.readAll()).simplified().split(QLatin1Char(' '));
    if (parts.size() != 5)
        return false;
    *cell = QRect(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt());
    *fill = QColor(parts.at(4));
    // A width or height that is no number became 0 above, which makes the rectangle invalid. Both
    // outputs are already overwritten when this returns false.
    return cell->isValid() && fill->isValid();
}

// Builds a 24-bit BMP in memory: a 14-byte file header, a 40-byte info header, then the rows.
// Without withPixels only those 54 bytes are written, while the header still states the full size:
// 12000 x 12000 claims 432,000,000 bytes of pixels.
QByteArray topDownBmp(int width, int height, bool withPixels)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
    // 16.
    const int stride = (width * 3 + 3) & ~3;
    // Multiplied unsigned because large stated sizes pass the range of int: 30000 x 30000 gives
    // 90000 * 30000 = 2,700,000,000, which still fits 32 bits unsigned.
    const quint32 pixelBytes = quint32(stride) * quint32(height);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('B') << quint8('M') << quint32(54 + pixelBytes) << quint32(0) << quint32(54);
    // The negative height is what marks the rows as stored from the top down.
    out << quint32(40) << qint32(width) << qint32(-height) << quint16(1) << quint16(24) << quint32(0)
        << pixelBytes << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    for (int y = 0; withPixels && y < height; ++y) {
        // Red above and blue below, so a reader that turns the picture over or swaps the channels
        // gives a visibly different result.
        const bool top = y < height / 2;
        for (int x = 0; x < width; ++x)
            out << quint8(top ? 0 : 255) << quint8(0) << quint8(top ? 255 : 0); // blue, green, red
        for (int pad = width * 3; pad < stride; ++pad)
            out << quint8(0);
    }
    return bytes;
}

namespace {

// Finds the line that starts with field and turns its kB figure into bytes: "VmHWM:   1234 kB"
// gives 1234 * 1024 = 1263616. Returns -1 when the file, the line or the number cannot be read.
qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            bool ok = false;
            const qint64 kb = line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kb * 1024 : -1;
        }
    }
    return -1;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks resident in its quarantine (256 MiB by default), so the
// resident peak counts everything a road ever freed, and what came before it. Under it the heap's
// live bytes are counted instead: what a road holds at once is what the memory rows measure.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                           void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);

namespace {

std::atomic<qint64> g_liveBytes{0};
std::atomic<qint64> g_peakBytes{0};

// Runs inside the allocator on whichever thread allocates, so it must not allocate itself. When
// another thread changes the peak first, the failed exchange reloads it into peak, and the loop
// ends once the stored value is at least now.
void countMalloc(const volatile void*, size_t size)
{
    const qint64 now = g_liveBytes.fetch_add(qint64(size), std::memory_order_relaxed) + qint64(size);
    qint64 peak = g_peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !g_peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void countFree(const volatile void* pointer)
{
    // The hook is given only the pointer, so the block's size is asked of the sanitizer. A null
    // pointer holds no block and counts nothing.
    if (pointer)
        g_liveBytes.fetch_sub(qint64(__sanitizer_get_allocated_size(pointer)), std::memory_order_relaxed);
}

// Installed during static initialisation; the two counters are constant-initialised and so ready
// before it. If the installation fails, the memory functions fall back to /proc.
const bool g_heapCounted = __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree) != 0;

} // namespace
#else
namespace {
const bool g_heapCounted = false;
} // namespace
#endif

// Progressive scans make a decoder go over the picture several times, and full quality leaves it
// more data to read in each.
bool writeSlowJpeg(const QString& path, const QImage& picture)
{
    QImageWriter writer(path, "JPEG");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(true);
    return writer.write(picture);
}

bool resetPeakMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    if (g_heapCounted) {
        // The peak starts again from what is held now, not from zero, because those bytes still
        // count towards any later peak.
        g_peakBytes.store(g_liveBytes.load());
        return true;
    }
#endif
    // Writing 5 to clear_refs makes the kernel lower the resident peak (VmHWM) to the current
    // resident size.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 peakMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    if (g_heapCounted)
        return g_peakBytes.load();
#endif
    return statusBytes("VmHWM:");
}

// With the heap counted this gives live heap bytes, not resident pages, so that it stays
// comparable with peakMemory().
qint64 residentMemory()
{
    if (g_heapCounted) {
#if defined(__SANITIZE_ADDRESS__)
        return g_liveBytes.load();
#endif
    }
    return statusBytes("VmRSS:");
}

bool writeTopDownBmp(const QString& path, int width, int height)
{
    const QByteArray bytes = topDownBmp(width, height);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Samples every step-th pixel both ways: 100 x 100 with a step of 10 looks at 100 pixels. The step
// must be positive, or the loops never advance. Alpha is part of the value, so two colours that
// differ only there count as two.
int distinctColours(const QImage& image, int step)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

bool runUnderXvfb(const QString& screen, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Overrides a platform such as offscreen inherited from the parent, since the child has to
    // draw on the virtual X screen. The -a switch below lets xvfb-run pick a free display number,
    // so parallel runs do not collide.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                  QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 ") + screen,
                              QCoreApplication::applicationFilePath()}
                      + arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits once more so the killed process is reaped before the QProcess is destroyed.
        process.waitForFinished(5000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns an empty string when the cell shows the picture, otherwise the reason it does not, ready
// for a test's failure message.
QString checkCellShowsPicture(const QString& shotPath)
{
    const QImage shot(shotPath);
    if (shot.isNull())
        return QStringLiteral("no screenshot");
    QRect cell;
    QColor fill;
    if (!readCellNote(shotPath, &cell, &fill))
        return QStringLiteral("no cell note");
    if (!shot.rect().contains(cell))
        return QStringLiteral("cell outside the shot");
    // A placeholder or an empty cell has none of the picture's colour.
    const int near = pixelsNear(shot, cell, fill, 12);
    // A tenth of the cell is enough: a cell of 64 x 48 has 3072 pixels and needs 307 near the
    // fill.
    if (near < cell.width() * cell.height() / 10)
        return QStringLiteral("%1 pixels of the picture's colour in the cell").arg(near);
    return QString();
}

QString runScreenshotChild(const char* childSwitch, const QString& screen, const QString& fileName,
                           const QString& fallbackDir, ShotCheck check, const QString& childArgument)
{
    // This also deletes any older file of that name, so an image found after the child ends was
    // written by this run.
    const QString output = screenshotPath(fileName, fallbackDir);
    QStringList arguments{QString::fromLatin1(childSwitch), output};
    if (!childArgument.isEmpty())
        arguments << childArgument;
    if (!runUnderXvfb(screen, arguments))
        return QStringLiteral("the screenshot child failed");
    if (check == ShotCheck::CellShowsPicture)
        return checkCellShowsPicture(output);
    return QImage(output).isNull() ? QStringLiteral("no screenshot") : QString();
}

// Returns "ok" for a sound database, otherwise the first problem SQLite reports or the error of
// the open or query.
QString sqliteIntegrity(const QString& path)
{
    QString result;
    const QString name = QStringLiteral("testsupport_integrity_check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            result = query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()
                ? query.value(0).toString() : query.lastError().text();
        } else {
            result = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

void acceptFileDialog(QFileDialog* dialog, const QString& path)
{
    dialog->selectFile(path);
    // The edit is found by the object name Qt's own dialog gives it. When there is none,
    // selectFile() alone has to do.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
}

// Call it before the dialog is opened. The timer ticks until the active modal is a file dialog,
// ignoring other modals, and answers just that one.
void answerNextFileDialog(const QString& path)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        acceptFileDialog(dialog, path);
    });
    timer->start();
}

QByteArray encodeWithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return QByteArray();
    return bytes;
}

bool writeJpeg(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    return image.save(path, "JPEG");
}

// The caller must keep the returned timer: destroying it ends the answering, and drops an answer
// still queued. Each modal is answered once, and answering stops for good when answer returns
// false.
std::unique_ptr<QTimer> answerModals(std::function<bool(QWidget*)> answer, std::function<bool(QWidget*)> ready)
{
    std::unique_ptr<QTimer> owned(new QTimer);
    QTimer* timer = owned.get();
    timer->setInterval(20);
    // A QPointer goes null when its dialog is deleted, so a later dialog at the same address still
    // counts as new.
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ready, last]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last->data())
            return;
        // A modal that is not ready is not recorded as the last one, so the next tick asks again.
        if (ready && !ready(modal))
            return;
        *last = modal;
        // Answered after this tick: a timer never fires inside its own tick, so an answer that
        // opens a modal of its own (a message box inside a dialog's accept) would wait forever.
        const QPointer<QWidget> target(modal);
        // By the time this runs the modal may be gone or the timer stopped, hence both checks.
        QTimer::singleShot(0, timer, [timer, answer, target] {
            if (target && timer->isActive() && !answer(target))
                timer->stop();
        });
    });
    timer->start();
    return owned;
}

void answerMessageBox(QString* text)
{
    answerMessageBox(QMessageBox::Ok, text);
}

// The text pointer is written from the timer, after this function has returned, so what it points
// to must still be alive then.
void answerMessageBox(QMessageBox::StandardButton button, QString* text)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        // Taken before the click, which closes the box and may lead to its deletion.
        if (text)
            *text = box->text();
        if (QAbstractButton* b = box->button(button))
            b->click();
    });
    timer->start();
}

QMessageBox* openRefusalNotice()
{
    // Goes through all widgets because a notice need not be modal; one that is closed but not yet
    // deleted is passed over as not visible.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == QLatin1String("refusalNotice") && box->isVisible())
            return box;
    }
    return nullptr;
}

bool refusalNoticeStays(QMessageBox* notice)
{
    // The notice may delete itself during the wait below; the guarded pointer then reads as null
    // instead of dangling.
    const QPointer<QMessageBox> box(notice);
    if (!box)
        return false;
    QTest::qWait(1200);
    const bool stays = box && box->isVisible() && box->isWindow()
        && (box->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog && box->testAttribute(Qt::WA_DeleteOnClose);
    if (box)
        box->close();
    // Closing only posts the deletion. Delivering it here means the notice is gone before the
    // caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return stays;
}

// Needs a file system with these flags and the privilege to change this one; without either it
// returns false. Reading the flags first keeps the file's other attributes as they were.
bool setImmutable(const QString& path, bool on)
{
    // Opened for reading, since an immutable file cannot be opened for writing and the flag could
    // then never be cleared.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Limits the size of files the whole process writes until the object is destroyed. With the signal
// ignored, a write past the limit fails with an error the code under test can handle.
FileSizeLimit::FileSizeLimit(quint64 bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_oldSoft = limit.rlim_cur;
    // Only the soft limit changes; the hard one stays, so the old value can be restored without
    // privileges.
    limit.rlim_cur = rlim_t(bytes);
    // Past the limit the kernel sends SIGXFSZ, which would end the test program.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_active)
        std::signal(SIGXFSZ, m_oldHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    // When the limit was never set, the constructor left the signal handler as it found it, and
    // there is nothing to undo.
    if (!m_active)
        return;
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_oldSoft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

bool inCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1";
}

// Returns -1 when the database, the query or the row fails. The row is looked up by file name
// alone, without its folder.
int storedFlag(const QString& dataFolder, const QString& filePath)
{
    int flag = -1;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("flagprobe"));
        c.setDatabaseName(dataFolder + QStringLiteral("/media.sqlite"));
        if (c.open()) {
            QSqlQuery q(c);
            q.prepare(QStringLiteral("SELECT FLAG FROM IMAGES3 WHERE FILENAME = ?"));
            q.addBindValue(QFileInfo(filePath).fileName());
            if (q.exec() && q.next())
                flag = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("flagprobe"));
    return flag;
}

} // namespace TestSupport
