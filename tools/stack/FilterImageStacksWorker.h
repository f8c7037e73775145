#pragma once

#include "editor/filter/FilterWorker.h"

#include <opencv2/core.hpp>

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <vector>

struct FilterThreadWorkerReq;

// Merges the frames of an image stack (photos of one scene) into one picture: an exposure
// series by exposure fusion with the HDR look ("usehdr"), or a focus series by pyramid focus
// stacking. Its helpers work on 3-channel float matrices (blue, green, red, 0..255) and run
// every per-pixel loop as a banded kernel.
class FilterImageStacksWorker : public FilterWorker {
public:
    // The pyramids of a whole stack: key = level number ("0" the finest), value = a QVector<Mat>
    // holding one matrix per frame in stack order.
    using LevelMap = QVariantMap;

    FilterImageStacksWorker();
    ~FilterImageStacksWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The frames as they entered the merge, then the merged image; empty after a canceled merge.
    const QVector<QImage>& resultList() const { return m_results; }
    // Why the last run gave no image although nobody canceled it; empty otherwise.
    QString errorText() const { return m_error; }

    QVector<QImage> sortBySimilarity(const QList<QImage>& frames, int progressFrom, int progressTo);
    double psnr(const QImage& reference, const QImage& other, int progressFrom, int progressTo);

    // Matrix helpers.
    void runInvoker(const QString& name, int count, cv::ParallelLoopBody* body, int progressFrom, int progressTo);
    void toGray(const cv::Mat& src, cv::Mat& dst, int progressFrom, int progressTo);
    void toUnitGray(const cv::Mat& src, cv::Mat& dst, int progressFrom, int progressTo);
    QImage toImage(const cv::Mat& matrix, int progressFrom, int progressTo);
    void resizeArray(const cv::Mat& source, cv::Mat& destination, const QSize& size, unsigned interpolation,
                     int progressFrom, int progressTo);
    cv::Mat grayHistogram(const cv::Mat& gray, int progressFrom, int progressTo);
    cv::Mat deviationMap(const cv::Mat& src, int a);
    cv::Mat entropyMap(const cv::Mat& src, int a);
    static int mirrorIndex(int i, int n);

    // Pyramids and convolutions.
    static cv::Mat pyramidKernel(float a);
    cv::Mat convolveSeparable(const cv::Mat& src, const cv::Mat* kernel, int progressFrom, int progressTo);
    cv::Mat expandLevel(cv::Mat src, int progressFrom, int progressTo);
    cv::Mat reduceLevel(cv::Mat src, int progressFrom, int progressTo);
    void buildPyramid(cv::InputArray src, cv::OutputArrayOfArrays dst, int levels, int progressFrom, int progressTo);
    void pyramidDown(cv::InputArray src, cv::OutputArray dst, const cv::Size& dstSize, int progressFrom,
                     int progressTo);
    void pyramidUp(cv::InputArray src, cv::OutputArray dst, const cv::Size& dstSize, int progressFrom,
                   int progressTo);
    LevelMap gaussianPyramids(const std::vector<cv::Mat>& frames, int levels, int progressFrom, int progressTo);
    LevelMap laplacianPyramids(const std::vector<cv::Mat>& frames, int levels, int progressFrom, int progressTo);
    cv::Mat collapsePyramid(const QVector<cv::Mat>& fused, int progressFrom, int progressTo);
    cv::Mat localEnergy(cv::Mat matrix, int progressFrom, int progressTo);

    // Exposure fusion.
    std::vector<cv::Mat> convertImages(const QVector<QImage>& images, int progressFrom, int progressTo);
    QVector<QImage> mergeHdr(const std::vector<cv::Mat>& matrices, int progressFrom, int progressTo);
    void fuseExposures(std::vector<cv::Mat>& frames, cv::OutputArray output, int progressFrom, int progressTo);
    void scaleArray(cv::Mat& matrix, float factor, int progressFrom, int progressTo);

    // Focus stacking.
    QVector<QImage> mergeFocus(const std::vector<cv::Mat>& matrices, int progressFrom, int progressTo);
    QVector<cv::Mat> fusePyramids(LevelMap& pyramids, int window, int levels, int progressFrom, int progressTo);
    cv::Mat fuseBaseLevel(const QVector<cv::Mat>& level, int window, int progressFrom, int progressTo);
    cv::Mat fuseDetailLevel(const QVector<cv::Mat>& level, int progressFrom, int progressTo);
    cv::Mat argmaxIndex(const QVector<cv::Mat>& maps, int progressFrom, int progressTo);

    // The "QVector<Mat>" and "QList<QImage>" meta types.
    static void registerMetaTypes();

private:
    // Aligns the frames to the first one; hands them back unchanged until the feature
    // alignment is joined here.
    std::vector<cv::Mat> alignFrames(std::vector<cv::Mat> frames, const QVariantMap& parameters, int progressFrom,
                                     int progressTo);
    void runKernel(const char* name, const QVariantMap& parameters, int count, int progressFrom, int progressTo);
    static QVariant pointerValue(const void* pointer);

    QVector<QImage> m_results;
    QString m_error;
};

Q_DECLARE_METATYPE(QVector<cv::Mat>)
