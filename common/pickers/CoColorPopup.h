/*
 * Declares the colour popup and the preview strip under its pages. The popup holds a current
 * colour, which follows what the user tries, and a committed one, which accept() replaces and
 * reject() returns to. An owner sets it up with the enabling calls, then setColor(), and listens
 * to colorChanged().
 */
#pragma once

#include "common/widgets/CoPopup.h"

#include <QColor>
#include <QWidget>

class CoIconButton;
class CoSlider;
class CoTabWidget;
class QDialogButtonBox;
class QLabel;

namespace CoColorButtonPrivate {

class PresetWidget;
class SelectionWidget;
class WheelTabWidget;
class RGBTabWidget;

// The colour and its "#aarrggbb" text under the tabs.
class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::white;
    // Built in setColor() together with the text colour, so paintEvent() only draws.
    QString m_text;
    QColor m_textColor = Qt::black;
};

// The colour popup of CoColorButton: five pages, a preview, opacity and copy/paste.
class Popup : public CoPopup {
    Q_OBJECT
public:
    // These numbers are the ids given to m_tabs and compared with its current id; the settings
    // store names instead.
    enum Tab { RecommendedTab = 0, SwatchTab = 1, HsvTab = 2, WheelTab = 3, RgbTab = 4 };

    explicit Popup(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setAlphaEnabled(bool on);
    void setPickerEnabled(bool on);
    // Decides whether colours being tried are emitted at once; accept() and reject() emit in
    // either case.
    void setTracking(bool on) { m_tracking = on; }

    QColor currentColor() const { return m_current; }
    QColor committedColor() const { return m_committed; }

    CoTabWidget* tabWidget() const { return m_tabs; }
    PresetWidget* recommendedPage() const { return m_recommended; }
    PresetWidget* swatchPage() const { return m_swatch; }
    SelectionWidget* hsvPage() const { return m_hsv; }
    WheelTabWidget* wheelPage() const { return m_wheel; }
    RGBTabWidget* rgbPage() const { return m_rgb; }
    PreviewWidget* preview() const { return m_preview; }
    CoSlider* opacitySlider() const { return m_opacitySlider; }
    QLabel* opacityLabel() const { return m_opacityLabel; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    QAbstractButton* copyButton() const { return m_copyButton; }
    QAbstractButton* pasteButton() const { return m_pasteButton; }
    // Null while the picker is off, since setPickerEnabled() creates and removes the button.
    CoIconButton* pickerButton() const { return m_pickerButton; }

signals:
    void colorChanged(QColor color);
    // Emitted after the popup hides and before the picker is created. pickerFinished() comes after
    // the picker has closed, with or without a pick, and before the popup shows again or closes.
    void pickerStarted();
    void pickerFinished();

public slots:
    void accept() override;
    void reject() override;
    void onTabChanged(int index);
    void onColorChanged(QColor color);
    void onColorSelected(QColor color);
    void onOpacityChanged(int value);
    void onPickerButtonClicked();
    void onPickerPicked(QColor color);
    void onPickerClosed();
    void onPickerClosedDelayed();
    void onCopyButtonClicked();
    void onPasteButtonClicked();

private:
    void updateTabs(bool all);
    void updateOpacityLabel();
    QColor alphaApplied(const QColor& color) const;
    // Makes color the committed colour of both preset pages and shows it on every page.
    void commitToPages(const QColor& color);

    CoTabWidget* m_tabs = nullptr;
    PresetWidget* m_recommended = nullptr;
    PresetWidget* m_swatch = nullptr;
    SelectionWidget* m_hsv = nullptr;
    WheelTabWidget* m_wheel = nullptr;
    RGBTabWidget* m_rgb = nullptr;
    PreviewWidget* m_preview = nullptr;
    CoSlider* m_opacitySlider = nullptr;
    QLabel* m_opacityLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QAbstractButton* m_copyButton = nullptr;
    QAbstractButton* m_pasteButton = nullptr;
    CoIconButton* m_pickerButton = nullptr;
    bool m_tracking = false;
    // While false, incoming colours are made opaque: setColor() turns an alpha of 128 into 255.
    bool m_alphaEnabled = false;
    bool m_pickerEnabled = false;
    QColor m_current = Qt::white;
    QColor m_committed = Qt::white;
};

} // namespace CoColorButtonPrivate
