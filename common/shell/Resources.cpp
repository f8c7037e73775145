#include "common/shell/Resources.h"

#include "common/shell/AppLog.h"
#include "common/shell/BundleCipher.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Themes.h"
#include "common/fs/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QResource>
#include <QTextStream>
#include <QVariantMap>

#include <atomic>
#include <list>

namespace {

struct BundleRegistration {
    QString path;
    // The deciphered bundle, which Qt reads in place.
    QByteArray data;
};

// Never emptied: the resource tree points into these buffers for the life of the process.
// A std::list keeps each buffer's address fixed as entries are added.
std::list<BundleRegistration>& bundleRegistrations()
{
    static std::list<BundleRegistration> list;
    return list;
}

// Empty means that resources come from Qt's resource tree.
QString g_externalResourcePath;
std::atomic<bool> g_hiDpiImagesEnabled{true};
// 0.0 stands for "not measured yet"; see cachedDevicePixelRatio.
std::atomic<double> g_devicePixelRatio{0.0};
QString g_iccProfileFolder;

const QString kLogSource = QStringLiteral("Resources");

// A bundle is held in memory for the life of the process.
constexpr qint64 MaxBundleBytes = qint64(512) * 1024 * 1024;

} // namespace

QString resourcePassPhrase()
{
    return CoConfigStore::stringValue(QStringLiteral("System/ResourcePassPhrase"),
                                      BundleCipher::defaultPassPhrase());
}

bool registerResourceBundle(const QString& filePath)
{
    // An ".rcc" file is handed to Qt by name, while an ".rsc" file is read and deciphered here and
    // registered from memory. The suffix test is case-sensitive, and any other name is refused.
    if (filePath.endsWith(QLatin1String(".rcc"))) {
        const bool ok = RegularFile::check(filePath, MaxBundleBytes) && QResource::registerResource(filePath);
        if (!ok)
            appendLog(kLogSource, QStringLiteral("cannot register %1").arg(filePath));
        return ok;
    }
    if (!filePath.endsWith(QLatin1String(".rsc"))) {
        appendLog(kLogSource, QStringLiteral("not a resource bundle: %1").arg(filePath));
        return false;
    }
    RegularFile::Refusal why = RegularFile::Refusal::None;
    const QByteArray content = RegularFile::read(filePath, MaxBundleBytes, false, &why);
    if (content.isNull()) {
        appendLog(kLogSource, QStringLiteral("cannot open resource bundle %1: %2")
                                  .arg(filePath, RegularFile::refusalText(why)));
        return false;
    }

    QByteArray body;
    QString error;
    if (!BundleCipher::decipher(content, resourcePassPhrase(), &body, &error)) {
        appendLog(kLogSource, QStringLiteral("resource bundle %1 refused: %2").arg(filePath, error));
        return false;
    }
    auto& list = bundleRegistrations();
    // Stored before registering, because registerResource does not copy the data: it must get the
    // address of the buffer that stays in the list, not that of the local body.
    list.push_back({filePath, body});
    const bool ok = QResource::registerResource(
        reinterpret_cast<const uchar*>(list.back().data.constData()));
    if (!ok)
        appendLog(kLogSource, QStringLiteral("resource bundle %1 is not a resource image").arg(filePath));
    return ok;
}

void resourcePathSetting(bool* enabled, QString* path)
{
    // Either output pointer may be null. A missing setting reads as disabled with an empty path.
    const QVariantMap map = CoConfigStore::mapValue(QStringLiteral("System/ResourcePath"));
    if (enabled)
        *enabled = map.value(QStringLiteral("enabled"), false).toBool();
    if (path)
        *path = map.value(QStringLiteral("path"), QString()).toString();
}

void setResourcePathSetting(bool enabled, const QString& path)
{
    // Only the stored setting is written here; the folder in use changes through
    // initExternalResourcePath or setExternalResourcePath.
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), enabled);
    map.insert(QStringLiteral("path"), path);
    CoConfigStore::setMapValue(QStringLiteral("System/ResourcePath"), map);
}

void initExternalResourcePath()
{
    bool enabled = false;
    QString path;
    resourcePathSetting(&enabled, &path);
    g_externalResourcePath = enabled ? QDir::fromNativeSeparators(path) : QString();
    // The theme list cache is cleared whenever the folder is set, so no list made for the former
    // folder is kept.
    clearThemeListCache();
}

void setExternalResourcePath(const QString& folder)
{
    g_externalResourcePath = QDir::fromNativeSeparators(folder);
    clearThemeListCache();
}

QString externalResourcePath()
{
    return g_externalResourcePath;
}

QString toResourceUrl(const QString& path)
{
    QString resolved;
    QString prefix;
    if (path.startsWith(QLatin1Char(':'))) {
        resolved = g_externalResourcePath.isEmpty() ? path : g_externalResourcePath + path.mid(1);
    } else if (path.startsWith(QLatin1String("qrc://"))) {
        const QString rest = path.mid(6);
        if (!g_externalResourcePath.isEmpty()) {
            resolved = g_externalResourcePath + rest;
            prefix = QStringLiteral("file://");
        } else {
            resolved = QLatin1Char(':') + rest;
            prefix = QStringLiteral("qrc://");
        }
    } else {
        resolved = path;
    }
    const QString variant = resolveHiDpiImagePath(resolved);
    // The lookup needs a path QFile understands, either a plain one or ":/...", so the URL prefix
    // is put back only afterwards.
    if (!variant.isEmpty() && QFile::exists(variant))
        resolved = variant;
    if (prefix.isEmpty())
        return resolved;
    if (resolved.startsWith(QLatin1Char(':')))
        return prefix + resolved.mid(1);
    return prefix + resolved;
}

double cachedDevicePixelRatio()
{
    double ratio = g_devicePixelRatio.load();
    if (ratio == 0.0) {
        // Without an application object there is nothing to measure. The fallback of 1.0 is not
        // stored, so a later call can still take the real ratio.
        if (!qGuiApp)
            return 1.0;
        ratio = qMax<qreal>(1.0, qGuiApp->devicePixelRatio());
        g_devicePixelRatio.store(ratio);
    }
    return ratio;
}

void setCachedDevicePixelRatio(double ratio)
{
    // Zero or less asks for a new measurement, and values between 0 and 1 are raised to 1: 0.5 is
    // stored as 1.0.
    g_devicePixelRatio.store(ratio <= 0.0 ? 0.0 : qMax(1.0, ratio));
}

QString resolveHiDpiImagePath(const QString& path)
{
    if (!path.endsWith(QLatin1String(".png")) && !path.endsWith(QLatin1String(".gif")))
        return QString();
    // Ratios below 2, such as 1.5, keep the plain picture. An empty result means that there is no
    // variant to try.
    if (cachedDevicePixelRatio() < 2.0 || !hiDpiImagesEnabled())
        return QString();
    QString variant = path;
    variant.insert(variant.size() - 4, QLatin1String("@2x"));
    return variant;
}

QString hiDpiImagePathIfExists(const QString& path)
{
    const QString variant = resolveHiDpiImagePath(path);
    if (!variant.isEmpty() && QFile::exists(variant))
        return variant;
    return path;
}

bool hiDpiImagesEnabled()
{
    return g_hiDpiImagesEnabled.load();
}

void setHiDpiImagesEnabled(bool on)
{
    g_hiDpiImagesEnabled.store(on);
}

int readIniFile(const QString& path, QList<IniSection>* sections)
{
    if (!sections)
        return 0;
    // Emptied before reading, so a failed read leaves no sections from an earlier call.
    sections->clear();
    const QByteArray bytes = RegularFile::read(toResourceUrl(path), MaxIniFileBytes, false);
    if (bytes.isEmpty())
        return 0;
    QTextStream in(bytes);
    in.setCodec("UTF-8");
    QString name;
    QMap<QString, QString> keys;
    // Sections without a name or without keys are dropped. A section name that occurs twice gives
    // two entries, not a merged one.
    auto finishSection = [&] {
        if (!name.isEmpty() && !keys.isEmpty())
            sections->append({name, keys});
    };
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            finishSection();
            const int close = line.indexOf(QLatin1Char(']'));
            name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            keys.clear();
            continue;
        }
        if (name.isEmpty())
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // A key repeated within a section keeps its last value.
        keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    // No header follows the last section, so it has to be added here.
    finishSection();
    return sections->size();
}

QString iccProfileFolder()
{
    return g_iccProfileFolder;
}

void setIccProfileFolder(const QString& folder)
{
    g_iccProfileFolder = folder;
}
