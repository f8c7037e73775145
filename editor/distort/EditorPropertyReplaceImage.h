#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoIconButton;
class FilterReplaceImageWorker;
class PagePictureLoader;
class QButtonGroup;
class QRadioButton;

// The "Replace Image" page: a picked picture takes the place of the photo, as it is, filling
// the photo's frame or stretched to it.
class EditorPropertyReplaceImage : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyReplaceImage(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyReplaceImage() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QImage replacementImage() const { return m_replacement; }
    CoIconButton* selectButton() const { return m_select; }
    QButtonGroup* typeGroup() const { return m_types; }
    // Takes the picture at path as the replacement, as a pick in the file dialog does; a
    // metafile's arrives once it is drawn (pictureLoader()).
    void pickFile(const QString& path);
    PagePictureLoader* pictureLoader() const { return m_loader; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void setChoicesEnabled(bool enabled);

    CoIconButton* m_select = nullptr;
    QButtonGroup* m_types = nullptr;
    FilterReplaceImageWorker* m_worker = nullptr;
    PagePictureLoader* m_loader = nullptr;
    QImage m_result;
    QImage m_replacement;
};
