/*
 * Checks that one OpenGL surface container exists per application, that it makes its offscreen
 * surface once with a fixed format, and that both die with the application. The last point cannot
 * be seen from inside a running test, so the program starts itself again with a switch and reads
 * the verdict from the exit code.
 */
#include "editor/render/OpenglSurfaceContainer.h"

#include "TestSupport.h"

#include <QOffscreenSurface>
#include <QPointer>
#include <QProcess>
#include <QtTest>

using Filter3dEngine::OpenglSurfaceContainer;

namespace {

const char* const LifetimeSwitch = "--application-lifetime";

// A program of its own: the container and its surface go with the application object, once.
int runLifetimeChild(int argc, char** argv)
{
    // The guarded pointers and the counter live outside the block, so they can still be read after
    // the application object is gone; a QPointer turns null when its object is deleted.
    QPointer<OpenglSurfaceContainer> container;
    QPointer<QOffscreenSurface> surface;
    int destroyed = 0;
    {
        QGuiApplication app(argc, argv);
        container = OpenglSurfaceContainer::instance();
        surface = container->surface();
        // Exit code 2 means the setup was already wrong, 3 that something outlived the application
        // or the container was not destroyed exactly once.
        if (!surface || container->parent() != &app)
            return 2;
        QObject::connect(container.data(), &QObject::destroyed, [&destroyed]() { ++destroyed; });
    }
    return !container && !surface && destroyed == 1 ? 0 : 3;
}

} // namespace

class TestOpenglSurface : public QObject {
    Q_OBJECT
private slots:
    void oneContainerOwnedByTheApplication();
    void surfaceIsMadeOnceWithTheSharedFormat();
    void applicationTakesContainerAndSurfaceAlong();
};

void TestOpenglSurface::oneContainerOwnedByTheApplication()
{
    OpenglSurfaceContainer* container = OpenglSurfaceContainer::instance();
    QVERIFY(container);
    QCOMPARE(OpenglSurfaceContainer::instance(), container);
    QCOMPARE(container->parent(), QCoreApplication::instance());
    QCOMPARE(QByteArray(container->metaObject()->className()), QByteArray("Filter3dEngine::OpenglSurfaceContainer"));
}

void TestOpenglSurface::surfaceIsMadeOnceWithTheSharedFormat()
{
    // Under the offscreen platform OpenGL is not usable, and the surface comes back all the same.
    QOffscreenSurface* surface = OpenglSurfaceContainer::instance()->surface();
    QVERIFY(surface);
    QCOMPARE(OpenglSurfaceContainer::instance()->surface(), surface);
    const QSurfaceFormat format = surface->requestedFormat();
    QCOMPARE(format.majorVersion(), 2);
    QCOMPARE(format.minorVersion(), 1);
    QCOMPARE(format.renderableType(), QSurfaceFormat::OpenGL);
    QCOMPARE(format.profile(), QSurfaceFormat::CoreProfile);
    QCOMPARE(format.colorSpace(), QSurfaceFormat::sRGBColorSpace);
    // Nothing else is asked for.
    const QSurfaceFormat plain;
    // Compared with a default-built format, so the test does not depend on the numbers Qt uses for
    // "not set".
    QCOMPARE(format.depthBufferSize(), plain.depthBufferSize());
    QCOMPARE(format.stencilBufferSize(), plain.stencilBufferSize());
    QCOMPARE(format.alphaBufferSize(), plain.alphaBufferSize());
    QCOMPARE(format.samples(), plain.samples());
}

void TestOpenglSurface::applicationTakesContainerAndSurfaceAlong()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child is this same executable, and its output is forwarded so that its messages appear
    // in the test log.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(LifetimeSwitch)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char** argv)
{
    // Tested before QApplication is built, because the child has to create and destroy an
    // application object of its own.
    if (argc >= 2 && qstrcmp(argv[1], LifetimeSwitch) == 0)
        return runLifetimeChild(argc, argv);
    QApplication app(argc, argv);
    TestOpenglSurface test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openglsurface.moc"
