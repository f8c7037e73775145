#pragma once

#include <QImage>

#include <functional>

namespace IMG {

// Converts `picture` to `format` a band of rows at a time and asks `stop` between bands, so a
// conversion nobody waits for ends within a band. Where both formats take the same bytes a pixel
// the rows are converted in place, in the picture's own buffer, with no second full copy.
// Returns false, with `picture` left null, once `stop` answers true.
bool convertPicture(QImage& picture, QImage::Format format, const std::function<bool()>& stop);

// Fills `picture` as QImage::fill does, a band of rows at a time, asking `stop` between bands:
// a picture at the decode limit takes most of a second to clear. False once `stop` answered true.
bool fillPicture(QImage& picture, const QColor& colour, const std::function<bool()>& stop);
bool fillPicture(QImage& picture, uint pixel, const std::function<bool()>& stop);

} // namespace IMG
