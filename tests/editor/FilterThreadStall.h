#pragma once

// Holds the filter thread while it lives: every render queued behind it waits, as a renderer
// that never answers. The thread is let go and its run collected when it goes.
#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"

#include <QImage>
#include <QSemaphore>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

class FilterThreadStall {
public:
    FilterThreadStall()
    {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(0);
        m_processor.process(&m_worker, one, ActionProperty(), 0, 0, 100);
        m_worker.entered.acquire();
    }
    // The layer's objects rendered for a save while the thread is held: each wait gives up after
    // 200 ms, with its warning, and the last rendered picture stands in.
    static QImage renderObjects(EditorObjectControlItem& layer)
    {
        const int limit = EditorObjectItem::renderWaitLimit();
        EditorObjectItem::setRenderWaitLimit(200);
        QImage out;
        {
            FilterThreadStall stall;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no picture rendered within 200 ms"));
            out = layer.renderObjects(nullptr, -1, nullptr, true, 1, 1, {});
        }
        EditorObjectItem::setRenderWaitLimit(limit);
        return out;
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
