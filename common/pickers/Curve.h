#pragma once

#include "common/pickers/Lut.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The straight line 0 -> 0, 255 -> 255; a new channel shares it.
const QMap<int, int>& defaultChannelPoints();

// Tone curves, by convention four channels: 0 master, 1 red, 2 green, 3 blue. Read from and
// written to curve presets (".acv", big-endian words), held in a text form for documents, and
// turned into lookup tables through natural cubic splines.
class Curve {
public:
    class Channel {
    public:
        Channel();
        Channel(const Channel& other);
        Channel& operator=(const Channel& other);
        virtual ~Channel();

        void assign(const Channel& other);
        bool isDefault() const;
        // True when that changed anything.
        bool reset();
        bool operator==(const Channel& other) const { return points == other.points; }
        bool operator!=(const Channel& other) const { return !(*this == other); }
        // The range a dragged point at input may move in without passing its neighbours; false,
        // with min = max = input, when no point has that input.
        bool movableRange(int input, int* min, int* max) const;
        // Points from "in,out,in,out..."; malformed texts give the default points.
        void fromVariant(const QVariant& value);
        QString toText() const;

        // Input to output, both 0..255; the curve editor edits it directly.
        QMap<int, int> points;
    };

    Curve();
    Curve(const Curve& other);
    Curve& operator=(const Curve& other);
    virtual ~Curve();

    void setChannelCount(int count);
    int channelCount() const { return channels.size(); }
    Channel* channel(int index);
    const Channel* channel(int index) const;
    void reset();
    bool isDefault() const;

    bool loadAcv(const QByteArray& bytes);
    // Reads a regular file of at most maxFileSize bytes; anything else resets the channels.
    bool loadFile(const QString& path);
    QByteArray toAcv() const;
    bool saveFile(const QString& path, QString* error = nullptr) const;

    QVariant toVariant() const;
    void fromVariant(const QVariant& value);

    // Strength 0 gives the identity, 1 the full curve; each colour table is the master table
    // applied after the colour's own.
    Lut toLut(double strength) const;

    // Registers "Curve" with converters to and from its text form's QVariantMap.
    static int registerMetaType();

    // Presets are a few hundred bytes; a bigger file is not a preset.
    static const qint64 maxFileSize = 64 * 1024;

    QList<Channel> channels;
};

Q_DECLARE_METATYPE(Curve)
