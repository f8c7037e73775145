/*
 * Makes a gradient pyramid copyable although it is a worker: size, levels and plan are copied, and
 * of the base part the controller is passed on.
 */
#include "editor/hdr/PyramidT.h"

PyramidT::PyramidT(quint64 w, quint64 h)
    : width(w)
    , height(h)
    , plan(0, 100)
{
}

// The base is built fresh, so the controller has to be carried over by hand.
PyramidT::PyramidT(const PyramidT& other)
    : FilterWorker()
    , width(other.width)
    , height(other.height)
    , levels(other.levels)
    , plan(other.plan)
{
    setController(other.controller());
}

PyramidT& PyramidT::operator=(const PyramidT& other)
{
    if (this != &other) {
        width = other.width;
        height = other.height;
        levels = other.levels;
        plan = other.plan;
        setController(other.controller());
    }
    return *this;
}

PyramidT::~PyramidT() = default;

QImage PyramidT::process(const QImage&, const QVariantMap&, int, int)
{
    return QImage();
}

void PyramidT::resetCache(const QVariant&)
{
}
