/*
 * Serves the texts of the JPEG and WebP quality controls from two constant tables. Each subclass
 * constructor passes its table to the base class, and the getters read fixed slots of it through
 * entry(). Both tables must therefore keep the same slot order.
 */
#include "common/dialogs/ImageOptionStringDefine.h"

#include <QCoreApplication>

namespace {

// QT_TRANSLATE_NOOP only marks a key for extraction and leaves the string as it is; its context
// must match the one entry() passes to translate().
const char* const JpegTable[5] = {
    "jpeg",
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/jpegpreview"),
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/jpegquality"),
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/jpegquality.desc"),
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/estimatedjpegfilesize"),
};

const char* const WebpTable[5] = {
    "webp",
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/webppreview"),
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/webpquality"),
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/webpquality.desc"),
    QT_TRANSLATE_NOOP("ImageOptionStringDefine", "jpegoptions/estimatedwebpfilesize"),
};

} // namespace

ImageOptionStringDefine::ImageOptionStringDefine(QObject* parent) : QObject(parent) {}

ImageOptionStringDefine::ImageOptionStringDefine(const char* const* table, QObject* parent)
    : QObject(parent), m_table(table)
{
}

// The index must be 0 to 4, as it is not checked against the table. Slot 0 comes back untranslated
// because it names the format for the encoder. Without a table the text is empty.
QString ImageOptionStringDefine::entry(int index) const
{
    if (!m_table)
        return QString();
    if (index == 0)
        return QString::fromLatin1(m_table[0]);
    return QCoreApplication::translate("ImageOptionStringDefine", m_table[index]);
}

QString ImageOptionStringDefine::format() const { return entry(0); }
QString ImageOptionStringDefine::previewText() const { return entry(1); }
QString ImageOptionStringDefine::qualityText() const { return entry(2); }
QString ImageOptionStringDefine::descriptionText() const { return entry(3); }
QString ImageOptionStringDefine::estimatedSizeText() const { return entry(4); }

ImageJpegOptionStringDefine::ImageJpegOptionStringDefine(QObject* parent)
    : ImageOptionStringDefine(JpegTable, parent)
{
}

ImageWebpOptionStringDefine::ImageWebpOptionStringDefine(QObject* parent)
    : ImageOptionStringDefine(WebpTable, parent)
{
}
