#include "editor/objectpanels/EditorObjectImagePropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"
#include "common/widgets/CoIconButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "editor/decor/EditorShapeListWidget.h"
#include "editor/json/JsonConverter.h"
#include "editor/lines/EditorColorPanel.h"
#include "editor/lines/EditorMaskPanel.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objectpanels/EditorObjectStickerListPopup.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/scene/EditorImageItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kImagePathKey = "Common/Object.ImagePath";

// What the colour and mask panels work on: the rendered picture of a vector object, else the
// bitmap itself (not the already masked or filtered one).
QImage shownPicture(const EditorObjectImageItem* item)
{
    return item->mode() == EditorObjectImageItem::Vector ? item->displayImage() : item->image();
}
} // namespace

EditorObjectImagePropFrame::EditorObjectImagePropFrame(const QString& groupName, void* hostContext, QWidget* parent,
                                                       bool multi)
    : EditorObjectPropFrame(parent)
    , m_groupName(groupName)
    , m_hostContext(hostContext)
    , m_multi(multi)
{
    auto* layout = new QVBoxLayout(this);
    m_info = new QLabel(this);
    layout->addWidget(m_info);
    if (!m_multi) {
        auto* filterRow = new QHBoxLayout;
        filterRow->setSpacing(6);
        auto makeGroup = [&](const QString& text, QCheckBox** box, CoIconButton** button) {
            auto* group = new QHBoxLayout;
            group->setContentsMargins(0, 0, 0, 0);
            *box = new QCheckBox(text, this);
            *button = new CoIconButton(this);
            (*button)->setText(QStringLiteral("..."));
            (*button)->setFixedSize(32, 20);
            group->addWidget(*box);
            group->addWidget(*button);
            filterRow->addLayout(group);
        };
        makeGroup(tr("color/color"), &m_filterColorBox, &m_filterColorButton);
        makeGroup(tr("mask/masks"), &m_maskBox, &m_maskButton);
        filterRow->addStretch(1);
        layout->addLayout(filterRow);
        m_filterColorButton->hide();
        m_maskBox->hide();
        m_maskButton->hide();
        connect(m_filterColorBox, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onFilterColorUse);
        connect(m_maskBox, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onMaskUse);
        connect(m_filterColorButton, &QAbstractButton::clicked, this,
                &EditorObjectImagePropFrame::onFilterColorButtonClicked);
        connect(m_maskButton, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onMaskButtonClicked);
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
    updateFilterRows();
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

// ---- colour filter and mask ----

EditorObjectImageItem* EditorObjectImagePropFrame::currentImageItem() const
{
    const QList<EditorObjectItem*> list = items();
    if (list.isEmpty() || list.first()->type() != EditorObjectImageItem::Type)
        return nullptr;
    return static_cast<EditorObjectImageItem*>(list.first());
}

void EditorObjectImagePropFrame::updateFilterRows()
{
    if (m_multi || !m_filterColorBox)
        return;
    EditorObjectImageItem* item = currentImageItem();
    if (!item)
        return;
    m_filterColorBox->setChecked(item->useFilterColor());
    m_filterColorButton->setVisible(item->useFilterColor());
    // Vector pictures take no mask.
    const bool bitmap = item->mode() != EditorObjectImageItem::Vector;
    m_maskBox->setVisible(bitmap);
    m_maskBox->setChecked(item->useMask());
    m_maskButton->setVisible(bitmap && item->useMask());
}

void EditorObjectImagePropFrame::onFilterColorUse()
{
    m_filterColorButton->setVisible(m_filterColorBox->isChecked());
    if (EditorObjectImageItem* item = currentImageItem()) {
        item->setUseFilterColor(m_filterColorBox->isChecked());
        updateState();
    }
}

void EditorObjectImagePropFrame::onMaskUse()
{
    m_maskButton->setVisible(m_maskBox->isChecked());
    if (EditorObjectImageItem* item = currentImageItem()) {
        item->setUseMask(m_maskBox->isChecked());
        updateState();
    }
}

QWidget* EditorObjectImagePropFrame::panelHost() const
{
    if (!m_hostContext)
        return nullptr;
    // Every host hands in its page, a CommWidget (as its first base); panels open over its
    // main frame.
    auto* page = static_cast<CommWidget*>(m_hostContext);
    return page->mainFrame() ? page->mainFrame() : page;
}

QWidget* EditorObjectImagePropFrame::dialogWindow() const
{
    // Only the property dialog itself is hidden: walking further up would reach the main window.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->inherits("EditorCommonPropertyDialog"))
            return w;
    }
    return nullptr;
}

void EditorObjectImagePropFrame::openPanel(EditorPanel* panel, const QVariantMap& stored, const QImage& picture)
{
    connect(panel, &EditorPanel::finished, this, &EditorObjectImagePropFrame::onPanelFinished);
    if (!stored.isEmpty()) {
        ActionProperty initial;
        initial.setParameters(stored);
        panel->setInitialActionProperty(initial);
    }
    auto* imageItem = new EditorImageItem;
    imageItem->setImage(picture);
    panel->setProperty("_imageItem", QVariant::fromValue(static_cast<void*>(imageItem)));
    panel->setImageItem(imageItem);
    panel->showPanel();
    if (QWidget* dialog = dialogWindow())
        dialog->hide();
}

void EditorObjectImagePropFrame::onFilterColorButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    EditorObjectImageItem* item = currentImageItem();
    if (!button || !item)
        return;
    button->setAttribute(Qt::WA_UnderMouse, false);
    button->update();
    auto* panel = new EditorColorPanel(panelHost(), QMargins(), EditorPanel::Float);
    openPanel(panel, item->filterColor().toMap(), shownPicture(item));
}

void EditorObjectImagePropFrame::onMaskButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    EditorObjectImageItem* item = currentImageItem();
    if (!button || !item)
        return;
    button->setAttribute(Qt::WA_UnderMouse, false);
    button->update();
    auto* panel = new EditorMaskPanel(panelHost(), QMargins(), EditorPanel::Float);
    openPanel(panel, item->mask().toMap(), shownPicture(item).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void EditorObjectImagePropFrame::onPanelFinished(bool accepted)
{
    auto* panel = qobject_cast<EditorPanel*>(sender());
    if (!panel)
        return;
    delete static_cast<EditorImageItem*>(panel->property("_imageItem").value<void*>());
    panel->setProperty("_imageItem", QVariant());
    panel->setImageItem(nullptr);
    panel->deleteLater();
    if (accepted) {
        if (EditorObjectImageItem* item = currentImageItem()) {
            const ActionProperty result = panel->actionProperty();
            if (qobject_cast<EditorColorPanel*>(panel))
                item->setFilterColor(result.parameters());
            else if (qobject_cast<EditorMaskPanel*>(panel))
                item->setMask(result.value(QStringLiteral("_mask")).toMap());
            updateState();
        }
    }
    if (QWidget* dialog = dialogWindow())
        dialog->show();
}
