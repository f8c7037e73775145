// Batch settings files (".dmxbat"): the container read, its "dmxbat.json" checked and applied
// to the batch page's panel, then written back and read again, as loading a chosen file does.
#include "ProjectInput.h"

#include "tools/batch/BatchControlFrame.h"
#include "tools/batch/BatchWidget.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    Fuzz::init();
    static BatchWidget* page = new BatchWidget;
    const QByteArray bytes = Fuzz::bytes(data, size);
    ProjectReader reader;
    Fuzz::readProject(reader, bytes, QStringLiteral("settings.dmxbat"));
    if (!Fuzz::picturesFit(reader))
        return 0;
    QByteArray entry;
    QVariantMap map;
    if (!reader.readData(QStringLiteral("dmxbat.json"), entry) || !QJsonDocument::fromJson(entry).isObject()
        || !reader.readJson(QStringLiteral("dmxbat.json"), map) || !isBatchSettingsMap(map))
        return 0;
    BatchControlFrame* panel = page->controlFrame();
    panel->readBatchSettings(map);
    const QVariantMap written = panel->writeBatchSettings();
    panel->readBatchSettings(written);
    // What the panel writes it reads back unchanged (objects and decoration are their owners').
    const QVariantMap again = panel->writeBatchSettings();
    for (const char* key : {"version", "crop", "resize", "color", "filter", "curve", "film", "light"}) {
        if (again.value(QLatin1String(key)) != written.value(QLatin1String(key)))
            abort();
    }
    QRect crop = panel->cropRect(QRect(0, 0, 64, 48));
    if (crop.isEmpty())
        abort();
    QVariantMap parameters;
    const QSize target = panel->resizeTarget(crop.size(), parameters);
    if (target.width() < 1 || target.height() < 1 || target.width() > 32767 || target.height() > 32767)
        abort();
    (void)panel->filterList(0);
    (void)panel->filterList(1);
    return 0;
}
