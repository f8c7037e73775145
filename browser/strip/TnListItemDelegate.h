#pragma once

#include "browser/strip/HIconListItemDelegate.h"

// Paints a thumbnail strip cell: frame, thumbnail fitted and centred (never enlarged), and with
// option bit 0 the file name over the hovered cell.
class TnListItemDelegate : public HIconListItemDelegate {
    Q_OBJECT
public:
    enum Option { ShowCaption = 1 };

    TnListItemDelegate(QObject* parent, int options);

    int options() const { return m_options; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_options = 0;
};
