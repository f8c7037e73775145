#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class EditorFilmControls;
class FilterFilmWorker;
class FilterScaleWorker;

// The "Film" page: the film controls' tab stack inside a filter page. The first run makes the
// thumbnail source; later runs apply the current film page's layer with the page's film worker.
class EditorPropertyFilms : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFilms(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFilms() override;

    void activate() override;
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    EditorFilmControls* controls() const { return m_controls; }
    QImage resultImage() const { return m_resultImage; }
    bool isReady() const { return m_ready; }
    ActionProperty pendingLayer() const { return m_pendingLayer; }

public slots:
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onAccepted();
    void onUpdateReset();

protected:
    EditorPropertyFilms(int kind, EditorArea* area, QWidget* parent);

private:
    QSize thumbnailSize() const;
    void enterCurrentPage();

    int m_kind = 0;
    EditorFilmControls* m_controls = nullptr;
    QImage m_resultImage;
    bool m_resetSelection = false;
    bool m_ready = false;
    FilterScaleWorker* m_scaleWorker = nullptr;
    FilterFilmWorker* m_filmWorker = nullptr;
    ActionProperty m_pendingLayer;
};
