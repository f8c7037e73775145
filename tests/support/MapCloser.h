#pragma once

#include "UrlCatcher.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

// Answers the first visible map dialog from inside the event loop that runs it, and catches
// any address handed to the browser. With the web button, result 1 goes through the dialog's
// own button, so the address it hands out can be checked.
class MapCloser : public QObject {
    Q_OBJECT
public:
    explicit MapCloser(int result, bool useWebButton = false);

    int seen = 0;
    QWidget* parent = nullptr;
    QPointer<QDialog> dialog;
    bool viaWebButton = false;
    UrlCatcher browser;

private slots:
    void poll();

private:
    int m_result;
    bool m_useWebButton;
    QTimer m_timer;
};
