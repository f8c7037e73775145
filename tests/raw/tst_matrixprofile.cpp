// The ICC profile made from a colour matrix: every byte of the 476 against a table of the
// fields, the fixed-point rule, the description cut, and lcms2 reading it back.
#include "raw/color/MatrixProfile.h"

#include <lcms2.h>

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using Matrix = double[3][3];

// With the identity each colorant has a single 1.0, so the expected words can be checked by eye:
// 0x00010000 on the diagonal, zero elsewhere.
const Matrix kIdentity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// sRGB primaries to XYZ, adapted to D50.
const Matrix kCamera = {{0.4360747, 0.3850649, 0.1430804},
                        {0.2225045, 0.7168786, 0.0606169},
                        {0.0139322, 0.0971045, 0.7141733}};

// Writes the most significant byte first, whatever the host's byte order: 476 is 0x1DC and becomes
// 00 00 01 DC.
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// Signed 16.16 fixed point: half a step is added, then the fraction is dropped toward zero.
// 0.4360747 * 65536 is 28578.59, so 28579 is stored. The cast goes through qint32 because
// converting a negative double straight to an unsigned type is undefined; -125 thus becomes its
// two's complement word.
quint32 fixedOf(double v)
{
    return quint32(qint32(std::trunc(v * 65536.0 + 0.5)));
}

// The whole image: every field at its offset, zeros everywhere else.
QByteArray expectedImage(const Matrix& m, const QByteArray& desc)
{
    QByteArray b(476, '\0');
    // Overwrites as many bytes as it is given, so the image stays 476 bytes long and later offsets
    // do not shift.
    const auto put = [&](int at, const QByteArray& bytes) { b.replace(at, bytes.size(), bytes); };
    put(0, be32(476));
    put(8, be32(0x02100000u));
    put(12, "mntrRGB XYZ ");
    put(36, "acsp");
    put(68, be32(0x0000F6D6u) + be32(0x00010000u) + be32(0x0000D32Du));
    // The tag count, followed by ten entries of 12 bytes: 132 + 120 = 252, which is where the
    // first tag's data starts.
    put(128, be32(10));
    // The tags lie back to back, except that each 14-byte curve is followed by two zero bytes to
    // keep the next one on a multiple of four: 368 + 14 = 382, next at 384. The last tag ends at
    // 456 + 20 = 476.
    const struct {
        const char* sig;
        int offset, size;
    } tags[] = {{"cprt", 252, 36}, {"desc", 288, 40}, {"wtpt", 328, 20}, {"bkpt", 348, 20}, {"rTRC", 368, 14},
                {"gTRC", 384, 14}, {"bTRC", 400, 14}, {"rXYZ", 416, 20}, {"gXYZ", 436, 20}, {"bXYZ", 456, 20}};
    for (int i = 0; i < 10; ++i)
        put(132 + 12 * i, QByteArray(tags[i].sig) + be32(quint32(tags[i].offset)) + be32(quint32(tags[i].size)));
    put(252, "text");
    put(260, "--quillfen profile--");
    put(288, "desc");
    // The count includes the closing zero, so "Camera" is stored with 7. The text starts at 300
    // and the next tag at 328, which leaves 28 bytes: at most 27 of text and the zero.
    put(296, be32(quint32(desc.size() + 1)) + desc);
    put(328, QByteArray("XYZ ") + be32(0) + be32(0x0000F351u) + be32(0x00010000u) + be32(0x000116CCu));
    put(348, "XYZ ");
    for (int c = 0; c < 3; ++c) {
        // A curve with one entry is a gamma in 8.8 fixed point, here 0x0100 or 1.0, so the
        // channels are linear. The length 2 must be given, since the literal would otherwise end
        // at its zero byte.
        put(368 + 16 * c, QByteArray("curv") + be32(0) + be32(1) + QByteArray("\x01\x00", 2));
        // Each colorant is a column of the matrix, not a row: red takes m[0][0], m[1][0] and
        // m[2][0].
        put(416 + 20 * c, QByteArray("XYZ ") + be32(0) + be32(fixedOf(m[0][c])) + be32(fixedOf(m[1][c]))
                                  + be32(fixedOf(m[2][c])));
    }
    return b;
}

// Returns the stored integer, not divided by 65536; a double holds every 32-bit integer exactly.
// The uchar casts keep bytes from 0x80 up from being sign-extended into the higher ones.
double fromFixed(const QByteArray& b, int at)
{
    const quint32 u = (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16)
                      | (quint32(uchar(b[at + 2])) << 8) | quint32(uchar(b[at + 3]));
    return double(qint32(u));
}

} // namespace

class TstMatrixProfile : public QObject {
    Q_OBJECT

private slots:
    void wholeImage_data()
    {
        QTest::addColumn<bool>("identity");
        QTest::newRow("identity") << true;
        QTest::newRow("camera-like") << false;
    }
    void wholeImage()
    {
        QFETCH(bool, identity);
        const Matrix& m = identity ? kIdentity : kCamera;
        const QByteArray bytes = matrixProfileBytes(m, "Camera");
        QCOMPARE(bytes.size(), 476);
        const QByteArray want = expectedImage(m, "Camera");
        // Compared byte by byte so that a failure names the offset, which leads straight to the
        // field in expectedImage().
        for (int i = 0; i < 476; ++i)
            QVERIFY2(bytes[i] == want[i], qPrintable(QString("byte %1").arg(i)));
        // A literal check on red X at 424 that does not depend on fixedOf().
        if (identity)
            QCOMPARE(bytes.mid(416 + 8, 4), be32(0x00010000u));
    }

    // The stored column counts only for accepted rows. 40000 is refused because signed 16.16 ends
    // just below 32768.
    void fixedPoint_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("0.4360747") << 0.4360747 << true << qint64(28579);
        QTest::newRow("-0.00193 rounds toward zero after the half") << -0.00193 << true << qint64(-125);
        QTest::newRow("1") << 1.0 << true << qint64(0x00010000);
        QTest::newRow("-1, the half added first") << -1.0 << true << qint64(-65535);
        // 32767.99998 * 65536 is about 2147483646.7; with the half added it truncates to the
        // largest qint32.
        QTest::newRow("largest") << 32767.99998 << true << qint64(2147483647);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("40000") << 40000.0 << false << qint64(0);
    }
    void fixedPoint()
    {
        QFETCH(double, value);
        QFETCH(bool, accepted);
        QFETCH(qint64, stored);
        Matrix m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        m[1][2] = value; // Y of the blue colorant
        const QByteArray bytes = matrixProfileBytes(m, "Camera");
        QCOMPARE(!bytes.isEmpty(), accepted);
        // Blue's tag starts at 456; 8 bytes of type and reserved word and 4 of X put Y at 468.
        if (accepted)
            QCOMPARE(qint64(fromFixed(bytes, 456 + 12)), stored);
        else
            QVERIFY(!createProfileFromMatrix(m, "Camera"));
    }

    void description_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("Camera") << "Camera" << QByteArray("Camera");
        const QString b27(27, 'b');
        QTest::newRow("27 bytes") << b27 << b27.toUtf8();
        QTest::newRow("40 bytes") << QString(40, 'c') << QByteArray(27, 'c');
        // 26 letters and a two-byte letter: the letter would straddle byte 27 and goes.
        QTest::newRow("cut before a character") << QString(26, 'd') + QChar(0x00e9) << QByteArray(26, 'd');
    }
    void description()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        const QByteArray bytes = matrixProfileBytes(kCamera, text);
        QCOMPARE(bytes, expectedImage(kCamera, stored));
        cmsHPROFILE profile = createProfileFromMatrix(kCamera, text);
        QVERIFY(profile);
        // Zero-filled, so the buffer reads as an empty string even if nothing is written for the
        // empty description.
        char read[64] = {};
        cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", read, sizeof read);
        QCOMPARE(QByteArray(read), stored);
        cmsCloseProfile(profile);
    }

    void lcmsReadsTheMatrix_data()
    {
        QTest::addColumn<bool>("identity");
        QTest::newRow("identity") << true;
        QTest::newRow("camera-like") << false;
    }
    void lcmsReadsTheMatrix()
    {
        QFETCH(bool, identity);
        const Matrix& m = identity ? kIdentity : kCamera;
        cmsHPROFILE profile = createProfileFromMatrix(m, "Camera");
        QVERIFY(profile);
        QVERIFY(cmsIsMatrixShaper(profile));
        QCOMPARE(cmsGetColorSpace(profile), cmsSigRgbData);
        QCOMPARE(cmsGetDeviceClass(profile), cmsSigDisplayClass);
        const cmsTagSignature sigs[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (int c = 0; c < 3; ++c) {
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, sigs[c]));
            QVERIFY(xyz);
            // One 16.16 step is allowed, as the stored value is rounded.
            QVERIFY(std::abs(xyz->X - m[0][c]) <= 1.0 / 65536);
            QVERIFY(std::abs(xyz->Y - m[1][c]) <= 1.0 / 65536);
            QVERIFY(std::abs(xyz->Z - m[2][c]) <= 1.0 / 65536);
        }
        cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
        cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_DBL, xyzProfile, TYPE_XYZ_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, 0);
        QVERIFY(t);
        for (int c = 0; c < 3; ++c) {
            double rgb[3] = {0, 0, 0};
            // With linear curves, one channel at full and the others at zero must come out as that
            // channel's column.
            rgb[c] = 1;
            cmsCIEXYZ out;
            cmsDoTransform(t, rgb, &out, 1);
            QVERIFY2(std::abs(out.X - m[0][c]) < 1e-5 && std::abs(out.Y - m[1][c]) < 1e-5
                             && std::abs(out.Z - m[2][c]) < 1e-5,
                     qPrintable(QString("%1 %2 %3").arg(out.X).arg(out.Y).arg(out.Z)));
        }
        cmsDeleteTransform(t);
        cmsCloseProfile(xyzProfile);
        cmsCloseProfile(profile);
    }
};

QTEST_GUILESS_MAIN(TstMatrixProfile)
#include "tst_matrixprofile.moc"
