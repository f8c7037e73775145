#pragma once

#include "browser/explorer/StyleResource.h"
#include "common/fs/PathInfo.h"

#include <QListView>
#include <QElapsedTimer>

class FileDragDropHandler;
class ImageListItemDelegate;
class ImageFileModel;
class QPropertyAnimation;
class QTimer;

// The thumbnail grid of a folder's files: scalable cells, files dropped in are copied or moved
// into the listed folder, a single dropped folder is opened instead, dragged-out files offer
// "text/uri-list". Cells may carry small menu badges (play, map) and one cell can be flashed.
class ImageListView : public QListView {
    Q_OBJECT
    Q_PROPERTY(double flash READ flash WRITE setFlash)
public:
    // The folder the model lists, as a file-system path ("" without a model).
    static QString folderOf(const ImageFileModel* model);

    explicit ImageListView(QWidget* parent = nullptr);
    ~ImageListView() override;

    void setFileModel(ImageFileModel* model);
    ImageFileModel* fileModel() const { return m_model; }
    int scale() const;
    QSize cellSize() const;
    StyleResource::IconStyle iconStyle() const;
    StyleResource::BackgroundStyle backgroundStyle() const;
    ImageListItemDelegate* delegate() const { return m_delegate; }
    void paste();
    QModelIndex firstVisibleIndex() const;
    FileDragDropHandler* dragDropHandler() const { return m_handler; }
    QString lastCopiedFile() const { return m_lastCopied; }

    // Marks the row and runs the cell's short flash; nothing for an invalid index.
    void flashItem(const QModelIndex& index);
    double flash() const { return m_flash; }
    void setFlash(double flash);
    QPropertyAnimation* flashAnimation() const { return m_flashAnimation; }

    // The media and location badges of the cells and their menu hits; off after construction.
    void setBadgesVisible(bool visible);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setModel(QAbstractItemModel* model) override;

signals:
    void itemMenuClicked(QModelIndex index, QString menuId, QRect menuRect);
    void folderDropped(FS::PathInfo pathInfo);

public slots:
    void setScale(int scale);
    void setIconStyle(const StyleResource::IconStyle& style);
    void setBackgroundStyle(const StyleResource::BackgroundStyle& style);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void onCellSizeChanged(QSize cellSize, bool cellFill);
    void onFlashAnimationFinished();
    void onVerticalScrollChanged(int value);
    void onHorizontalScrollChanged(int value);
    void onScrollTimerTimeout();
    void onFileModelRowUpdated(QModelIndex index);
    void onFileCopyMoveStarted();
    void onFileCopyMoveFinished();
    void onFileCopyMoveProcessed(bool success, QString srcFilePath, QString dstFilePath);

private:
    void tellCellSize();
    bool inCellCore(const QPoint& pos) const;

    ImageListItemDelegate* m_delegate;
    ImageFileModel* m_model = nullptr;
    QPoint m_pressPos;
    QTimer* m_scrollTimer;
    int m_lastVertical = 0;
    int m_lastHorizontal = 0;
    FileDragDropHandler* m_handler;
    QString m_lastCopied;
    double m_flash = 0.0;
    QPropertyAnimation* m_flashAnimation;
    // A badge press holds the left button: moves until it is released select nothing.
    bool m_menuPressed = false;
};
