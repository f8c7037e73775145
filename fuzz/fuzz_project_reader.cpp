// The project reader: a container's document entry read as typed JSON, its pictures and
// metadata decoded, as opening a project in the editor does.
#include "ProjectInput.h"
#include "VariantWalk.h"

#include "image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > Fuzz::MaxProjectInput)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    ProjectReader reader;
    Fuzz::readProject(reader, bytes, QStringLiteral("document.dmxprj"));
    if (!Fuzz::picturesFit(reader))
        return 0;
    QVariantMap project;
    if (reader.readJson(QStringLiteral("dmxproject.json"), project)) {
        Fuzz::walk(project);
        for (const QString& name : project.value(QStringLiteral("imageList")).toStringList()) {
            QImage image;
            reader.readImage(name, image);
        }
    }
    QByteArray meta;
    if (reader.readData(QStringLiteral("meta.jpg"), meta) && !meta.isEmpty()) {
        IMG::Image metaImage;
        metaImage.loadFromData(meta, 0, 0);
    }
    return 0;
}
