/*
 * Fills a picture combo box with five segment values; the list order here is the display order,
 * and "line_" plus the value names each image.
 */
#include "common/widgets/LineSegmentTypeComboBox.h"

#include "common/widgets/LineStyleItems.h"

LineSegmentTypeComboBox::LineSegmentTypeComboBox(QWidget* parent)
    : CoPixmapComboBox(parent)
{
    LineStyleItems::addPixmapItems(this, QStringLiteral("line_"),
                                   {QStringLiteral("segment1"), QStringLiteral("segment2_curve"),
                                    QStringLiteral("segment3_curve"), QStringLiteral("segment2"),
                                    QStringLiteral("segment3")});
}
