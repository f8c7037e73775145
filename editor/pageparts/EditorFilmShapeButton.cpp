/*
 * Shows the chosen shape as a thumbnail and opens a popup to change it. A choice in the popup
 * passes through onFileSelected, which updates the button and then emits fileSelected. Files
 * outside the resources load on a worker thread, with a generation counter deciding which result
 * counts.
 */
#include "editor/pageparts/EditorFilmShapeButton.h"
#include "image/Image.h"

#include "common/shell/ResourcePicture.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/IconTools.h"
#include "editor/area/EditorArea.h"
#include "editor/pagebase/EditorPropertyWidget.h"
#include "editor/pageparts/EditorFilmShapeListPopup.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QtConcurrent>

#include <algorithm>

EditorFilmShapeButton::EditorFilmShapeButton(QWidget* parent, const QString& defaultFile, double frameInset)
    : CoAbstractButton(parent)
    , m_filePath(defaultFile)
    , m_frameInset(frameInset)
{
    setMinimumSize(32, 24);
    showThumbnail(m_filePath);
    connect(this, &QAbstractButton::clicked, this, &EditorFilmShapeButton::onButtonClicked);
}

// Doesn't emit fileSelected, so a page can set the path without causing a change.
void EditorFilmShapeButton::setFilePath(const QString& path)
{
    m_filePath = path;
    showThumbnail(path);
    update();
}

void EditorFilmShapeButton::showThumbnail(const QString& path)
{
    // Also raised for an immediate load, so that an older one still running can't overwrite it.
    const quint64 generation = ++m_loadGeneration;
    // The program's own shapes are small and read at once.
    if (path.isEmpty() || ResourcePicture::isResource(path)) {
        m_thumbnail = loadThumbnail(path);
        setLoading(false);
        return;
    }
    m_thumbnail = QImage();
    setLoading(true);
    // The watcher goes with the button: one closed meanwhile takes nothing.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A stale result leaves the loading state alone, because the newer request owns it.
        if (generation != m_loadGeneration)
            return;
        m_thumbnail = watcher->result();
        setLoading(false);
        update();
    });
    // The path is captured by value and loadThumbnail is static, so the worker never touches the
    // button.
    watcher->setFuture(QtConcurrent::run([path] { return loadThumbnail(path); }));
}

void EditorFilmShapeButton::setLoading(bool loading)
{
    // Overlapping loads count as one, which pairs one showWaiting with one hideWaiting.
    if (loading == m_loading)
        return;
    m_loading = loading;
    if (loading) {
        // Searches the parents at load time, as the button may not yet be in a page when
        // constructed.
        for (QWidget* w = parentWidget(); w && !m_waitingArea; w = w->parentWidget())
            if (auto* page = qobject_cast<EditorPropertyWidget*>(w))
                m_waitingArea = page->editorArea();
        if (m_waitingArea)
            m_waitingArea->showWaiting(false, 500);
    } else if (m_waitingArea) {
        m_waitingArea->hideWaiting();
        m_waitingArea.clear();
    }
}

QImage EditorFilmShapeButton::loadThumbnail(const QString& path)
{
    QImage image = IMG::loadImage(path);
    if (image.isNull())
        return QImage();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Halves once and only above 48 pixels: 96 becomes 48, 200 becomes 100, and 48 stays.
    if (image.width() > 48)
        image = image.scaled(image.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void EditorFilmShapeButton::onButtonClicked()
{
    clearHoverState(this);
    EditorFilmShapeListPopup* popup = createPopup();
    // Set before fileSelected is connected, so preselecting can't come back as a choice.
    popup->listWidget()->setCurrentFilePath(m_filePath);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setLivePreview(m_livePreview);
    connect(popup, &EditorFilmShapeListPopup::fileSelected, this, &EditorFilmShapeButton::onFileSelected);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
}

void EditorFilmShapeButton::onFileSelected(QString filePath)
{
    setFilePath(filePath);
    emit fileSelected(filePath);
}

void EditorFilmShapeButton::drawContent(QPainter* painter, const QRectF& rect)
{
    const QColor frame = palette().color(QPalette::Button);
    painter->setPen(frame);
    painter->setBrush(frame);
    // The half-pixel inset centres the one-pixel pen on whole pixels.
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (m_filePath.isEmpty() || m_thumbnail.isNull())
        return;
    const QRectF target = rect.adjusted(m_frameInset, m_frameInset, -m_frameInset, -m_frameInset);
    // The smaller ratio keeps the whole picture visible: a 48 by 48 thumbnail in a 30 by 22 target
    // is drawn 22 by 22.
    const double scale = std::min(target.width() / m_thumbnail.width(), target.height() / m_thumbnail.height());
    // At least one pixel each way, so a very narrow shape doesn't vanish.
    const QSizeF size(std::max(1.0, m_thumbnail.width() * scale), std::max(1.0, m_thumbnail.height() * scale));
    QRectF drawn(QPointF(), size);
    drawn.moveCenter(target.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(drawn, m_thumbnail);
    painter->restore();
}
