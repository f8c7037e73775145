#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Film Grain" page.
class EditorPropertyFilmGrain : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFilmGrain(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFilmGrain() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
