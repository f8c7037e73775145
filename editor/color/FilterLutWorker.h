#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariant>

class Lut;

// Base of the tone steps that come down to one lookup table (curves, levels): runs the table
// through the "Lut" kernel and reads the step's table source from a parameter.
class FilterLutWorker : public FilterWorker {
protected:
    // The source as premultiplied ARGB through lut; a null image for a null source.
    QImage applyLut(const QImage& image, Lut& lut, int progressFrom, int progressTo);

    // The value a parameter holds: a T, a variant that converts to one, else the default T.
    template <class T>
    static T parameterValue(const QVariant& value)
    {
        const int id = T::registerMetaType();
        if (value.userType() == id)
            return value.value<T>();
        QVariant converted = value;
        if (value.isValid() && converted.canConvert(id) && converted.convert(id))
            return converted.value<T>();
        return T();
    }
};
