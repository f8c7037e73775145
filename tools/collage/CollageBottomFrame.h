#pragma once

#include "tools/batch/ToolTabBottomFrame.h"

#include <QList>
#include <QPoint>
#include <QString>

class BackgroundPatternButton;
class CoIconButton;
class CollageWidget;
class GraphicsView;
class QAction;
class QMenu;
class ShareAction;
class ShareHelper;
class ZoomSlider;

// The bar along the bottom of the Collage page: background pattern switch, zoom, turning and
// mirroring the collage, open, save and the more menu. It keeps no collage state: every command
// goes to the page through the request signals.
class CollageBottomFrame : public ToolTabBottomFrame {
    Q_OBJECT
public:
    // view: the page's canvas (the pattern switch and the share commands act on it); share: the
    // page's share interface, may be null.
    CollageBottomFrame(CollageWidget* page, GraphicsView* view, ShareAction* share, QWidget* parent = nullptr);
    ~CollageBottomFrame() override;

    CollageWidget* page() const { return m_page; }
    BackgroundPatternButton* patternButton() const { return m_patternButton; }
    CoIconButton* rotateLeftButton() const { return m_rotateLeftButton; }
    CoIconButton* rotateRightButton() const { return m_rotateRightButton; }
    CoIconButton* flipHorizontalButton() const { return m_flipHorizontalButton; }
    CoIconButton* flipVerticalButton() const { return m_flipVerticalButton; }
    QAction* closeAction() const { return m_closeAction; }
    QAction* loadProjectAction() const { return m_loadProjectAction; }
    QAction* saveProjectAction() const { return m_saveProjectAction; }
    QAction* printAction() const { return m_printAction; }
    QList<QString> pendingFiles() const { return m_pendingFiles; }

signals:
    // What the page does for the bar.
    void rotateRequested(int direction);
    void flipRequested(bool horizontal);
    void saveRequested();
    void printRequested();
    void clearRequested();
    void loadProjectRequested();
    void saveProjectRequested();
    void loadFilesRequested(QList<QString> fileList);
    // The region controls close before the menu opens.
    void hideControlRequested();

public slots:
    void triggerMoreMenu(QPoint globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onButtonClicked();
    void onRotateFlipButtonClicked();
    void onMoreActionTriggered();
    void onLoadRequested();
    void onBackgroundPatternChanged(bool toggle);

private:
    CollageWidget* m_page = nullptr;
    CoIconButton* m_rotateLeftButton = nullptr;
    CoIconButton* m_rotateRightButton = nullptr;
    CoIconButton* m_flipHorizontalButton = nullptr;
    CoIconButton* m_flipVerticalButton = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_loadProjectAction = nullptr;
    QAction* m_saveProjectAction = nullptr;
    QAction* m_printAction = nullptr;
    QList<QString> m_pendingFiles;
};
