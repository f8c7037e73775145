#include "editor/objectpanels/EditorObjectPropertyDialog.h"

#include "common/graphics/GraphicsView.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

EditorObjectPropertyDialog::EditorObjectPropertyDialog(EditorObjectControlItem* controlItem, const QString& groupName,
                                                       void* hostContext, QWidget* parent)
    : EditorCommonPropertyDialog(parent)
    , m_groupName(groupName)
    , m_hostContext(hostContext)
    , m_controlItem(controlItem)
    , m_view(controlItem ? controlItem->view() : nullptr)
{
    setObjectName(QStringLiteral("EditorObjectPropertyDialog"));
    setTitle(QCoreApplication::translate("", "object/title"), QString());
    contentLayout()->setSpacing(4);
    contentLayout()->setAlignment(Qt::AlignTop);
}

EditorObjectPropertyDialog::~EditorObjectPropertyDialog()
{
    if (m_controlItem && m_creationTemplate)
        m_controlItem->setInsertTemplate(QString(), nullptr);
}

void EditorObjectPropertyDialog::setCreationTool(const QString& tool)
{
    m_creationTool = tool;
    if (!m_controlItem)
        return;
    m_controlItem->setInsertTemplate(QString(), nullptr);
    m_creationTemplate.reset();
    if (!tool.startsWith(QLatin1String("shape:")))
        return;
    QString shape = tool.mid(6);
    if (shape.endsWith(QLatin1String("-fill")))
        shape.chop(5);
    m_creationTemplate = std::make_unique<EditorObjectShapeItem>(shape);
    m_controlItem->setInsertTemplate(tool, m_creationTemplate.get());
}

QRectF EditorObjectPropertyDialog::visibleImageRect() const
{
    QRectF rect = m_controlItem ? m_controlItem->imageRect() : QRectF();
    if (m_view && m_view->viewport()) {
        const QRectF visible = m_view->mapToScene(m_view->viewport()->rect()).boundingRect();
        const QRectF both = rect.intersected(visible);
        if (!both.isEmpty())
            rect = both;
    }
    if (rect.isEmpty())
        rect = QRectF(-100, -100, 200, 200);
    return rect;
}

EditorObjectItem* EditorObjectPropertyDialog::place(EditorObjectItem* item, const QSizeF& natural)
{
    if (!item || !m_controlItem)
        return nullptr;
    const QRectF area = visibleImageRect();
    QSizeF size = natural.isEmpty() ? QSizeF(1, 1) : natural;
    const double side = qMin(area.width(), area.height()) / 3.0;
    size.scale(QSizeF(qMax(1.0, side), qMax(1.0, side)), Qt::KeepAspectRatio);
    item->setRefSize(m_controlItem->imageRect().size());
    item->setRect(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    item->setPos(area.center());
    m_controlItem->addObject(item);
    return item;
}

EditorObjectItem* EditorObjectPropertyDialog::addTextObject()
{
    if (!m_controlItem)
        return nullptr;
    m_controlItem->setTouchMode(1);
    auto* item = new EditorObjectTextItem;
    item->setText(QStringLiteral("Text"));
    const QRectF area = visibleImageRect();
    return place(item, QSizeF(area.width() / 2, area.height() / 5));
}

QList<EditorObjectItem*> EditorObjectPropertyDialog::addImageObjects()
{
    QList<EditorObjectItem*> added;
    if (!m_controlItem)
        return added;
    m_controlItem->setTouchMode(1);
    const QStringList files = QFileDialog::getOpenFileNames(parentWidget(), QString());
    for (const QString& file : files) {
        if (EditorObjectItem* item = addImageObjectFromFile(file))
            added.append(item);
    }
    return added;
}

EditorObjectItem* EditorObjectPropertyDialog::addImageObject()
{
    if (!m_controlItem)
        return nullptr;
    m_controlItem->setTouchMode(1);
    const QString file = QFileDialog::getOpenFileName(parentWidget(), QString());
    return file.isEmpty() ? nullptr : addImageObjectFromFile(file);
}

EditorObjectItem* EditorObjectPropertyDialog::addImageObjectFromFile(const QString& path)
{
    if (!m_controlItem)
        return nullptr;
    m_controlItem->setTouchMode(1);
    auto* item = new EditorObjectImageItem;
    const QSize natural = item->setImageFile(path);
    if (natural.isEmpty()) {
        delete item;
        return nullptr;
    }
    return place(item, natural);
}

EditorObjectItem* EditorObjectPropertyDialog::addImageObjectFromImage(const QImage& image)
{
    if (!m_controlItem || image.isNull())
        return nullptr;
    m_controlItem->setTouchMode(1);
    auto* item = new EditorObjectImageItem;
    return place(item, item->setImage(image));
}

EditorObjectItem* EditorObjectPropertyDialog::addStickerObject(QWidget*, int, int)
{
    // The sticker picker comes with the image frame.
    if (m_controlItem)
        m_controlItem->setTouchMode(1);
    return nullptr;
}

EditorObjectItem* EditorObjectPropertyDialog::addFigureObject(QWidget*, int, int)
{
    if (!m_controlItem)
        return nullptr;
    m_controlItem->setTouchMode(1);
    return place(new EditorObjectShapeItem(QStringLiteral("rect")), QSizeF(4, 3));
}

EditorObjectItem* EditorObjectPropertyDialog::addSmartObject(QWidget*, int, int)
{
    if (m_controlItem)
        m_controlItem->setTouchMode(1);
    return nullptr;
}

EditorObjectItem* EditorObjectPropertyDialog::addFilterObject(QWidget*, int, int)
{
    if (m_controlItem)
        m_controlItem->setTouchMode(1);
    return nullptr;
}

EditorObjectItem* EditorObjectPropertyDialog::addMagnifierObject()
{
    if (!m_controlItem || !m_controlItem->imageHolder())
        return nullptr;
    m_controlItem->setTouchMode(1);
    const QRectF area = visibleImageRect();
    const double side = qMin(area.width(), area.height()) / 2.0;
    return place(new EditorObjectGlassItem(m_controlItem->imageHolder()), QSizeF(side, side));
}

void EditorObjectPropertyDialog::showContextMenu(const QPoint&, const QList<EditorObjectItem*>&, bool)
{
}

void EditorObjectPropertyDialog::saveLastState()
{
}

bool EditorObjectPropertyDialog::updateContent()
{
    // Shown while objects are selected or a shape tool waits for its drag.
    return m_controlItem && (!m_controlItem->selectedItems().isEmpty() || !m_creationTool.isEmpty());
}
