/*
 * Keeps a fixed set of slot rows in step with the objects of an EditorObjectControlItem. Clicks
 * travel from a row's widgets through senderIndex() to the slot and on to the controller, whose
 * signals come back to update the rows. A slot with a null object is empty; addItem() and
 * removeItem() change that binding together with the widgets that show it. objectList() and
 * setObjectList() turn occupied slots into settings entries and back. The controller may be null:
 * the rows are still built, but no objects are loaded or saved.
 */
#include "tools/batch/BatchControlObjectListFrame.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "tools/batch/BatchListSlotRow.h"

#include <QCheckBox>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

BatchControlObjectListFrame::BatchControlObjectListFrame(EditorObjectControlItem* controller, QWidget* parent)
    : QFrame(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("listFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < SlotCount; ++i) {
        Slot s;
        // Assigns just the row part of the slot, so object keeps its null default and the slot
        // starts out empty.
        static_cast<BatchListSlotRow&>(s) = BatchListSlotRow::create(this, layout, i);
        s.titleButton->setCheckable(true);
        connect(s.addButton, &CoIconButton::clicked, this, &BatchControlObjectListFrame::onAddButtonClicked);
        connect(s.checkBox, &QCheckBox::toggled, this, &BatchControlObjectListFrame::onCheckBoxToggled);
        connect(s.deleteButton, &CoIconButton::clicked, this, &BatchControlObjectListFrame::onDeleteButtonClicked);
        connect(s.titleButton, &CoIconButton::clicked, this, &BatchControlObjectListFrame::onTitleButtonClicked);
        m_slots.append(s);
    }
    if (m_controller) {
        connect(m_controller, &EditorObjectControlItem::itemAdded, this, &BatchControlObjectListFrame::onItemAdded);
        connect(m_controller, &EditorObjectControlItem::itemDeleted, this,
                &BatchControlObjectListFrame::onItemDeleted);
        connect(m_controller, &EditorObjectControlItem::selectionChanged, this,
                &BatchControlObjectListFrame::onSelectionChanged);
    }
}

EditorObjectItem* BatchControlObjectListFrame::item(int index) const
{
    return index >= 0 && index < m_slots.size() ? m_slots[index].object : nullptr;
}

int BatchControlObjectListFrame::indexOf(EditorObjectItem* item) const
{
    // Empty slots hold a null object, so a null argument would otherwise match the first empty
    // slot.
    if (!item)
        return -1;
    for (int i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].object == item)
            return i;
    return -1;
}

bool BatchControlObjectListFrame::hasCheckedSlot() const
{
    // A checked box counts only while its slot holds an object.
    for (const Slot& s : m_slots)
        if (s.object && s.checkBox->isChecked())
            return true;
    return false;
}

CoIconButton* BatchControlObjectListFrame::titleButton(int index) const
{
    // value() gives a default-built Slot for an index out of range, where operator[] would not
    // tolerate it.
    return m_slots.value(index).titleButton;
}

CoIconButton* BatchControlObjectListFrame::addButton(int index) const
{
    return m_slots.value(index).addButton;
}

QCheckBox* BatchControlObjectListFrame::checkBox(int index) const
{
    return m_slots.value(index).checkBox;
}

int BatchControlObjectListFrame::senderIndex() const
{
    // sender() is meaningful only inside a slot that a signal has invoked, so this must be called
    // directly from the click and toggle handlers.
    return BatchListSlotRow::senderIndex(sender(), m_slots.size());
}

void BatchControlObjectListFrame::addItem(int index, EditorObjectItem* item)
{
    if (index < 0 || index >= m_slots.size() || !item)
        return;
    Slot& s = m_slots[index];
    s.object = item;
    // Page 1 belongs to an occupied slot, page 0 to an empty one; removeItem() switches back.
    s.leftBox->setCurrentIndex(1);
    {
        // Without the blocker, setChecked() would run onCheckBoxToggled(), which marks the list
        // modified and emits changed() although the user did nothing.
        const QSignalBlocker block(s.checkBox);
        s.checkBox->setChecked(item->isVisible());
    }
    s.titleButton->setText(item->titleText());
    s.titleButton->setEnabled(item->isVisible());
    s.deleteButton->setEnabled(true);
    s.deleteButton->show();
    updateTitleIcon(index);
    // The unique connection keeps a second addItem() with the same object from running the handler
    // twice per change.
    connect(item, &EditorObjectItem::titleTextChanged, this, &BatchControlObjectListFrame::onTitleTextChanged,
            Qt::UniqueConnection);
    connect(item, &EditorObjectItem::titleImageChanged, this, &BatchControlObjectListFrame::onTitleImageChanged,
            Qt::UniqueConnection);
}

void BatchControlObjectListFrame::updateTitleIcon(int index)
{
    if (index < 0 || index >= m_slots.size())
        return;
    Slot& s = m_slots[index];
    // An empty slot gets null pixmaps, which clears the picture of an earlier object.
    if (!s.object) {
        s.titleButton->setIconPixmaps(QPixmap(), QPixmap(), QSize(28, 28));
        return;
    }
    const double r = ::devicePixelRatio(nullptr);
    // Works in device pixels with truncated insets: at a ratio of 1.5 the frame is 42 pixels wide,
    // the background inset by 1 is 40 and the thumbnail inset by 3 is 36.
    const QRect outer(0, 0, int(28 * r), int(28 * r));
    const QRect inner = outer.adjusted(int(r), int(r), -int(r), -int(r));
    const QRect thumb = outer.adjusted(int(2 * r), int(2 * r), -int(2 * r), -int(2 * r));
    const QImage picture = s.object->titleImage(thumb.size());
    auto draw = [&](double opacity) {
        QImage image(outer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.drawImage(outer, ResourcePicture::image(themeImagePath(QStringLiteral("batch_insert_bgborder_nor.png"))));
        p.drawImage(inner, ResourcePicture::image(themeImagePath(QStringLiteral("batch_insert_bg_nor.png"))));
        // Set after the border and background are drawn, so the opacity fades the object's picture
        // and leaves the frame solid.
        p.setOpacity(opacity);
        if (!picture.isNull())
            p.drawImage(thumb, picture);
        p.end();
        QPixmap pixmap = QPixmap::fromImage(image);
        // Tags the pixmap with the ratio so that its device pixels still measure 28 by 28 in
        // logical units.
        pixmap.setDevicePixelRatio(r);
        return pixmap;
    };
    s.titleButton->setIconPixmaps(draw(1.0), draw(0.5), QSize(28, 28));
}

void BatchControlObjectListFrame::onSelectionChanged(QList<EditorObjectItem*> itemList)
{
    // Buttons of empty slots end up unchecked. setChecked() does not emit clicked(), so this
    // cannot re-enter onTitleButtonClicked().
    for (Slot& s : m_slots)
        s.titleButton->setChecked(s.object && itemList.contains(s.object));
}

void BatchControlObjectListFrame::onTitleButtonClicked()
{
    const int index = senderIndex();
    if (index < 0 || !m_slots[index].object || !m_controller)
        return;
    EditorObjectItem* object = m_slots[index].object;
    const QList<EditorObjectItem*> selected = m_controller->selectedItems();
    // A click on the sole selected object deselects it. With two objects selected, a click on
    // either goes to selectItem() instead.
    if (selected.size() == 1 && selected.first() == object)
        m_controller->deselectObject(object);
    else
        m_controller->selectItem(object, true);
    // The click has already flipped the checkable button by itself, so the check marks are set
    // again from the controller's real selection.
    onSelectionChanged(m_controller->selectedItems());
}

void BatchControlObjectListFrame::onTitleImageChanged()
{
    // An object without a slot gives index -1, which updateTitleIcon() ignores.
    updateTitleIcon(indexOf(qobject_cast<EditorObjectItem*>(sender())));
}

// Unbinds the slot and resets its widgets; the object is neither deleted nor taken out of the
// controller here.
void BatchControlObjectListFrame::removeItem(int index)
{
    if (index < 0 || index >= m_slots.size() || !m_slots[index].object)
        return;
    Slot& s = m_slots[index];
    // Must come before the pointer is cleared; it drops the title connections made in addItem(),
    // so the object no longer updates this row.
    disconnect(s.object, nullptr, this, nullptr);
    s.object = nullptr;
    s.leftBox->setCurrentIndex(0);
    {
        const QSignalBlocker block(s.checkBox);
        s.checkBox->setChecked(false);
    }
    s.titleButton->setText(QString());
    s.titleButton->setChecked(false);
    s.titleButton->setIconPixmaps(QPixmap(), QPixmap(), QSize(28, 28));
    s.titleButton->setEnabled(false);
    s.deleteButton->setEnabled(false);
    s.deleteButton->hide();
}

void BatchControlObjectListFrame::onItemAdded(EditorObjectItem* item, bool clone)
{
    // Objects added without the clone flag are left to code that picks the slot itself, as
    // setObjectList() does. A clone takes the first empty slot; when all are taken it gets none,
    // and objectList() leaves it out.
    if (!clone)
        return;
    for (int i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].object) {
            addItem(i, item);
            emit changed();
            return;
        }
    }
}

void BatchControlObjectListFrame::onItemDeleted(EditorObjectItem* item)
{
    removeItem(indexOf(item));
    emit changed();
}

void BatchControlObjectListFrame::onTitleTextChanged()
{
    auto* item = qobject_cast<EditorObjectItem*>(sender());
    const int index = indexOf(item);
    // A found index also proves that item is not null, since indexOf() returns -1 for null.
    if (index >= 0)
        m_slots[index].titleButton->setText(item->titleText());
}

void BatchControlObjectListFrame::onAddButtonClicked()
{
    const int index = senderIndex();
    if (index < 0)
        return;
    clearHoverState(m_slots[index].addButton);
    emit addRequested(m_slots[index].addButton, index);
}

void BatchControlObjectListFrame::onDeleteButtonClicked()
{
    const int index = senderIndex();
    if (index < 0)
        return;
    clearHoverState(m_slots[index].deleteButton);
    // The slot is not cleared here: that happens in onItemDeleted() once the controller reports
    // the deletion.
    if (m_slots[index].object && m_controller)
        m_controller->removeObject(m_slots[index].object);
}

void BatchControlObjectListFrame::onCheckBoxToggled(bool checked)
{
    const int index = senderIndex();
    if (index < 0 || !m_slots[index].object)
        return;
    // The box stands for the object's visibility, and a hidden object's title button is disabled
    // so that it cannot be clicked.
    m_slots[index].object->setVisible(checked);
    m_slots[index].titleButton->setEnabled(checked);
    if (m_controller)
        m_controller->refreshSelection();
    m_modified = true;
    emit changed();
}

QVariantList BatchControlObjectListFrame::objectList() const
{
    QVariantList list;
    if (!m_controller)
        return list;
    // Follows the controller's order, not the slot order, and stores the slot number beside the
    // state. If the object of slot 3 comes before that of slot 0, the entries carry the indexes 3
    // and 0.
    for (EditorObjectItem* object : m_controller->objectItems(false)) {
        const int index = indexOf(object);
        if (index < 0)
            continue;
        QVariantMap entry;
        entry.insert(QStringLiteral("index"), index);
        entry.insert(QStringLiteral("state"), EditorObjectControlItem::objectToVariant(object));
        list.append(entry);
    }
    return list;
}

void BatchControlObjectListFrame::setObjectList(const QVariant& value)
{
    for (int i = 0; i < m_slots.size(); ++i)
        removeItem(i);
    if (m_controller) {
        for (const QVariant& v : value.toList()) {
            const QVariantMap entry = v.toMap();
            if (entry.isEmpty())
                continue;
            bool ok = false;
            // A missing or non-numeric index would convert to 0 and land in the first slot, hence
            // the check of ok.
            const int index = entry.value(QStringLiteral("index")).toInt(&ok);
            if (!ok || index < 0 || index >= m_slots.size())
                continue;
            removeItem(index);
            EditorObjectItem* object = m_controller->createObject(entry.value(QStringLiteral("state")));
            if (!object)
                continue;
            // The object has not been handed to the controller yet, so it has to be deleted here.
            if (!object->hasContent()) {
                delete object;
                continue;
            }
            // The slot is filled before the object joins the controller, so a selection signal
            // sent meanwhile can already find its row.
            addItem(index, object);
            m_controller->addObject(object);
        }
    }
    emit changed();
}
