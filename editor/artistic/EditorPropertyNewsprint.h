#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

// The "Newsprint" page.
class EditorPropertyNewsprint : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyNewsprint(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyNewsprint() override;

    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override {}
    void startProcessing(const QImage&, const ActionProperty&, bool) override {}
    void processFinished(const QImage&, const ActionProperty&, int) override {}
};
