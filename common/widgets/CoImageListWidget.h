#pragma once

#include "common/widgets/CoImageListItem.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class CoImageListItemDelegate;
class CoScrollArea;
class QPropertyAnimation;
class QVBoxLayout;

namespace CoImageListWidgetPrivate {
class ListWidget;
}

// A vertically scrolling grid of image tiles grouped by category; each category starts a new
// row, optionally under a header line. Hovering previews an item, a click selects it and a
// double click confirms it (fileSelected with doubleClick true).
class CoImageListWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor itemColor READ itemColor WRITE setItemColor)
    Q_PROPERTY(QColor itemSelectedColor READ itemSelectedColor WRITE setItemSelectedColor)
public:
    explicit CoImageListWidget(QWidget* parent = nullptr);
    ~CoImageListWidget() override;

    void setItems(const QList<CoImageListCategory>& categories);
    void setItemDelegate(CoImageListItemDelegate* delegate);
    CoImageListItemDelegate* itemDelegate() const;

    void setColumnCount(int columns);
    void setTextVisible(bool visible);
    void setTextOverImage(bool over);
    void setCategoryHeaders(bool headers, bool titles = true);
    // Taken at the next layout: set them before setItems.
    void setItemSize(const QSize& size);
    void setImageSize(const QSize& inset);
    // Fixes the scroll area's height to show that many rows; a fraction shows part of the next.
    void setVisibleRows(float rows);

    void setHoverPreview(bool on);
    void setHoverFreezeOnClick(bool on);
    void setSelectionCommitted(bool committed);
    bool isSelectionCommitted() const;

    void setCurrentFilePath(const QString& path);
    int currentIndex() const;
    QString currentFilePath() const;
    QString activeFilePath() const;
    QString activeItemName() const;
    // The captions the list shows, item by item, and the category headers.
    QStringList captions() const;
    int indexOf(const QString& path) const;
    void updateItem(int index);

    int categoryTop(const QString& name) const;
    QString categoryAt(int y) const;
    void animateScrollTo(int value);
    void suspendEnsureVisible();
    // Scrolls the current entry into view 50 ms from now (after a rebuilt page has its layout).
    void ensureCurrentVisibleLater();

    QColor itemColor() const;
    void setItemColor(const QColor& color);
    QColor itemSelectedColor() const;
    void setItemSelectedColor(const QColor& color);

    CoScrollArea* scrollArea() const { return m_scrollArea; }
    QVBoxLayout* bottomLayout() const { return m_bottomLayout; }
    QWidget* listWidget() const;

signals:
    void fileSelected(QString filePath, bool doubleClick);
    void scrollChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void ensureVisible();
    void onScrollChanged(int value);
    void onAnimationFinished();
    void onReleaseEnsureVisible();

private:
    void applyVisibleRows();

    CoImageListWidgetPrivate::ListWidget* m_list = nullptr;
    CoScrollArea* m_scrollArea = nullptr;
    QVBoxLayout* m_bottomLayout = nullptr;
    float m_visibleRows = 0;
    QPropertyAnimation* m_animation = nullptr;
    bool m_ensureVisibleSuspended = false;
    QTimer m_releaseTimer;
    QTimer m_ensureTimer;
    // Kept here too so colours set before a delegate reach the one set later.
    QColor m_itemColor = Qt::white;
    QColor m_itemSelectedColor = Qt::white;
};
