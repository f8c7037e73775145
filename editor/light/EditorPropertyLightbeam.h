#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QPointer>

class CoColorButton;
class CoSliderBox;
class EditorLightSelectItem;
class FilterLightbeamWorker;

// The "Spotlight" page: an elliptical pool of light placed on the photo by dragging its centre,
// far end and sides, its feathered edge, the ambient light and tint outside it and a coloured
// highlight inside it. Previews run on a screen-sized copy, one at a time, as soon as the last
// one has finished.
class EditorPropertyLightbeam : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyLightbeam(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyLightbeam() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    QImage resultImage() const { return m_resultImage; }
    CoSliderBox* featherBox() const { return m_feather; }
    CoSliderBox* diffuseBox() const { return m_diffuse; }
    CoSliderBox* ambientBox() const { return m_ambient; }
    CoSliderBox* specularBox() const { return m_specular; }
    CoSliderBox* shininessBox() const { return m_shininess; }
    CoColorButton* ambientColorButton() const { return m_ambientColor; }
    CoColorButton* specularColorButton() const { return m_specularColor; }
    EditorLightSelectItem* lightItem() const;
    FilterLightbeamWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();

private:
    CoSliderBox* m_feather = nullptr;
    CoSliderBox* m_diffuse = nullptr;
    CoSliderBox* m_ambient = nullptr;
    CoSliderBox* m_specular = nullptr;
    CoSliderBox* m_shininess = nullptr;
    CoColorButton* m_ambientColor = nullptr;
    CoColorButton* m_specularColor = nullptr;
    QPointer<EditorLightSelectItem> m_item;
    FilterLightbeamWorker* m_worker = nullptr;
    QImage m_resultImage;
};
