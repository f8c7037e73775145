#include "editor/mask/EditorMaskControlFrame.h"

#include "editor/mask/EditorMaskItem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QSignalBlocker>

EditorMaskControlFrame::EditorMaskControlFrame(EditorMaskItem* item, QWidget* parent)
    : QFrame(parent)
    , m_item(item)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_switch = new QCheckBox(QCoreApplication::translate("", "mask/mask"), this);
    layout->addWidget(m_switch);
    layout->addStretch(1);
    connect(m_switch, &QCheckBox::toggled, this, &EditorMaskControlFrame::onSwitchToggled);
}

EditorMaskControlFrame::~EditorMaskControlFrame() = default;

EditorMaskItem* EditorMaskControlFrame::maskItem() const
{
    return m_item;
}

bool EditorMaskControlFrame::isMaskOn() const
{
    return m_switch->isChecked();
}

void EditorMaskControlFrame::setImageSize(const QSize& size, bool on)
{
    m_size = size;
    {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(on);
    }
    if (m_item)
        m_item->setActive(on && size.isValid(), size);
    setVisible(size.isValid());
}

void EditorMaskControlFrame::setSourceImage(const QImage& image)
{
    m_sourceImage = image;
    if (m_item)
        m_item->setSourceImage(image);
}

void EditorMaskControlFrame::setBitmap(const QImage& bitmap)
{
    m_bitmap = bitmap;
    if (m_item)
        m_item->setBitmap(bitmap);
}

void EditorMaskControlFrame::detach()
{
    m_size = QSize();
    m_sourceImage = QImage();
    m_bitmap = QImage();
    if (m_item) {
        m_item->clear();
        m_item->setActive(false, QSize());
    }
    hide();
}

void EditorMaskControlFrame::hideEnableSwitch()
{
    m_switch->hide();
}

bool EditorMaskControlFrame::handleShortcut(const QKeySequence&)
{
    return false;
}

void EditorMaskControlFrame::onSwitchToggled(bool on)
{
    if (m_item)
        m_item->setActive(on && m_size.isValid(), m_size);
    emit stateChanged(on);
}
