#pragma once

#include "browser/strip/HIconListItemDelegate.h"
#include "common/graphics/ScaledImageCache.h"

#include <QImage>

// Paints a thumbnail strip cell: frame, thumbnail fitted and centred (never enlarged), or the
// browser's broken-picture mark for a picture without a preview, and with option bit 0 the file
// name over the hovered cell.
class TnListItemDelegate : public HIconListItemDelegate {
    Q_OBJECT
public:
    enum Option { ShowCaption = 1 };

    TnListItemDelegate(QObject* parent, int options);

    int options() const { return m_options; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_options = 0;
    QImage m_brokenMark;
    // The mark at the browser's size for the cell, as the browser's list draws it.
    mutable ScaledImageCache m_markCache;
};
