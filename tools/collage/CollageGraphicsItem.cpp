/*
 * Ties the live collage template to the settings store, the photo loader and two animations. Look
 * setters pass a changed value to the template, ask for a repaint and signal; canvas size, margin,
 * spacing, rounding and background are also written to the store, where the constructor reads them
 * back. Photo files pass through a pending list that is filled when they are queued and emptied in
 * the loader's callback, once a call's files are all in. A swap, turn or flip is first shown as a
 * moving factor, and the finished handler then commits it to the template. Code that replaces or
 * copies the template therefore finishes running animations first.
 */
#include "tools/collage/CollageGraphicsItem.h"

#include "common/pickers/CoBrushTiles.h"
#include "common/shell/CoConfigStore.h"
#include "editor/project/ProjectLimits.h"
#include "image/Image.h"
#include "image/Loader.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateFile.h"
#include "tools/collage/CollageTemplateImageFilter.h"

#include <QEventLoop>
#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Runs a double property from 0 to 1 in 300 ms. The name has to match a Q_PROPERTY of the target,
// since the animation writes each frame through that property's setter.
QPropertyAnimation* makeAnimation(QObject* target, const char* property)
{
    auto* a = new QPropertyAnimation(target, property);
    a->setDuration(300);
    a->setEasingCurve(QEasingCurve::OutQuad);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    return a;
}

QString defaultBackgroundText()
{
    return CoBrush(QColor(255, 255, 255, 255), QString(), 255).toString();
}

} // namespace

CollageGraphicsItem::CollageGraphicsItem(QGraphicsItem* parent)
    : GraphicsObject(parent)
{
    CollageLook look;
    look.size = QSize(CoConfigStore::intValue(QStringLiteral("Collage/Width"), 800),
                      CoConfigStore::intValue(QStringLiteral("Collage/Height"), 800));
    look.margin = CoConfigStore::intValue(QStringLiteral("Collage/Margin"), 0);
    look.marginUnit = CoConfigStore::stringValue(QStringLiteral("Collage/MarginUnit"), QStringLiteral("%"));
    look.spacing = CoConfigStore::intValue(QStringLiteral("Collage/Spacing"), 25);
    look.spacingUnit = CoConfigStore::stringValue(QStringLiteral("Collage/SpacingUnit"), QStringLiteral("%"));
    look.round = CoConfigStore::intValue(QStringLiteral("Collage/InnerRound"), 0);
    m_background.fromString(
        CoConfigStore::stringValue(QStringLiteral("Collage/BackgroundBrush"), defaultBackgroundText()));

    // The template holds the look; the setters below keep the stored settings in step.
    m_template = new CollageTemplate;
    // Set on the template directly rather than through the setters, so building an item neither
    // writes the settings back nor emits signals.
    m_template->setLook(look);
    setOffScreenBufferEnabled(true);

    m_swapAnimation = makeAnimation(this, "swapAnimationFactor");
    m_rotateAnimation = makeAnimation(this, "rotateAnimationFactor");
    connect(m_swapAnimation, &QPropertyAnimation::finished, this, &CollageGraphicsItem::onSwapAnimationFinished);
    connect(m_rotateAnimation, &QPropertyAnimation::finished, this, &CollageGraphicsItem::onRotateAnimationFinished);
}

CollageGraphicsItem::~CollageGraphicsItem()
{
    // A photo still being decoded finishes before the template it was meant for goes.
    delete m_loader;
    // Stopping an animation before its end does not emit finished, so an unfinished swap or turn
    // is dropped here, not committed. The template goes last because the factor setters and
    // finished handlers use it.
    m_swapAnimation->stop();
    m_rotateAnimation->stop();
    delete m_swapAnimation;
    delete m_rotateAnimation;
    delete m_template;
}

QRectF CollageGraphicsItem::boundingRect() const
{
    return m_template->boundingRect();
}

void CollageGraphicsItem::draw(QPainter* painter, const QRectF&)
{
    // Only a shown collage repaints when the tile arrives; one rendered into a picture waits.
    std::optional<CoBrushTiles::Collect> pending;
    // The collector has to exist before the paint below, as its keys are read right after it. The
    // unique connection keeps repeated paints from stacking up further calls of the same slot.
    if (scene() && !scene()->views().isEmpty())
        pending.emplace();
    m_template->paint(painter, m_showEmptyRegions);
    if (pending && !pending->keys().isEmpty())
        connect(CoBrushTiles::instance(), &CoBrushTiles::tileReady, this, &CollageGraphicsItem::onFillTileReady,
                Qt::UniqueConnection);
}

void CollageGraphicsItem::onFillTileReady()
{
    update();
}

void CollageGraphicsItem::setCanvasSize(const QSize& size)
{
    // The bounds are inclusive: a side of 20000 is taken, while 20001 or 0 leaves the item and the
    // stored settings as they were.
    if (size == look().size || size.width() <= 0 || size.height() <= 0 || size.width() > MaxCanvasSide
        || size.height() > MaxCanvasSide)
        return;
    // Has to come before the template changes: boundingRect reads the template, and the scene must
    // be told while the old rectangle still holds.
    prepareGeometryChange();
    m_template->setSize(size);
    update();
    CoConfigStore::setValue(QStringLiteral("Collage/Width"), size.width());
    CoConfigStore::setValue(QStringLiteral("Collage/Height"), size.height());
    emit sizeChanged();
}

void CollageGraphicsItem::setMargin(int value, const QString& unit)
{
    // Value and unit are compared together, so going from 10 px to 10 % counts as a change
    // although the number is the same.
    if (value == look().margin && unit == look().marginUnit)
        return;
    prepareGeometryChange();
    m_template->setMargin(value, unit);
    update();
    CoConfigStore::setValue(QStringLiteral("Collage/Margin"), value);
    CoConfigStore::setValue(QStringLiteral("Collage/MarginUnit"), unit);
    emit changed();
}

void CollageGraphicsItem::setSpacing(int value, const QString& unit)
{
    if (value == look().spacing && unit == look().spacingUnit)
        return;
    m_template->setSpacing(value, unit);
    update();
    CoConfigStore::setValue(QStringLiteral("Collage/Spacing"), value);
    CoConfigStore::setValue(QStringLiteral("Collage/SpacingUnit"), unit);
    emit changed();
}

void CollageGraphicsItem::setInnerRound(int round)
{
    if (round == look().round)
        return;
    m_template->setRound(round);
    update();
    CoConfigStore::setValue(QStringLiteral("Collage/InnerRound"), round);
    emit changed();
}

void CollageGraphicsItem::setBackground(const CoBrush& brush)
{
    if (!(brush != m_background))
        return;
    // Kept here as well as in the template, because setTemplate puts this copy back after the
    // template's content has been replaced.
    m_background = brush;
    m_template->setBackground(brush);
    update();
    CoConfigStore::setValue(QStringLiteral("Collage/BackgroundBrush"), m_background.toString());
    emit changed();
}

void CollageGraphicsItem::setBreakSpacing(bool on)
{
    if (on == look().breakSpacing)
        return;
    // The table belongs to the class, not to this template, so clearing it reaches beyond this
    // item. It is emptied just when the option goes on, before the template hears of it. Neither
    // this option nor the noisy path is written to the settings store.
    if (on)
        CollageTemplate::clearBreakTable();
    m_template->setBreakSpacing(on);
    update();
    emit changed();
}

void CollageGraphicsItem::setNoisyPath(bool on)
{
    if (on == look().noisyPath)
        return;
    m_template->setNoisyPath(on);
    update();
    emit changed();
}

int CollageGraphicsItem::maximumIn(const QString& unit) const
{
    return m_template->pxLimit(unit);
}

// Converts between pixels and percent of the pixel limit; a unit other than "px" counts as
// percent. With a limit of 400, 25 % gives 100 px and 100 px gives 25 %. Rounding can make a round
// trip inexact: with a limit of 50, 25 % is 12.5, rounded to 13 px, which converts back to 26 %.
// When both units are of the same kind the value comes back as it is, without clamping.
int CollageGraphicsItem::valueIn(int value, const QString& storedUnit, const QString& unit) const
{
    const bool storedPx = storedUnit == QLatin1String("px");
    const bool askedPx = unit == QLatin1String("px");
    const int m = maximumIn(QStringLiteral("px"));
    // std::lround rounds halves away from zero.
    if (askedPx && !storedPx)
        return std::clamp(int(std::lround(double(m) * value / 100.0)), 0, m);
    if (!askedPx && storedPx)
        return std::clamp(int(std::lround(value * 100.0 / m)), 0, 100);
    return value;
}

const CollageLook& CollageGraphicsItem::look() const
{
    return m_template->look();
}

int CollageGraphicsItem::marginIn(const QString& unit) const
{
    return valueIn(look().margin, look().marginUnit, unit);
}

int CollageGraphicsItem::spacingIn(const QString& unit) const
{
    return valueIn(look().spacing, look().spacingUnit, unit);
}

// Copies the source, which stays the caller's; loadTemplate passes a local one. What belongs to
// the item and not to the layout (look, snap distance, background, image filter) is saved or
// reapplied around the copy. The old photos are handed out again just when keepPhotos is set.
void CollageGraphicsItem::setTemplate(CollageTemplate* source, bool keepPhotos)
{
    if (!source)
        return;
    prepareGeometryChange();
    // Must precede taking the holders: a swap or turn still running would otherwise be committed
    // to the new layout instead of the one it was started on.
    finishAnimations();
    const int snap = m_template->snapDistance();
    const QList<CollageTemplateImageHolder> holders = m_template->takeHolders();
    CollageTemplateImageFilter* filter = m_template->imageFilter();
    // A copy: the template's own look is overwritten by the source's before it is applied.
    const CollageLook kept = look();
    m_template->copyFrom(source, kept);
    m_template->setSnapDistance(snap);
    m_template->setBackground(m_background);
    if (keepPhotos)
        m_template->distributeHolders(holders);
    m_template->setImageFilter(filter);
    update();
    emit templateChanged();
}

bool CollageGraphicsItem::loadTemplate(const QVariant& value)
{
    CollageTemplate read;
    // Read into a local template first, so a map that fails halfway cannot leave the live one
    // partly changed.
    if (!readCollageTemplateMap(&read, value.toMap()))
        return false;
    setTemplate(&read, false);
    return true;
}

// The new item starts from the stored settings, then takes this one's template. Background and the
// empty-region flag live outside the template and are copied by hand. Photos still waiting for the
// loader are not carried over. The result has no parent and belongs to the caller.
CollageGraphicsItem* CollageGraphicsItem::clone()
{
    finishAnimations();
    auto* item = new CollageGraphicsItem;
    item->m_background = m_background;
    item->m_showEmptyRegions = m_showEmptyRegions;
    item->m_template->copyFrom(m_template);
    return item;
}

void CollageGraphicsItem::setPhotoAt(int region, const QImage& image)
{
    if (image.isNull())
        return;
    // -1 asks for the first region without a photo; when all are filled the image is dropped
    // without a signal.
    if (region == -1) {
        const QList<CollageTemplateRegion*>& regions = m_template->regions();
        for (int i = 0; i < regions.size() && region == -1; ++i)
            if (!regions[i]->holder.hasPhoto())
                region = i;
        if (region == -1)
            return;
    }
    if (m_template->setRegionImage(region, image)) {
        update();
        emit imageChanged();
    }
}

// A region of -1 stays open in the queue and is settled when the picture arrives, unlike
// loadPhotoFiles, which picks its regions at once.
void CollageGraphicsItem::loadPhotoFile(int region, const QString& path)
{
    queuePhotos({qMakePair(region, path)});
}

void CollageGraphicsItem::loadPhotoFiles(int region, const QList<QString>& paths)
{
    if (paths.isEmpty())
        return;
    // The regions are chosen now, as the files were given; a region that waits for a file is
    // taken, and a file that cannot be decoded leaves its region empty.
    const QList<CollageTemplateRegion*>& regions = m_template->regions();
    const int n = regions.size();
    // A queued file with region -1 matches no index here, so it reserves nothing.
    auto waiting = [this](int i) {
        for (const PendingPhoto& p : qAsConst(m_pendingPhotos))
            if (p.region == i && !p.done)
                return true;
        return false;
    };
    QList<QPair<int, QString>> plan;
    int next = 0;
    int start = 0;
    // The named region takes the first file even if it already holds a photo. The others go to
    // free regions after it, wrapping round: with four regions, region 2 and three files, the
    // search starts at 3, and if 3 and 0 are free the files go to 2, 3 and 0. Files left when no
    // region is free are dropped.
    if (region != -1) {
        plan.append(qMakePair(region, paths.first()));
        next = 1;
        // The doubled remainder keeps the start within 0 to n-1 for a negative index too, and the
        // test on n avoids a division by zero when the template has no regions.
        start = n > 0 ? ((region + 1) % n + n) % n : 0;
    }
    for (int step = 0; step < n && next < paths.size(); ++step) {
        const int i = (start + step) % n;
        // The named region needs its own test: its file is in the plan but not yet in the pending
        // list, so waiting() does not see it.
        if (regions[i]->holder.hasPhoto() || waiting(i) || (region != -1 && i == region))
            continue;
        plan.append(qMakePair(i, paths[next++]));
    }
    queuePhotos(plan);
}

void CollageGraphicsItem::waitForPhotos()
{
    // With nothing pending no busyChanged(false) would come, and the loop below would not end.
    if (!isLoadingPhotos())
        return;
    // A nested loop, so other events, user input included, are handled before this returns;
    // callers must expect state to change meanwhile.
    QEventLoop loop;
    connect(this, &CollageGraphicsItem::busyChanged, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    if (isLoadingPhotos())
        loop.exec();
}

void CollageGraphicsItem::queuePhotos(const QList<QPair<int, QString>>& plan)
{
    if (plan.isEmpty())
        return;
    if (!m_loader) {
        // The editor's open decodes on the same kind of thread: one picture at a time, in order.
        m_loader = new IMG::Loader(this);
        connect(m_loader, &IMG::Loader::loaded, this,
                [this](const QString& path, const IMG::Image& image, const QSize&) { onPhotoLoaded(path, image); });
    }
    // Taken before the list grows, so busyChanged(true) goes out on the step from idle to loading
    // and not again for a call made while photos are pending.
    const bool wasBusy = isLoadingPhotos();
    const int batch = ++m_batch;
    for (const auto& entry : plan) {
        PendingPhoto photo;
        photo.region = entry.first;
        photo.path = entry.second;
        photo.batch = batch;
        // Listed before the load is requested, because onPhotoLoaded finds its entries by path in
        // this list.
        m_pendingPhotos.append(photo);
        m_loader->load(entry.second, QSize(), 0, 0);
    }
    if (!wasBusy)
        emit busyChanged(true);
}

void CollageGraphicsItem::onPhotoLoaded(const QString& path, const IMG::Image& image)
{
    // The loader reads a file asked for twice while it waits only once: both take the picture.
    for (PendingPhoto& p : m_pendingPhotos) {
        if (p.done || p.path != path)
            continue;
        p.done = true;
        // An undecodable file counts as done but not placed, so it does not hold up its batch.
        if (image.isNull())
            continue;
        // The choice is made as each picture is placed, so two open entries for the same path get
        // different regions: the second finds the first one filled. It is written back to the
        // entry for the size check below.
        if (p.region == -1) {
            const QList<CollageTemplateRegion*>& regions = m_template->regions();
            for (int i = 0; i < regions.size() && p.region == -1; ++i)
                if (!regions[i]->holder.hasPhoto())
                    p.region = i;
        }
        // The photos are saved at their loaded sizes and depths (a 16-bit photo at 8 bytes a
        // pixel), counted as image objects are: past what a collage project holds of them, the
        // collage's project would not open again.
        if (p.region != -1) {
            const QString refusal = photoRefusal(p.region, image.image());
            if (!refusal.isEmpty()) {
                emit photoRefused(path, refusal);
                continue;
            }
        }
        p.placed = p.region != -1 && m_template->setRegionImage(p.region, image.image());
    }
    // A call whose files are all in shows once.
    bool changed = false;
    // Batches leave the list from the front, in the order of the calls. If batch 1 still waits for
    // a file, a finished batch 2 stays too, and its imageChanged with it. The pictures are already
    // in the template by then; what waits is the repaint and the signal.
    while (!m_pendingPhotos.isEmpty()) {
        const int batch = m_pendingPhotos.first().batch;
        bool complete = true;
        bool placed = false;
        for (const PendingPhoto& p : qAsConst(m_pendingPhotos)) {
            if (p.batch != batch)
                continue;
            complete = complete && p.done;
            placed = placed || p.placed;
        }
        if (!complete)
            break;
        changed = changed || placed;
        m_pendingPhotos.erase(std::remove_if(m_pendingPhotos.begin(), m_pendingPhotos.end(),
                                             [batch](const PendingPhoto& p) { return p.batch == batch; }),
                              m_pendingPhotos.end());
    }
    if (changed) {
        update();
        emit imageChanged();
    }
    // Comes after imageChanged, so whoever waits in waitForPhotos resumes with the photos placed
    // and announced. If a slot queued more files in between, the item is still busy and this is
    // not sent.
    if (!isLoadingPhotos())
        emit busyChanged(false);
}

// Checks the picture alone first, then together with the photos of the other regions. The region's
// own photo is left out because the new one replaces it. A sum exactly at the limit fits. Figures
// are in millions of bytes with one decimal, so 2,500,000 bytes reads 2.5 in the locale's
// notation.
QString CollageGraphicsItem::photoRefusal(int region, const QImage& photo) const
{
    const auto megabytes = [](qint64 bytes) { return QLocale().toString(double(bytes) / 1e6, 'f', 1); };
    const qint64 bytes = ProjectLimits::storedPictureBytes(photo);
    if (bytes > ProjectLimits::MaxPictureBytes)
        return tr("collage/picturefull").arg(megabytes(bytes), megabytes(ProjectLimits::MaxPictureBytes));
    qint64 held = 0;
    const QList<CollageTemplateRegion*>& regions = m_template->regions();
    for (int i = 0; i < regions.size(); ++i) {
        if (i != region && regions[i]->holder.hasPhoto())
            held += ProjectLimits::storedPictureBytes(regions[i]->holder.image());
    }
    if (held + bytes <= MaxPhotoBytes)
        return QString();
    return tr("collage/pixelsfull").arg(megabytes(bytes), megabytes(held), megabytes(MaxPhotoBytes));
}

void CollageGraphicsItem::clearPhotos()
{
    if (m_template->clearImages()) {
        update();
        emit imageChanged();
    }
}

void CollageGraphicsItem::clearRegionPhoto(int region)
{
    // A null image empties the region, which is why setPhotoAt turns null images away.
    if (m_template->setRegionImage(region, QImage())) {
        update();
        emit imageChanged();
    }
}

int CollageGraphicsItem::regionAt(const QPointF& scenePoint) const
{
    return m_template->hitRegion(m_template->toTemplate(mapFromScene(scenePoint)));
}

void CollageGraphicsItem::panRegionPhoto(int region, double dx, double dy)
{
    // The movement is divided by the template's scale to get its own units: at a scale of 2, a
    // drag of 10 moves the photo by 5. Like angle, zoom and flip below, this repaints without
    // emitting imageChanged.
    if (m_template->pan(region, dx / m_template->scaleX(), dy / m_template->scaleY()))
        update();
}

void CollageGraphicsItem::setRegionAngle(int region, int angle)
{
    if (CollageTemplateRegion* r = m_template->region(region)) {
        r->setAngle(angle);
        update();
    }
}

void CollageGraphicsItem::setRegionZoom(int region, int zoom)
{
    if (CollageTemplateRegion* r = m_template->region(region)) {
        r->setZoom(zoom);
        update();
    }
}

void CollageGraphicsItem::flipRegionPhoto(int region, bool horizontal)
{
    if (CollageTemplateRegion* r = m_template->region(region)) {
        r->holder.toggleFlip(horizontal);
        update();
    }
}

void CollageGraphicsItem::completeRotation()
{
    if (m_rotateAnimation->state() == QAbstractAnimation::Stopped)
        return;
    // Stopping midway does not emit finished, so the handler is called by hand. Otherwise the turn
    // would be lost, the transform left in place and fast mode not left.
    m_rotateAnimation->stop();
    onRotateAnimationFinished();
}

void CollageGraphicsItem::rotate(int direction)
{
    // Has to run before the properties are overwritten, since the earlier turn is committed from
    // its own _type and _dir.
    completeRotation();
    // Type 0 is a turn, 1 a flip. Both properties must be set before start, which may already call
    // the factor setter that reads them.
    m_rotateAnimation->setProperty("_type", 0);
    m_rotateAnimation->setProperty("_dir", direction);
    m_rotateAnimation->start();
    emit requestEnterFastMode();
}

void CollageGraphicsItem::flip(bool horizontal)
{
    completeRotation();
    m_rotateAnimation->setProperty("_type", 1);
    m_rotateAnimation->setProperty("_dir", horizontal ? 1 : -1);
    m_rotateAnimation->start();
    emit requestEnterFastMode();
}

void CollageGraphicsItem::setRotateAnimationFactor(double f)
{
    m_rotateAnimationFactor = f;
    const int type = m_rotateAnimation->property("_type").toInt();
    const int dir = m_rotateAnimation->property("_dir").toInt();
    QTransform t;
    if (type == 0) {
        const QRectF r = boundingRect();
        const double w = r.width();
        const double h = r.height();
        t.rotate(dir < 1 ? -90.0 * f : 90.0 * f);
        // The scale acts before the rotation and makes the turned collage fill its old rectangle.
        // For 800 x 400 at the end, the factors are 0.5 and 2: the content becomes 400 x 800, and
        // the quarter turn brings it back to 800 x 400. At f = 0 both factors are 1.
        if (w > 0 && h > 0)
            t.scale((h / w - 1) * f + 1, (w / h - 1) * f + 1);
    } else {
        // Runs from 1 through 0 to -1, so the collage narrows to a line at the midpoint and opens
        // again mirrored.
        const double s = 1 - 2 * f;
        if (dir < 1)
            t.scale(1, s);
        else
            t.scale(s, 1);
    }
    setTransform(t);
    update();
}

// Reached from the finished signal or from completeRotation. The template takes over the change
// and the item's transform is reset in the same call, so no frame shows the turn twice or not at
// all.
void CollageGraphicsItem::onRotateAnimationFinished()
{
    const int type = m_rotateAnimation->property("_type").toInt();
    const int dir = m_rotateAnimation->property("_dir").toInt();
    if (type == 0)
        m_template->rotate90(dir);
    else
        m_template->mirror(dir > 0);
    resetTransform();
    update();
    emit requestLeaveFastMode();
    emit imageChanged();
}

void CollageGraphicsItem::completeSwap()
{
    if (m_swapAnimation->state() == QAbstractAnimation::Stopped)
        return;
    m_swapAnimation->stop();
    onSwapAnimationFinished();
}

// An earlier swap still moving is committed first, so the template holds one swap at a time.
void CollageGraphicsItem::beginSwap(int region)
{
    completeSwap();
    if (m_template->beginSwap(region))
        update();
}

void CollageGraphicsItem::dropSwap(int region)
{
    completeSwap();
    // When the template has something to animate, the swap is committed by the finished handler.
    // Otherwise it is closed right here, with the same signals that handler sends.
    if (m_template->dropSwap(region)) {
        m_swapAnimation->start();
        update();
        emit requestEnterFastMode();
        return;
    }
    m_template->finishSwap();
    update();
    emit requestLeaveFastMode();
    emit imageChanged();
}

void CollageGraphicsItem::setSwapAnimationFactor(double factor)
{
    m_swapAnimationFactor = factor;
    m_template->setSwapFactor(factor);
    update();
}

void CollageGraphicsItem::onSwapAnimationFinished()
{
    m_template->finishSwap();
    update();
    emit requestLeaveFastMode();
    emit imageChanged();
}

// Does nothing when both animations are stopped; otherwise each running one is committed at once,
// with its signals, before this returns.
void CollageGraphicsItem::finishAnimations()
{
    completeSwap();
    completeRotation();
}
