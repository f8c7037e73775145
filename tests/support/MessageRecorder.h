#pragma once

#include <QString>
#include <QStringList>

// While it lives, keeps every message Qt or the program prints (from any thread) and still
// hands each on to the previous handler, so a test can fail on a warning it names.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QStringList messages() const;
    // The messages that contain text.
    QStringList matching(const QString& text) const;
};
