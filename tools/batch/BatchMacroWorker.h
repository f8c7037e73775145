#pragma once

#include "tools/batch/BatchWorker.h"

#include <QImage>
#include <QSize>
#include <QVariantList>

#include <memory>

class EditorImageItem;
class EditorObjectControlItem;
class FilterMaskWorker;
class QGraphicsScene;
class FilterScaleWorker;
class FilterWorkerSet;

// Plays recorded editor macros on each file: resizes it, replays the filter steps (with their
// masks), draws the macros' decoration and objects over the result and writes it through the
// base save road.
class BatchMacroWorker : public BatchWorker {
    Q_OBJECT
public:
    // The run's thread ends here: the off-screen scene it made goes with it, on that thread.
    void finish() override;
    BatchMacroWorker();
    ~BatchMacroWorker() override;

    // The macro catalogue's workers by macro id; null until the catalogue is installed.
    static void setCatalogueWorkerSet(FilterWorkerSet* set);
    static FilterWorkerSet* catalogueWorkerSet();

protected:
    int outputFormat(const QVariantMap& parameters, const QString& sourceFormat, QString& format,
                     QString& extension) override;
    int processImage(IMG::Image& image, const QVariantMap& parameters) override;

private:
    void ensureScene();
    bool loadMacros(const QVariantMap& parameters);
    void loadObjects(const QVariantMap& macro);
    bool loadDecoration(const QVariantMap& macro);
    QImage compose(const QImage& image);

    FilterScaleWorker* m_scaleWorker = nullptr;
    FilterMaskWorker* m_maskWorker = nullptr;
    QVariantList m_macros;
    QSize m_referenceSize;
    bool m_loaded = false;
    // False when a macro's decoration could not be set up: every file then fails.
    bool m_decorationReady = true;
    bool m_hasDecoration = false;
    // Why a macro of the run could not be read: every file then fails with it.
    QString m_macroRefusal;
    // A decoration left out of the run (a file of it not here or not of its kind), named in
    // every file's log line.
    QStringList m_decorationsLeftOut;
    // The photo with the macros' decoration and their objects, made on the thread that plays the
    // macros and used only there.
    std::unique_ptr<QGraphicsScene> m_objectScene;
    EditorImageItem* m_imageItem = nullptr;
    EditorObjectControlItem* m_objectLayer = nullptr;
};
