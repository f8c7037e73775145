#pragma once

// Holds the filter thread while it lives: every render queued behind it waits, as a renderer
// that never answers. The thread is let go and its run collected when it goes.
#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>

class FilterThreadStall {
public:
    FilterThreadStall()
    {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(0);
        m_processor.process(&m_worker, one, ActionProperty(), 0, 0, 100);
        m_worker.entered.acquire();
    }
    ~FilterThreadStall()
    {
        m_worker.leave.release();
        if (m_finished.isEmpty())
            m_finished.wait(10000);
    }

private:
    class Worker : public FilterWorker {
    public:
        QSemaphore entered;
        QSemaphore leave;
        QImage process(const QImage& image, const QVariantMap&, int, int) override
        {
            entered.release();
            leave.acquire();
            return image;
        }
    };
    Worker m_worker;
    FilterProcessor m_processor;
    QSignalSpy m_finished{&m_processor, &FilterProcessor::processFinished};
};
