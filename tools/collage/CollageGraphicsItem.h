#pragma once

#include "editor/project/ProjectLimits.h"

#include "common/pickers/CoBrush.h"
#include "common/graphics/GraphicsObject.h"
#include "tools/collage/CollageLook.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

class CollageTemplate;
class QPropertyAnimation;

namespace IMG {
class Image;
class Loader;
} // namespace IMG

// The collage on the canvas: owns the live template and the canvas settings (kept as defaults in
// the settings store), paints the collage and animates photo swaps, turns and flips.
class CollageGraphicsItem : public GraphicsObject {
    Q_OBJECT
    Q_PROPERTY(double swapAnimationFactor READ swapAnimationFactor WRITE setSwapAnimationFactor)
    Q_PROPERTY(double rotateAnimationFactor READ rotateAnimationFactor WRITE setRotateAnimationFactor)
public:
    explicit CollageGraphicsItem(QGraphicsItem* parent = nullptr);
    ~CollageGraphicsItem() override;

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

    // The largest canvas side the property frame offers.
    static constexpr int MaxCanvasSide = 20000;

    QSize canvasSize() const { return look().size; }
    // Refuses a size that is not positive or beyond MaxCanvasSide: the size becomes the default
    // of every later collage.
    void setCanvasSize(const QSize& size);
    int margin() const { return look().margin; }
    QString marginUnit() const { return look().marginUnit; }
    void setMargin(int value, const QString& unit);
    int spacing() const { return look().spacing; }
    QString spacingUnit() const { return look().spacingUnit; }
    void setSpacing(int value, const QString& unit);
    int innerRound() const { return look().round; }
    void setInnerRound(int round);
    CoBrush background() const { return m_background; }
    void setBackground(const CoBrush& brush);
    bool breakSpacing() const { return look().breakSpacing; }
    void setBreakSpacing(bool on);
    bool noisyPath() const { return look().noisyPath; }
    void setNoisyPath(bool on);
    bool showEmptyRegions() const { return m_showEmptyRegions; }
    void setShowEmptyRegions(bool on) { m_showEmptyRegions = on; }
    CollageTemplate* collageTemplate() const { return m_template; }

    int maximumIn(const QString& unit) const;
    int marginIn(const QString& unit) const;
    int spacingIn(const QString& unit) const;

    void setTemplate(CollageTemplate* source, bool keepPhotos);
    // A project's "template" map; the item is unchanged when it yields no template.
    bool loadTemplate(const QVariant& value);
    CollageGraphicsItem* clone();

    void setPhotoAt(int region, const QImage& image);
    // Photo files are decoded off the GUI thread, one at a time, and placed as they arrive
    // (imageChanged once a call's files are all in); busyChanged brackets the wait.
    void loadPhotoFile(int region, const QString& path);
    void loadPhotoFiles(int region, const QList<QString>& paths);
    bool isLoadingPhotos() const { return !m_pendingPhotos.isEmpty(); }
    // The photos' bytes as the collage's project stores them, together (four a pixel, eight for
    // 16-bit samples): what the project's reader takes of them.
    static constexpr qint64 MaxPhotoBytes = ProjectLimits::MaxCollagePhotoPixels * 4;
    // Why photo cannot go into region, with its figures: past one picture's bytes, or past
    // MaxPhotoBytes with the other regions' photos; empty when it fits.
    QString photoRefusal(int region, const QImage& photo) const;
    // Runs the event loop until every photo given so far is placed (or found undecodable).
    void waitForPhotos();
    void clearPhotos();
    void clearRegionPhoto(int region);
    int regionAt(const QPointF& scenePoint) const;
    void panRegionPhoto(int region, double dx, double dy);
    void setRegionAngle(int region, int angle);
    void setRegionZoom(int region, int zoom);
    void flipRegionPhoto(int region, bool horizontal);

    void rotate(int direction);
    void flip(bool horizontal);
    void beginSwap(int region);
    void dropSwap(int region);
    void finishAnimations();

    double swapAnimationFactor() const { return m_swapAnimationFactor; }
    void setSwapAnimationFactor(double factor);
    double rotateAnimationFactor() const { return m_rotateAnimationFactor; }
    void setRotateAnimationFactor(double factor);
    QPropertyAnimation* swapAnimation() const { return m_swapAnimation; }
    QPropertyAnimation* rotateAnimation() const { return m_rotateAnimation; }

signals:
    void changed();
    void sizeChanged();
    void imageChanged();
    void templateChanged();
    void busyChanged(bool busy);
    // A photo that decoded was left out: the collage's photos would hold more than a collage
    // project holds of them.
    void photoRefused(const QString& path, const QString& why);
    void requestEnterFastMode();
    void requestLeaveFastMode();

public slots:
    void onSwapAnimationFinished();
    void onRotateAnimationFinished();

private slots:
    // The background's tile, painted as its colour meanwhile, arrived from the pool.
    void onFillTileReady();

private:
    // A file waiting for its picture: the region it goes to (-1: the first empty one when it
    // arrives) and the call it belongs to.
    struct PendingPhoto {
        QString path;
        int region = -1;
        int batch = 0;
        bool placed = false;
        bool done = false;
    };
    void queuePhotos(const QList<QPair<int, QString>>& plan);
    void onPhotoLoaded(const QString& path, const IMG::Image& image);

    const CollageLook& look() const;
    int valueIn(int value, const QString& storedUnit, const QString& unit) const;
    void completeSwap();
    void completeRotation();

    CollageTemplate* m_template = nullptr;
    IMG::Loader* m_loader = nullptr;
    QList<PendingPhoto> m_pendingPhotos;
    int m_batch = 0;
    CoBrush m_background;
    bool m_showEmptyRegions = true;
    QPropertyAnimation* m_swapAnimation = nullptr;
    double m_swapAnimationFactor = 0.0;
    QPropertyAnimation* m_rotateAnimation = nullptr;
    double m_rotateAnimationFactor = 0.0;
};
