/*
 * Fills a pixmap combo box once, during construction, with a fixed list of arrow head values. The
 * shared helper receives the "arrow_" prefix apart from the values, so the list holds bare names
 * such as "diamond_big". The order written here is the order handed to the helper.
 */
#include "common/widgets/ArrowTypeComboBox.h"

#include "common/widgets/LineStyleItems.h"

ArrowTypeComboBox::ArrowTypeComboBox(QWidget* parent)
    : CoPixmapComboBox(parent)
{
    // The empty entry is the separator between the pointed heads and the closed shapes.
    LineStyleItems::addPixmapItems(this, QStringLiteral("arrow_"),
                                   {QStringLiteral("stealth"), QStringLiteral("stealth_big"), QStringLiteral("angle60"),
                                    QStringLiteral("angle60_big"), QStringLiteral("triangle60"),
                                    QStringLiteral("triangle60_big"), QStringLiteral("triangle60_open_big"), QString(),
                                    QStringLiteral("square"), QStringLiteral("square_big"),
                                    QStringLiteral("square_open_big"), QStringLiteral("diamond"),
                                    QStringLiteral("diamond_big"), QStringLiteral("diamond_open_big"),
                                    QStringLiteral("o"), QStringLiteral("o_big"), QStringLiteral("o_open_big")});
}
