#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace CoGradientPolyEngine {

// Writes gradients as a ".grd" file (Photoshop gradient format, version 5).
class GrdWriter : public QObject {
    Q_OBJECT
public:
    explicit GrdWriter(const QString& path, QObject* parent = nullptr);
    ~GrdWriter() override;

    // params["save"]: a QList<GradientItem>; each item's name, colour and opacity stops are
    // written. The file is replaced through FS::AtomicFile: false leaves any old file as it
    // was, and error says why a write or sync failed.
    bool save(const QVariantMap& params, QString* error = nullptr);

private:
    QString m_path;
};

} // namespace CoGradientPolyEngine
