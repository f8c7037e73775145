#pragma once

#include "common/pickers/CoReference.h"

#include <QImage>
#include <QString>

class QWidget;

// The key of a shared image: the path of an image file. The decoded images live in one
// process-wide cache, filled through the program's one picture reader.
struct CoImageStringKey {
    using FileOpener = QString (*)(QWidget* parent);

    QString key;
    void (*releaseHook)(CoImageStringKey* key) = nullptr;

    static void setFileOpener(FileOpener opener);
    // The installed opener's path; empty when cancelled or when none is installed.
    static QString openFile(QWidget* parent);

    // For tests and diagnostics: whether the key is cached, and the id it holds (-1 when none).
    static bool isCached(const QString& key);
    static int idOf(const QString& key);
};

// The release hook of every CoImageStringKey: drops the key's image and id.
void releaseImageKey(CoImageStringKey* key);

template <>
CoReferenceManager<CoImageStringKey>* CoReferenceManager<CoImageStringKey>::instance();
template <>
CoReference<CoImageStringKey>::CoReference(const QString& key);
template <>
QImage CoReference<CoImageStringKey>::image() const;

using CoImageReference = CoReference<CoImageStringKey>;

Q_DECLARE_METATYPE(CoReference<CoImageStringKey>)

// Registers the handle type under the name "CoReference<CoImageStringKey>".
void registerImageReferenceMetaType();
