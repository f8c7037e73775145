#include "common/widgets/BrushShapePopup.h"

#include "common/shell/AppLog.h"
#include "common/widgets/BrushShapeItemDelegate.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>

namespace {

QListWidgetItem* itemOf(QListWidget* list, const QString& shape)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == shape)
            return list->item(i);
    }
    return nullptr;
}

} // namespace

BrushShapePopup::BrushShapePopup(QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(8);

    m_shapeList = new QListWidget(content);
    m_shapeList->setObjectName(QStringLiteral("shapeList"));
    m_shapeList->setViewMode(QListView::IconMode);
    m_shapeList->setMovement(QListView::Static);
    m_shapeList->setResizeMode(QListView::Adjust);
    m_shapeList->setUniformItemSizes(true);
    m_shapeList->setGridSize(QSize(48, 48));
    m_shapeList->setItemDelegate(new BrushShapeItemDelegate(m_shapeList));
    m_shapeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_shapeList->setFrameShape(QFrame::NoFrame);
    // Four columns of 48 pixels even while a scroll bar shows; the height leaves room for the
    // rest on small screens.
    m_shapeList->setFixedWidth(4 * 48 + 2 * m_shapeList->frameWidth() + 4
                               + m_shapeList->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    int available = 1080;
    if (const QScreen* screen = QApplication::primaryScreen())
        available = screen->availableGeometry().height();
    m_shapeList->setFixedHeight(qMax(48, qMin(84, int(0.9 * available) - 260)));
    grid->addWidget(m_shapeList, 0, 0, 1, 2);

    auto* label = new QLabel(tr("rotate/rotate") + QStringLiteral(" (°)"), content);
    m_rotationBox = new CoSliderBox(false, content);
    m_rotationBox->setRange(-180, {-135, -90, -45, 0, 45, 90, 135}, 180);
    m_rotationBox->setValue(0);
    m_rotationBox->setTracking(true);
    CoSliderBox::alignSpinBoxWidths({m_rotationBox});
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_rotationBox, 1, 1);

    m_buttonBox = new QDialogButtonBox(content);
    m_buttonBox->setObjectName(QStringLiteral("bottom"));
    auto* ok = new CoIconButton(m_buttonBox);
    ok->setText(tr("ok"));
    auto* cancel = new CoIconButton(m_buttonBox);
    cancel->setText(tr("cancel"));
    m_buttonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    grid->addWidget(m_buttonBox, 2, 0, 1, 2);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &BrushShapePopup::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &BrushShapePopup::reject);

    setContentWidget(content);
    setCloseButtonVisible(false);

    connect(m_shapeList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { onFileSelected(item->data(Qt::UserRole).toString(), false); });
    connect(m_shapeList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { onFileSelected(item->data(Qt::UserRole).toString(), true); });
    connect(m_rotationBox, &CoSliderBox::valueChanged, this, &BrushShapePopup::onSliderChanged);
    connect(this, &CoPopup::closed, this, &BrushShapePopup::onClosed);
    loadShapes();
}

QStringList BrushShapePopup::shapes()
{
    return {QStringLiteral("000"), QStringLiteral("002"), QStringLiteral("004"), QStringLiteral("014")};
}

void BrushShapePopup::loadShapes()
{
    m_shapeList->clear();
    QVariantMap data;
    // Every item points at the live angle, so one repaint turns them all.
    data.insert(QStringLiteral("angle"), QVariant::fromValue<void*>(&m_currentAngle));
    for (const QString& shape : shapes()) {
        auto* item = new QListWidgetItem(m_shapeList);
        item->setData(Qt::UserRole, shape);
        item->setData(Qt::ToolTipRole, shape);
        if (isTestingMode())
            item->setData(Qt::DisplayRole, shape);
        item->setData(BrushShapeItemDelegate::ColorRole, QColor(Qt::darkGray));
        item->setData(BrushShapeItemDelegate::DataRole, data);
        item->setSizeHint(QSize(48, 48));
    }
}

void BrushShapePopup::setShape(const QString& shape, int angle)
{
    m_currentShape = m_initialShape = shape;
    m_currentAngle = m_initialAngle = angle;
    if (QListWidgetItem* item = itemOf(m_shapeList, shape))
        m_shapeList->setCurrentItem(item);
    else
        m_shapeList->clearSelection();
    const bool blocked = m_rotationBox->blockSignals(true);
    m_rotationBox->setValue(angle);
    m_rotationBox->blockSignals(blocked);
    m_shapeList->viewport()->update();
}

void BrushShapePopup::onClosed()
{
    if (result() == 0)
        emit shapeChanged(m_initialShape, m_initialAngle);
    else
        emit shapeChanged(m_currentShape, m_currentAngle);
}

void BrushShapePopup::onFileSelected(QString filePath, bool doubleClick)
{
    m_currentShape = filePath;
    if (QListWidgetItem* item = itemOf(m_shapeList, filePath))
        m_shapeList->setCurrentItem(item);
    if (m_tracking)
        emit shapeChanged(m_currentShape, m_currentAngle);
    if (doubleClick)
        accept();
}

void BrushShapePopup::onSliderChanged(double value)
{
    // Whole degrees; a fraction is dropped.
    m_currentAngle = int(value);
    m_shapeList->viewport()->update();
    if (m_tracking)
        emit shapeChanged(m_currentShape, m_currentAngle);
}
