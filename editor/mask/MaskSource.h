#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QVariant>

// What a page keeps for blending a filtered result through its mask: the unfiltered source
// and the 8-bit mask bitmap. Its address travels in the page's parameters, so a run owns the
// record it was given until its result arrives.
class MaskSource {
public:
    // Takes image as the source and lets the mask go.
    void setSource(const QImage& image);
    void clear();
    // A new mask of size, all 0.
    void allocateMask(const QSize& size);
    // A new premultiplied source of size, all transparent.
    void allocateSource(const QSize& size);

    QImage source;
    QImage mask;
};

Q_DECLARE_METATYPE(const MaskSource*)

// The record as it travels in a worker's parameters: typed, so the worker never reads another
// kind of pointer as a record, nor the record as a picture.
inline QVariant maskSourceVariant(const MaskSource* record)
{
    return QVariant::fromValue(record);
}

// The record's source picture; null for anything but a record variant and for a null record.
inline const QImage* maskSourceImage(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<const MaskSource*>())
        return nullptr;
    const MaskSource* record = value.value<const MaskSource*>();
    return record ? &record->source : nullptr;
}
