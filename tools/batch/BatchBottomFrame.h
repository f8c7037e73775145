#pragma once

#include "tools/batch/ToolTabBottomFrame.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class BackgroundPatternButton;
class BatchWidget;
class CoIconButton;
class CompareButtonHelper;
class GraphicsView;
class QAction;
class QLabel;
class QMenu;
class ShareAction;
class ShareHelper;
class ZoomSlider;

// The bar under the Batch tab: background switch, zoom, the size read-out, rotate buttons and
// the compare, open, save and more buttons. Its zoom operations are the tool-tab ones.
class BatchBottomFrame : public ToolTabBottomFrame {
    Q_OBJECT
public:
    // Holding Space in the extra widgets compares, as holding the compare button does.
    BatchBottomFrame(BatchWidget* page, const QList<QWidget*>& extraWidgets, QWidget* parent = nullptr);
    ~BatchBottomFrame() override;

    // The page's canvas: the background switch acts on it.
    void setView(GraphicsView* view);
    // The page's share interface: adds the paste, preview, copy and share entries to the menu.
    void setShareAction(ShareAction* share);

    void setControlsEnabled(bool enabled);
    void hideSizeLabel();
    void setSizeText(const QSize& source, const QSize& output);
    void updateNarrowLayout();

    BatchWidget* page() const { return m_page; }
    BackgroundPatternButton* backgroundButton() const { return m_patternButton; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    CoIconButton* rotateLeftButton() const { return m_rotateLeftButton; }
    CoIconButton* rotateRightButton() const { return m_rotateRightButton; }
    CoIconButton* compareButton() const { return m_compareButton; }
    QAction* loadSettingsAction() const { return m_loadSettingsAction; }
    QAction* saveSettingsAction() const { return m_saveSettingsAction; }
    QAction* showInfoAction() const { return m_showInfoAction; }

signals:
    // Page commands, until the page is wired to the bar directly.
    void rotateRequested(int angle);
    void saveRequested();
    void loadFilesRequested(QList<QString> files);
    void loadSettingsRequested(QString path);
    void saveSettingsRequested(QString path);
    void showInfoRequested();
    void compareModeRequested(bool on);

public slots:
    void triggerMoreMenu(QPoint globalPos);
    void processListContextMenu(QString menu);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onButtonClicked();
    void onMoreActionTriggered();
    void onCompareButtonPressed();
    void onCompareButtonReleased();

private:
    void runMoreMenu(const QPoint& globalPos);
    // "Batch/SettingsPath", else the program's pictures subfolder when it holds a batch file,
    // else the pictures folder.
    QString settingsFolder() const;
    void applyNarrowLayout(int width);

    BatchWidget* m_page = nullptr;
    QLabel* m_sizeLabel = nullptr;
    CoIconButton* m_rotateLeftButton = nullptr;
    CoIconButton* m_rotateRightButton = nullptr;
    CoIconButton* m_compareButton = nullptr;
    CompareButtonHelper* m_compareHelper = nullptr;
    QAction* m_loadSettingsAction = nullptr;
    QAction* m_saveSettingsAction = nullptr;
    QAction* m_showInfoAction = nullptr;
    GraphicsView* m_view = nullptr;
};
