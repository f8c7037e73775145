#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include "editor/artistic/EditorArtisticSTPanel.h"

#include <QPointer>

class CoIconButton;
class EditorImageItem;
class FilterArtisticSTWorker;

// The style-transfer page: a style button that opens the style panel over the page's image,
// a low-resolution preview in the chosen style, and apply at full size ("ArtisticST" {"style"}).
class EditorPropertyArtisticST : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyArtisticST(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyArtisticST() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QString style() const { return m_style; }
    CoIconButton* styleButton() const { return m_styleButton; }
    EditorArtisticSTPanel* stylePanel() const { return m_panel; }

public slots:
    void openStylePanel();
    void onPanelFinished(bool accepted);
    void onButtonClicked();

private:
    void showStyle();

    FilterArtisticSTWorker* m_worker;
    CoIconButton* m_styleButton = nullptr;
    QPointer<EditorArtisticSTPanel> m_panel;
    EditorImageItem* m_panelImage = nullptr;
    QString m_style;
    QImage m_result;
};
