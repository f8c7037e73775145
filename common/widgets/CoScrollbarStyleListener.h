#pragma once

#include <QObject>

// Application-wide answer to "are scroll bars drawn over the content?". Desktop styles on
// Linux reserve room for their bars, so the flag stays false.
class CoScrollbarStyleListener : public QObject {
    Q_OBJECT
public:
    static CoScrollbarStyleListener* instance();

    bool isOverlayStyle() const { return m_overlay; }

signals:
    // Nothing emits it on Linux; scroll areas may connect to it all the same.
    void scrollbarStyleChanged(bool transient);

private:
    explicit CoScrollbarStyleListener(QObject* parent);

    bool m_overlay = false;
};
