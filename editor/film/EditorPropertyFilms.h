#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Film" page. Also edits the steps of the basic mode's film panel.
class EditorPropertyFilms : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyFilms(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyFilms() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
