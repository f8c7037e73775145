#pragma once

// A small brightness page on the "Lut" kernel, inside a real editor area whose host page lends
// its busy overlay; the runs go through the real filter controller.

#include "editor/area/EditorArea.h"
#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"
#include "common/pickers/Lut.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/core/HistoryManager.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/pages/EditorPropertyFactory.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QSpinBox>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

class HostPage : public CommWidget {
    Q_OBJECT
public:
    explicit HostPage(QWidget* parent = nullptr)
        : CommWidget(parent)
    {
        waiting = new CoWaitingWidget(this);
        setWaitingWidget(waiting);
        resize(1000, 700);
    }
    CoWaitingWidget* waiting = nullptr;

protected:
    void processMimeData(const QMimeData&, QString) override {}
};

// Raises every level by "amount" through the "Lut" kernel. While `hold` is set a run waits
// (bounded) for it to clear, so a test can act while the run is in flight.
class BrightnessWorker : public FilterWorker {
public:
    std::atomic<bool> hold{false};
    std::atomic<int> runs{0};
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    // What the run saw behind its "_maskSourcePtr" once it was let go.
    std::atomic<bool> pairSeen{false};
    QSize pairSize;
    quint32 pairPixel = 0;
    QMutex pairMutex;
    QList<QSize> pairSizes;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        ++runs;
        const int now = ++running;
        int seen = maxRunning;
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        QElapsedTimer timer;
        timer.start();
        while (hold && timer.elapsed() < 10000) {
            if (isCanceled()) {
                --running;
                return QImage();
            }
            QThread::msleep(1);
        }
        if (const auto* pair = static_cast<const QImage*>(qvariant_cast<void*>(parameters.value("_maskSourcePtr")))) {
            QMutexLocker lock(&pairMutex);
            pairSize = pair->size();
            pairPixel = pair->isNull() ? 0 : pair->pixel(0, 0);
            pairSizes.append(pairSize);
            pairSeen = true;
        }
        Lut lut;
        const int amount = parameters.value("amount").toInt();
        for (int i = 0; i < 256; ++i)
            lut.red[i] = lut.green[i] = lut.blue[i] = uchar(qBound(0, i + amount, 255));
        const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
        result.fill(0);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Lut");
        request.setImages(source, result);
        runKernelRows(&request, {{"lutRgb", QVariant::fromValue(static_cast<void*>(&lut))}}, false, from, to);
        --running;
        if (isCanceled())
            return QImage();
        return result;
    }
};

class BrightnessPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    enum Buttons { Apply = 1, Cancel = 2, Compare = 4, Reset = 8, Presets = 16 };

    explicit BrightnessPage(EditorArea* area, int buttons = Apply | Cancel | Compare | Reset | Presets,
                            int compareMode = 1)
        : EditorPropertyWidget(area)
    {
        setActionName(QStringLiteral("Brightness"));
        amount = new QSpinBox(contentFrame());
        amount->setRange(-255, 255);
        contentLayout()->addWidget(amount);
        connect(amount, qOverload<int>(&QSpinBox::valueChanged), this, [this]() { requestPreview(); });
        if (buttons & Compare)
            addCompareButton(compareMode);
        if (buttons & Presets)
            addPresetsButton();
        if (buttons & Reset)
            addResetButton();
        if (buttons & Cancel)
            addCancelButton();
        if (buttons & Apply) {
            addApplyButton();
            connect(applyButton(), &QAbstractButton::clicked, this, [this]() {
                ++applyClicks;
                apply(result);
            });
        }
        setTitle(QStringLiteral("Brightness"), QStringLiteral("editor_brightness"));
    }

    ~BrightnessPage() override
    {
        worker.hold = false;
        stopRuns();
    }

    void activate() override
    {
        EditorPropertyWidget::activate();
        preparePreviewSource(scaled, minimum);
    }

    void deactivate() override
    {
        result = QImage();
        EditorPropertyWidget::deactivate();
    }

    ActionProperty buildActionProperty(bool final) override
    {
        ActionProperty property(QStringLiteral("Brightness"), {{"amount", amount->value()}});
        property.setText(QStringLiteral("Brightness %1").arg(amount->value()));
        if (final)
            ++finalBuilds;
        return property;
    }

    void refreshPreview() override
    {
        ++refreshes;
        processImage(sourceImage(), buildActionProperty(false));
    }

    void loadActionProperty() override
    {
        ++loads;
        blockChildSignals(this, true);
        amount->setValue(actionProperty().valueOr("amount", 0).toInt());
        blockChildSignals(this, false);
        if (firstPreview)
            processImage(sourceImage(), buildActionProperty(false));
    }

    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override
    {
        ++starts;
        lastSubmitted = property;
        lastSubmittedSize = source.size();
        processor()->process(&worker, source, property, cancelable ? 1 : 0, 0, 100);
    }

    void processFinished(const QImage& image, const ActionProperty& property, int filterResult) override
    {
        ++finishes;
        lastStatus = filterResult;
        if (filterResult == 0) {
            result = image;
            setPreviewImage(image);
        }
        lastFinished = property;
        if (isProcessing())
            finishTask();
    }

    BrightnessWorker worker;
    QSpinBox* amount = nullptr;
    bool scaled = false;
    bool firstPreview = true;
    QSize minimum;
    QImage result;
    ActionProperty lastSubmitted;
    ActionProperty lastFinished;
    QSize lastSubmittedSize;
    int lastStatus = -1;
    int refreshes = 0;
    int loads = 0;
    int starts = 0;
    int finishes = 0;
    int finalBuilds = 0;
    int applyClicks = 0;
};

// An editor with a photo open and the brightness page in it.
struct PageEditor {
    HostPage host;
    EditorArea* area = nullptr;

    explicit PageEditor(const QImage& photo)
    {
        area = new EditorArea(&host, &host);
        area->resize(900, 600);
        area->setImage(photo, 0);
        area->historyManager()->reset(nullptr, photo, area->stateMap());
    }
};

// The factory's page for the action over the editor's area, given the stored action to open
// with, shown with the editor and active; null when the factory makes none of that type.
template <class Page>
std::unique_ptr<Page> openShownPage(PageEditor& editor, const QString& action,
                                    const ActionProperty& stored = ActionProperty())
{
    std::unique_ptr<Page> page(qobject_cast<Page*>(EditorPropertyFactory::create(action, editor.area, editor.area)));
    if (page) {
        page->setDefinedProperty(stored);
        editor.host.show();
        page->show();
        page->activate();
    }
    return page;
}

// Whether every run the page started has come back (within 30 s).
inline bool pageSettled(EditorPropertyWidget* page)
{
    return QTest::qWaitFor([&] { return page->runsInFlight() == 0; }, 30000);
}

// The action of the i-th request a spy on the page's processor caught.
inline ActionProperty sentAt(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(3).value<ActionProperty>();
}

// What a macro step of the action gives: the action table's worker of that name; null when the
// table has none.
inline QImage replayThroughMacroTable(const QString& action, const QImage& photo, const QVariantMap& parameters)
{
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(action);
    if (!worker)
        return QImage();
    FilterWorkerController controller(2);
    worker->setController(&controller);
    const QImage result = worker->process(photo, parameters, 0, 100);
    worker->setController(nullptr);
    return result;
}

// The same for a recorded action, in the pages' premultiplied format.
inline QImage replayThroughMacroTable(const ActionProperty& recorded, const QImage& photo)
{
    return replayThroughMacroTable(recorded.name(), photo, recorded.parameters())
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

inline QImage filledPhoto(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The viewport point that shows image pixel (x, y).
inline QPoint viewPointOf(EditorArea* area, double x, double y)
{
    EditorImageItem* item = area->imageItem();
    const QPointF scene = item->mapToScene(item->imageRect().topLeft() + QPointF(x + 0.5, y + 0.5));
    return area->view()->mapFromScene(scene);
}
