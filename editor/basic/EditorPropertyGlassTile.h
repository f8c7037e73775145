#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class CoTabWidget;
class FilterSimpleWorker;

// The "Glass Tiles" page: square blocks, vertical strips or horizontal strips of a width and a
// height, run on the full-size photo. A shape shows only the sliders it uses.
class EditorPropertyGlassTile : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyGlassTile(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyGlassTile() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_resultImage; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    CoTabWidget* shapeTabs() const { return m_tabs; }
    CoSliderBox* widthBox() const { return m_width; }
    CoSliderBox* heightBox() const { return m_height; }
    int mode() const { return m_mode; }
    FilterSimpleWorker* worker() const { return m_worker; }

private slots:
    void onValueChanged();
    void onButtonClicked();
    void onModeButtonClicked(int id);

private:
    void updateSliders();

    CoTabWidget* m_tabs = nullptr;
    CoSliderBox* m_width = nullptr;
    CoSliderBox* m_height = nullptr;
    int m_mode = 0;
    QImage m_resultImage;
    FilterSimpleWorker* m_worker = nullptr;
};
