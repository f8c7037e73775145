#pragma once

#include <QHash>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class CoIconButton;
class CoStackedWidget;
class CoWaitingWidget;
class CommExplorer;
class CommWidget;
class MainPanel;
class ModePage;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QStackedWidget;
class ToolMenuManager;

// The program's window. Normal mode: a top bar of ten tab buttons and the options button over
// a two-page stack (0: intro page, 1: main panel with the shared browser and the mode pages).
// Extension mode (a file handed over for external editing): one editor page, no tabs.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(bool extension, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool isExtension() const { return m_extension; }
    // The last path handed to processFileOpen.
    QString lastOpenedFile() const { return m_lastOpened; }

    CommWidget* createModeWidget(const QString& tab);
    CommWidget* page(const QString& tab) const { return m_pages.value(tab, nullptr); }
    QStringList builtPages() const { return m_pageOrder; }
    QString currentTab() const { return m_currentTab; }
    QString dropTab() const { return m_dropTab; }
    CoIconButton* tabButton(const QString& tab) const;
    CoWaitingWidget* waitingWidget() const { return m_waiting; }
    CoStackedWidget* outerStack() const { return m_outerStack; }
    QStackedWidget* modeStack() const { return m_modeStack; }
    MainPanel* mainPanel() const { return m_mainPanel; }
    CommWidget* introPage() const { return m_intro; }
    CommWidget* extensionEditor() const { return m_extensionEditor; }
    ToolMenuManager* toolMenu() const { return m_toolMenu; }
    QStringList baseStyleSheets() const { return m_baseStyleSheets; }

    bool prepareClose();
    // Asks the pages once, as a close does; true when the window may end.
    bool confirmRestart();
    void setDropOver(const QString& tab, bool on);

signals:
    void restart(bool restartProcess);

public slots:
    void showTab(QString tab);
    void processTabRequest(QString tab, const QMimeData& mimeData, QString mode);
    void processFileOpen(QString filePath);
    void about();
    void preferences();
    void website();
    void onTabButtonClicked(QAbstractButton* button);
    void onCurrentChanged(int index);
    void onPauseThumbnail();
    void onResumeThumbnail();
    void onRestart(bool restartProcess);
    void onDockActionTriggered();
    void onScrollbarStyleChanged();
    void onShowScrollbars();
    void onShortcutTriggered();
    void onDialogDestroyed(QObject* object);

protected:
    // The page factory; tests replace it to build pages of their own.
    virtual CommWidget* buildModePage(const QString& tab);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyThemeAndDefaults();
    void restoreStoredChoices();
    void buildFrame();
    void restoreWindowGeometry();
    void attachPage(CommWidget* page);
    void runToolsMenu();

    QFrame* m_topFrame = nullptr;
    QFrame* m_mainFrame = nullptr;
    CoWaitingWidget* m_waiting = nullptr;
    QButtonGroup* m_tabGroup = nullptr;
    CoIconButton* m_optionsButton = nullptr;
    CoStackedWidget* m_outerStack = nullptr;
    CommWidget* m_intro = nullptr;
    MainPanel* m_mainPanel = nullptr;
    CommExplorer* m_explorer = nullptr;
    QStackedWidget* m_modeStack = nullptr;
    QHash<QString, CommWidget*> m_pages;
    QStringList m_pageOrder;
    CommWidget* m_extensionEditor = nullptr;
    QHash<QString, int> m_tabIndex;
    QString m_currentTab;
    QString m_dropTab;
    ToolMenuManager* m_toolMenu = nullptr;
    bool m_extension = false;
    int m_pendingPlacement = 0;
    bool m_closeConfirmed = false;
    // The theme this window was built with and the stored choices as they were then: a
    // restart the user cancels puts back what the dialogs stored ahead of it.
    QString m_builtTheme;
    QVariant m_storedTheme;
    QVariant m_storedLanguage;
    QVariant m_storedDateFormat;
    QStringList m_baseStyleSheets;
    QPointer<QWidget> m_preferencesDialog;
    QString m_lastOpened;
};
