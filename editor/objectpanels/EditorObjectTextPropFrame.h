#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class CoIconButton;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectTextItem;
class QPlainTextEdit;
class QSpinBox;

// The property frame of text objects (one, or several with the multi flag): the text itself and
// the object's last style, which every new text object takes.
class EditorObjectTextPropFrame : public QFrame {
    Q_OBJECT
public:
    EditorObjectTextPropFrame(const QString& groupName, void* hostContext, QWidget* parent, bool multi);
    ~EditorObjectTextPropFrame() override;

    EditorObjectTextItem* addTextObject(EditorObjectControlItem* control);
    void setItems(const QList<EditorObjectItem*>& items);
    QList<EditorObjectItem*> items() const;
    void insertText(const QString& text);
    void saveLastState();
    void setTagButtonVisible(bool visible);
    bool isMulti() const { return m_multi; }
    CoIconButton* tagButton() const { return m_tagButton; }
    QPlainTextEdit* textEdit() const { return m_edit; }
    // The rotation shown, in whole degrees (-180 .. 180); none in the multi frame.
    QSpinBox* angleBox() const { return m_angleBox; }
    // The font size of the first object; a change goes to every selected one.
    QSpinBox* sizeBox() const { return m_sizeBox; }
    QVariantMap lastState() const { return m_lastState; }
    // The style-only save of a text object as the last state keeps it: without the text, the
    // spacings, the aspect lock and the background switch.
    static QVariantMap styleState(EditorObjectTextItem* item);
    static QString lastStateKey(const QString& groupName);

signals:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestCommitStateChange();
    void requestChangeAngle(double angle);

public slots:
    void updateState();
    void onAngleChanged(qreal angle);
    void showSymbolDialog();

private slots:
    void onTextEdited();
    void onSpinBoxValueChanged(int value);

private:
    EditorObjectTextItem* firstText() const;
    // The selected text objects still on their layer: a deleted object waits detached for undo
    // and takes no more changes.
    QList<EditorObjectTextItem*> liveTexts() const;

    QString m_groupName;
    bool m_multi = false;
    QList<QPointer<EditorObjectItem>> m_items;
    QVariantMap m_lastState;
    QPlainTextEdit* m_edit = nullptr;
    CoIconButton* m_tagButton = nullptr;
    QSpinBox* m_angleBox = nullptr;
    QSpinBox* m_sizeBox = nullptr;
    qreal m_angle = 0;
    // Set once the frame showed an object: a frame that never did keeps the stored style.
    bool m_showedObject = false;
};
