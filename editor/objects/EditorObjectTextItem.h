#pragma once

#include "editor/objects/EditorObjectItem.h"

#include "common/pickers/CoBrush.h"
#include "image/text/NameTemplateTags.h"

#include <QPainterPath>
#include <QSizeF>
#include <QStringList>
#include <QTimer>

// The text object: lines of text in one font, with file-name template tags expanded from the
// map its layer hands it. The letters are laid out once as outlines at pixel size 100 and
// scaled into the box when painted; with the aspect lock the box follows the text.
class EditorObjectTextItem : public EditorObjectItem {
    Q_OBJECT
public:
    enum { Type = QGraphicsItem::UserType + 2 };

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
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    CoBrush textBrush() const { return m_textBrush; }
    void setTextBrush(const CoBrush& brush);
    bool keepAspectRatio() const { return m_keepAspectRatio; }

    QSizeF naturalSize() const { return m_naturalSize; }
    QPainterPath glyphPath() const { return m_glyphPath; }

    void updateEffectGeometry() override {}
    QString title() const override;
    QImage titleImage(const QSize& size) const override;
    QRectF contentBounds(const QRectF& rect, int mode) const override;
    EditorObjectItem* clone() const override;

signals:
    void textHeightChanged(qreal textHeight);

protected:
    void saveProperties(QVariantMap& map, int mode) const override;
    void loadProperties(const QVariantMap& map, int mode) override;
    void afterLoad() override;
    void onRectChanged(const QRectF& rect) override;
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed) override;

private slots:
    void onTimeout();

private:
    void expandLines();
    void updateTitleText();
    void layoutText();
    // Lays the text out again and, with the aspect lock, fits the box to it at fontSize.
    void relayout();
    void enterFastMode();

    QString m_text;
    QString m_fontFamily = QStringLiteral("Impact");
    bool m_bold = false;
    bool m_italic = false;
    NameTemplateTagMap m_tagValues;
    int m_alignment = Qt::AlignHCenter;
    CoBrush m_textBrush;
    bool m_keepAspectRatio = true;
    QString m_titleText;
    QStringList m_lines;
    QPainterPath m_glyphPath;
    QSizeF m_naturalSize;
    // Line height (ascent + descent) at the reference pixel size.
    double m_lineHeight = 0.0;
    double m_fontSize = 30.0;
    QTimer m_fastModeTimer;
};
