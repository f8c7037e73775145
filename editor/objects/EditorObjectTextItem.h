#pragma once

#include "editor/objects/EditorObjectItem.h"

#include "common/pickers/CoBrush.h"
#include "image/text/NameTemplateTags.h"

#include <QPainterPath>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <QTransform>
#include <QVector>

// The text object: lines of text in one font, with file-name template tags expanded from the
// map its layer hands it. The letters are laid out once as outlines at pixel size 100 and
// scaled into the box when painted. Box and font size are tied: a resized box sets the font
// size from its height, and with the aspect lock the box follows the text.
class EditorObjectTextItem : public EditorObjectItem {
    Q_OBJECT
public:
    EmbossRelief embossRelief(const QRectF& box) override;
    enum { Type = QGraphicsItem::UserType + 2 };
    enum { MinSpacing = -50, MaxSpacing = 50, TitleLength = 30 };

    explicit EditorObjectTextItem(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }

    QString text() const { return m_text; }
    void setText(const QString& text);
    NameTemplateTagMap tagValues() const { return m_tagValues; }
    void setTagValues(const NameTemplateTagMap& values);
    // The template with the stored map's tags expanded, split into lines (empty lines kept).
    QStringList expandTags(const QString& text) const;
    QStringList lines() const { return m_lines; }
    QString titleText() const override { return m_titleText; }

    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString& family);
    bool isBold() const { return m_bold; }
    void setBold(bool bold);
    bool isItalic() const { return m_italic; }
    void setItalic(bool italic);
    bool isUnderline() const { return m_underline; }
    void setUnderline(bool underline);
    bool isStrikeThrough() const { return m_strikeThrough; }
    void setStrikeThrough(bool strikeThrough);
    int letterSpacing() const { return m_letterSpacing; }
    void setLetterSpacing(int spacing);
    int lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int spacing);
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    CoBrush textBrush() const { return m_textBrush; }
    void setTextBrush(const CoBrush& brush);
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep);
    bool isTransparentText() const { return m_transparentText; }
    void setTransparentText(bool transparent);

    // The font the outline is laid out with (pixel size 100).
    QFont layoutFont() const;
    QSizeF naturalSize() const { return m_naturalSize; }
    QPainterPath glyphPath() const { return m_glyphPath; }
    QPainterPath decorationPath() const { return m_decorationPath; }
    // The box the text has at fontSize without stretching.
    double textWidth() const { return m_textWidth; }
    double textHeight() const { return m_textHeight; }

    // The box as painted for a geometry rectangle: the outline scaled into it, mirrored like it.
    QTransform placement(const QRectF& box) const;
    // The background margins in percent of fontSize / 2 (top, bottom, left, right), shrinking a
    // rectangle by at most 0.49 of its size; all 0 while the background is off.
    QVector<double> backgroundMargins(const QRectF& rect) const;

    void updateEffectGeometry() override;
    QString title() const override;
    QImage titleImage(const QSize& size) const override;
    bool allowsFreeAspect() const override;
    bool setRefSize(const QSizeF& size) override;
    void setRect(const QRectF& rect, Qt::Alignment fixedSides = Qt::Alignment()) override;
    QRectF sceneBoundsOf(const QRectF& box) const override;
    bool canFlip() const override { return true; }
    void flip(bool horizontal) override;
    void resetFlip() override;
    QPainterPath backgroundShape(const QSizeF& minimumSize) const override;
    QPainterPath shape(const QSizeF& minimumSize) const override;
    using EditorObjectItem::shape;
    double outlineExtent() const override;
    bool contains(const QPointF& point, const QSizeF& minimumSize) const override;
    using EditorObjectItem::contains;
    QRectF contentBounds(const QRectF& box, int mode) const override;
    EditorObjectTextItem* clone() const override;

signals:
    void textHeightChanged(qreal textHeight);

protected:
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;
    void onRectChanged(const QRectF& rect) override;
    void onRotationChanged(int degrees) override;
    void onDistortionChanged(bool enabledSwitched) override;
    void outlineChanged(int code) override;
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;
    void paintFill(QPainter* painter, const QRectF& box, bool forEffect) override;
    void paintOutline(QPainter* painter, const QRectF& box, bool forEffect) override;
    void paintOverlayMask(QPainter* painter, const QRectF& box) override;
    void paintShadowShape(QPainter* painter, const QRectF& box) override;
    void paintAfter(QPainter* painter, const QRectF& box) override;

private slots:
    void onTimeout();

private:
    enum HAlign { Left, Right, Centre };
    HAlign horizontalAlignment() const;
    QTransform mirroring(const QRectF& box) const;
    // The background quadrilateral for a box with its margins, mirrored like the box.
    QPolygonF backgroundPolygon(const QRectF& box, const QVector<double>& margins) const;
    double outlineWidth() const;
    void expandLines();
    void updateTitleText();
    void layoutText();
    void computeTextSize();
    void fontSizeFromBox();
    // Lays the text out again; with the aspect lock the box takes the text's size at fontSize,
    // with keepScale it scales by the change of the text's natural size times factor.
    void relayout(bool keepScale, bool checkAspect, double factor);
    // Bold, italic, underline or strike-through: a real change lays the text out again.
    void setFontFlag(bool& flag, bool on);
    void enterFastMode();

    // Painting: the letters from the outlines at pixel size 100, placed into the box.
    QSizeF stretchScale(const QRectF& box) const;
    QSizeF outlineScale(const QRectF& box) const;
    QTransform placeWith(const QRectF& box, const QSizeF& scale) const;
    QPainterPath letters() const;
    QTransform effectPlace(const QSize& size, const QSizeF& scale, int divisor) const;
    // A fill centred on the box, in box pixels (not stretched with the letters).
    QBrush boxBrush(const CoBrush& brush, const QSizeF& size, const QRectF& box, const QColor* silhouette) const;
    QSizeF patternReference(const QSizeF& box) const;
    void paintEmboss(QPainter* painter, const QRectF& box);
    void paintInnerGlow(QPainter* painter, const QRectF& box);
    void paintInnerShadow(QPainter* painter, const QRectF& box);
    void paintLongShadow(QPainter* painter, const QRectF& box);
    void paintExtrudedLongShadow(QPainter* painter, const QRectF& box);
    void paintImageLongShadow(QPainter* painter, const QRectF& box);
    void buildLongShadowPaths(const QRectF& box);

    QString m_text;
    QString m_fontFamily = QStringLiteral("Impact");
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeThrough = false;
    int m_letterSpacing = 0;
    int m_lineSpacing = 0;
    NameTemplateTagMap m_tagValues;
    int m_alignment = Qt::AlignCenter;
    CoBrush m_textBrush;
    bool m_keepAspectRatio = true;
    bool m_transparentText = false;
    QString m_titleText;
    QStringList m_lines;
    QPainterPath m_glyphPath;
    QPainterPath m_decorationPath;
    QSizeF m_naturalSize;
    // Line height (ascent + descent) at the reference pixel size.
    double m_lineHeight = 0.0;
    double m_fontSize = 30.0;
    // The load under way read a size of its own.
    bool m_keepStoredSize = false;
    // The box height the font size last followed; below 0 before the first box.
    double m_measuredHeight = -1.0;
    double m_textWidth = 0.0;
    double m_textHeight = 0.0;
    QTimer m_fastModeTimer;
};
