// Writes the GPU test's two reference crops: the test dialog in its save mode, run once.
// Usage: dmx_gputest_refs <folder>. Exit 0 only when both crops were written.

#include "app/GputestDialog.h"
#include "editor/filter/FilterWorkerControllerHolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: dmx_gputest_refs <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder))
        return 1;
    FilterWorkerControllerHolder* holder = FilterWorkerControllerHolder::instance();
    // As the preferences run the test: on the GPU, without the processor's second try.
    holder->setGpuEnabled(true);
    holder->setCpuFallbackEnabled(false);
    int result = 0;
    {
        GputestDialog dialog;
        dialog.setSaveFolder(folder);
        result = dialog.exec();
    }
    holder->onQuit();
    bool written = result == QDialog::Accepted;
    for (const char* name : {"gputestlt.png", "gputestrb.png"})
        written = written && QImage(folder + QLatin1Char('/') + QLatin1String(name)).size() == QSize(100, 100);
    return written ? 0 : 1;
}
