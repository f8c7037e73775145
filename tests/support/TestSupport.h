#pragma once

#include <QMessageBox>
#include <QApplication>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QFileDialog;
class QTimer;
class QWidget;

namespace TestSupport {

// Folder of third-party conformance files, or empty when it is not present.
QString testDataDir();

// Absolute path of a file under the conformance folder ("png/basn0g01.png").
QString testDataFile(const QString& relative);

// Root of the source tree (for tests that scan the sources).
QString sourceDir();

// Folder of the build tree.
QString buildDir();

// Whether xvfb-run is installed (the screenshot tests skip without it).
bool hasXvfb();

// Where a screenshot named fileName goes: the build tree's "screenshots" folder when the build
// folder is known, else fallbackDir. The folder exists and no old file of that name is left.
QString screenshotPath(const QString& fileName, const QString& fallbackDir);

// The number of distinct colours among every step-th pixel of every step-th row; a drawn window
// has many, a bare background one.
int distinctColours(const QImage& image, int step);

// How many pixels inside area are within tolerance (per channel) of colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance);

// Grabs the whole screen every 50 ms until shown(shot) holds or ten seconds have passed, and
// returns the last shot: the first frames may come before a window has been painted.
QImage grabScreenUntil(const std::function<bool(const QImage&)>& shown);
// The same until at least count pixels of area are within tolerance of colour.
QImage grabScreenUntil(const QRect& area, const QColor& colour, int tolerance, int count);

// A screenshot's side file: the screen rectangle of a thumbnail cell and the colour its picture
// is filled with, written by the child that takes the shot and read by the test that checks it.
bool writeCellNote(const QString& shotPath, const QRect& cell, const QColor& fill);
bool readCellNote(const QString& shotPath, QRect* cell, QColor* fill);

// A 24-bit BMP that stores its rows from the top down (a negative height in its header): the
// top half red, the bottom half blue. Without pixels it is the header alone.
QByteArray topDownBmp(int width, int height, bool withPixels = true);
// Writes topDownBmp to a file. False when the file cannot be written.
bool writeTopDownBmp(const QString& path, int width, int height);

// Runs this test executable again on a fresh X server (xvfb-run, the xcb platform) with the
// given screen ("1000x800x24") and arguments, its output forwarded; true when it exited with 0.
bool runUnderXvfb(const QString& screen, const QStringList& arguments, int timeoutMs = 120000);

// Checks a screenshot written with a cell note: the noted cell lies on the shot and at least a
// tenth of it shows the noted colour. Returns what is wrong, or an empty text.
QString checkCellShowsPicture(const QString& shotPath);

// What a screenshot test asks of the shot its child wrote.
enum class ShotCheck {
    Written,          // the shot is a readable image
    CellShowsPicture, // and passes checkCellShowsPicture
};

// Runs this test executable's screenshot child under Xvfb with the given screen and the
// arguments childSwitch, the shot's path (screenshotPath(fileName, fallbackDir)) and childArgument
// when there is one, then checks the shot. Returns what is wrong, or an empty text.
QString runScreenshotChild(const char* childSwitch, const QString& screen, const QString& fileName,
                           const QString& fallbackDir, ShotCheck check, const QString& childArgument = QString());

// The main of a test executable that is also its own child when isChild: once the application
// exists, setup runs in both and childSetup in the child only, which returns child(argv).
template <class Test, class Child>
int mainWithChild(int argc, char** argv, bool isChild, Child&& child, void (*childSetup)(), void (*setup)())
{
    QApplication app(argc, argv);
    if (setup)
        setup();
    if (isChild) {
        if (childSetup)
            childSetup();
        return child(argv);
    }
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// child(args[0], args[1], ...) with each argument as a text.
template <class... Texts, std::size_t... I>
int callWithTexts(int (*child)(const Texts&...), char** args, std::index_sequence<I...>)
{
    return child(QString::fromLocal8Bit(args[I])...);
}

// The main of a test executable that is also its own screenshot child: given childSwitch and one
// argument for each text child takes (the shot path first), it returns child(argv[2], ...), else
// it runs the tests of Test. Once the application exists, setup runs in both and childSetup in the
// child only.
template <class Test, class... Texts>
int mainWithScreenshotChild(int argc, char** argv, const char* childSwitch, int (*child)(const Texts&...),
                            void (*childSetup)() = nullptr, void (*setup)() = nullptr)
{
    static_assert((std::is_same_v<Texts, QString> && ...), "the child takes texts only");
    return mainWithChild<Test>(
        argc, argv, argc >= 2 + int(sizeof...(Texts)) && qstrcmp(argv[1], childSwitch) == 0,
        [child](char** args) { return callWithTexts(child, args + 2, std::index_sequence_for<Texts...>()); },
        childSetup, setup);
}

// The answer of SQLite's "PRAGMA integrity_check" for the database file ("ok" when whole),
// or the error that kept it from opening.
QString sqliteIntegrity(const QString& path);

// Answers an open file dialog with `path` (a file or folder, absolute or relative to its folder)
// as a user typing it would. The dialog may still be filling its view, which can undo
// selectFile: the name field is what accept() reads, so it is set last and accepted at once.
void acceptFileDialog(QFileDialog* dialog, const QString& path);

// Answers the next file dialog that comes up with `path`, through acceptFileDialog.
void answerNextFileDialog(const QString& path);

// The picture as Qt's own writer encodes it in the format; empty when it cannot.
QByteArray encodeWithQt(const QImage& image, const char* format);

// A small plain JPEG of one colour; false when it cannot be written.
bool writeJpeg(const QString& path, const QSize& size = QSize(40, 30));

// Presses OK on the next message box; text receives what it said.
void answerMessageBox(QString* text);
// Presses button on the next message box; text, when given, receives what it said.
void answerMessageBox(QMessageBox::StandardButton button, QString* text = nullptr);

// The open box of a refusal that stays until read (RefusalNotice), or null. A toast's bubble is
// no such box: it goes by itself after a second.
QMessageBox* openRefusalNotice();
// Runs the event loop a little past a toast's time (its second), then says whether notice is still
// open, shown as a dialog window of its own; the box is closed afterwards.
bool refusalNoticeStays(QMessageBox* notice);

// Sets or clears the immutable flag of a file or folder; false where the file system or the user
// cannot.
bool setImmutable(const QString& path, bool on);

// While it lives, a write that makes any file of this process larger than bytes fails (EFBIG),
// for root as for any user: the file-size limit (RLIMIT_FSIZE) is lowered and SIGXFSZ ignored.
// Both come back when it goes. isActive() is false where the limit could not be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(quint64 bytes);
    ~FileSizeLimit();
    bool isActive() const { return m_active; }

private:
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    quint64 m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// Writes picture as a progressive JPEG of quality 100: a file that takes long to decode.
bool writeSlowJpeg(const QString& path, const QImage& picture);

// Resets the process's peak resident memory (VmHWM) to what it holds now; false when the
// system cannot. Under AddressSanitizer the heap's live bytes stand for resident memory.
bool resetPeakMemory();
// The process's peak (VmHWM) or current (VmRSS) resident memory in bytes; -1 when unknown.
qint64 peakMemory();
qint64 residentMemory();

// Whether the tests run in continuous integration (CI=true), where what the install step
// brings must be there: a missing tool fails the test instead of skipping it.
bool inCi();

// FLAG of a file as stored in "media.sqlite" of the data folder; -1 when it has no row.
int storedFlag(const QString& dataFolder, const QString& filePath);

// Calls answer with each new modal window as it comes up (once ready says it may be answered,
// when ready is given) until answer returns false or the returned timer goes.
std::unique_ptr<QTimer> answerModals(std::function<bool(QWidget*)> answer,
                                     std::function<bool(QWidget*)> ready = {});

} // namespace TestSupport

// Skips the current test function when the conformance folder is absent.
#define DMX_REQUIRE_TESTDATA()                                                   \
    do {                                                                         \
        if (TestSupport::testDataDir().isEmpty())                                \
            QSKIP("conformance files not present");                              \
    } while (0)

// Skips the current test function when xvfb-run is not installed; in CI, where the install step
// brings it, fails it instead.
#define DMX_REQUIRE_XVFB()                                                       \
    do {                                                                         \
        if (!TestSupport::hasXvfb()) {                                           \
            if (TestSupport::inCi())                                             \
                QFAIL("xvfb-run is not installed (CI needs it: scripts/install-deps)"); \
            QSKIP("xvfb-run is not installed");                                  \
        }                                                                        \
    } while (0)

// Skips the current test function for want of an OpenCL device, saying why; in CI, where the
// install step brings pocl's CPU device, fails it instead.
#define DMX_SKIP_WITHOUT_OPENCL(why)                                             \
    do {                                                                         \
        if (TestSupport::inCi())                                                 \
            QFAIL(why " (CI installs pocl: scripts/install-deps)");              \
        QSKIP(why);                                                              \
    } while (0)
