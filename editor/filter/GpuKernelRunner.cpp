/*
 * Runs the kernels of one OpenCL program over an image cut into bands of rows, so that a large
 * image can be worked on piece by piece. The order of calls is loadProgram, then the buffers,
 * createKernel with its arguments and margins, planPieces, and runPiece for each index. Describing
 * a buffer adds its size to the memory totals from which planPieces gets the number of pieces.
 * runPiece places the piece's band in device buffers, binds the arguments, waits for the kernel
 * and copies the result rows back. The device buffers belong to the runner and not to a kernel, so
 * a later kernel can go on with what an earlier one left there.
 */
#include "editor/filter/GpuKernelRunner.h"

#include "editor/filter/GpuDevice.h"
#include "editor/filter/GpuProgramCache.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by all runners of the process and atomic, so it may be set on one thread while another
// plans. 0 means no limit.
std::atomic<int> g_defaultPixelLimit{0};

// The flags reported for a buffer also hold creation flags such as CL_MEM_COPY_HOST_PTR. This mask
// leaves the access bits alone for comparison.
constexpr cl_mem_flags kAccessFlags = CL_MEM_READ_WRITE | CL_MEM_READ_ONLY | CL_MEM_WRITE_ONLY;

size_t roundUp(size_t value, size_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

GpuKernelRunner::Argument argumentOf(GpuKernelRunner::ArgType type)
{
    GpuKernelRunner::Argument a;
    a.type = type;
    return a;
}

} // namespace

GpuKernelRunner::GpuKernelRunner() = default;

GpuKernelRunner::~GpuKernelRunner()
{
    release();
}

void GpuKernelRunner::setDefaultPixelLimit(int pixels)
{
    g_defaultPixelLimit.store(qMax(0, pixels));
}

int GpuKernelRunner::defaultPixelLimit()
{
    return g_defaultPixelLimit.load();
}

bool GpuKernelRunner::loadProgram(const QString& fileName, int width, int height, int bytesPerPixel)
{
    // One runner holds one program: a second load is refused until release().
    if (m_program)
        return false;
    const GpuDeviceTable table = GpuDeviceTable::installed();
    const GpuDeviceChoice choice = chooseGpuDevice(table);
    m_width = width;
    m_height = height;
    // Set before the buffers are described, because setSource and setDest compute their byte sizes
    // with it.
    m_bytesPerPixel = quint64(qMax(1, bytesPerPixel));
    if (!choice.isValid())
        return false;
    const GpuDeviceTable::Platform& platform = table.platforms.at(choice.platform);
    cl_device_id device = platform.devices.at(choice.device).id;
    if (!GpuProgramCache::acquire(platform.id, device, fileName, &m_context, &m_program))
        return false;
    cl_int err = CL_SUCCESS;
    m_queue = clCreateCommandQueue(m_context, device, 0, &err);
    if (!m_queue || err != CL_SUCCESS) {
        // release() then gives back the program and context just acquired, so that loadProgram can
        // be tried again.
        m_queue = nullptr;
        release();
        return false;
    }
    m_platform = platform.id;
    m_device = device;
    cl_ulong value = 0;
    // Both limits are optional: a failed query does not fail the load, and a limit of 0 is ignored
    // when the pieces are counted.
    if (clGetDeviceInfo(device, CL_DEVICE_GLOBAL_MEM_SIZE, sizeof(value), &value, nullptr) == CL_SUCCESS)
        m_globalMemory = value;
    if (clGetDeviceInfo(device, CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof(value), &value, nullptr) == CL_SUCCESS)
        m_maxAlloc = value;
    return true;
}

bool GpuKernelRunner::createKernel(const QString& name, int mode)
{
    if (!m_program)
        return false;
    cl_int err = CL_SUCCESS;
    const QByteArray latin = name.toLatin1();
    cl_kernel kernel = clCreateKernel(m_program, latin.constData(), &err);
    if (!kernel || err != CL_SUCCESS)
        return false;
    KernelRecord record;
    record.kernel = kernel;
    // The mode says where readBack finds the result: 0 in the extra buffers marked for reading, 1
    // in the destination buffer, 2 in the source buffer, which the kernel then changes in place.
    record.mode = qBound(0, mode, 2);
    m_kernels.append(record);
    // The new kernel becomes the current one, so the argument and margin calls that follow apply
    // to it. m_current and m_kernel must change together, since runPiece takes the record from one
    // and enqueueKernel the handle from the other.
    m_current = m_kernels.size() - 1;
    m_kernel = kernel;
    return true;
}

int GpuKernelRunner::selectKernel(int index)
{
    if (index >= 0 && index < m_kernels.size()) {
        m_current = index;
        m_kernel = m_kernels[index].kernel;
    }
    // The index comes back as given, also when it is out of range and the selection has stayed as
    // it was.
    return index;
}

int GpuKernelRunner::pieceCount(int kernelIndex) const
{
    // A negative index asks for the sum over all kernels, for instance as the number of steps in a
    // progress display.
    if (kernelIndex >= 0)
        return kernelIndex < m_kernels.size() ? m_kernels[kernelIndex].pieces : 0;
    int total = 0;
    for (const KernelRecord& r : m_kernels)
        total += r.pieces;
    return total;
}

const GpuKernelRunner::KernelRecord* GpuKernelRunner::kernelRecord(int index) const
{
    // Points into m_kernels, so it must not be kept across createKernel or release().
    return index >= 0 && index < m_kernels.size() ? &m_kernels[index] : nullptr;
}

cl_mem GpuKernelRunner::slotBuffer(int index) const
{
    // The handle is borrowed: release() and placeBuffer may give it back at any later call.
    return index >= 0 && index < 8 ? m_slots[index] : nullptr;
}

void GpuKernelRunner::account(quint64 bytes)
{
    m_memoryTotal += bytes;
    // No single buffer may exceed the device's allocation limit: 1000 bytes with a limit of 400
    // ask for at least 1000 / 400 + 1 = 3 pieces. The largest demand of all buffers wins.
    if (m_maxAlloc > 0)
        m_minimumPieces = qMax(m_minimumPieces, int(bytes / m_maxAlloc + 1));
}

void GpuKernelRunner::setSource(const void* data, int width, int height)
{
    m_sourceData = data;
    m_sourceWidth = width;
    m_sourceHeight = height;
    // Each call adds to the totals, also when it replaces an earlier source. resetMemoryTotals
    // starts the count again for a new set of buffers.
    account(quint64(qMax(0, width)) * quint64(qMax(0, height)) * m_bytesPerPixel);
}

void GpuKernelRunner::setDest(void* data, int width, int height, bool upload)
{
    m_destData = data;
    m_destWidth = width;
    m_destHeight = height;
    // Without upload the destination's old pixels do not reach the kernel.
    m_destUpload = upload;
    account(quint64(qMax(0, width)) * quint64(qMax(0, height)) * m_bytesPerPixel);
}

void GpuKernelRunner::setImages(const void* source, void* dest, int width, int height)
{
    setSource(source, width, height);
    setDest(dest, width, height, false);
}

void GpuKernelRunner::defineExtraBuffer(int index, quint64 size, int flags)
{
    if (index < 0 || index >= 8)
        return;
    ExtraBuffer& e = m_extras[index];
    // Only memory allocated here is freed; a pointer set by setExtraData stays the caller's.
    if (e.alloc)
        std::free(e.data);
    e = ExtraBuffer();
    e.size = size;
    e.local = flags & ExtraLocal;
    // A local buffer exists only on the device and is passed to the kernel as a mere size, so the
    // remaining flags have no meaning for it.
    if (!e.local) {
        e.alloc = flags & ExtraAlloc;
        e.useMargin = flags & ExtraUseMargin;
        e.readonly = flags & ExtraReadOnly;
        // Zero-filled, and at least one byte, so that a size of 0 still asks for a real block.
        if (e.alloc)
            e.data = std::calloc(size_t(qMax<quint64>(1, size)), 1);
    }
    account(size);
}

void GpuKernelRunner::setExtraData(int index, const void* data)
{
    if (index < 0 || index >= 8)
        return;
    ExtraBuffer& e = m_extras[index];
    // An allocated buffer takes a copy of its full size, so data must hold that many bytes.
    // Otherwise only the pointer is kept: the memory must outlive the runs, and readBack writes
    // into it when the argument is marked for reading, despite the const here.
    if (e.alloc) {
        if (e.data && data)
            std::memcpy(e.data, data, size_t(e.size));
    } else {
        e.data = const_cast<void*>(data);
    }
}

void GpuKernelRunner::setMargins(int top, int bottom)
{
    if (m_current < 0)
        return;
    // Margins belong to the current kernel and count in the plan, so they must be set before
    // planPieces.
    m_kernels[m_current].topMargin = qMax(0, top);
    m_kernels[m_current].bottomMargin = qMax(0, bottom);
}

void GpuKernelRunner::resetMemoryTotals()
{
    m_memoryTotal = 0;
    m_minimumPieces = 0;
}

int GpuKernelRunner::appendArgument(const Argument& argument)
{
    if (m_current < 0)
        return -1;
    // The place in this list is the kernel's argument index, so arguments must be added in the
    // order of the kernel's parameters.
    m_kernels[m_current].arguments.append(argument);
    return m_kernels[m_current].arguments.size() - 1;
}

int GpuKernelRunner::addSourceArg()
{
    return appendArgument(argumentOf(SourceArg));
}

int GpuKernelRunner::addDestArg()
{
    return appendArgument(argumentOf(DestArg));
}

int GpuKernelRunner::addExtraArg(int extraIndex, bool read, int piece, int width, int height)
{
    Argument a = argumentOf(ExtraArg);
    a.extraIndex = extraIndex;
    a.read = read;
    a.piece = piece;
    a.width = width;
    a.height = height;
    return appendArgument(a);
}

int GpuKernelRunner::addLocalArg(quint64 size)
{
    Argument a = argumentOf(LocalArg);
    a.size = size;
    return appendArgument(a);
}

int GpuKernelRunner::addRealOffsetArg()
{
    return appendArgument(argumentOf(RealOffsetArg));
}

int GpuKernelRunner::addOffsetArg()
{
    return appendArgument(argumentOf(OffsetArg));
}

int GpuKernelRunner::addOffsetTotalArg()
{
    return appendArgument(argumentOf(OffsetTotalArg));
}

int GpuKernelRunner::addValueArg(int size, const void* bytes)
{
    Argument a = argumentOf(ValueArg);
    // The bytes are copied, which lets addIntArg and addFloatArg pass the address of a local
    // variable.
    a.value = QByteArray(static_cast<const char*>(bytes), qMax(0, size));
    return appendArgument(a);
}

int GpuKernelRunner::addIntArg(int value)
{
    const cl_int v = value;
    return addValueArg(sizeof(v), &v);
}

int GpuKernelRunner::addFloatArg(float value)
{
    const cl_float v = value;
    return addValueArg(sizeof(v), &v);
}

int GpuKernelRunner::addPieceValueArg(int n)
{
    Argument a = argumentOf(ValueArg);
    // The value is worked out for each piece as n times its rows: n = 4 gives 132 for a piece of
    // 33 rows and 4 for a last piece of one row.
    a.piece = n;
    return appendArgument(a);
}

int GpuKernelRunner::plannedCount(quint64 memoryTotal, quint64 globalMemory, int minimumPieces, int rows,
                                  int topMargin, int bottomMargin, qint64 workPixels, int maxPixels)
{
    // The first estimate comes from memory alone; the margins then shrink the rows a piece has for
    // itself. With an estimate of 4, 1000 rows and margins of 50 above and below, per is 250 - 100
    // = 150 and the count becomes 1000 / 150 = 6.
    quint64 count = globalMemory > 0 ? memoryTotal / globalMemory + 1 : 1;
    const qint64 per = qint64(rows) / qint64(count) - bottomMargin - topMargin;
    // Margins that use up the whole piece leave the first estimate in place, which also avoids a
    // division by zero.
    if (per > 0)
        count = quint64(rows / per);
    count = qMax<quint64>(count, quint64(qMax(0, minimumPieces)));
    // A limit of 300000 pixels for a 1000 x 1000 image asks for 1000000 / 300000 + 1 = 4 pieces.
    if (maxPixels > 0)
        count = qMax<quint64>(count, quint64(qMax<qint64>(0, workPixels) / maxPixels + 1));
    // More pieces than int can count could never run anyway; they fail as empty pieces.
    return int(qBound<quint64>(1, count, quint64(INT_MAX)));
}

int GpuKernelRunner::planPieces(int dimensions, int firstSize, int secondSize, int width, int maxPixels)
{
    if (m_current < 0)
        return 0;
    KernelRecord& r = m_kernels[m_current];
    // The rows to be cut are the first size for a one-dimensional kernel and the second size
    // otherwise.
    const int n = qMax(0, dimensions == 1 ? firstSize : secondSize);
    const int limit = maxPixels > 0 ? maxPixels : defaultPixelLimit();
    const int count = plannedCount(m_memoryTotal, m_globalMemory, m_minimumPieces, n, r.topMargin, r.bottomMargin,
                                   qint64(m_width) * qint64(m_height), limit);
    // Rows that do not divide evenly get one more piece: 100 rows at a count of 3 give pieces of
    // 33, 33, 33 and 1 row. With fewer rows than the count rowsPerPiece is 0, and runPiece refuses
    // the first piece.
    r.pieces = n % count ? count + 1 : count;
    r.totalRows = n;
    r.rowsPerPiece = n / count;
    r.dimensions = dimensions == 1 ? 1 : 2;
    r.workWidth = width;
    return r.pieces;
}

GpuKernelRunner::PieceGeometry GpuKernelRunner::pieceGeometry(const KernelRecord& r, int i)
{
    // A piece owns the rows from start, and its band adds the margins the kernel needs to look at
    // around them. For 100 rows in pieces of 33 with margins of 5, piece 1 starts at 33, its band
    // begins at row 28 with 43 rows, and its own rows begin 5 rows into the band.
    PieceGeometry g;
    g.rows = i == r.pieces - 1 ? r.totalRows - i * r.rowsPerPiece : r.rowsPerPiece;
    g.start = i * r.rowsPerPiece;
    g.realOffset = g.start - r.topMargin;
    g.offset = r.topMargin;
    // The band cannot begin above the image: piece 0 has no rows over it, so its own rows start at
    // offset 0.
    if (g.realOffset < 0) {
        g.realOffset = 0;
        g.offset = g.start;
    }
    g.bandRows = qMax(qMax(g.offset + g.rows + r.bottomMargin, r.topMargin), r.bottomMargin);
    // The band is cut at the last row. In the same example piece 3 owns row 99 only, and its band
    // from row 94 shrinks from 11 to 6 rows.
    if (g.realOffset + g.bandRows > r.totalRows)
        g.bandRows = r.totalRows - g.realOffset;
    return g;
}

QPair<int, int> GpuKernelRunner::localWorkSize(quint64 wgs)
{
    // The product of both sizes does not exceed wgs: 128 gives 16 x 8, 512 gives 32 x 16 and 2048
    // gives 64 x 32.
    if (wgs <= 256)
        return {16, int(wgs / 16)};
    if (wgs <= 1024)
        return {int(wgs / 16), 16};
    return {int(wgs / 32), 32};
}

bool GpuKernelRunner::placeBuffer(cl_mem* buffer, cl_mem_flags access, quint64 bytes, const void* host)
{
    if (bytes == 0)
        return false;
    if (*buffer) {
        size_t size = 0;
        cl_mem_flags flags = 0;
        const bool known = clGetMemObjectInfo(*buffer, CL_MEM_SIZE, sizeof(size), &size, nullptr) == CL_SUCCESS &&
                           clGetMemObjectInfo(*buffer, CL_MEM_FLAGS, sizeof(flags), &flags, nullptr) == CL_SUCCESS;
        const cl_mem_flags had = flags & kAccessFlags;
        // A buffer made for reading only must not be handed to a kernel that writes it.
        const bool fits = had == access || had == CL_MEM_READ_WRITE;
        // A buffer that is large enough is kept, whatever its surplus. Without host data its
        // content stays, which is how one kernel's output becomes the next one's input.
        if (known && size >= bytes && fits) {
            // The write blocks, so the host memory is free for the caller again on return.
            if (host && clEnqueueWriteBuffer(m_queue, *buffer, CL_TRUE, 0, size_t(bytes), host, 0, nullptr,
                                             nullptr) != CL_SUCCESS)
                return false;
            return true;
        }
        if (known && size >= bytes && !host) {
            // Same size, other access: the content a former kernel left in it moves over.
            cl_int err = CL_SUCCESS;
            cl_mem created = clCreateBuffer(m_context, access, size, nullptr, &err);
            if (!created || err != CL_SUCCESS)
                return false;
            // The old buffer is let go only after clFinish confirms the copy. On failure the new
            // buffer is dropped and the old one remains in place.
            if (clEnqueueCopyBuffer(m_queue, *buffer, created, 0, 0, size, 0, nullptr, nullptr) != CL_SUCCESS ||
                clFinish(m_queue) != CL_SUCCESS) {
                clReleaseMemObject(created);
                return false;
            }
            clReleaseMemObject(*buffer);
            *buffer = created;
            return true;
        }
        // Reached when the buffer is too small, cannot be queried, or has the wrong access while
        // new host data is at hand. The old content is given up, and the cleared handle keeps a
        // failed creation from leaving a released buffer behind.
        clReleaseMemObject(*buffer);
        *buffer = nullptr;
    }
    cl_int err = CL_SUCCESS;
    const cl_mem_flags flags = access | (host ? CL_MEM_COPY_HOST_PTR : 0);
    cl_mem created = clCreateBuffer(m_context, flags, size_t(bytes), const_cast<void*>(host), &err);
    if (!created || err != CL_SUCCESS)
        return false;
    *buffer = created;
    return true;
}

bool GpuKernelRunner::bindArguments(const KernelRecord& r, int i, const PieceGeometry& g)
{
    const quint64 bpp = m_bytesPerPixel;
    // A kernel planned with a width of its own uses it in place of the image's, here and in
    // runPiece and readBack.
    const quint64 W = quint64(r.workWidth > 0 ? r.workWidth : m_width);
    for (int position = 0; position < r.arguments.size(); ++position) {
        const Argument& a = r.arguments[position];
        const cl_uint pos = cl_uint(position);
        cl_int err = CL_SUCCESS;
        switch (a.type) {
        case SourceArg: {
            // Only the band is uploaded, so the host pointer moves down to its first row. A null
            // source uploads nothing and leaves the buffer as the previous kernel made it.
            const uchar* host =
                m_sourceData ? static_cast<const uchar*>(m_sourceData) + bpp * quint64(g.realOffset) * W : nullptr;
            const quint64 bytes = bpp * quint64(g.bandRows > 0 ? g.bandRows : m_height) * W;
            if (!placeBuffer(&m_sourceBuffer, r.mode == 2 ? CL_MEM_READ_WRITE : CL_MEM_READ_ONLY, bytes, host))
                return false;
            err = clSetKernelArg(r.kernel, pos, sizeof(cl_mem), &m_sourceBuffer);
            break;
        }
        case DestArg: {
            const uchar* host = m_destUpload && m_destData
                                    ? static_cast<const uchar*>(m_destData) + bpp * quint64(g.realOffset) * W
                                    : nullptr;
            const quint64 bytes = bpp * quint64(g.bandRows > 0 ? g.bandRows : m_height) * W;
            if (!placeBuffer(&m_destBuffer, CL_MEM_READ_WRITE, bytes, host))
                return false;
            err = clSetKernelArg(r.kernel, pos, sizeof(cl_mem), &m_destBuffer);
            break;
        }
        case RealOffsetArg:
        case OffsetArg:
        case OffsetTotalArg: {
            // These tell the kernel where it is: the band's first row in the image, the piece's
            // first row within the band, and the rows of the band.
            const cl_int v = a.type == RealOffsetArg ? g.realOffset : (a.type == OffsetArg ? g.offset : g.bandRows);
            err = clSetKernelArg(r.kernel, pos, sizeof(v), &v);
            break;
        }
        case LocalArg:
            err = clSetKernelArg(r.kernel, pos, size_t(a.size), nullptr);
            break;
        case ExtraArg: {
            if (a.extraIndex < 0 || a.extraIndex >= 8)
                return false;
            const ExtraBuffer& e = m_extras[a.extraIndex];
            if (e.local) {
                err = clSetKernelArg(r.kernel, pos, size_t(e.size), nullptr);
                break;
            }
            // An extra marked readonly is not uploaded, though readBack can still fetch it.
            const uchar* host = e.readonly ? nullptr : static_cast<const uchar*>(e.data);
            quint64 bytes = e.size;
            // piece is the extra's bytes per pixel. With 0 the whole buffer is passed to every
            // piece; the branches below choose the part that belongs to this one.
            const quint64 p = quint64(qMax(0, a.piece));
            if (p != 0 && a.width != 0) {
                // The extra is an image of another height, so the rows are scaled. With 50 rows
                // against 100, piece 1 of 33 rows starts at int(16.5) = 16 and takes int(16.5 +
                // 1.5) = 18 rows. Piece 2 starts at 33, so the parts overlap rather than leave a
                // gap, and the minimum stops at the last row.
                const double s = double(a.height) / double(qMax(1, r.totalRows));
                const int first = int(i * r.rowsPerPiece * s);
                const int count = qMin(int(s * g.rows + 1.5), a.height - first);
                if (host)
                    host += p * quint64(first) * quint64(a.width);
                bytes = quint64(a.width) * quint64(qMax(0, count)) * p;
            } else if (p != 0 && e.useMargin) {
                // Takes the same band as the source, margins included.
                if (host)
                    host += p * quint64(g.realOffset) * W;
                bytes = p * quint64(g.bandRows) * W;
            } else if (p != 0) {
                // Takes only the rows the piece owns.
                if (host)
                    host += quint64(i) * quint64(r.rowsPerPiece) * p * W;
                bytes = W * quint64(g.rows) * p;
            }
            cl_mem* slot = &m_slots[a.extraIndex];
            if (!placeBuffer(slot, a.read ? CL_MEM_READ_WRITE : CL_MEM_READ_ONLY, bytes, host))
                return false;
            err = clSetKernelArg(r.kernel, pos, sizeof(cl_mem), slot);
            break;
        }
        case ValueArg:
            if (a.piece != 0) {
                const cl_int v = a.piece * g.rows;
                err = clSetKernelArg(r.kernel, pos, sizeof(v), &v);
            } else {
                err = clSetKernelArg(r.kernel, pos, size_t(a.value.size()), a.value.constData());
            }
            break;
        }
        if (err != CL_SUCCESS)
            return false;
    }
    return true;
}

bool GpuKernelRunner::enqueueKernel(int dimensions, size_t g0, size_t g1)
{
    size_t wgs = 0;
    if (clGetKernelWorkGroupInfo(m_kernel, m_device, CL_KERNEL_WORK_GROUP_SIZE, sizeof(wgs), &wgs, nullptr) !=
        CL_SUCCESS)
        return false;
    QPair<int, int> local = localWorkSize(wgs);
    cl_uint maxDims = 0;
    if (clGetDeviceInfo(m_device, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, sizeof(maxDims), &maxDims, nullptr) ==
            CL_SUCCESS &&
        maxDims >= 2) {
        size_t sizes[3] = {};
        if (clGetDeviceInfo(m_device, CL_DEVICE_MAX_WORK_ITEM_SIZES, sizeof(size_t) * qMin<cl_uint>(maxDims, 3),
                            sizes, nullptr) == CL_SUCCESS)
            local.second = int(qMin<size_t>(size_t(local.second), sizes[1]));
    }
    // A work-group size under 16 leaves no rows per group: such a kernel cannot run here.
    if (local.first <= 0 || local.second <= 0)
        return false;
    cl_event event = nullptr;
    cl_int err;
    if (dimensions == 2) {
        if (g0 == 0 || g1 == 0)
            return false;
        // The global size has to be a multiple of the local one: a width of 1000 with groups of 16
        // becomes 1008. The kernel is thus started for items beyond the image and must check its
        // bounds itself.
        const size_t global[2] = {roundUp(g0, size_t(local.first)), roundUp(g1, size_t(local.second))};
        const size_t localSize[2] = {size_t(local.first), size_t(local.second)};
        err = clEnqueueNDRangeKernel(m_queue, m_kernel, 2, nullptr, global, localSize, 0, nullptr, &event);
    } else {
        if (g0 == 0)
            return false;
        const size_t global = roundUp(g0, size_t(local.first));
        const size_t localSize = size_t(local.first);
        err = clEnqueueNDRangeKernel(m_queue, m_kernel, 1, nullptr, &global, &localSize, 0, nullptr, &event);
    }
    if (err != CL_SUCCESS || !event)
        return false;
    // Waiting here makes the pieces run strictly one after another, and readBack finds finished
    // data. The event is released whether or not the wait succeeded.
    const cl_int waited = clWaitForEvents(1, &event);
    clReleaseEvent(event);
    return waited == CL_SUCCESS;
}

bool GpuKernelRunner::readBack(const KernelRecord& r, int i, const PieceGeometry& g)
{
    const quint64 bpp = m_bytesPerPixel;
    const quint64 W = quint64(r.workWidth > 0 ? r.workWidth : m_width);
    if (r.mode == 1 || r.mode == 2) {
        cl_mem buffer = r.mode == 2 ? m_sourceBuffer : m_destBuffer;
        if (!buffer || !m_destData)
            return false;
        auto* target = static_cast<uchar*>(m_destData);
        // The rotated result holds the piece's rows as columns, so it is pasted as a vertical
        // strip. For 4-byte pixels, 100 total rows and a piece of 33 rows from 33, each of the W
        // lines takes 132 bytes, placed 132 bytes into a host line of 400.
        if (m_rotate) {
            const size_t bufferOrigin[3] = {0, 0, 0};
            const size_t hostOrigin[3] = {size_t(bpp * quint64(g.start)), 0, 0};
            const size_t region[3] = {size_t(bpp * quint64(g.rows)), size_t(W), 1};
            return clEnqueueReadBufferRect(m_queue, buffer, CL_TRUE, bufferOrigin, hostOrigin, region,
                                           size_t(bpp * quint64(g.rows)), 0, size_t(bpp * quint64(r.totalRows)), 0,
                                           target, 0, nullptr, nullptr) == CL_SUCCESS;
        }
        const quint64 rows = quint64(g.rows > 0 ? g.rows : m_height);
        // Skips the top margin in the buffer and writes the piece's own rows at their place in the
        // image. The margin rows are not copied, so neighbouring pieces do not overwrite each
        // other.
        return clEnqueueReadBuffer(m_queue, buffer, CL_TRUE, size_t(bpp * quint64(g.offset) * W),
                                   size_t(bpp * rows * W), target + bpp * quint64(g.start) * W, 0, nullptr,
                                   nullptr) == CL_SUCCESS;
    }
    // Mode 0 ends up here: the results are in the extras marked for reading. Local ones and those
    // without host memory are passed over, and an extra with piece 0 is read back whole after each
    // piece.
    for (const Argument& a : r.arguments) {
        if (a.type != ExtraArg || !a.read || a.extraIndex < 0 || a.extraIndex >= 8)
            continue;
        const ExtraBuffer& e = m_extras[a.extraIndex];
        cl_mem slot = m_slots[a.extraIndex];
        if (e.local || !slot || !e.data)
            continue;
        const quint64 p = quint64(qMax(0, a.piece));
        const quint64 bytes = p == 0 ? e.size : p * W * quint64(g.rows);
        uchar* target = static_cast<uchar*>(e.data) + (p == 0 ? 0 : p * quint64(i) * W * quint64(r.rowsPerPiece));
        if (clEnqueueReadBuffer(m_queue, slot, CL_TRUE, 0, size_t(bytes), target, 0, nullptr, nullptr) != CL_SUCCESS)
            return false;
    }
    return true;
}

bool GpuKernelRunner::runPiece(int index)
{
    if (m_current < 0 || !m_queue)
        return false;
    const KernelRecord& r = m_kernels[m_current];
    // Needs planPieces on this kernel first, since it sets the pieces and the rows of each.
    if (index < 0 || index >= r.pieces)
        return false;
    const PieceGeometry g = pieceGeometry(r, index);
    if (g.rows <= 0 || g.bandRows <= 0)
        return false;
    // Bound again for each piece, because band position, sizes and possibly the buffers themselves
    // change from one to the next.
    if (!bindArguments(r, index, g))
        return false;
    const size_t W = size_t(r.workWidth > 0 ? r.workWidth : m_width);
    if (!(r.dimensions == 1 ? enqueueKernel(1, size_t(g.rows), 0) : enqueueKernel(2, W, size_t(g.rows))))
        return false;
    return readBack(r, index, g);
}

// Each handle is cleared once it is given back, so a second call, such as the one from the
// destructor, finds nothing left to release. Kernel records and extras go too, so a runner that
// loads again must be set up from the start.
void GpuKernelRunner::release()
{
    if (m_sourceBuffer)
        clReleaseMemObject(m_sourceBuffer);
    if (m_destBuffer)
        clReleaseMemObject(m_destBuffer);
    m_sourceBuffer = m_destBuffer = nullptr;
    for (cl_mem& slot : m_slots) {
        if (slot)
            clReleaseMemObject(slot);
        slot = nullptr;
    }
    if (m_queue)
        clReleaseCommandQueue(m_queue);
    m_queue = nullptr;
    for (const KernelRecord& r : qAsConst(m_kernels))
        clReleaseKernel(r.kernel);
    m_kernels.clear();
    m_kernel = nullptr;
    m_current = -1;
    if (m_program)
        clReleaseProgram(m_program);
    m_program = nullptr;
    if (m_context)
        clReleaseContext(m_context);
    m_context = nullptr;
    for (ExtraBuffer& e : m_extras) {
        if (e.alloc)
            std::free(e.data);
        e = ExtraBuffer();
    }
    m_memoryTotal = 0;
}
