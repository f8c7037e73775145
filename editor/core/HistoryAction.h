#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QVariantMap>

// How the history calls back the component that recorded an entry (filter pages, editor modes).
class HistoryAction {
public:
    virtual ~HistoryAction() = default;

    virtual QImage currentImage() = 0;
    virtual void showHistoryState(const QImage& image, const ActionProperty& property,
                                  const QVariantMap& properties, int direction) = 0;
    // Runs property (its final flag set) on source asynchronously; the component then calls
    // finishReplay with the result.
    virtual void replay(const QImage& source, const ActionProperty& property) = 0;
    virtual void finishReplay(const QImage& result) = 0;
};
