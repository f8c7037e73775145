#pragma once

#include "tools/batch/BatchProcessor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace BatchTest {

// A picture whose quadrants differ, so a turn or a flip shows in its pixels.
inline QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, QColor(220, 30, 30));
    p.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(30, 200, 40));
    p.fillRect(0, height / 2, width / 2, height - height / 2, QColor(30, 40, 210));
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(240, 240, 240));
    return image;
}

inline QString writeImage(const QString& path, int width, int height, const char* format = nullptr)
{
    pattern(width, height).save(path, format, 95);
    return path;
}

// Answers every overwrite question the run asks with the next answer of the list (button object
// names "overwrite", "overwriteall", "skip", "skipall"); counts the questions.
class QuestionAnswerer : public QObject {
public:
    explicit QuestionAnswerer(const QStringList& answers) : m_answers(answers)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            const QString answer = m_answers.isEmpty() ? QStringLiteral("skipall") : m_answers.takeFirst();
            ++questions;
            texts << box->text();
            if (auto* b = box->findChild<QPushButton*>(answer))
                b->click();
        });
        m_timer.start(20);
    }
    int questions = 0;
    QStringList texts;

private:
    QStringList m_answers;
    QTimer m_timer;
};

// Runs the processor to the end of its run (or restore) and reports whether it got there.
inline bool waitForState(BatchProcessor* processor, int state, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (processor->state() != state && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return processor->state() == state;
}

inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace BatchTest
