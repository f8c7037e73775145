#pragma once

#include "common/pages/CommWidget.h"

class TutorialFrame;
class QShortcut;

// The start page: the tutorial browser, with a developer bar in the top right corner that
// Ctrl+Alt+Shift+P shows and hides. The bar's commands switch process-wide options and ask
// for an in-process rebuild of the window.
class IntroWidget : public CommWidget {
    Q_OBJECT
public:
    explicit IntroWidget(QWidget* parent = nullptr);

    TutorialFrame* tutorialFrame() const { return m_tutorial; }
    QWidget* hiddenWidget() const { return m_hidden; }
    static bool isHiddenMenuVisible();
    // The label text of the bar: system name, ":", version.
    static QString systemText();

public slots:
    void windowMinimized() override;
    void processMimeData(const QMimeData& mimeData, QString mode) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onToggleHiddenMenu();
    void onHiddenMenuButtonClicked();

private:
    TutorialFrame* m_tutorial = nullptr;
    QWidget* m_hidden = nullptr;
    QShortcut* m_shortcut = nullptr;
};
