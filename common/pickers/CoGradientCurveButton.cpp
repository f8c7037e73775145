/*
 * Loads the curve files of one folder as presets, draws one of them on the button face and lets
 * the user pick another from a popup grid that is built anew on each click. Two indexes into the
 * preset list carry the state, one for the confirmed choice and one for the preset now shown, and
 * only a hover preview sets them apart. A pick, a hover or a cancel moves the indexes and then
 * goes through emitChanged, which marks the face stale and sends the path. setPath moves both
 * without a signal. The face itself is rendered later, in drawContent.
 */
#include "common/pickers/CoGradientCurveButton.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/IconTools.h"

#include <QButtonGroup>
#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

struct CurvePreset {
    // Lower-case file name without its last extension; it serves as the first sort key.
    QString name;
    QString path;
    CoGradientData preview;
};

} // namespace

struct CoGradientCurveButton::Private {
    bool hoverPreview = false;
    // The confirmed choice, which a hover preview falls back to.
    int selectedIndex = 0;
    // The preset that the face, path() and changed() refer to; a hover moves it while
    // selectedIndex stays.
    int currentIndex = 0;
    // Set whenever the preset or the widget size changes; drawContent clears it once it takes up
    // the rendering.
    bool faceDirty = true;
    QList<CurvePreset> presets;
    QPixmap face;
    // The popup deletes itself on close, and this pointer then turns null by itself.
    QPointer<CoPopup> popup;
    // Held as a QObject: events still arrive while the frame is being destroyed.
    QPointer<QObject> grid;
};

CoGradientCurveButton::CoGradientCurveButton(QWidget* parent, const QString& folder)
    : CoAbstractButton(parent)
    , d(new Private)
{
    setMinimumWidth(48);
    setFixedHeight(24);

    const QString dir = toResourceUrl(folder.isEmpty() ? QStringLiteral(":/res/object/gradient") : folder);
    QList<QPair<QString, QString>> found;
    QDirIterator it(dir, {QStringLiteral("*.acv")}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        found.append({QFileInfo(file).completeBaseName().toLower(), file});
    }
    // Pairs compare by name and then by path, so the grid order does not depend on how the
    // directory lists its files, and two names that differ only in case still get a fixed order.
    std::sort(found.begin(), found.end());
    for (const auto& entry : qAsConst(found)) {
        CurvePreset preset;
        preset.name = entry.first;
        preset.path = entry.second;
        preset.preview.setEnabled(true);
        preset.preview.setType(0);
        preset.preview.setDuoCurve(preset.path);
        preset.preview.setDuoColor0(Qt::white);
        preset.preview.setDuoColor1(Qt::black);
        d->presets.append(preset);
    }
    connect(this, &CoGradientCurveButton::clicked, this, &CoGradientCurveButton::onButtonClicked);
}

CoGradientCurveButton::~CoGradientCurveButton() = default;

void CoGradientCurveButton::setHoverPreview(bool on)
{
    d->hoverPreview = on;
}

bool CoGradientCurveButton::hoverPreview() const
{
    return d->hoverPreview;
}

void CoGradientCurveButton::setPath(const QString& path)
{
    // Stays 0 when no preset matches. With no presets at all, 0 is out of range, which is why the
    // readers of currentIndex check the bounds first.
    int index = 0;
    for (int i = 0; i < d->presets.size(); ++i) {
        if (d->presets.at(i).path == path) {
            index = i;
            break;
        }
    }
    d->selectedIndex = d->currentIndex = index;
    d->faceDirty = true;
    update();
}

QString CoGradientCurveButton::path() const
{
    if (d->currentIndex < 0 || d->currentIndex >= d->presets.size())
        return QString();
    return d->presets.at(d->currentIndex).path;
}

QStringList CoGradientCurveButton::presetPaths() const
{
    QStringList paths;
    for (const CurvePreset& preset : qAsConst(d->presets))
        paths << preset.path;
    return paths;
}

int CoGradientCurveButton::selectedIndex() const
{
    return d->selectedIndex;
}

CoPopup* CoGradientCurveButton::popup() const
{
    return d->popup;
}

// Takes the data by value because toBrush refreshes the cached stops inside it, while the callers
// pass presets that should stay as they are.
QPixmap CoGradientCurveButton::renderCurvePreview(CoGradientData data, const QSize& size, qreal devicePixelRatio)
{
    // The image is measured in device pixels: a 40 by 40 icon at ratio 1.5 becomes 60 by 60. An
    // empty size gives a null image, on which no painter could be opened.
    QImage image(qRound(size.width() * devicePixelRatio), qRound(size.height() * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QPixmap();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(image.rect());
    painter.fillRect(r, data.toBrush(r));
    painter.end();
    return QPixmap::fromImage(image);
}

void CoGradientCurveButton::drawContent(QPainter* painter, const QRectF& rect)
{
    if (d->faceDirty) {
        d->faceDirty = false;
        d->face = d->currentIndex >= 0 && d->currentIndex < d->presets.size()
            ? renderCurvePreview(d->presets.at(d->currentIndex).preview, rect.size().toSize(), devicePixelRatioF())
            : QPixmap();
    }
    // The pixmap carries no pixel ratio of its own, so its whole pixel area is mapped onto the
    // logical rectangle, which keeps it sharp on dense screens.
    if (!d->face.isNull())
        painter->drawPixmap(rect, d->face, QRectF(d->face.rect()));
}

void CoGradientCurveButton::resizeEvent(QResizeEvent* event)
{
    CoAbstractButton::resizeEvent(event);
    // The stored face was rendered for the old size and would be stretched.
    d->faceDirty = true;
    update();
}

void CoGradientCurveButton::emitChanged()
{
    if (d->currentIndex < 0 || d->currentIndex >= d->presets.size())
        return;
    d->faceDirty = true;
    update();
    emit changed(d->presets.at(d->currentIndex).path);
}

void CoGradientCurveButton::previewIndex(int index)
{
    // Pointer moves come in many per preset; the equality test lets through only the first, so
    // listeners get one signal for each preset entered.
    if (index < 0 || index == d->currentIndex)
        return;
    d->currentIndex = index;
    emitChanged();
}

void CoGradientCurveButton::onButtonClicked()
{
    clearHoverState(this);
    auto* frame = new QFrame;
    frame->setMouseTracking(true);
    frame->installEventFilter(this);
    auto* layout = new QGridLayout(frame);
    layout->setSpacing(8);
    auto* group = new QButtonGroup(frame);
    const qreal ratio = devicePixelRatioF();
    for (int j = 0; j < d->presets.size(); ++j) {
        auto* button = new CoIconButton(frame);
        const QPixmap pixmap = renderCurvePreview(d->presets.at(j).preview, QSize(40, 40), ratio);
        button->setIconPixmaps(pixmap, pixmap, QSize(40, 40));
        button->setStyleSheet(QStringLiteral("padding: 2px;"));
        // Ties the button to its preset: the event filter and the click handler both read this
        // number back.
        button->setProperty("_index", j);
        button->setCheckable(true);
        button->setChecked(j == d->selectedIndex);
        button->setMouseTracking(true);
        // The buttons take the pointer's moves themselves, so they are watched as well.
        button->installEventFilter(this);
        // Five buttons to a row: preset 7 lands in row 1, column 2.
        layout->addWidget(button, j / 5, j % 5);
        group->addButton(button);
    }
    if (!group->checkedButton() && !group->buttons().isEmpty())
        group->buttons().first()->setChecked(true);
    connect(group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &CoGradientCurveButton::onCurveButtonClicked);

    auto* popup = new CoPopup(window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    popup->setContentWidget(frame);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    connect(popup, &CoPopup::rejected, this, &CoGradientCurveButton::onRejected);
    d->popup = popup;
    d->grid = frame;
    popup->show();
}

bool CoGradientCurveButton::eventFilter(QObject* watched, QEvent* event)
{
    // Null before the first click and after the grid is gone; events then go straight to the base
    // class.
    QObject* grid = d->grid.data();
    const QEvent::Type type = event->type();
    if (d->hoverPreview && grid && (type == QEvent::MouseMove || type == QEvent::Leave)
        && (watched == grid || watched->parent() == grid)) {
        auto* frame = static_cast<QWidget*>(grid);
        if (type == QEvent::MouseMove) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == frame) {
                // A move reported by the frame itself may lie over something nested in a button,
                // so the climb stops at the frame's direct child, the one that carries the index.
                // Over a gap there is no child and the last preview stays.
                widget = frame->childAt(static_cast<QMouseEvent*>(event)->pos());
                while (widget && widget->parentWidget() != frame)
                    widget = widget->parentWidget();
            }
            if (widget && widget != frame) {
                bool ok = false;
                const int index = widget->property("_index").toInt(&ok);
                if (ok)
                    previewIndex(index);
            }
        } else if (watched == grid && d->currentIndex != d->selectedIndex) {
            // Only the frame's own Leave ends the preview. The Leave of a single button is passed
            // over, otherwise crossing to its neighbour would flash the confirmed preset in
            // between.
            d->currentIndex = d->selectedIndex;
            emitChanged();
        }
    }
    return CoAbstractButton::eventFilter(watched, event);
}

void CoGradientCurveButton::onCurveButtonClicked(QAbstractButton* button)
{
    bool ok = false;
    const int index = button ? button->property("_index").toInt(&ok) : -1;
    if (!ok || index < 0 || index >= d->presets.size())
        return;
    // Both indexes are set before the window closes, so if closing is also reported as a
    // rejection, onRejected finds them equal and does not undo the pick.
    d->selectedIndex = d->currentIndex = index;
    emitChanged();
    if (QWidget* w = button->window())
        w->close();
}

void CoGradientCurveButton::onRejected()
{
    // The indexes are equal unless a preview was left standing, so a plain cancel sends no signal.
    if (d->hoverPreview && d->currentIndex != d->selectedIndex) {
        d->currentIndex = d->selectedIndex;
        emitChanged();
    }
}
