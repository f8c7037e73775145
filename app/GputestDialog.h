#pragma once

#include "common/widgets/CoDialog.h"
#include "editor/core/ActionProperty.h"
#include "editor/filter/FilterWorkerSet.h"

#include <QImage>
#include <QObject>
#include <QString>

class FilterProcessor;
class QProgressBar;

// Renders a fixed picture through a short filter chain on the GPU and compares two crops of the
// result with the shipped references. With a save folder it writes the crops instead, which is
// how the references are made. exec() returns Accepted only when the test passed.
class GputestDialog : public CoDialog {
    Q_OBJECT
public:
    explicit GputestDialog(QWidget* parent = nullptr);
    ~GputestDialog() override;

    void setSaveFolder(const QString& folder) { m_saveFolder = folder; }

    static QImage testTile();
    static QImage testImage();
    static ActionProperty stepProperty(int step);
    // A crop passes only against a reference of its size with every pixel equal; a missing
    // reference is a failure, not a pass.
    static bool matchesReference(const QImage& crop, const QImage& reference);

public slots:
    void reject() override;

protected slots:
    void onProgressChanged(int progress);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void fail();
    void runStep(int step, const QImage& source, int from, int to);

    FilterWorkerSet m_workers;
    FilterProcessor* m_processor;
    QProgressBar* m_progress;
    QImage m_testImage;
    QString m_saveFolder;
    bool m_started = false;
};
