#pragma once

#include <QObject>
#include <QString>

// The five texts of one lossy output format: the format name handed to the encoder and four
// translation keys (preview, quality, description, estimated size).
class ImageOptionStringDefine : public QObject {
    Q_OBJECT
public:
    explicit ImageOptionStringDefine(QObject* parent = nullptr);

    QString format() const;
    QString previewText() const;
    QString qualityText() const;
    QString descriptionText() const;
    QString estimatedSizeText() const;

protected:
    ImageOptionStringDefine(const char* const* table, QObject* parent);

private:
    QString entry(int index) const;

    const char* const* m_table = nullptr;
};

class ImageJpegOptionStringDefine : public ImageOptionStringDefine {
    Q_OBJECT
public:
    explicit ImageJpegOptionStringDefine(QObject* parent = nullptr);
};

class ImageWebpOptionStringDefine : public ImageOptionStringDefine {
    Q_OBJECT
public:
    explicit ImageWebpOptionStringDefine(QObject* parent = nullptr);
};
