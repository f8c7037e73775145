#pragma once

#include "browser/explorer/StyleResource.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QScopedPointer>
#include <QSizeF>
#include <QStyledItemDelegate>

class FileItem;
class ScaledImageCache;

// Paints the cells of the thumbnail grid: thumbnail or placeholder, tilt, frame, number, media
// badge, selection, stars and flag, name and, under the mouse, an information line.
class ImageListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ImageListItemDelegate(QObject* parent = nullptr);
    ~ImageListItemDelegate() override;

    void setScale(int percent);
    double scale() const { return m_scale; }
    void setIconStyle(const StyleResource::IconStyle& style);
    StyleResource::IconStyle iconStyle() const { return m_iconStyle; }
    void setBackgroundStyle(const StyleResource::BackgroundStyle& style);
    StyleResource::BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    int spacing() const { return m_spacing; }
    QSize cellSize() const { return m_baseCellSize.toSize(); }
    QFont captionFont() const { return m_captionFont; }
    int textBlockHeight() const { return m_textBlockHeight; }
    void setViewWidth(int width) { m_viewWidth = width; }
    void setScrolling(bool scrolling) { m_scrolling = scrolling; }
    bool isScrolling() const { return m_scrolling; }
    void setBadgesVisible(bool visible) { m_badgesVisible = visible; }
    bool badgesVisible() const { return m_badgesVisible; }
    void setFlashRow(int row) { m_flashRow = row; }
    int flashRow() const { return m_flashRow; }
    void setFlash(double flash) { m_flash = flash; }
    double flash() const { return m_flash; }
    QString menuAt(const QModelIndex& index, const QRect& cellRect, const QPoint& point, QRect* menuRect) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Helpers with no state (public for the tests).
    static int tiltAngle(const QString& fileName);
    static QString durationText(qint64 durationMs);
    QString infoLine(const FileItem& item, double width) const;
    // The picture of the badge a cell shows ("viewer_badge_video_hov.png", ...); empty for none
    // or while badges are hidden.
    QString badgeName(const FileItem& item, bool hovered) const;

signals:
    void cellSizeChanged(QSize cellSize, bool cellFill);

private:
    enum Badge { AudioBadge, GifBadge, GpsBadge, ProjectBadge, VideoBadge };
    // The badge pixmap (its index) and its size for a cell; -1 for none.
    int badgeOf(const FileItem& item, bool hovered, QSize* size) const;
    void drawNameBlock(QPainter* painter, const QRectF& rect, const FileItem& item, bool selected, bool hovered) const;
    bool drawRatingAndFlag(QPainter* painter, const QRectF& rect, const FileItem& item, int* top) const;
    void drawInfoLine(QPainter* painter, const QRectF& rect, const FileItem& item) const;

    StyleResource::IconStyle m_iconStyle;
    StyleResource::BackgroundStyle m_backgroundStyle;
    bool m_ratingAndFlagShown = true;
    int m_viewWidth = 0;
    int m_spacing = 8;
    QSizeF m_baseCellSize = QSizeF(256, 192);
    QFont m_font;
    QFont m_captionFont;
    int m_textBlockHeight = 0;
    double m_scale = 1.0;
    bool m_scrolling = false;
    bool m_badgesVisible = false;
    int m_flashRow = -1;
    double m_flash = 0.0;
    QImage m_placeholders[8];
    QPixmap m_badges[12];
    QSize m_badgeSizes[5];
    QSizeF m_starSize;
    QScopedPointer<ScaledImageCache> m_imageCache;
};
