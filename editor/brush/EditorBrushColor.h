#pragma once

#include "editor/brush/EditorBrush.h"

#include <QVariantMap>

#include <array>
#include <memory>

class CoSliderBox;
class FilterColorWorker;

// Changes the colour of the painted area: six tonal modes from a channel table (the value blended
// with itself), six colour modes through the colour worker. In the tonal and the four look modes
// the strength is the blend opacity; vibrance and saturation take it as their amount.
class EditorBrushColor : public EditorBrush {
    Q_OBJECT
public:
    EditorBrushColor();
    ~EditorBrushColor() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    int opacity() const override;
    QSize blockSize(const QSize& imageSize) const override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    QVariantMap parameters() const override;
    QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                   int progressTo) override;

    int mode() const { return m_mode; }
    int strength() const { return m_strength; }
    CoSliderBox* slider() const { return m_slider; }

    // The mode's name ("Brighten" ...; empty for a number not in use) and its default strength.
    static QString modeName(int mode, int* defaultStrength = nullptr);
    // The channel table of a tonal mode (0..5; any other number gives the screen table).
    static const std::array<uchar, 256>& lut(int mode);

public slots:
    void onButtonClicked(int id);
    void onSliderChanged(double value);

private:
    int storedStrength(int mode) const;

    std::unique_ptr<FilterColorWorker> m_worker;
    int m_mode = 0;
    int m_strength = 100;
    CoSliderBox* m_slider = nullptr;
    QVariantMap m_strengths;
};
