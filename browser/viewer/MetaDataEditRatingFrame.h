#pragma once

#include "browser/viewer/MetaDataEditBaseFrame.h"

#include <QList>

class CoIconButton;
class QPushButton;

// The rating field: five stars and, for one file, a delete button.
class MetaDataEditRatingFrame : public MetaDataEditBaseFrame {
    Q_OBJECT
public:
    explicit MetaDataEditRatingFrame(const QString& title, QWidget* parent = nullptr);

    int kind() const override { return 3; }
    void setSingleFile(bool single) override;
    QVariant value() const override;
    void modeChanged(int mode) override;
    void setValues(const QVariantMap& values) override;

    // Checked stars from the first to the first unchecked one; 0 outside the edit mode.
    int rating() const;
    CoIconButton* starButton(int index) const { return m_stars.value(index); }
    QPushButton* deleteButton() const { return m_deleteButton; }

public slots:
    void onRatingButtonClicked();
    void onButtonClicked();

protected:
    bool editorDiffers() const override;

private:
    QString m_loaded;
    // A stored rating the stars cannot show (below 0, above 5) counts as changed only once the
    // user touched the stars, so editing another field does not rewrite it.
    bool m_touched = false;
    QFrame* m_starFrame = nullptr;
    QList<CoIconButton*> m_stars;
    QPushButton* m_deleteButton = nullptr;
};
