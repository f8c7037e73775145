#include "editor/workers/Level.h"

#include <QVariantMap>

#include <cmath>
#include <mutex>

namespace {

const float MinGamma = 0.1f;
const float MaxGamma = 10.0f;

float clampFloat(float x, float low, float high)
{
    // NaN falls to low: comparisons with it are false.
    if (!(x >= low))
        return low;
    return x > high ? high : x;
}

} // namespace

Level::Channel::Channel() = default;

Level::Channel::~Channel() = default;

void Level::Channel::deriveMidtone()
{
    const float half = (m_inputHigh - m_inputLow) * 0.5f;
    m_midtone = m_inputLow + half + float(std::log10(1.0 / double(m_gamma))) * half;
}

void Level::Channel::setGamma(float gamma)
{
    m_gamma = gamma;
    deriveMidtone();
}

void Level::Channel::setInputLow(float x)
{
    if (x > m_inputHigh)
        x = m_inputHigh;
    if (x < 0.0f)
        x = 0.0f;
    m_inputLow = x;
    deriveMidtone();
}

void Level::Channel::setInputHigh(float x)
{
    if (x > 255.0f)
        x = 255.0f;
    if (x < m_inputLow)
        x = m_inputLow;
    m_inputHigh = x;
    deriveMidtone();
}

void Level::Channel::setOutputLow(float x)
{
    m_outputLow = x > 255.0f ? 255.0f : (x < 0.0f ? 0.0f : x);
}

void Level::Channel::setOutputHigh(float x)
{
    m_outputHigh = x > 255.0f ? 255.0f : (x < 0.0f ? 0.0f : x);
}

void Level::Channel::setMidtone(float x)
{
    if (x > m_inputHigh)
        x = m_inputHigh;
    if (x < m_inputLow)
        x = m_inputLow;
    m_midtone = x;
    const float half = (m_inputHigh - m_inputLow) * 0.5f;
    if (half < 0.5f)
        return;
    const double offset = double((m_midtone - (m_inputLow + half)) / half);
    m_gamma = float(std::floor(100.0 / std::pow(10.0, offset) + 0.5) / 100.0);
}

bool Level::Channel::isDefault() const
{
    return m_gamma == 1.0f && m_inputLow == 0.0f && m_inputHigh == 255.0f && m_outputLow == 0.0f
        && m_outputHigh == 255.0f;
}

bool Level::Channel::operator==(const Channel& other) const
{
    return m_gamma == other.m_gamma && m_inputLow == other.m_inputLow && m_inputHigh == other.m_inputHigh
        && m_outputLow == other.m_outputLow && m_outputHigh == other.m_outputHigh;
}

bool Level::Channel::reset()
{
    if (isDefault())
        return false;
    *this = Channel();
    return true;
}

void Level::Channel::table(unsigned char out[256]) const
{
    const float range = m_inputHigh - m_inputLow;
    for (int i = 0; i < 256; ++i) {
        float t = float(i) - m_inputLow;
        // Equal bounds make a step: the division is skipped, so t is 0 up to the bound.
        if (m_inputHigh != m_inputLow)
            t /= range;
        if (t > 1.0f)
            t = 1.0f;
        if (!(t > 0.0f))
            t = 0.0f;
        if (m_gamma != 0.0f)
            t = float(std::pow(double(t), 1.0 / double(m_gamma)));
        float v;
        if (m_outputHigh >= m_outputLow)
            v = (m_outputHigh - m_outputLow) * t + m_outputLow;
        else
            v = m_outputLow - (m_outputLow - m_outputHigh) * t;
        const float rounded = v + 0.5f;
        out[i] = rounded >= 255.0f ? 255 : (rounded > 0.0f ? uchar(int(rounded)) : 0);
    }
}

QVariant Level::Channel::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("gamma"), m_gamma);
    map.insert(QStringLiteral("inputLow"), m_inputLow);
    map.insert(QStringLiteral("inputHigh"), m_inputHigh);
    map.insert(QStringLiteral("outputLow"), m_outputLow);
    map.insert(QStringLiteral("outputHigh"), m_outputHigh);
    return map;
}

void Level::Channel::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    auto read = [&map](const char* key, float fallback) {
        const QVariant v = map.value(QLatin1String(key));
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && std::isfinite(d) ? float(qBound(-1.0e6, d, 1.0e6)) : fallback;
    };
    const float gamma = read("gamma", 1.0f);
    const float inputLow = read("inputLow", 0.0f);
    const float inputHigh = read("inputHigh", 255.0f);
    *this = Channel();
    m_inputLow = clampFloat(inputLow, 0.0f, 255.0f);
    m_inputHigh = clampFloat(inputHigh, m_inputLow, 255.0f);
    m_outputLow = clampFloat(read("outputLow", 0.0f), 0.0f, 255.0f);
    m_outputHigh = clampFloat(read("outputHigh", 255.0f), 0.0f, 255.0f);
    m_gamma = clampFloat(gamma, MinGamma, MaxGamma);
    deriveMidtone();
}

Level::Level()
{
    setChannelCount(4);
}

Level::~Level() = default;

Level::Channel* Level::channel(int index)
{
    return index < 0 || index >= m_channels.size() ? nullptr : &m_channels[index];
}

const Level::Channel* Level::channel(int index) const
{
    return index < 0 || index >= m_channels.size() ? nullptr : &m_channels.at(index);
}

void Level::setChannelCount(int n)
{
    m_channels.clear();
    for (int i = 0; i < n; ++i)
        m_channels.append(Channel());
}

bool Level::isDefault() const
{
    for (const Channel& c : m_channels) {
        if (!c.isDefault())
            return false;
    }
    return true;
}

Lut Level::toLut() const
{
    if (m_channels.isEmpty())
        return Lut();
    uchar tables[4][256];
    const int count = qMin(4, m_channels.size());
    for (int k = 0; k < count; ++k)
        m_channels.at(k).table(tables[k]);
    if (count == 1)
        return Lut(tables[0], tables[0], tables[0]);
    // Each colour acts first; the master then maps its result. A colour the level lacks stays
    // the identity, without the master.
    for (int k = 1; k < count; ++k)
        mapTable(tables[k], tables[0], tables[k]);
    return Lut(tables[1], count > 2 ? tables[2] : nullptr, count > 3 ? tables[3] : nullptr);
}

QVariant Level::toVariant() const
{
    QVariantList list;
    for (const Channel& c : m_channels)
        list << c.toVariant();
    QVariantMap map;
    map.insert(QStringLiteral("n"), m_channels.size());
    map.insert(QStringLiteral("c"), list);
    return map;
}

void Level::fromVariant(const QVariant& value)
{
    for (Channel& c : m_channels)
        c.reset();
    const QVariantMap map = value.toMap();
    const int n = map.value(QStringLiteral("n")).toInt();
    if (n < 0 || n > 4)
        return;
    setChannelCount(n);
    const QVariantList list = map.value(QStringLiteral("c")).toList();
    if (list.size() != n)
        return;
    for (int k = 0; k < n; ++k)
        m_channels[k].fromVariant(list.at(k));
}

int Level::registerMetaType()
{
    static int id = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        id = qRegisterMetaType<Level>("Level");
        QMetaType::registerConverter<Level, QVariantMap>([](const Level& l) { return l.toVariant().toMap(); });
        QMetaType::registerConverter<QVariantMap, Level>([](const QVariantMap& map) {
            Level l;
            l.fromVariant(map);
            return l;
        });
    });
    return id;
}
