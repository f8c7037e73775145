#pragma once

#include <QString>
#include <QVector>

// One IES photometric file (IESNA LM-63): the header numbers as the file gives them and the
// candela table, plane by plane (horizontal index h, vertical index v at h * vertical count + v),
// already multiplied by the candela multiplier.
struct IesPhotometricData {
    float lampCount = 0;
    float lumensPerLamp = 0;
    float candelaMultiplier = 0;
    int photometricType = 0;
    int unitsType = 0;
    int horizontalAngleCount = 0;
    int verticalAngleCount = 0;
    float width = 0;
    float length = 0;
    float height = 0;
    float ballastFactor = 0;
    float futureUse = 0;
    float inputWatts = 0;
    QString error = QStringLiteral("No data loaded");
    QString version;
    QVector<float> horizontalAngles;
    QVector<float> verticalAngles;
    QVector<float> candelaValues;
};

// The most candela values one file may give (16 MB of table): a short file can name angle
// counts whose product would otherwise be allocated even though no value follows.
constexpr qint64 MaxIesCandelaValues = qint64(1) << 22;

// Reads the file's bytes (no character decoding). False with the message in data->error when
// the file is refused; the rest of data is then not to be used.
bool parseIesData(const char* bytes, qint64 length, IesPhotometricData* data);
