#pragma once

#include "editor/pagebase/EditorPointSelectItem.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QColor>
#include <QList>
#include <QPointer>

class CoColorButton;
class CoSliderBox;
class FilterSunrayWorker;

// The sunray page: a centre point and direction handle on the photo with the ray settings;
// its worker shows the photo's background mask from a segmentation model.
class EditorPropertySunray : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertySunray(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertySunray() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // The slider keys in layout order, with their ranges and defaults.
    struct SliderSetup {
        const char* key;
        const char* label;
        double minimum, centre, maximum, initial;
    };
    static const QList<SliderSetup>& sliderSetups();

    QImage resultImage() const { return m_result; }
    int seed() const { return m_seed; }
    bool isModified() const { return m_modified; }
    CoSliderBox* sliderBox(const QString& key) const;
    CoColorButton* colorButton() const { return m_color; }
    EditorPointSelectItem* pointItem() const { return m_point; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void resetControls();
    bool differsFromDefaults() const;
    void setModified(bool on);

    FilterSunrayWorker* m_worker;
    QPointer<EditorPointSelectItem> m_point;
    QList<CoSliderBox*> m_sliders; // in sliderSetups() order
    CoColorButton* m_color = nullptr;
    int m_seed = 0;
    bool m_modified = false;
    QImage m_result;
};
