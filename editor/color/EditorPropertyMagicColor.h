#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

class CoSliderBox;
class FilterMagicColorWorker;
class QCheckBox;

// The "MagicColor" page: one strength slider and a brightening slider that follows it at the
// distance the user last set, skin-tone protection; in testing mode also map smoothing, the
// transmission floor and the map scale.
class EditorPropertyMagicColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMagicColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMagicColor() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    // The property of the last result, as handed back to the page.
    ActionProperty resultProperty() const { return m_resultProperty; }
    FilterMagicColorWorker* worker() const { return m_worker; }
    CoSliderBox* magicColorBox() const { return m_magic; }
    CoSliderBox* brightenBox() const { return m_brighten; }
    CoSliderBox* toleranceBox() const { return m_tolerance; }
    CoSliderBox* cutoffBox() const { return m_cutoff; }
    QCheckBox* skinTonesBox() const { return m_skinTones; }
    QCheckBox* sharpenBox() const { return m_sharpen; }
    int linkOffset() const { return m_linkOffset; }

public slots:
    void onValueChanged();
    void onDrkSliderChanged();
    void onButtonClicked();

private:
    void followMagicColor();

    FilterMagicColorWorker* m_worker;
    CoSliderBox* m_magic = nullptr;
    CoSliderBox* m_brighten = nullptr;
    QCheckBox* m_skinTones = nullptr;
    QCheckBox* m_sharpen = nullptr;
    CoSliderBox* m_tolerance = nullptr;
    CoSliderBox* m_cutoff = nullptr;
    QImage m_result;
    ActionProperty m_resultProperty;
    // Magic colour minus brighten, as the user last set it; 0 after a reset.
    int m_linkOffset = 0;
};
