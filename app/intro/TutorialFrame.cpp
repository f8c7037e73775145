#include "app/intro/TutorialFrame.h"

#include "app/intro/TutorialContentFrame.h"
#include "app/intro/TutorialListWidget.h"
#include "app/intro/TutorialResource.h"

#include "common/widgets/CoScrollArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

TutorialFrame::TutorialFrame(QWidget* parent) : QFrame(parent)
{
    TutorialResource* resource = TutorialResource::instance();
    resource->initFolder();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addSpacing(10);

    m_leftArea = new CoScrollArea(Qt::Vertical, this);
    m_leftArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_leftArea);
    m_leftWidget = new QWidget;
    m_leftWidget->setObjectName(QStringLiteral("leftWidget"));
    auto* leftLayout = new QVBoxLayout(m_leftWidget);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    const QVariantList display = resource->document().value(QStringLiteral("display")).toList();
    for (const QVariant& g : display) {
        const QVariantMap group = g.toMap();
        if (group.contains(QStringLiteral("platform")) &&
            group.value(QStringLiteral("platform")).toString() != QLatin1String("win"))
            continue;
        auto* label = new QLabel(TutorialResource::translateText(group.value(QStringLiteral("label")).toString()),
                                 m_leftWidget);
        leftLayout->addWidget(label);
        auto* separator = new QFrame(m_leftWidget);
        separator->setObjectName(QStringLiteral("separator"));
        separator->setFixedHeight(2);
        leftLayout->addWidget(separator);
        auto* list = new TutorialListWidget(group.value(QStringLiteral("name")).toString(), m_leftWidget);
        leftLayout->addWidget(list, 1);
        connect(list, &TutorialListWidget::selected, this, &TutorialFrame::onListSelected);
        m_records.append(qMakePair(list, 0));
    }
    leftLayout->addStretch(1);
    m_leftArea->setWidget(m_leftWidget);
    if (!m_records.isEmpty())
        m_leftArea->setFixedWidth(m_records.first().first->width() + 8);

    m_rightArea = new CoScrollArea(Qt::Vertical, this);
    m_rightArea->verticalScrollBar()->setSingleStep(100);
    layout->addWidget(m_rightArea);
    m_content = new TutorialContentFrame(m_rightArea);
    m_rightArea->setFixedWidth(m_content->width());
    m_rightArea->setWidget(m_content);

    layout->addStretch(1);
    updateOffsets();
}

QList<TutorialListWidget*> TutorialFrame::lists() const
{
    QList<TutorialListWidget*> out;
    for (const auto& record : m_records)
        out.append(record.first);
    return out;
}

int TutorialFrame::offsetOf(const TutorialListWidget* list) const
{
    for (const auto& record : m_records) {
        if (record.first == list)
            return record.second;
    }
    return -1;
}

void TutorialFrame::updateOffsets()
{
    int offset = 0;
    for (auto& record : m_records) {
        record.second = offset;
        offset += record.first->count();
    }
}

void TutorialFrame::showEvent(QShowEvent* event)
{
    updateOffsets();
    QFrame::showEvent(event);
}

void TutorialFrame::onListSelected(int index)
{
    for (const auto& record : qAsConst(m_records)) {
        if (record.first == sender()) {
            m_content->selectItem(index + record.second);
            return;
        }
    }
}

void TutorialFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    int threshold = m_content->width();
    if (!m_records.isEmpty())
        threshold += m_records.first().first->width();
    m_leftArea->setVisible(event->size().width() >= threshold);
}
