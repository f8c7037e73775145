#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QVector>
#include <QWidget>

namespace CoColorButtonPrivate {

// One preset swatch: opaque in its upper left half, at its own alpha in the lower right.
class PresetColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PresetColorButton(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A grid of preset swatches read from a preset file. Hovering previews a swatch, leaving
// the page returns to the committed colour, a click selects.
class PresetWidget : public QWidget {
    Q_OBJECT
public:
    explicit PresetWidget(const QString& presetFile, QWidget* parent = nullptr);

    // The groups of a preset file, one per line, in file order; empty when it cannot be read
    // (only a regular file of at most MaxPresetFileBytes is).
    static constexpr qint64 MaxPresetFileBytes = qint64(4) << 20;
    static QVector<QVector<QColor>> readPresetFile(const QString& path);

    void setColor(const QColor& color);
    void setSwatchAlpha(int alpha);
    void setCommittedColor(const QColor& color) { m_committed = color; }
    QColor committedColor() const { return m_committed; }
    QColor hoverColor() const { return m_hover; }
    const QList<PresetColorButton*>& swatches() const { return m_swatches; }

signals:
    void colorChanged(QColor color);
    void colorSelected(QColor color);

public slots:
    void onButtonClicked();

protected:
    bool event(QEvent* event) override;

private:
    void hoverTo(const QColor& color);

    QColor m_hover = Qt::white;
    QColor m_committed = Qt::white;
    QList<PresetColorButton*> m_swatches;
};

} // namespace CoColorButtonPrivate
