#pragma once

#include "common/pickers/ResourceCategory.h"

#include <QBrush>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class CoImageLoader;

namespace EditorObjectStickerListPopupPrivate {

// One sticker of the grid: five to a row, the thumbnail inside its cell.
struct StickerCell {
    int row = 0;
    int column = 0;
    QRect cellRect;
    QString name;
    QString path;
    QRect imageRect;
};

// The sticker grid of one category at a time, over the picture of the frame behind it.
// Thumbnails come from the loader's thread and are painted cell by cell as they arrive.
class ListWidget : public QWidget {
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr);

    // Reads the categories of ":/res/stickers" and the sticker files of their folders.
    void loadStickers();
    QString displayNamePattern() const;

    const QList<ResourceCategory>& categories() const { return m_categories; }
    int currentCategory() const { return m_current; }
    QList<StickerCell> cells() const;
    // The current category's selected cell, -1 for none.
    int selection() const;
    QString selectedPath() const;
    QRect contentRect() const { return m_contentRect; }
    CoImageLoader* imageLoader() const { return m_loader; }
    QSize sizeHint() const override;

signals:
    void stickerChanged(QString sticker);
    void stickerSelected(QString sticker);

public slots:
    void setCategory(const QString& categoryId);
    void accept();
    void reject();
    void onImageLoaded(QString path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateLayout();
    int cellAt(const QPoint& pos) const;
    bool validCategory() const { return m_current >= 0 && m_current < m_cells.size(); }

    int m_current = 0;
    QList<ResourceCategory> m_categories;
    QList<QList<StickerCell>> m_cells;
    QList<int> m_selection;
    QFont m_textFont;
    QRect m_contentRect;
    CoImageLoader* m_loader = nullptr;
};

// The column of category icons, two 72 pixel cells a row.
class CategoryWidget : public QFrame {
    Q_OBJECT
public:
    struct Entry {
        QString categoryId;
        QString categoryBackground;
        QPixmap icon;
    };

    explicit CategoryWidget(QWidget* parent = nullptr);

    void setCategories(const QList<ResourceCategory>& categories);
    const QList<Entry>& entries() const { return m_entries; }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QRect cellRect(int index) const;
    void emitCategorySelected();
    QSize sizeHint() const override;

signals:
    void categorySelected(QString categoryId, QString categoryBackground);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Entry> m_entries;
    int m_current = 0;
};

// Draws the category's picture across its width with the theme's pattern over it.
class WrapperFrame : public QFrame {
    Q_OBJECT
public:
    explicit WrapperFrame(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    void setPattern(const QBrush& brush);
    QPixmap picture() const { return m_picture; }
    QBrush pattern() const { return m_pattern; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QBrush m_pattern;
};

} // namespace EditorObjectStickerListPopupPrivate
