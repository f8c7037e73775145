#pragma once

#include <QFrame>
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
class BatchBottomFrame : public QFrame {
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

    double fitZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    double zoom() const;
    bool isViewAtFitZoom(GraphicsView* view) const;
    void updateZoomLimits(GraphicsView* view);
    void setZoom(double zoom);
    void updateViewZoom(GraphicsView* view);

    BatchWidget* page() const { return m_page; }
    BackgroundPatternButton* backgroundButton() const { return m_backgroundButton; }
    ZoomSlider* zoomSlider() const { return m_zoomSlider; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    CoIconButton* rotateLeftButton() const { return m_rotateLeftButton; }
    CoIconButton* rotateRightButton() const { return m_rotateRightButton; }
    QFrame* menuFrame() const { return m_menuFrame; }
    CoIconButton* compareButton() const { return m_compareButton; }
    CoIconButton* openButton() const { return m_openButton; }
    CoIconButton* saveButton() const { return m_saveButton; }
    CoIconButton* moreButton() const { return m_moreButton; }
    QMenu* moreMenu() const { return m_moreMenu; }
    QAction* openPhotosAction() const { return m_openPhotosAction; }
    QAction* loadSettingsAction() const { return m_loadSettingsAction; }
    QAction* saveSettingsAction() const { return m_saveSettingsAction; }
    QAction* showInfoAction() const { return m_showInfoAction; }
    ShareHelper* shareHelper() const { return m_shareHelper; }

signals:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();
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
    BackgroundPatternButton* m_backgroundButton = nullptr;
    ZoomSlider* m_zoomSlider = nullptr;
    QLabel* m_sizeLabel = nullptr;
    CoIconButton* m_rotateLeftButton = nullptr;
    CoIconButton* m_rotateRightButton = nullptr;
    QFrame* m_menuFrame = nullptr;
    CoIconButton* m_compareButton = nullptr;
    CompareButtonHelper* m_compareHelper = nullptr;
    CoIconButton* m_openButton = nullptr;
    CoIconButton* m_saveButton = nullptr;
    CoIconButton* m_moreButton = nullptr;
    QMenu* m_moreMenu = nullptr;
    QAction* m_openPhotosAction = nullptr;
    QAction* m_loadSettingsAction = nullptr;
    QAction* m_saveSettingsAction = nullptr;
    QAction* m_showInfoAction = nullptr;
    ShareHelper* m_shareHelper = nullptr;
    GraphicsView* m_view = nullptr;
};
