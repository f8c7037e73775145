#pragma once

#include "editor/pagebase/EditorPanel.h"

#include <QVariantMap>

// Least form of the batch tab's curve editor: a title, cancel and apply; apply hands back the
// curve parameters it was opened with ("curve" and "amount"; empty for the straight line).
class BatchCurvePanel : public EditorPanel {
    Q_OBJECT
public:
    BatchCurvePanel(QWidget* host, const QMargins& margins, int type);

    void setCurveParameters(const QVariantMap& parameters) { m_parameters = parameters; }
    QVariantMap resultParameters() const { return m_parameters; }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

protected:
    void preparePanel() override {}

private:
    QVariantMap m_parameters;
};
