#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The save settings a page hands to its workers by copy: where files go, how they are named
// and how they are written. Each value is kept as one setting, under the page's prefix
// followed by the class's suffix ("Batch/Save" + ".SaveName").
class SaveConfig {
public:
    virtual ~SaveConfig();

    void setPrefix(const QString& prefix) { m_prefix = prefix; }
    QString key() const { return m_prefix.isEmpty() ? QString() : m_prefix + m_suffix; }

    // Reads the setting and applies it; an absent one gives every field its fallback.
    void load();
    // Stores the value, its entries in the order keyOrder gives.
    void save() const;

    virtual QVariantMap toMap() const = 0;
    virtual void fromMap(const QVariantMap& map) = 0;

protected:
    explicit SaveConfig(const QString& suffix) : m_suffix(suffix) {}
    SaveConfig(const SaveConfig&) = default;
    SaveConfig& operator=(const SaveConfig&) = default;
    // The order in which the entries are written; others follow.
    virtual QStringList keyOrder() const { return QStringList(); }

private:
    QString m_prefix;
    QString m_suffix;
};

// The output folder: the source's folder, a sub-folder of it, or a chosen folder.
class SaveLocationConfig : public SaveConfig {
public:
    SaveLocationConfig();

    QVariantMap toMap() const override;
    void fromMap(const QVariantMap& map) override;

    void setOriginalAllowed(bool allowed);
    // The output folder for a source folder; empty when the stored sub-folder could leave it
    // (a separator, "..", NUL).
    QString folder(const QString& sourceFolder) const;

    int type = 0; // 0 the source folder, 1 a sub-folder of it, 2 customFolder
    QString subfolder = QStringLiteral("output");
    QString customFolder;
    bool originalAllowed = true;
    QString defaultSubfolder = QStringLiteral("output");

protected:
    QStringList keyOrder() const override;
};

// The rule that turns a source file name into the output name: a basic rule (keep, prefix,
// suffix, replace) or a pattern of name (N), date (D), time (T) and serial number (S).
class SaveNameConfig : public SaveConfig {
public:
    SaveNameConfig();

    QVariantMap toMap() const override;
    void fromMap(const QVariantMap& map) override;

    void setOriginalAllowed(bool allowed);
    // The output file name (no folder) for a bare source name; format empty keeps the
    // extension; times in seconds since 1970 UTC, 0 or less for none. Empty when a stored part
    // would put a separator, "..", or NUL into the name.
    QString fileName(const QString& sourceName, const QString& format, qint64 fileTime,
                     qint64 takenTime) const;
    void nextSerial();
    bool changesName() const;

    int mode = 0; // 0 basic, 1 advanced
    int basicType = 0; // 0 keep, 1 prefix, 2 suffix, 3 replace
    QString basicPrefix;
    QString basicSuffix;
    QString basicReplaceFrom;
    QString basicReplaceTo;
    QString prefix;
    QString nameFormat = QStringLiteral("N");
    QString suffix;
    QString separator = QStringLiteral("-");
    int dateType = 1; // 0 now, 1 the file's time, 2 the time taken
    QString dateFormat = QStringLiteral("YYYYMMDD");
    QString timeFormat = QStringLiteral("HHMMSS");
    int serialNumber = 1;
    int serialCounter = 1;
    int serialDigit = 2;
    bool originalAllowed = true;
    QString defaultPrefix;
    QString defaultSuffix;

protected:
    QStringList keyOrder() const override;
};

// Output format and its options.
class SaveOptionConfig : public SaveConfig {
public:
    SaveOptionConfig();

    // Also stores the two qualities program-wide (setSaveQuality).
    QVariantMap toMap() const override;
    void fromMap(const QVariantMap& map) override;

    int jpegQuality = 95;
    int webpQuality = 70;
    bool backup = true;
    bool keepExif = true;
    bool keepFileTime = false;
    bool dpiEnabled = false;
    int dpi = 72;
    QString format; // empty: the source's own format

protected:
    QStringList keyOrder() const override;
};

// The quality of "jpeg" (System/Image/jpegQuality, 95) or "webp" (System/Image/webpQuality,
// 70), shared by every dialog; -1 for other formats.
int saveQuality(const QString& format);
void setSaveQuality(const QString& format, int quality);

// The program's folder in the Pictures folder, and the same for display.
QString userPicturesPath();
QString userPicturesDisplayPath();

// A new file in the target's folder to write into before it replaces the target; created
// empty so no one else takes the name, with the mode the target keeps or gets. Empty when none
// can be made.
QString tempSavePath(const QString& targetPath);
