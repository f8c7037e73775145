#include "image/psd/QPsdPlugin.h"

#include "image/psd/QPsdHandler.h"

QImageIOPlugin::Capabilities QPsdPlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (format == "psd" || format == "psb")
        return CanRead;
    if (!format.isEmpty() || !device || !device->isOpen())
        return {};
    if (device->isReadable() && QPsdHandler::canRead(device))
        return CanRead;
    return {};
}

QImageIOHandler* QPsdPlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new QPsdHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

// Compiled here, not with the library's other moc output: only this file is built as a static
// plug-in (QT_STATICPLUGIN).
#include "moc_QPsdPlugin.cpp"
