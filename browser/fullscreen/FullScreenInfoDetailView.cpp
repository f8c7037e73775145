/*
 * Stacks a close button above a metadata frame and passes their signals on to the owner. setInfo
 * fills the frame, resizes the panel and then announces the new geometry.
 */
#include "browser/fullscreen/FullScreenInfoDetailView.h"

#include "image/ImageInfo.h"
#include "browser/viewer/ImageInfoFrame.h"
#include "common/widgets/CoIconButton.h"

#include <QVBoxLayout>

FullScreenInfoDetailView::FullScreenInfoDetailView(QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::ArrowCursor);
    setProperty("transparentScrollBar", true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    m_close = new CoIconButton(QStringLiteral("fullscreen_info_close"), this);
    m_close->setObjectName(QStringLiteral("close"));
    layout->addWidget(m_close, 0, Qt::AlignRight);
    m_tree = new ImageInfoFrame(this);
    m_tree->setEditButtonVisible(true);
    m_tree->setMinimumSize(0, 0);
    // 16777215 is Qt's own widget size limit, so together with the zero minimum the layout alone
    // decides the frame's size.
    m_tree->setMaximumSize(16777215, 16777215);
    layout->addWidget(m_tree, 1);
    connect(m_close, &QAbstractButton::clicked, this, &FullScreenInfoDetailView::closeRequested);
    connect(m_tree, &ImageInfoFrame::editMetaRequested, this, &FullScreenInfoDetailView::editMetaRequested);
}

void FullScreenInfoDetailView::setInfo(const IMG::ImageInfo& info)
{
    m_tree->setImageInfo(info);
    // Forces the layout to recompute now; otherwise sizeHint() below could still describe the
    // previous content.
    layout()->invalidate();
    layout()->activate();
    // The panel takes its full permitted height, so the owner must set a maximum height that fits
    // the screen.
    resize(sizeHint().width(), maximumHeight());
    emit geometryChanged();
}
