#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Clicks the named button of the next message box that opens; answered, when given, counts the
// boxes answered.
inline void answerNextBox(const QString& buttonName, int* answered = nullptr)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, buttonName, answered]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* button = box->findChild<QAbstractButton*>(buttonName)) {
            if (answered)
                ++*answered;
            timer->stop();
            timer->deleteLater();
            button->click();
        }
    });
    timer->start();
}
