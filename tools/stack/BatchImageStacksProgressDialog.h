#pragma once

#include "common/widgets/CoDialog.h"
#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QVariantMap>
#include <QVector>

class BatchImageStacksListModel;
class BatchImageStacksPreviewFrame;
class CoWaitingWidget;
class FilterImageStacksWorker;
class FilterProcessor;
class QPushButton;
class QTreeView;

// Runs one stack merge behind a busy overlay, then lists the frames and the result, previews
// the chosen entry and saves the result or hands it to the editor.
class BatchImageStacksProgressDialog : public CoDialog {
    Q_OBJECT
public:
    // The text is kept for the caller and not shown.
    BatchImageStacksProgressDialog(const QString& text, const QString& mode, QWidget* parent = nullptr);
    ~BatchImageStacksProgressDialog() override;

    void setParameters(const QVariantMap& parameters) { m_parameters = parameters; }
    QVariantMap parameters() const { return m_parameters; }
    QString mode() const { return m_mode; }
    QString text() const { return m_text; }

    // Merges the frames; returns the exec result.
    int start(const QList<QImage>& frames);
    ActionProperty buildActionProperty() const;

    QVector<QImage> sourceFrames() const { return m_sourceFrames; }
    QVector<QImage> alignedFrames() const { return m_alignedFrames; }
    QImage mergedImage() const { return m_mergedImage; }
    QImage focusResult() const { return m_focusResult; }
    // The image that save and edit use: the merged image in mode "hdr", else the focus result.
    QImage resultImage() const;
    // The base of the result's file name: the first frame's name and "-hdr" or "-focus".
    QString resultBaseName() const;
    // The saved format when it can be written, else "jpeg".
    static QString saveFormat();

    BatchImageStacksPreviewFrame* previewFrame() const { return m_preview; }
    QTreeView* frameList() const { return m_list; }
    BatchImageStacksListModel* listModel() const { return m_model; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* saveButton() const { return m_save; }
    CoWaitingWidget* waitingWidget() const { return m_waiting; }
    FilterImageStacksWorker* worker() const { return m_worker; }

signals:
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);

public slots:
    virtual void onWaitingVisibilityChanged(bool visible);
    virtual void onCancelRequest();
    virtual void onProgressChanged(int progress);
    virtual void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);
    void onSelectionChanged();
    void onAccepted();
    void onEdit();
    void showWaiting(bool useProgress);
    void hideWaiting();

public:
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancelRun();

    QString m_text;
    QString m_mode;
    QVariantMap m_parameters;
    QVector<QImage> m_sourceFrames;
    QVector<QImage> m_alignedFrames;
    QImage m_mergedImage;
    QImage m_focusResult;
    BatchImageStacksPreviewFrame* m_preview = nullptr;
    QTreeView* m_list = nullptr;
    BatchImageStacksListModel* m_model = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_save = nullptr;
    CoWaitingWidget* m_waiting = nullptr;
    FilterProcessor* m_processor = nullptr;
    FilterImageStacksWorker* m_worker = nullptr;
    int m_inFlight = 0;
    bool m_cancelRequested = false;
};
