#pragma once

#include "common/pickers/Lut.h"

#include <QList>
#include <QMetaType>
#include <QVariant>

// Levels of up to four channels (0 master, 1 red, 2 green, 3 blue): per channel an input
// range, a gamma and an output range on the 0..255 scale. Travels in parameter maps as
// {"n", "c": [{"gamma", "inputLow", "inputHigh", "outputLow", "outputHigh"}...]}.
class Level {
public:
    class Channel {
    public:
        Channel();
        Channel(const Channel& other) = default;
        Channel& operator=(const Channel& other) = default;
        virtual ~Channel();

        float gamma() const { return m_gamma; }
        float inputLow() const { return m_inputLow; }
        float midtone() const { return m_midtone; }
        float inputHigh() const { return m_inputHigh; }
        float outputLow() const { return m_outputLow; }
        float outputHigh() const { return m_outputHigh; }

        // Unlimited here; the editor keeps it in 0.1..10.
        void setGamma(float gamma);
        void setInputLow(float x);
        void setInputHigh(float x);
        void setOutputLow(float x);
        void setOutputHigh(float x);
        // Moves the midtone handle and derives the gamma from it (hundredths).
        void setMidtone(float x);

        bool isDefault() const;
        // The midtone is derived, so it takes no part.
        bool operator==(const Channel& other) const;
        bool operator!=(const Channel& other) const { return !(*this == other); }
        // True when that changed anything.
        bool reset();
        void table(unsigned char out[256]) const;

        QVariant toVariant() const;
        // Values from files are held to the setters' ranges with a finite gamma in 0.1..10:
        // the table raises to 1 / gamma, and a stored 0 or NaN must not reach it.
        void fromVariant(const QVariant& value);

    private:
        void deriveMidtone();

        float m_gamma = 1.0f;
        float m_inputLow = 0.0f;
        float m_midtone = 127.5f;
        float m_inputHigh = 255.0f;
        float m_outputLow = 0.0f;
        float m_outputHigh = 255.0f;
    };

    Level();
    Level(const Level& other) = default;
    Level& operator=(const Level& other) = default;
    virtual ~Level();

    Channel* channel(int index);
    const Channel* channel(int index) const;
    int channelCount() const { return m_channels.size(); }
    void setChannelCount(int n);
    bool isDefault() const;
    Lut toLut() const;

    QVariant toVariant() const;
    void fromVariant(const QVariant& value);

    // Registers "Level" with converters to and from its QVariantMap form (project and macro
    // files go through them).
    static int registerMetaType();

private:
    QList<Channel> m_channels;
};

Q_DECLARE_METATYPE(Level)
