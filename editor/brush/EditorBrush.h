#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class CoIconButton;
class CoSliderBox;
class FilterWorkerController;
class QBoxLayout;
class QWidget;

// The base of the brush mode's tools. A tool describes itself, owns its option page and
// settings and computes its effect; the brush engine rasterises the strokes, asks for the
// parameters on the GUI thread and for the effect on the filter controller's thread.
class EditorBrush : public QObject {
    Q_OBJECT
public:
    enum Flag {
        HardnessFlag = 0x001,
        ModeFlag = 0x002,
        ExtraModeFlag = 0x004,
        UndoFlag = 0x008,
        ApplyPerStrokeFlag = 0x010,
        CancelableFlag = 0x040,
        OwnEngineFlag = 0x080,
        AlternatePageFlag = 0x100,
        ShapeFlag = 0x200,
    };

    // Codes of command() for tools that drive an engine of their own.
    enum Command {
        PressCommand = 1,
        MoveCommand = 2,
        ReleaseCommand = 3,
        ModifiedCommand = 4,
        UndoCountCommand = 5,
        RedoCountCommand = 6,
        UndoAllCommand = 7,
        UndoCommand = 8,
        RedoCommand = 9,
        RestoreCommand = 10,
        WorkerProcessCommand = 11,
        ModeCommand = 12,
        RadiusCommand = 13,
    };

    EditorBrush();
    ~EditorBrush() override;

    virtual QString title() const = 0;
    virtual QString iconName() const = 0;
    virtual QString typeName() const = 0;
    virtual QString toolIconName() const;
    virtual void saveSettings(QVariantMap& map);
    virtual void loadSettings(const QVariantMap& map);
    virtual int initialMode() const;
    virtual QString extraModeIconName() const;
    virtual int opacity() const;
    virtual bool opacityAdaptive() const;
    virtual QSize blockSize(const QSize& imageSize) const;
    virtual QWidget* createOptionsWidget(QWidget* parent);
    virtual void activate();
    virtual void init(const QImage& source, QImage* result);
    virtual bool setBrushSize(int size);
    virtual bool setHardness(int hardness);
    // GUI thread; travels unchanged to every process() call of one computation.
    virtual QVariantMap parameters() const;
    // Worker thread: the effect for rect of the source, rect's size, premultiplied ARGB.
    virtual QImage process(const QImage& source, const QRect& rect, const QVariantMap& parameters, int progressFrom,
                           int progressTo);
    virtual QVariant command(int code, const QVariant& argument);
    virtual void moreOptionsToggled(int index, bool open);
    // The clone stamp's offset from the painting position to its source; others ignore it.
    virtual void setSourceOffset(const QPoint& offset);
    // A tool that applies each stroke and fills it from its surroundings: a stroke over strokes
    // it applied before on the same picture computes their union again, or its soft edge would
    // keep a share of an earlier fill that took from what the later stroke removes.
    virtual bool joinsAppliedStrokes() const;

    int flags() const { return m_flags; }
    bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }
    int toolId() const { return m_toolId; }
    void setToolId(int id) { m_toolId = id; }

    // The accumulated stroke mask, set by the block worker around process().
    const QImage* maskImage() const { return m_maskImage; }
    void setMaskImage(const QImage* mask) { m_maskImage = mask; }
    FilterWorkerController* controller() const { return m_controller; }
    void setController(FilterWorkerController* controller) { m_controller = controller; }

    // "Editor/Brush." + typeName().
    QString settingsKey() const;
    void readSettings();
    void writeSettings();
    // Appends a "more" row (expand button and its text) to layout; returns its index.
    int addMoreButton(QBoxLayout* layout);
    // A bar slider with whole numbers appended to layout, committed on release: each change
    // recomputes the strokes.
    // What a stored setting means: outside minimum..maximum it is held to the range or, with
    // clamp off, not ours; no finite number gives the fallback. Whole numbers, rounded.
    static int storedNumber(const QVariant& value, int minimum, int maximum, int fallback, bool clamp);
    static CoSliderBox* addOptionSlider(QBoxLayout* layout, const QString& title, int minimum, int maximum,
                                        int value);
    const QList<CoIconButton*>& moreButtons() const { return m_moreButtons; }
    const QList<CoIconButton*>& moreLabels() const { return m_moreLabels; }

signals:
    void parameterChanged();
    void rectUpdated(QRectF rect);
    void brushSizeChanged(int value);
    void workerProcessRequested(QVariantMap parameters);
    // True while the tool decodes files it shows (its tip pictures): the page's busy ring.
    void waitingChanged(bool waiting);

public slots:
    void emitProgressChanged(int progress);
    void _onMoreButtonToggled(bool on);

protected:
    void setFlags(int flags) { m_flags = flags; }

private:
    int m_toolId = 0;
    int m_flags = HardnessFlag | ModeFlag | UndoFlag;
    const QImage* m_maskImage = nullptr;
    FilterWorkerController* m_controller = nullptr;
    QList<CoIconButton*> m_moreButtons;
    QList<CoIconButton*> m_moreLabels;
};
