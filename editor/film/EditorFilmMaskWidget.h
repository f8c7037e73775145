#pragma once

#include "editor/film/EditorFilmPictureWidget.h"

class CoBrushButton;

// The mask page ("extras") of the film pages: a mask's shape decides where the chosen fill
// covers the photo; invert swaps inside and outside.
class EditorFilmMaskWidget : public EditorFilmPictureWidget {
    Q_OBJECT
public:
    explicit EditorFilmMaskWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    bool acceptsProperty(const ActionProperty& property) const override;

    CoBrushButton* fillButton() const { return m_fill; }
    QCheckBox* invertBox() const { return m_invert; }

protected:
    QString taskName() const override { return QStringLiteral("Mask"); }
    QString layerMode() const override { return QStringLiteral("Mask"); }
    QString rootFolder() const override { return QStringLiteral(":/res/overlay/mask"); }
    QStringList fileFilters() const override { return {QStringLiteral("*.ini")}; }
    QVariant itemData(const QMap<QString, QString>& categoryProperties) const override;
    void addParameters(QVariantMap* parameters) const override;
    void prepareEnter() override;
    void loadParameters(const ActionProperty& property) override;
    void resetOwnControls() override;

private:
    CoBrushButton* m_fill = nullptr;
    QCheckBox* m_invert = nullptr;
};
