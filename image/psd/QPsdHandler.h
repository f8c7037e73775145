#pragma once

#include <QImageIOHandler>

// Reads the merged picture at the end of a PSD or PSB file; layers, masks and resources are
// skipped and nothing is written.
class QPsdHandler : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    static bool canRead(QIODevice* device);
};
