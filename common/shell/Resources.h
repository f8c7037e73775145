#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The resource bundle ("resources/resource.rsc" beside the program) and resource lookup.
bool registerResourceBundle(const QString& filePath);

void initExternalResourcePath();
void resourcePathSetting(bool* enabled, QString* path);
void setResourcePathSetting(bool enabled, const QString& path);
void setExternalResourcePath(const QString& folder);
QString externalResourcePath();

// The path under which a resource (":/res/..." or "qrc://...") is to be opened now.
QString toResourceUrl(const QString& path);
QString resolveHiDpiImagePath(const QString& path);
QString hiDpiImagePathIfExists(const QString& path);
bool hiDpiImagesEnabled();
void setHiDpiImagesEnabled(bool on);

using IniSection = QPair<QString, QMap<QString, QString>>;
// The sections of an ".ini" file of at most MaxIniFileBytes; none for any other path (a folder,
// a FIFO, a device, a larger file), which is never read.
constexpr qint64 MaxIniFileBytes = 4 * 1024 * 1024;
int readIniFile(const QString& path, QList<IniSection>* sections);

QString iccProfileFolder();
void setIccProfileFolder(const QString& folder);

// The pass phrase the bundle is deciphered with ("System/ResourcePassPhrase").
QString resourcePassPhrase();

// The device pixel ratio used for "@2x" lookups. Measured on first use; a value set here
// replaces the measurement (0 measures again on the next lookup).
double cachedDevicePixelRatio();
void setCachedDevicePixelRatio(double ratio);
