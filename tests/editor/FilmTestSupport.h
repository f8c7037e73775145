#pragma once

// One film layer run the way the pages run it: on the filter controller thread.
#include "editor/core/ActionProperty.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"

#include <QImage>
#include <QSignalSpy>
#include <QVariantMap>

inline QImage runFilm(const QImage& image, const QVariantMap& layer)
{
    FilterFilmWorker worker;
    FilterProcessor processor;
    QSignalSpy done(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, image, ActionProperty(QStringLiteral("Preprocessing"), layer), 0, 0, 100);
    if (!done.wait(20000))
        return QImage();
    return done.first().at(0).value<QImage>();
}
