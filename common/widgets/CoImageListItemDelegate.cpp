/*
 * Passes the parent to QObject, which deletes the delegate with it.
 */
#include "common/widgets/CoImageListItemDelegate.h"

CoImageListItemDelegate::CoImageListItemDelegate(QObject* parent)
    : QObject(parent)
{
}
