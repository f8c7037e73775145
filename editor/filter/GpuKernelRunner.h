#pragma once

#include <CL/cl.h>

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// Runs one pixel kernel's OpenCL work on the chosen device, cut into row pieces that fit it.
// One runner per kernel call, on one thread; every failure answers false, and the kernel then
// leaves the request to the CPU rerun.
class GpuKernelRunner {
public:
    enum ExtraFlag { ExtraAlloc = 1, ExtraUseMargin = 2, ExtraReadOnly = 4, ExtraLocal = 0x10 };
    enum ArgType { SourceArg, DestArg, ExtraArg, LocalArg, RealOffsetArg, OffsetArg, OffsetTotalArg, ValueArg };

    struct Argument {
        ArgType type = ValueArg;
        int extraIndex = 0;
        bool read = false;
        int piece = 0; // bytes per pixel of a per-piece extra buffer, or the factor of a piece value
        int width = 0;
        int height = 0;
        quint64 size = 0;
        QByteArray value;
    };

    struct KernelRecord {
        cl_kernel kernel = nullptr;
        QVector<Argument> arguments;
        int pieces = 0;
        int totalRows = 0;
        int rowsPerPiece = 0;
        int dimensions = 0;
        int mode = 0;
        int workWidth = 0;
        int topMargin = 0;
        int bottomMargin = 0;
    };

    // Where piece i lies: its own rows from start, and the uploaded band of bandRows rows
    // from image row realOffset, in which the piece begins offset rows down.
    struct PieceGeometry {
        int rows = 0;
        int start = 0;
        int realOffset = 0;
        int offset = 0;
        int bandRows = 0;
    };

    GpuKernelRunner();
    ~GpuKernelRunner();
    GpuKernelRunner(const GpuKernelRunner&) = delete;
    GpuKernelRunner& operator=(const GpuKernelRunner&) = delete;

    // fileName is a plain file name under the built-in ":/res/shader/".
    bool loadProgram(const QString& fileName, int width, int height, int bytesPerPixel = 4);
    bool createKernel(const QString& name, int mode);
    int selectKernel(int index);
    int kernelCount() const { return m_kernels.size(); }
    // The planned pieces of one kernel, or of all kernels for a negative index.
    int pieceCount(int kernelIndex = -1) const;
    const KernelRecord* kernelRecord(int index) const;

    void setSource(const void* data, int width, int height);
    void setDest(void* data, int width, int height, bool upload);
    void setImages(const void* source, void* dest, int width, int height);
    void setRotate(bool rotate) { m_rotate = rotate; }
    void defineExtraBuffer(int index, quint64 size, int flags);
    void setExtraData(int index, const void* data);
    void setMargins(int top, int bottom);
    void resetMemoryTotals();

    int addSourceArg();
    int addDestArg();
    int addExtraArg(int extraIndex, bool read, int piece = 0, int width = 0, int height = 0);
    int addLocalArg(quint64 size);
    int addRealOffsetArg();
    int addOffsetArg();
    int addOffsetTotalArg();
    int addValueArg(int size, const void* bytes);
    int addIntArg(int value);
    int addFloatArg(float value);
    int addPieceValueArg(int n);

    int planPieces(int dimensions, int firstSize, int secondSize, int width, int maxPixels);
    bool runPiece(int index);
    void release();

    // The local work size for a kernel's work-group size; 0 in y below 16.
    static QPair<int, int> localWorkSize(quint64 workGroupSize);
    // The piece count of the planning rule (before the last short piece is added).
    static int plannedCount(quint64 memoryTotal, quint64 globalMemory, int minimumPieces, int rows, int topMargin,
                            int bottomMargin, qint64 workPixels, int maxPixels);
    static PieceGeometry pieceGeometry(const KernelRecord& record, int index);

    // A pixel limit per piece for callers that give none (0: none).
    static void setDefaultPixelLimit(int pixels);
    static int defaultPixelLimit();

    cl_device_id device() const { return m_device; }
    cl_mem sourceBuffer() const { return m_sourceBuffer; }
    cl_mem destBuffer() const { return m_destBuffer; }
    cl_mem slotBuffer(int index) const;
    quint64 memoryTotal() const { return m_memoryTotal; }
    int minimumPieces() const { return m_minimumPieces; }

private:
    struct ExtraBuffer {
        quint64 size = 0;
        bool local = false;
        bool alloc = false;
        bool useMargin = false;
        bool readonly = false;
        void* data = nullptr;
    };

    int appendArgument(const Argument& argument);
    void account(quint64 bytes);
    bool placeBuffer(cl_mem* buffer, cl_mem_flags access, quint64 bytes, const void* host);
    bool enqueueKernel(int dimensions, size_t g0, size_t g1);
    bool bindArguments(const KernelRecord& record, int index, const PieceGeometry& g);
    bool readBack(const KernelRecord& record, int index, const PieceGeometry& g);

    cl_context m_context = nullptr;
    cl_command_queue m_queue = nullptr;
    cl_device_id m_device = nullptr;
    cl_platform_id m_platform = nullptr;
    QVector<KernelRecord> m_kernels;
    cl_mem m_sourceBuffer = nullptr;
    cl_mem m_destBuffer = nullptr;
    cl_program m_program = nullptr;
    cl_kernel m_kernel = nullptr;
    int m_width = 0;
    int m_height = 0;
    cl_mem m_slots[8] = {};
    const void* m_sourceData = nullptr;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    void* m_destData = nullptr;
    int m_destWidth = 0;
    int m_destHeight = 0;
    bool m_destUpload = false;
    bool m_rotate = false;
    ExtraBuffer m_extras[8];
    quint64 m_memoryTotal = 0;
    quint64 m_maxAlloc = 0;
    int m_minimumPieces = 0;
    quint64 m_globalMemory = 0;
    int m_current = -1;
    quint64 m_bytesPerPixel = 4;
};
