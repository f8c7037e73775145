#pragma once

#include "common/pickers/CoGradientPolyEngine.h"

#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QVariant>

namespace CoGradientPolyEngine {

// Reads the gradients of a ".grd" file (Photoshop gradient format, version 5): parse() decodes
// the descriptor tree once, gradient() then takes one gradient's name and stop lists out of it.
class GrdParser : public QObject {
    Q_OBJECT
public:
    // CMYK (0..255 each) to RGB; the program installs its colour-managed conversion at start.
    using CmykConverter = void (*)(int c, int m, int y, int k, int* r, int* g, int* b);
    // nullptr brings back the plain formula.
    static void setCmykConverter(CmykConverter converter);
    static void cmykToRgb(int c, int m, int y, int k, int* r, int* g, int* b);

    // Reads a regular file of at most MaxFileBytes; any other path parses as nothing.
    static constexpr qint64 MaxFileBytes = qint64(64) << 20;
    explicit GrdParser(const QString& path, QObject* parent = nullptr);
    // Reads a file's bytes the caller has already taken in.
    explicit GrdParser(const QByteArray& bytes, QObject* parent = nullptr);
    ~GrdParser() override;

    // False when the file is not open or its tree cannot be decoded to the end of the list.
    bool parse();
    int count() const;
    // Appends the gradient's stops to the two lists and sets its name; false for an index
    // outside 0..count() - 1 or an element that is not a gradient.
    bool gradient(int index, QString& name, vSliderHandle& colorStops, vSliderHandle& opacityStops) const;

private:
    QFile m_file;
    QBuffer m_buffer;
    QIODevice* m_device = &m_file;
    QVariant m_list;
};

} // namespace CoGradientPolyEngine
