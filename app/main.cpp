#include "app/CommandLine.h"
#include "app/MainApplication.h"
#include "app/platform/CrashHandler.h"
#include "app/platform/SingleInstance.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoWebView.h"

#include <QFileInfo>
#include <QtPlugin>

// Photoshop documents open through Qt's image readers everywhere in the program.
Q_IMPORT_PLUGIN(QPsdPlugin)

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The web engine's shared OpenGL contexts must be asked for before the application exists.
    CoWebView::prepareEngine();
    CrashHandler::install(documentsPath());

    MainApplication app(argc, argv);

    // A second start with files hands them to the running instance and ends.
    QStringList files = CommandLine::fileArguments(QCoreApplication::arguments());
    for (QString& file : files)
        file = QFileInfo(file).absoluteFilePath();
    if (SingleInstance::forwardToRunning(files))
        return 0;
    SingleInstance instance;
    instance.listen();

    return app.exec();
}
