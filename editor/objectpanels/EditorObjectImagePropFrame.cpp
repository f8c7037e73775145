#include "editor/objectpanels/EditorObjectImagePropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "editor/decor/EditorShapeListWidget.h"
#include "editor/json/JsonConverter.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objectpanels/EditorObjectStickerListPopup.h"
#include "editor/objects/EditorObjectImageItem.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kImagePathKey = "Common/Object.ImagePath";
}

EditorObjectImagePropFrame::EditorObjectImagePropFrame(const QString& groupName, void* hostContext, QWidget* parent,
                                                       bool multi)
    : EditorObjectPropFrame(parent)
    , m_groupName(groupName)
    , m_multi(multi)
{
    Q_UNUSED(hostContext)
    auto* layout = new QVBoxLayout(this);
    m_info = new QLabel(this);
    layout->addWidget(m_info);
    if (!m_multi) {
        m_shapeList = new EditorShapeListWidget(this);
        m_shapeList->setVisibleRows(2.8f);
        buildShapeList(m_shapeList);
        connect(m_shapeList, &CoImageListWidget::fileSelected, this, &EditorObjectImagePropFrame::onShapeFileSelected);
        layout->addWidget(m_shapeList);
    }
    if (!m_groupName.isEmpty())
        m_lastState = JsonConverter::fromJsonString(CoConfigStore::stringValue(lastStateKey(m_groupName)), nullptr);
}

EditorObjectImagePropFrame::~EditorObjectImagePropFrame()
{
    if (!m_multi)
        saveLastState();
}

QString EditorObjectImagePropFrame::lastStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.Image");
}

QString EditorObjectImagePropFrame::fileFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    patterns << QStringLiteral("*.wmf") << QStringLiteral("*.emf");
    patterns.removeDuplicates();
    return tr("object/image") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

QString EditorObjectImagePropFrame::startFolder() const
{
    const QString folder = CoConfigStore::stringValue(QString::fromLatin1(kImagePathKey));
    return folder.isEmpty() ? picturesPath() : folder;
}

void EditorObjectImagePropFrame::storeFolder(const QString& filePath)
{
    CoConfigStore::setValue(QString::fromLatin1(kImagePathKey), QFileInfo(filePath).absolutePath());
}

EditorObjectImageItem* EditorObjectImagePropFrame::place(EditorObjectControlItem* control, EditorObjectImageItem* item)
{
    QRectF visible = control->view() ? control->view()->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = control->imageRect();
    item->setRefSize(control->imageRect().size());
    QSizeF size = item->naturalSize();
    if (size.isEmpty())
        size = QSizeF(item->image().size());
    // A vector picture fills a quarter of the view; a bitmap is only ever made smaller.
    const bool vector = item->mode() == 1;
    const double share = vector ? 0.25 : 0.8;
    const QSizeF box(int(visible.width() * share), int(visible.height() * share));
    if (!size.isEmpty() && (vector || size.width() > box.width() || size.height() > box.height()))
        size.scale(box, Qt::KeepAspectRatio);
    const int w = int(size.width()), h = int(size.height());
    item->setRect(QRectF(-(w / 2), -(h / 2), w, h));
    item->setPos(visible.center());
    control->addObject(item);
    return item;
}

EditorObjectImageItem* EditorObjectImagePropFrame::addImageObject(EditorObjectControlItem* control)
{
    if (!control)
        return nullptr;
    const QString path = QFileDialog::getOpenFileName(this, QString(), startFolder(), fileFilter());
    if (path.isEmpty())
        return nullptr;
    EditorObjectImageItem* item = addImageObjectFromFile(control, path);
    if (item)
        storeFolder(path);
    return item;
}

QList<EditorObjectImageItem*> EditorObjectImagePropFrame::addImageObjects(QList<EditorObjectImageItem*>& out,
                                                                          EditorObjectControlItem* control)
{
    if (!control)
        return out;
    const QStringList paths = QFileDialog::getOpenFileNames(this, QString(), startFolder(), fileFilter());
    for (const QString& path : paths) {
        auto* item = new EditorObjectImageItem;
        if (item->setImageFile(path).isEmpty()) {
            delete item;
            continue;
        }
        out.append(place(control, item));
    }
    if (!paths.isEmpty())
        storeFolder(paths.first());
    return out;
}

EditorObjectImageItem* EditorObjectImagePropFrame::addImageObjectFromFile(EditorObjectControlItem* control,
                                                                          const QString& path)
{
    if (!control || path.isEmpty())
        return nullptr;
    auto* item = new EditorObjectImageItem;
    if (item->setImageFile(path).isEmpty()) {
        delete item;
        return nullptr;
    }
    return place(control, item);
}

EditorObjectImageItem* EditorObjectImagePropFrame::addImageObjectFromImage(EditorObjectControlItem* control,
                                                                           const QImage& image)
{
    if (!control || image.isNull())
        return nullptr;
    auto* item = new EditorObjectImageItem;
    if (item->setImage(image).isEmpty()) {
        delete item;
        return nullptr;
    }
    return place(control, item);
}

EditorObjectImageItem* EditorObjectImagePropFrame::addClipboardObject(EditorObjectControlItem* control)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!control || !data)
        return nullptr;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile())
                return addImageObjectFromFile(control, url.toLocalFile());
        }
    }
    if (data->hasImage())
        return addImageObjectFromImage(control, qvariant_cast<QImage>(data->imageData()));
    return nullptr;
}

EditorObjectImageItem* EditorObjectImagePropFrame::addStickerObject(EditorObjectControlItem* control, QWidget* anchor,
                                                                    int anchorAlignment, int popupAlignment)
{
    if (!control)
        return nullptr;
    if (!m_stickerPopup)
        m_stickerPopup = new EditorObjectStickerListPopup(window());
    EditorObjectStickerListPopup* picker = m_stickerPopup;
    picker->setAnchor(anchor, anchorAlignment, popupAlignment, 0);
    picker->show();
    picker->clearSticker();
    QPointer<EditorObjectImagePropFrame> self(this);
    QPointer<EditorObjectControlItem> layer(control);
    QEventLoop loop;
    connect(picker, &CoPopup::closed, &loop, &QEventLoop::quit);
    m_stickerLoop = &loop;
    loop.exec();
    if (!self)
        return nullptr;
    m_stickerLoop = nullptr;
    picker->hide();
    const QString sticker = picker->sticker();
    if (sticker.isEmpty() || !layer)
        return nullptr;
    auto* item = new EditorObjectImageItem;
    if (item->setStickerFile(sticker).isEmpty()) {
        delete item;
        return nullptr;
    }
    return place(control, item);
}

void EditorObjectImagePropFrame::setItems(const QList<EditorObjectItem*>& items)
{
    m_items = guardObjectItems(items);
    updateState();
}

QList<EditorObjectItem*> EditorObjectImagePropFrame::items() const
{
    return liveObjectItems(m_items);
}

void EditorObjectImagePropFrame::saveLastState()
{
    if (m_groupName.isEmpty() || m_lastState.isEmpty())
        return;
    CoConfigStore::setValue(lastStateKey(m_groupName),
                            JsonConverter::toJsonString(m_lastState, QJsonDocument::Compact, nullptr));
}

void EditorObjectImagePropFrame::updateState()
{
    const QList<EditorObjectItem*> list = items();
    if (list.isEmpty())
        return;
    m_lastState = list.first()->saveBaseProperties(1);
    const QImage image = list.first()->type() == EditorObjectImageItem::Type
                             ? static_cast<EditorObjectImageItem*>(list.first())->image()
                             : QImage();
    m_info->setText(image.isNull() ? QString() : QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
    if (m_shapeList && list.first()->type() == EditorObjectImageItem::Type) {
        const QString shapeFile = static_cast<EditorObjectImageItem*>(list.first())->shapeFile();
        if (!shapeFile.isEmpty())
            m_shapeList->setCurrentFilePath(shapeFile);
        m_shapeList->setSelectionCommitted(false);
    }
}

void EditorObjectImagePropFrame::onShapeFileSelected(QString shapeFile, bool doubleClick)
{
    Q_UNUSED(doubleClick)
    const QList<EditorObjectItem*> list = items();
    if (list.isEmpty() || list.first()->type() != EditorObjectImageItem::Type)
        return;
    // The current item only; a new shape file also drops the shape's mirroring.
    static_cast<EditorObjectImageItem*>(list.first())->setShapeFile(shapeFile);
    updateState();
}

void EditorObjectImagePropFrame::onAngleChanged(qreal angle)
{
    m_angle = angle;
}
