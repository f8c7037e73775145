#pragma once

#include <QFrame>
#include <QMap>
#include <QPointer>

class CoIconButton;
class MainPanel_DummyWidget;
class QPropertyAnimation;
class QSplitter;

// Page 1 of the main window: the shared browser on the left, the mode pages on the right.
// The left side can be docked or hidden; hidden, it slides in over the pages while the mouse
// is on the left edge. Per tab it remembers visibility (in two modes) and width, stored in
// "MainWindow/MainPanel".
class MainPanel : public QFrame {
    Q_OBJECT
public:
    struct PanelState {
        bool visibleMode0 = true;
        bool visibleMode1 = false;
        int width = 300;
        int mode = 0;
    };

    explicit MainPanel(QWidget* parent = nullptr);
    ~MainPanel() override;

    void setWidgets(QWidget* left, QWidget* right);
    void setCurrentTab(const QString& tab);
    void saveState();

    // State, for the window and for tests.
    QString currentTab() const { return m_currentTab; }
    bool isLeftVisible() const { return m_visible; }
    int leftWidth() const { return m_width; }
    bool isFloatingShown() const { return m_floatingShown; }
    bool isFloatingLocked() const { return m_floatingLocked; }
    const PanelState* tabState(const QString& tab) const { return m_states.value(tab, nullptr); }
    QSplitter* splitter() const { return m_splitter; }
    CoIconButton* edgeButton() const { return m_edgeButton; }
    CoIconButton* innerButton() const { return m_innerButton; }
    QWidget* floatingHolder() const { return m_floatingHolder; }
    QFrame* leftPanel() const { return m_leftPanel; }

public slots:
    void lockLeftWidgetFloating(bool lock);
    void setLeftWidgetVisibility(bool visible);
    void setLeftWidgetVisibilityMode(bool editor);
    void onButtonClicked(bool checked);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadState();
    void storeCurrentTabState();
    void applyLeftWidgetVisibility(bool visible);
    void hideFloatingLeftWidget();
    QWidget* leftWidget() const;
    void invokeOnLeftWidget(const char* slot);

    CoIconButton* m_edgeButton = nullptr;
    CoIconButton* m_innerButton = nullptr;
    QSplitter* m_splitter = nullptr;
    QFrame* m_leftPanel = nullptr;
    QFrame* m_rightPanel = nullptr;
    MainPanel_DummyWidget* m_leftHolder = nullptr;
    QWidget* m_floatingHolder = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    QString m_currentTab;
    bool m_visible = true;
    int m_width = 300;
    bool m_floatingShown = false;
    bool m_floatingLocked = false;
    QMap<QString, PanelState*> m_states;
};
