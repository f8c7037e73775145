#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstring>

namespace TestSupport {

// A device that can only be read forward, as a pipe or a socket hands data over: nothing can
// walk it or seek in it before the decode. Open for reading once made.
class ForwardDevice : public QIODevice {
public:
    explicit ForwardDevice(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 most) override
    {
        const qint64 n = qMin(most, qint64(m_data.size()) - m_at);
        std::memcpy(out, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_at = 0;
};

} // namespace TestSupport
