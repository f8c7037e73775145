#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

class FilterProcessor;
class FilterWorkerSet;
class QAbstractItemView;
class QAction;

// The right-click menu of an icon strip: removing, duplicating and copying cells and, on strips
// whose cells carry images, quick edits run through the filter threads one cell after another.
// Page commands and page-added entries go back to the page through signals.
class HIconListContextMenuHelper : public QObject {
    Q_OBJECT
public:
    // imageRole < 0: the cells carry no images and the menu has no image entries.
    HIconListContextMenuHelper(QAbstractItemView* view, int imageRole, int sourceRole, bool filesOnly);
    ~HIconListContextMenuHelper() override;

    // item: a QAction or a QMenu; null adds a separator.
    void addMenuItem(QObject* item, bool atFront);
    void addMenuSeparator(bool atFront);
    void setEmptyCellEnabled();

    // True while a quick edit is running; a second one is refused until it ends.
    bool isProcessing() const { return m_running; }
    FilterProcessor* processor() const { return m_processor; }

signals:
    void filterStarted();
    void filterFinished();
    void filterProgressChanged(int progress);
    void customActionTriggered(QAction* action, QPoint pos);
    void menuRequested(QString menu);

public slots:
    // point in view coordinates; true when an entry was chosen.
    bool showMenu(QPoint point);

private slots:
    void onCustomContextMenuRequested(QPoint point);
    void onProgressChanged(int value);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    void processNextRow(const QString& command);
    void finishRun();
    void runCommand(const QString& command, QAction* chosen, const QPoint& point);

    QAbstractItemView* m_view = nullptr;
    int m_imageRole = -1;
    int m_sourceRole = -1;
    bool m_filesOnly = false;
    bool m_emptyCellEnabled = false;
    FilterProcessor* m_processor = nullptr;
    FilterWorkerSet* m_workers = nullptr;
    // Persistent, so a cell removed or moved during the run is followed rather than mistaken
    // for whatever row takes its place.
    QList<QPersistentModelIndex> m_pendingRows;
    QPersistentModelIndex m_currentRow;
    int m_total = 0;
    int m_done = 0;
    bool m_running = false;
    QList<QObject*> m_leadingItems;
    QList<QObject*> m_trailingItems;
};
