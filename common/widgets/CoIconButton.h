/*
 * Declares a button whose look is driven by a state index from 0 to 7, which picks both a colour
 * and an image. Colours, position, spacing, stretch and elide mode are Qt properties, so style
 * sheets can set them through qproperty- entries as code does through the setters. Measuring and
 * painting override the QWidget hooks, and drawLabel() is a point where a subclass can step in.
 * Several functions hide non-virtual ones of the base classes, so calls must go through a
 * CoIconButton pointer to reach them.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPixmap>

class QStyleOptionButton;

// The program's general push/tool/tab button: a theme icon in up to eight state images
// (or one source image tinted per state from the theme's colours) and a text of one or
// more lines, elided to fit, beside, above or below the icon. Style sheets finish the look.
class CoIconButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName)
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)
    Q_PROPERTY(StretchMode stretch READ stretch WRITE setStretch)
    Q_PROPERTY(IconPosition iconPosition READ iconPosition WRITE setIconPosition)
    Q_PROPERTY(int textMaxLines READ textMaxLines WRITE setTextMaxLines)
    Q_PROPERTY(Qt::TextElideMode textElideMode READ textElideMode WRITE setTextElideMode)
    Q_PROPERTY(QString iconColorSet READ iconColorSet WRITE setIconColorSet)
    Q_PROPERTY(QColor iconColorNor READ iconColorNor WRITE setIconColorNor)
    Q_PROPERTY(QColor iconColorHov READ iconColorHov WRITE setIconColorHov)
    Q_PROPERTY(QColor iconColorPre READ iconColorPre WRITE setIconColorPre)
    Q_PROPERTY(QColor iconColorDis READ iconColorDis WRITE setIconColorDis)
    Q_PROPERTY(QColor iconColorSel READ iconColorSel WRITE setIconColorSel)
public:
    enum IconPosition { iconTop = 0, iconBottom = 1, iconLeft = 2, iconRight = 3 };
    // Must follow the enum it registers; with it the meta-object system can turn a name such as
    // iconLeft into the value 2 when a property is set from text.
    Q_ENUM(IconPosition)
    enum StretchMode {
        stretchAuto = 0, stretchIcon = 1, stretchText = 2, stretchBoth = 3, stretchIn = 4, stretchOut = 5, stretchNone = 6
    };
    Q_ENUM(StretchMode)

    // State indices: normal, hover, pressed, disabled, then the same four when selected.
    enum State { Normal = 0, Hover, Pressed, Disabled, Selected, SelectedHover, SelectedPressed, SelectedDisabled };

    explicit CoIconButton(const QString& iconName, QWidget* parent = nullptr);
    explicit CoIconButton(QWidget* parent = nullptr);

    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    void setIconFolder(const QString& folder);
    QString iconFolder() const { return m_iconFolder; }
    // An omitted size is QSize(), which is -1 by -1 and so invalid, not an empty 0 by 0.
    void setIconPixmap(const QPixmap& pixmap, const QSize& size = QSize());
    void setIconPixmaps(const QPixmap& normal, const QPixmap& disabled, const QSize& size = QSize());

    void setIconPosition(IconPosition position);
    IconPosition iconPosition() const { return m_iconPosition; }
    void setSpacing(int spacing);
    int spacing() const { return m_spacing; }
    void setTextMaxLines(int lines);
    int textMaxLines() const { return m_textMaxLines; }
    void setStretch(StretchMode stretch);
    StretchMode stretch() const { return m_stretch; }
    void setTextElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode textElideMode() const { return m_elideMode; }

    void setIconColorSet(const QString& name);
    QString iconColorSet() const { return QString(); }
    // The five colour properties fill indices 0 to 4; SelectedHover, SelectedPressed and
    // SelectedDisabled (5 to 7) have no property of their own.
    void setIconColorNor(const QColor& color) { setStateColor(Normal, color); }
    void setIconColorHov(const QColor& color) { setStateColor(Hover, color); }
    void setIconColorPre(const QColor& color) { setStateColor(Pressed, color); }
    void setIconColorDis(const QColor& color) { setStateColor(Disabled, color); }
    void setIconColorSel(const QColor& color) { setStateColor(Selected, color); }
    // These return the array entry as stored, without any fall-back, so a state that was never
    // given a colour yields an invalid QColor.
    QColor iconColorNor() const { return m_colors[Normal]; }
    QColor iconColorHov() const { return m_colors[Hover]; }
    QColor iconColorPre() const { return m_colors[Pressed]; }
    QColor iconColorDis() const { return m_colors[Disabled]; }
    QColor iconColorSel() const { return m_colors[Selected]; }
    void useApplyColorSet();
    void useBoxColorSet();
    void useTabColorSet();

    // 0: selected states use the unselected colours; 1: unselected states use the selected
    // colours; 2: hover and pressed look like normal. Never cleared.
    void setStateOption(int option);
    // Only stores the flag and schedules no repaint, so a button already on screen does not change
    // at once.
    void setHoverEffect(bool on) { m_hoverEffect = on; }
    void setToolTipBelow(int below) { m_toolTipBelow = below; }

    // QAbstractButton::setText() is not virtual: a call through a base pointer bypasses this
    // version and leaves m_textSet as it was.
    void setText(const QString& text);
    void setToolTip(const QString& caption);
    void refreshGeometry();

    bool isTintMode() const { return m_tintMode; }
    // Hides QAbstractButton::iconSize() and reads a separate member, so the base class's
    // setIconSize() does not change what this returns.
    QSize iconSize() const { return m_iconSize; }
    QString colorSetName() const { return m_colorSet; }
    bool isTextElided() const { return m_textElided; }
    // The state painted for the current look, after the fall-backs for missing images.
    int paintState();
    QPixmap statePixmap(int state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QString elideMultiLineText(QPainter* painter, const QString& text, int width, int maxLines,
                                      Qt::TextElideMode mode, bool* elided);

protected:
    virtual void drawLabel(QPainter* painter, const QStyleOptionButton* option);

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void init();
    void clearImages();
    void setStateColor(int state, const QColor& color);
    void contentSizes(QSize* content, QSize* textSize) const;
    void initOption(QStyleOptionButton* option) const;
    bool hasText() const;

    bool m_tintMode = false;
    // Three separate flags rather than one mode, so more than one can be in force at once.
    bool m_foldSelected = false;
    bool m_alwaysSelectedColors = false;
    bool m_noHoverPressed = false;
    bool m_explicitColors = false;
    QString m_colorSet;
    // Indexed by State. Selected is 4, so a plain state plus 4 gives its selected twin: Pressed 2
    // becomes SelectedPressed 6. The pending strings and pixmaps have the same eight slots, so a
    // new state needs all three arrays enlarged.
    QColor m_colors[8];
    QImage m_tintSource;
    QImage m_selectedTintSource;
    QString m_pending[8];
    QPixmap m_pixmaps[8];
    QSize m_iconSize;
    int m_spacing = -1;
    StretchMode m_stretch = stretchAuto;
    IconPosition m_iconPosition = iconLeft;
    int m_textMaxLines = 1;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    QString m_themeSignature;
    QString m_iconName;
    QString m_iconFolder;
    bool m_textElided = false;
    int m_toolTipBelow = 0;
    bool m_hoverEffect = true;
    // QAbstractButton keeps a null text when set to "", which must still reserve a line.
    bool m_textSet = false;
};
