#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoIconButton;
class FilterCompareImageWorker;
class PagePictureLoader;
class QButtonGroup;
class QMimeData;

// The "Compare Images" page: compares the edited image with an image file dropped onto the
// page, showing either of them or their per-channel difference, plain or ten times.
class EditorPropertyCompareImage : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyCompareImage(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyCompareImage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // The local path of the first URL when it names a file of a known image format; empty
    // otherwise. With firstOnly false, the first such URL among all.
    static QString usableImagePath(const QMimeData* data, bool firstOnly);

    QImage resultImage() const { return m_result; }
    QImage compareImage() const { return m_compareImage; }
    QString filePath() const { return m_filePath; }
    PagePictureLoader* pictureLoader() const { return m_loader; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    CoIconButton* dropButton() const { return m_dropButton; }
    FilterCompareImageWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onButtonClicked();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    FilterCompareImageWorker* m_worker;
    PagePictureLoader* m_loader = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    CoIconButton* m_dropButton = nullptr;
    QString m_filePath;
    QImage m_compareImage;
    QImage m_result;
};
