#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

class EditorMaskItem;
class QWidget;

// The mask clipboard: a project container in its stream form holding "dmxmask.json" =
// {"version": 421, "mask": mask map}, under the one type below and nothing beside it.
extern const char* const MimeMask; // "application/x-duskmeadow-mask"

// The clipboard data for a mask map.
QByteArray maskClipboardData(const QVariantMap& mask);
// The mask map in clipboard data; false, leaving `mask` alone, for anything that is not a
// readable container of this version or is larger than the mask of the largest picture the
// editor opens, with the words that say which in why.
bool readMaskClipboardData(const QByteArray& data, QVariantMap* mask, QString* why = nullptr);

// An image's alpha (inverted on request) as a brush mask; nothing for a null image.
void copyMaskToClipboard(QWidget* window, const QImage& image, bool invert);
// The item's current mask; nothing when it has none.
void copyItemMaskToClipboard(QWidget* window, EditorMaskItem* item);
bool canPasteMask();
