#include "app/MainWindow.h"

#include "app/AboutDialog.h"
#include "app/MainPanel.h"
#include "app/ModePage.h"
#include "app/ModePageFactory.h"
#include "app/ModeTables.h"
#include "app/ToolMenuManager.h"
#include "app/PreferencesDialog.h"
#include "app/UpdateChecker.h"
#include "image/Image.h"
#include "common/pickers/CoBrush.h"
#include "browser/explorer/ExplorerWidget.h"
#include "browser/explorer/StyleResource.h"
#include "editor/page/EditorWidget.h"
#include "common/pages/CommExplorer.h"
#include "common/pages/CommWidget.h"
#include "common/pickers/CoImageStringKey.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/DateTimeFormat.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoColorSpaceFix.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoStackedWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/IconTools.h"

#include <algorithm>

#include <QFileInfo>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDataStream>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {
const char* const WindowTitle = "Duskmeadow X";
const int UpdateCheckDelayMs = 1000;

QString tabTitle(const QString& tab)
{
    return QCoreApplication::translate("MainWindow", (tab + QStringLiteral("/title")).toUtf8().constData());
}
}

MainWindow::MainWindow(bool extension, QWidget* parent)
    : QMainWindow(parent)
    , m_extension(extension)
{
    setWindowTitle(QLatin1String(WindowTitle));
    setMinimumSize(900, 500);

    applyThemeAndDefaults();

    m_toolMenu = new ToolMenuManager(this);
    connect(m_toolMenu, &ToolMenuManager::tabRequested, this, &MainWindow::processTabRequest);

    // Linux window managers offer no system menu to extend: its two items are missing here.

    if (!m_extension) {
        for (int id = 0; id < ModeTables::ModeCount; ++id) {
            const QKeySequence sequence = ModeTables::modeShortcut(id);
            if (sequence.isEmpty() || !ModePageFactory::isOffered(ModeTables::modeName(id)))
                continue;
            auto* shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::WindowShortcut);
            shortcut->setProperty("_tab", ModeTables::modeName(id));
            connect(shortcut, &QShortcut::activated, this, &MainWindow::onShortcutTriggered);
        }
    }

    // Pickers share decoded images through one handle.
    registerImageReferenceMetaType();
    CoImageStringKey::setFileOpener(&IMG::getOpenImageFileName);

    // The browser and the viewer always share one sort order.
    CoConfigStore::linkKeys(QStringLiteral("ExplorerWidget/List.Sort"), QStringLiteral("Viewer/Sort"));
    CoConfigStore::linkKeys(QStringLiteral("Viewer/Sort"), QStringLiteral("ExplorerWidget/List.Sort"));

    buildFrame();

    activateWindow();
    raise();
    CoColorSpaceFix::instance()->attach(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::applyThemeAndDefaults()
{
    // Read again, so a changed resource folder or theme takes effect in the lists.
    StyleResource::clearBackgroundStyleCache();
    setIccProfileFolder(toResourceUrl(QStringLiteral(":/res/icc")));
    // Before any fill picker can open: the collections and the fills a missing file falls back to.
    CoBrush::setPatternPath(toResourceUrl(QStringLiteral(":/res/patterns")));
    // The defaults lie in the first content folders (patternContentFolders, textureContentFolders).
    CoBrush::setDefaultPattern(toResourceUrl(QStringLiteral(":/res/patterns/basic/A01-2-002.svg")));
    CoBrush::setTexturePath(toResourceUrl(QStringLiteral(":/res/textures")));
    CoBrush::setDefaultTexture(toResourceUrl(QStringLiteral(":/res/textures/basic/gm_101.jpg")));
    // The matte behind transparent pictures written to formats without transparency.
    IMG::setBackgroundColor(
        QColor::fromRgba(CoConfigStore::uintValue(QStringLiteral("Image/BackgroundForNTF"), 0xFFFFFFFFu)));

    QString theme = QStringLiteral("basic");
    if (UpdateChecker::isFirstRun()) {
        theme = QStringLiteral("darkgray");
        setTheme(theme);
    }
    loadThemeSetting(theme);
    m_builtTheme = currentTheme();
    m_storedTheme = CoConfigStore::value(QStringLiteral("System/Theme"));
    m_storedLanguage = CoConfigStore::value(QStringLiteral("System/Language"));
    m_storedDateFormat = CoConfigStore::value(QStringLiteral("System/DateTimeFormat"));

    setWindowIcon(ResourcePicture::icon(toResourceUrl(QStringLiteral(":/res/icons/duskmeadow.ico"))));
    CoLanguage::setLanguageBase(toResourceUrl(QStringLiteral(":/res")));
    CoLanguage::loadLanguageFromSettings();

    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);

    const QString defines = themeImagePath(QStringLiteral("theme.define"));
    loadThemeDefines(defines);
    // Widgets that no sheet rule paints fill from the palette: it carries the theme's colours too.
    QApplication::setPalette(themePalette(QApplication::palette()));

    m_baseStyleSheets.clear();
    for (const char* name : {"common.css", "theme.css", "dialog.css", "common_post.css"})
        m_baseStyleSheets << themeImagePath(QString::fromLatin1(name));
    QStringList sheets = m_baseStyleSheets;
    sheets << themeImagePath(QStringLiteral("scrollbar_win.css")) << themeImagePath(QStringLiteral("light_dialog_scrollbar.css"));
    applyStyleSheets(this, sheets);

    loadIconColorDefines(defines);
}

void MainWindow::buildFrame()
{
    m_pages.clear();
    m_pageOrder.clear();
    m_tabIndex.clear();

    auto* root = new QFrame(this);
    root->setObjectName(QStringLiteral("rootFrame"));
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    setCentralWidget(root);

    // The top frame (tab buttons) comes before the main frame in the window's layout.
    QHBoxLayout* topLayout = nullptr;
    if (!m_extension) {
        m_topFrame = new QFrame(root);
        m_topFrame->setObjectName(QStringLiteral("topFrame"));
        topLayout = new QHBoxLayout(m_topFrame);
        topLayout->setContentsMargins(0, 0, 0, 0);
        topLayout->setSpacing(0);
        m_topFrame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rootLayout->addWidget(m_topFrame, 0);
    }

    m_mainFrame = new QFrame(root);
    m_mainFrame->setObjectName(m_extension ? QStringLiteral("mainExtensionFrame") : QStringLiteral("mainFrame"));
    auto* mainLayout = new QVBoxLayout(m_mainFrame);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->addWidget(m_mainFrame, 1);

    m_waiting = new CoWaitingWidget(root);
    m_waiting->setFocusGrab(true);
    m_waiting->resize(size());

    if (m_extension) {
        CommWidget* editor = ModePageFactory::createExtensionEditor(this);
        editor->setObjectName(QStringLiteral("editor"));
        m_extensionEditor = editor;
        editor->setExplorer(nullptr);
        editor->setWaitingWidget(m_waiting);
        editor->setMainFrame(m_mainFrame);
        editor->created();
        mainLayout->addWidget(editor);
        if (auto* page = qobject_cast<EditorWidget*>(editor))
            connect(page, &EditorWidget::extensionCloseRequested, this, &QWidget::close);
        // Nothing may be dropped over the handed-over file.
        setAcceptDrops(false);
    } else {
        m_tabGroup = new QButtonGroup(this);
        m_tabGroup->setExclusive(true);
        connect(m_tabGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
                &MainWindow::onTabButtonClicked);

        for (int id = 0; id < ModeTables::ModeCount; ++id) {
            const QString name = ModeTables::modeName(id);
            CoIconButton* button = nullptr;
            if (id == ModeTables::Intro) {
                button = new CoIconButton(QStringLiteral("common_logo_win"), m_topFrame);
            } else {
                button = new CoIconButton(m_topFrame);
                button->setText(tabTitle(name));
            }
            button->setObjectName(QStringLiteral("tab_") + name);
            button->setCheckable(true);
            button->setProperty("_tab", name);
            if (id == 0)
                button->setProperty("_position", QStringLiteral("first"));
            else if (id == ModeTables::ModeCount - 1)
                button->setProperty("_position", QStringLiteral("last"));
            button->setAcceptDrops(true);
            button->installEventFilter(this);
            m_tabIndex.insert(name, id);
            m_tabGroup->addButton(button, id);
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            topLayout->addWidget(button, 0, Qt::AlignVCenter);
            // The button keeps its id, so the shortcuts and stored names of the others hold.
            if (!ModePageFactory::isOffered(name))
                button->hide();
        }

        topLayout->addStretch(1);
        m_optionsButton = new CoIconButton(QStringLiteral("common_option"), m_topFrame);
        m_optionsButton->setObjectName(QStringLiteral("optionButton"));
        QString tip = tr("preferences/title");
        tip.replace(QLatin1Char('&'), QLatin1String("&&"));
        m_optionsButton->setToolTip(tip);
        m_optionsButton->setToolTipBelow(1);
        connect(m_optionsButton, &CoIconButton::clicked, this, &MainWindow::preferences);
        topLayout->addWidget(m_optionsButton);

        m_outerStack = new CoStackedWidget(this);
        m_outerStack->setObjectName(QStringLiteral("outerStack"));
        m_outerStack->setDuration(0);
        m_outerStack->setEasingCurve(QEasingCurve::OutQuad);
        connect(m_outerStack, &CoStackedWidget::currentChanged, this, &MainWindow::onCurrentChanged);
        mainLayout->addWidget(m_outerStack);

        CommWidget* intro = ModePageFactory::createIntro(this);
        intro->setObjectName(QStringLiteral("intro"));
        m_intro = intro;
        connect(m_intro, &CommWidget::restartRequested, this, &MainWindow::onRestart);
        connect(m_intro, &CommWidget::tabRequested, this, &MainWindow::processTabRequest);
        m_outerStack->addWidget(m_intro);

        m_mainPanel = new MainPanel(nullptr);
        m_outerStack->addWidget(m_mainPanel);

        // The one file browser that every page shares.
        m_explorer = new ExplorerWidget(nullptr);
        m_explorer->setWaitingWidget(m_waiting);

        m_modeStack = new QStackedWidget;
        m_modeStack->setObjectName(QStringLiteral("modeStack"));
        m_mainPanel->setWidgets(m_explorer, m_modeStack);
        if (m_explorer) {
            connect(m_explorer, &CommExplorer::lockFloatingRequested, m_mainPanel, &MainPanel::lockLeftWidgetFloating);
            connect(m_explorer, &CommExplorer::setVisibilityModeRequested, m_mainPanel,
                    &MainPanel::setLeftWidgetVisibilityMode);
        }

        int startId = 0;
        const bool remember = CoConfigStore::value(QStringLiteral("MainWindow/RememberLastTab"), true).toBool();
        if (remember && !UpdateChecker::isNewBuild()) {
            const QString last = CoConfigStore::stringValue(QStringLiteral("MainWindow/LastTab"));
            startId = qMax(0, m_tabIndex.value(last, 0));
            // A stored tab that is not offered opens the viewer.
            if (!ModePageFactory::isOffered(last))
                startId = ModeTables::Viewer;
        }
        if (QAbstractButton* button = m_tabGroup->button(startId))
            button->click();
    }

    restoreWindowGeometry();
}

namespace {

// The window's own geometry (without the frame) as QWidget::saveGeometry stores it from its
// format 3 on; false for an older or damaged value.
bool savedClientGeometry(const QByteArray& geometry, QRect* client, bool* maximized)
{
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor;
    if (magic != 0x1D9D0CB || major < 3)
        return false;
    QRect frame;
    QRect normal;
    qint32 screen = 0;
    quint8 max = 0;
    quint8 full = 0;
    qint32 screenWidth = 0;
    stream >> frame >> normal >> screen >> max >> full >> screenWidth >> *client;
    *maximized = max || full;
    return stream.status() == QDataStream::Ok && client->isValid();
}

} // namespace

void MainWindow::restoreWindowGeometry()
{
    const QByteArray geometry = CoConfigStore::value(QStringLiteral("MainWindow/Geometry")).toByteArray();
    if (!geometry.isEmpty()) {
        m_pendingPlacement = 0;
        const bool restored = restoreGeometry(geometry);
        // restoreGeometry keeps room for a 20-pixel title bar the window may not have (no window
        // manager, or one that reports its frame late): a window as tall as the screen would come
        // back 21 pixels lower and shorter each start. The stored geometry of a window that still
        // lies on a screen is put back as it was saved.
        QRect client;
        bool maximized = false;
        if (restored && savedClientGeometry(geometry, &client, &maximized) && !maximized) {
            const QList<QScreen*> screens = QGuiApplication::screens();
            const bool onScreen = std::any_of(screens.begin(), screens.end(), [&client](QScreen* s) {
                return s->availableGeometry().intersects(client);
            });
            if (onScreen)
                setGeometry(client);
        }
        appendLog(QStringLiteral("MainWindow"), QStringLiteral("g=%1:%2x%3-%4x%5")
                                                    .arg(restored ? 1 : 0)
                                                    .arg(x())
                                                    .arg(y())
                                                    .arg(width())
                                                    .arg(height()));
    } else {
        m_pendingPlacement = 2;
        resize(1280, 800);
        appendLog(QStringLiteral("MainWindow"), QStringLiteral("g=%1x%2").arg(width()).arg(height()));
    }
}

CoIconButton* MainWindow::tabButton(const QString& tab) const
{
    if (!m_tabGroup || !m_tabIndex.contains(tab))
        return nullptr;
    return qobject_cast<CoIconButton*>(m_tabGroup->button(m_tabIndex.value(tab)));
}

CommWidget* MainWindow::buildModePage(const QString& tab)
{
    return ModePageFactory::create(tab, this);
}

void MainWindow::attachPage(CommWidget* page)
{
    page->setExplorer(m_explorer);
    page->setWaitingWidget(m_waiting);
    page->setMainFrame(m_mainFrame);
    page->created();
    connect(page, &CommWidget::restartRequested, this, &MainWindow::onRestart);
    connect(page, &CommWidget::tabRequested, this, &MainWindow::processTabRequest);
}

CommWidget* MainWindow::createModeWidget(const QString& tab)
{
    if (CommWidget* existing = m_pages.value(tab, nullptr))
        return existing;
    if (m_extension || !m_modeStack || !ModePageFactory::isOffered(tab))
        return nullptr;

    const bool hadCursor = testAttribute(Qt::WA_SetCursor);
    const QCursor previous = cursor();
    setCursor(Qt::WaitCursor);
    CommWidget* page = buildModePage(tab);
    if (!page) {
        if (hadCursor)
            setCursor(previous);
        else
            unsetCursor();
        return nullptr;
    }
    page->setObjectName(tab);
    attachPage(page);
    m_pages.insert(tab, page);
    m_pageOrder.append(tab);
    m_modeStack->addWidget(page);
    if (hadCursor)
        setCursor(previous);
    else
        unsetCursor();
    return page;
}

void MainWindow::runToolsMenu()
{
    if (QAbstractButton* current = m_tabGroup->button(m_tabIndex.value(m_currentTab, 0)))
        current->setChecked(true);
    QAbstractButton* tools = m_tabGroup->button(m_tabIndex.value(QStringLiteral("tools"), 0));
    if (!tools)
        return;
    clearHoverState(tools);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("toolsMenu"));
    m_toolMenu->populateMenu(&menu);
    menu.exec(tools->mapToGlobal(QPoint(0, tools->height())));
}

void MainWindow::showTab(QString tab)
{
    if (m_extension || !m_tabGroup)
        return;
    if (tab == QLatin1String("tools")) {
        runToolsMenu();
        return;
    }
    if (tab == QLatin1String("intro")) {
        m_mainPanel->setCurrentTab(QString());
        m_outerStack->setCurrentIndex(0);
    } else {
        CommWidget* page = createModeWidget(tab);
        if (!page)
            return;
        m_mainPanel->setCurrentTab(tab);
        m_modeStack->setCurrentWidget(page);
        if (m_explorer)
            m_explorer->setPendingLayout(tab == QLatin1String("viewer") ? 0 : 1);
        const bool switched = m_outerStack->setCurrentIndex(1);
        if (!switched && m_explorer)
            m_explorer->applyPendingLayout();
    }
    const int id = m_tabIndex.value(tab, -1);
    if (id >= 0) {
        if (m_tabGroup->checkedId() != id)
            m_tabGroup->button(id)->setChecked(true);
        m_currentTab = tab;
    }
    CoConfigStore::setValue(QStringLiteral("MainWindow/LastTab"), m_currentTab);
}

void MainWindow::processTabRequest(QString tab, const QMimeData& mimeData, QString mode)
{
    showTab(tab);
    if (tab == QLatin1String("intro") || tab == QLatin1String("tools"))
        return;
    if (CommWidget* page = createModeWidget(tab))
        page->processMimeData(mimeData, mode);
}

void MainWindow::processFileOpen(QString filePath)
{
    m_lastOpened = filePath;
    if (m_extension) {
        if (m_extensionEditor && !filePath.isEmpty()) {
            QMimeData mimeData;
            mimeData.setUrls({QUrl::fromLocalFile(filePath)});
            m_extensionEditor->processMimeData(mimeData, QStringLiteral("open"));
        }
        return;
    }
    const QString target = CoConfigStore::stringValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.loupe"));
    // A folder cannot be edited: it is listed in the viewer.
    if (target == QLatin1String("editor") && !QFileInfo(filePath).isDir()) {
        QMimeData mimeData;
        if (!filePath.isEmpty())
            mimeData.setUrls({QUrl::fromLocalFile(filePath)});
        showTab(QStringLiteral("editor"));
        if (CommWidget* editor = createModeWidget(QStringLiteral("editor")))
            editor->processMimeData(mimeData, QStringLiteral("open"));
        return;
    }
    // "viewer.full" opens in the full-screen view, anything else in the loupe. Called by name,
    // so the window needs no viewer header and placeholder pages can take the request.
    showTab(QStringLiteral("viewer"));
    if (CommWidget* viewer = createModeWidget(QStringLiteral("viewer")))
        QMetaObject::invokeMethod(viewer, "openFile", Q_ARG(QString, filePath),
                                  Q_ARG(bool, target != QLatin1String("viewer.full")));
}

void MainWindow::about()
{
    auto* dialog = new AboutDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::preferences()
{
    // At most one, modal, deleted when it closes.
    if (m_preferencesDialog) {
        m_preferencesDialog->show();
        m_preferencesDialog->raise();
        return;
    }
    auto* dialog = new PreferencesDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    connect(dialog, &PreferencesDialog::pauseThumbnailRequested, this, &MainWindow::onPauseThumbnail);
    connect(dialog, &PreferencesDialog::resumeThumbnailRequested, this, &MainWindow::onResumeThumbnail);
    connect(dialog, &PreferencesDialog::restartRequested, this, &MainWindow::onRestart, Qt::QueuedConnection);
    // The factory reset wipes what the pages would save on closing, so they are asked before it.
    dialog->setRestartCheck([this]() { return confirmRestart(); });
    m_preferencesDialog = dialog;
    dialog->show();
}

void MainWindow::website()
{
    const QString address =
        CoConfigStore::stringValue(QStringLiteral("System/WebsiteUrl"), QStringLiteral("https://duskmeadow.app"));
    const QUrl url(address);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

void MainWindow::onTabButtonClicked(QAbstractButton* button)
{
    clearHoverState(button);
    showTab(button->property("_tab").toString());
}

void MainWindow::onCurrentChanged(int index)
{
    if (index == 1 && m_explorer)
        m_explorer->applyPendingLayout();
}

void MainWindow::onPauseThumbnail()
{
    if (m_explorer)
        m_explorer->pauseThumbnail();
    for (const QString& name : qAsConst(m_pageOrder))
        m_pages.value(name)->pauseThumbnail();
}

void MainWindow::onResumeThumbnail()
{
    if (m_explorer)
        m_explorer->resumeThumbnail();
    for (const QString& name : qAsConst(m_pageOrder))
        m_pages.value(name)->resumeThumbnail();
}

void MainWindow::onRestart(bool restartProcess)
{
    // Both kinds of restart end this window, so the pages are asked first either way: a new
    // process must not start over unsaved work any more than a rebuilt window.
    if (!confirmRestart()) {
        // Cancelled: the window stays as it is, so do the theme, language and date format it
        // shows, now and at the next start.
        if (!restartProcess)
            restoreStoredChoices();
        return;
    }
    emit restart(restartProcess);
}

bool MainWindow::confirmRestart()
{
    if (!m_closeConfirmed) {
        if (!prepareClose())
            return false;
        m_closeConfirmed = true;
    }
    return true;
}

void MainWindow::restoreStoredChoices()
{
    selectTheme(m_builtTheme);
    if (CoConfigStore::value(QStringLiteral("System/Theme")) != m_storedTheme)
        CoConfigStore::setValue(QStringLiteral("System/Theme"), m_storedTheme.isValid() ? m_storedTheme : m_builtTheme);
    if (CoConfigStore::value(QStringLiteral("System/Language")) != m_storedLanguage)
        CoConfigStore::setValue(QStringLiteral("System/Language"),
                                m_storedLanguage.isValid() ? m_storedLanguage : QVariant(QString()));
    if (CoConfigStore::value(QStringLiteral("System/DateTimeFormat")) != m_storedDateFormat) {
        CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"),
                                m_storedDateFormat.isValid() ? m_storedDateFormat : QVariant(QString()));
        DateTimeFormat::clear();
    }
}

void MainWindow::onDockActionTriggered()
{
    onShortcutTriggered();
}

void MainWindow::onShortcutTriggered()
{
    const QString tab = sender() ? sender()->property("_tab").toString() : QString();
    if (isMinimized())
        showNormal();
    activateWindow();
    raise();
    showTab(tab);
}

void MainWindow::onScrollbarStyleChanged()
{
}

void MainWindow::onShowScrollbars()
{
    const QList<QScrollBar*> bars = findChildren<QScrollBar*>();
    for (QScrollBar* bar : bars)
        bar->show();
}

void MainWindow::onDialogDestroyed(QObject* object)
{
    if (object == m_preferencesDialog)
        m_preferencesDialog = nullptr;
}

bool MainWindow::prepareClose()
{
    if (m_waiting && m_waiting->isVisible())
        return false;
    if (!m_extension) {
        for (const QString& name : qAsConst(m_pageOrder)) {
            if (!m_pages.value(name)->confirmQuit(this))
                return false;
        }
        for (const QString& name : qAsConst(m_pageOrder))
            m_pages.value(name)->aboutToClose();
        if (m_explorer)
            m_explorer->saveState();
        if (m_mainPanel)
            m_mainPanel->saveState();
    } else if (m_extensionEditor) {
        // The edit goes back without a question. A failed write keeps the window open, so
        // the edit is not lost with it; the editor has told the user why.
        if (auto* editor = qobject_cast<EditorWidget*>(m_extensionEditor)) {
            if (!editor->saveImageOnExtensionClose())
                return false;
        }
        m_extensionEditor->aboutToClose();
    }
    CoConfigStore::setValue(QStringLiteral("MainWindow/Geometry"), saveGeometry());
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeConfirmed) {
        event->accept();
        return;
    }
    if (prepareClose()) {
        m_closeConfirmed = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_pendingPlacement == 2) {
        m_pendingPlacement = 0;
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect available = screen->availableGeometry();
            const QRect frame = frameGeometry();
            const int w = qMin(frame.width(), available.width());
            const int h = qMin(frame.height(), available.height());
            resize(w - qMax(0, frame.width() - width()), h - qMax(0, frame.height() - height()));
            move(available.x() + (available.width() - w) / 2, available.y() + (available.height() - h) / 2);
        }
    }
    QTimer::singleShot(UpdateCheckDelayMs, UpdateChecker::instance(), &UpdateChecker::check);
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (!(change->oldState() & Qt::WindowMinimized) && (windowState() & Qt::WindowMinimized)) {
            if (m_extension) {
                if (m_extensionEditor)
                    m_extensionEditor->windowMinimized();
            } else {
                if (m_intro)
                    m_intro->windowMinimized();
                for (const QString& name : qAsConst(m_pageOrder))
                    m_pages.value(name)->windowMinimized();
            }
        }
    }
    return QMainWindow::event(event);
}

void MainWindow::setDropOver(const QString& tab, bool on)
{
    CoIconButton* button = tabButton(tab);
    if (!button || button->property("_dropover").toBool() == on)
        return;
    button->setProperty("_dropover", on);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<CoIconButton*>(watched);
    if (!button)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const QString tab = button->property("_tab").toString();
        if (tab == QLatin1String("intro") || tab == QLatin1String("viewer") || tab == QLatin1String("tools")) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        m_dropTab = tab;
        setDropOver(m_dropTab, true);
        return true;
    }
    case QEvent::DragMove:
        static_cast<QDragMoveEvent*>(event)->accept();
        return true;
    case QEvent::DragLeave:
        event->accept();
        setDropOver(m_dropTab, false);
        m_dropTab.clear();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        setDropOver(m_dropTab, false);
        m_dropTab.clear();
        if (const QMimeData* data = drop->mimeData())
            processTabRequest(button->property("_tab").toString(), *data, QString());
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}
