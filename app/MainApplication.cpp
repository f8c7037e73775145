#include "app/MainApplication.h"

#include "app/FactoryResetDialog.h"
#include "app/MainProxyStyle.h"
#include "app/MainWindow.h"
#include "app/ModeTables.h"
#include "app/CommandLine.h"
#include "app/GpuinfoDialog.h"
#include "app/GpuselectDialog.h"
#include "app/GputestDialog.h"
#include "app/PreferencesDialog.h"
#include "app/RawEngineDialog.h"
#include "common/dialogs/LangDialog.h"
#include "common/dialogs/ThemeDialog.h"
#include "common/platform/FontSubstitutes.h"
#include "image/encode/ImageEncoder.h"
#include "common/fs/RootDir.h"
#include "common/pickers/GrdParser.h"
#include "image/heif/HeifRoutes.h"
#include "browser/media/VideoFrameGrabber.h"
#include "image/platform/SystemImaging.h"
#include "raw/RawDevelopment.h"
#include "raw/RawRoutes.h"
#include "tools/batch/BatchRouteInstaller.h"
#include "image/JpegReader.h"
#include "common/graphics/BrushShapeImage.h"
#include "imageworker/BrushMask.h"
#include "editor/page/EditorWidget.h"
#include "image/project/ProjectImage.h"
#include "common/fs/WriterTemporaries.h"
#include "image/ReaderSetup.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoSandbox.h"
#include "common/shell/Resources.h"
#include "common/shell/WritableLocations.h"

#include <QDateTime>
#include <QDir>
#include <QFileOpenEvent>
#include <QOperatingSystemVersion>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace {
// The maker's internet domain, used by Qt for the organisation domain only.
const char* const OrganizationDomain = "duskmeadow.app";
}

namespace {

// The preferences dialog reaches the dialogs of other rooms through these.
void installPreferencesHooks()
{
    PreferencesDialog::setThemeDialogHook([](QWidget* parent) {
        ThemeDialog dialog(parent);
        return dialog.exec();
    });
    PreferencesDialog::setLanguageDialogHook([](QWidget* parent, bool exportVisible) {
        LangDialog dialog(parent);
        dialog.exportButton()->setVisible(exportVisible);
        return dialog.exec();
    });
    PreferencesDialog::setRawEngineDialogHook([](QWidget* parent) {
        RawEngineDialog dialog(parent);
        const int result = dialog.exec();
        if (result == QDialog::Accepted)
            dialog.saveSettings();
        return result;
    });
    PreferencesDialog::setGpuEnableHook([](QWidget* parent) {
        GpuselectDialog select(parent);
        // The stored device (or the first) is the one ticked and the one OK keeps.
        if (select.loadSelection() <= 0)
            return int(QDialog::Rejected);
        select.checkSelected();
        if (select.exec() != QDialog::Accepted)
            return int(QDialog::Rejected);
        select.saveSelection();
        GputestDialog test(parent);
        return test.exec();
    });
    PreferencesDialog::setGpuInfoHook([](QWidget* parent) {
        GpuinfoDialog dialog(parent);
        dialog.exec();
    });
    PreferencesDialog::setSaveTestImagesHook([](QWidget* parent, const QString& folder) {
        GputestDialog test(parent);
        test.setSaveFolder(folder);
        return test.exec();
    });
}

} // namespace

MainApplication::MainApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QString());
    setOrganizationDomain(QString::fromLatin1(OrganizationDomain));
    setApplicationName(QStringLiteral("DuskmeadowX"));
    setApplicationVersion(QStringLiteral("4.2.1"));

    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    setAttribute(Qt::AA_DisableWindowContextHelpButton, true);

    setEffectEnabled(Qt::UI_AnimateCombo, false);
    setEffectEnabled(Qt::UI_AnimateTooltip, false);
    setEffectEnabled(Qt::UI_FadeTooltip, false);

    setStyle(new MainProxyStyle(nullptr));

    QPalette tipPalette;
    tipPalette.setBrush(QPalette::All, QPalette::ToolTipBase, QBrush(QColor(255, 255, 255, 255)));
    tipPalette.setBrush(QPalette::All, QPalette::ToolTipText, QBrush(QColor(0, 0, 0, 255)));
    QToolTip::setPalette(tipPalette);

    setWheelScrollLines(1);
    // Before any window or worker resolves a font.
    FontSubstitutes::install();
    qsrand(uint(QDateTime::currentMSecsSinceEpoch() % 2147483647));

    appendLog(QStringLiteral("MainApplication"), QStringLiteral("start"));

    initExternalResourcePath();
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cd(QStringLiteral("resources"));
    registerResourceBundle(dir.absoluteFilePath(QStringLiteral("resource.rsc")));

    // The readers and encoders of the lower libraries plug into the image dispatch here,
    // before the first picture is decoded.
    IMG::setUpReaders();
    HEIF::installRoutes();
    RAW::installRoutes(); // takes the raw routes over from the HEIF stand-in
    initRawEngine(); // the colour stores, from the bundle registered above
    installBatchRoutes();
    SYS::setShellThumbnailSource(grabVideoThumbnail);
    setBrushShapeRenderer(&makeBrushDab);
    IMG::installProjectRoutes();
    IMG::installQualityEncoder();
    // CMYK stops in gradient files take the same colour-managed conversion as CMYK pictures.
    CoGradientPolyEngine::GrdParser::setCmykConverter(IMG::cmykToRgb);
    installPreferencesHooks();

    QTimer::singleShot(100, this, &MainApplication::onInit);
}

MainApplication::~MainApplication()
{
    delete m_mainWindow;
    m_mainWindow = nullptr;
    delete m_extensionWindow;
    m_extensionWindow = nullptr;
}

void MainApplication::showMainWindow()
{
    // Ctrl held: the factory reset replaces the main window. Asked on every call, so a later
    // file-open event or a soft restart with Ctrl held brings it up too.
    if (FactoryResetDialog::queryKeyboardModifiers() & Qt::ControlModifier) {
        // A window already up may hold unsaved work: its pages are asked first, as on every
        // road that ends it. Refused, the window simply stays.
        if (!m_mainWindow || m_mainWindow->confirmRestart()) {
            auto* dialog = new FactoryResetDialog(nullptr);
            dialog->show();
            return;
        }
    }
    if (!m_mainWindow) {
        m_mainWindow = new MainWindow(false, nullptr);
        connect(m_mainWindow, &MainWindow::restart, this, &MainApplication::onRestart);
    }
    m_mainWindow->show();
}

void MainApplication::onInit()
{
    if (!m_extensionWindow)
        showMainWindow();

    if (m_extensionWindow) {
        CoSandbox::instance();
    } else {
        FS::RootDir::instance();
        CoSandbox::instance()->requestInitialFolderAccess(homePath());
    }

    // Project parts that writers killed in an earlier run left behind, in any folder.
    WriterTemporaries::sweep();

    // Linux has no older-system exit (the Windows 10 check never refuses here).

    const QString file = CommandLine::firstFileArgument(QCoreApplication::arguments());
    if (!file.isEmpty() && m_mainWindow)
        m_mainWindow->processFileOpen(file);
}

int MainApplication::fileOpenKind(const QString& path)
{
    if (path.endsWith(QLatin1String(".dmxext")))
        return 1;
    const QString prefix = homePath() + QLatin1Char('/');
    const QStringList folders = ModeTables::externalEditFolders();
    for (const QString& folder : folders) {
        if (path.startsWith(prefix + folder))
            return 2;
    }
    return 0;
}

bool MainApplication::event(QEvent* e)
{
    if (e->type() != QEvent::FileOpen)
        return QApplication::event(e);

    const QString path = static_cast<QFileOpenEvent*>(e)->file();
    const int kind = fileOpenKind(path);
    if (kind == 0) {
        showMainWindow();
        if (m_mainWindow)
            m_mainWindow->processFileOpen(path);
        return true;
    }

    if (!m_extensionWindow) {
        m_extensionWindow = new MainWindow(true, nullptr);
        m_extensionWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_extensionWindow, &QObject::destroyed, this, &MainApplication::onMainWindowDestroyed);
    }
    m_extensionWindow->show();
    if (m_mainWindow && m_mainWindow->isVisible())
        m_mainWindow->showMinimized();
    if (auto* editor = qobject_cast<EditorWidget*>(m_extensionWindow->extensionEditor()))
        editor->setFromExternalEditFolder(kind == 2);
    m_extensionWindow->processFileOpen(path);
    return true;
}

void MainApplication::onMainWindowDestroyed(QObject* object)
{
    if (object == m_extensionWindow)
        m_extensionWindow = nullptr;
}

void MainApplication::onRestart(bool restartProcess)
{
    if (!restartProcess) {
        if (m_mainWindow) {
            m_mainWindow->deleteLater();
            m_mainWindow = nullptr;
        }
        showMainWindow();
        return;
    }
    QCoreApplication::quit();
    QProcess::startDetached(QCoreApplication::arguments().value(0), QStringList());
}
