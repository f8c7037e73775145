#pragma once

#include "common/widgets/CoDialog.h"
#include "image/Image.h"

#include <QList>
#include <QString>

class CoBrushButton;
class QPushButton;
class QSpinBox;

// One entry of the new-image size presets; the label "separator" is a menu separator.
struct ImageSizePreset {
    QString label;
    int width = 0;
    int height = 0;
};

// Asks for the size and the background fill of a new blank picture and paints it; the last
// size and fill are remembered when the dialog goes, whether it was accepted or not.
class EditorCreateNewDialog : public CoDialog {
    Q_OBJECT
public:
    explicit EditorCreateNewDialog(QWidget* parent = nullptr);
    ~EditorCreateNewDialog() override;

    IMG::Image createImage() const;

    // The presets of a presets file's text, in file order; bad lines are left out.
    static QList<ImageSizePreset> parsePresets(const QString& text);
    static QString presetsPath();

    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    CoBrushButton* fillButton() const { return m_fill; }
    QPushButton* presetsButton() const { return m_presets; }

public slots:
    void onButtonClicked();

private:
    void showPresetMenu();

    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    CoBrushButton* m_fill = nullptr;
    QPushButton* m_presets = nullptr;
};
