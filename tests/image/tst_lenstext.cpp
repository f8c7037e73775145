// Lens names from generated metadata: one table of entry maps and the lens name each gives,
// the candidate chooser, the lens-range text and the Pentax lens-info aperture.
#include "ExifFixture.h"

#include "image/LensText.h"

#include <QtTest>

namespace {

using Entries = QVariantMap; // short entry name -> value; "lensmodelraw" holds the maker notes

} // namespace

// Qt Test pairs each test slot with the slot of the same name plus _data: it fills the table
// first, then runs the test once per row. A row added to a table is therefore a new case without
// new code.
class TstLensText : public QObject {
    Q_OBJECT

private slots:
    // An expected QString() stands for no lens name. The comparison treats null and empty strings
    // alike, so these rows do not tell which of the two comes back.
    void lensNames_data()
    {
        // Column names and types have to match the QFETCH lines in lensNames(); a mismatch shows
        // up at run time, not when compiling.
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("lens");
        // The parameter type lets a bare brace list at the call become a QVariantMap, which then
        // sits in the outer map as one nested value.
        const auto raw = [](const QVariantMap& notes) { return QVariant(notes); };
        // Base set for three rows: one uses it as it stands, the other two change a copy. All
        // numbers are decimal text.
        const QVariantMap nikonManual{{"Nikon.LensIDNumber", "0"}, {"Nikon.LensFStops", "0"},
                                      {"Nikon.MinFocalLength", "0"}, {"Nikon.MaxFocalLength", "0"},
                                      {"Nikon.MaxApertureAtMinFocal", "0"}, {"Nikon.MaxApertureAtMaxFocal", "0"},
                                      {"Nikon.MCUVersion", "0"}, {"Nikon.LensType", "1"}};
        // A copy of its own: writing to it detaches it, so nikonManual keeps its values for the
        // rows below.
        QVariantMap nikonTele = nikonManual;
        nikonTele["Nikon.MCUVersion"] = "241";
        nikonTele["Nikon.LensType"] = "12";

        // A lens model without a make gives no name, although the text itself would be usable.
        QTest::newRow("no make") << Entries{{"lensmodel", "Some lens"}} << QString();
        QTest::newRow("FUJIFILM takes lensmodel") << Entries{{"make", "FUJIFILM"}, {"lensmodel", "XF23mmF2 R WR"}}
                                                  << "XF23mmF2 R WR";
        QTest::newRow("NIKON CORPORATION is NIKON, lens data id")
                << Entries{{"make", "NIKON CORPORATION"}, {"lensmodelraw", raw(nikonManual)}} << "Manual Lens No CPU";
        // The full name with both "or" parts is expected here, while the Pentax "0 0" row further
        // down expects just the part before the first "or".
        QTest::newRow("Nikon names are not cut at or")
                << Entries{{"make", "NIKON"}, {"lensmodelraw", raw(nikonTele)}}
                << "TC-14E [II] or Sigma APO Tele Converter 1.4x EX DG or Kenko Teleplus ZUD 300 DG 1.4x";
        // The four fractions are shortest focal length, longest focal length and the aperture at
        // each: 500/10 = 50 twice and 14/10 = 1.4 twice. Equal ends collapse to one number, and
        // type 6 puts AF in front with no space.
        QTest::newRow("Nikon AF from the lens range")
                << Entries{{"make", "NIKON"},
                           {"lensmodelraw", raw({{"Nikon.Lens", "500/10 500/10 14/10 14/10"}, {"Nikon.LensType", "6"}})}}
                << "AF50mm F/1.4";
        // Same range as the row above; the type going from 6 to 7 is all that turns AF into MF.
        QTest::newRow("Nikon MF") << Entries{{"make", "NIKON"},
                                             {"lensmodelraw", raw({{"Nikon.Lens", "500/10 500/10 14/10 14/10"},
                                                                   {"Nikon.LensType", "7"}})}}
                                  << "MF50mm F/1.4";
        // Nikon.Lens is present and readable, yet without Nikon.LensType it is passed over. The
        // name comes from the DNG entry: 180/10 = 18, 550/10 = 55, 35/10 = 3.5, 56/10 = 5.6.
        QTest::newRow("Nikon without a type falls to DNG lens info")
                << Entries{{"make", "NIKON"},
                           {"lensmodelraw", raw({{"Nikon.Lens", "500/10 500/10 14/10 14/10"},
                                                 {"DNG.LensInfo", "180/10 550/10 35/10 56/10"}})}}
                << "18-55mm F/3.5-5.6";
        // Canon.Lens holds the long end first, then the short end, then the units per millimetre:
        // "70 24 1" reads as 24-70mm, which selects the Sigma among the lenses sharing id 137.
        QTest::newRow("Canon id 137 with its focal range")
                << Entries{{"make", "Canon"}, {"lensmodelraw", raw({{"Canon.LensID", "137"}, {"Canon.Lens", "70 24 1"}})}}
                << "Sigma 24-70mm f/2.8 IF EX DG HSM";
        // Ids the built-in rows lack, named by exiv2 from the values as the file holds them.
        QTest::newRow("Nikon lens data only exiv2 knows")
                << Entries{{"make", "NIKON CORPORATION"},
                           {"lensmodelraw", raw({{"Nikon.LensIDNumber", "0"}, {"Nikon.LensFStops", "64"},
                                                 {"Nikon.MinFocalLength", "45"}, {"Nikon.MaxFocalLength", "128"},
                                                 {"Nikon.MaxApertureAtMinFocal", "44"},
                                                 {"Nikon.MaxApertureAtMaxFocal", "64"}, {"Nikon.MCUVersion", "0"},
                                                 {"Nikon.LensType", "6"}})}}
                << "Tamron AF 18-200mm F/3.5-6.3 XR Di II LD Aspherical (IF) Macro";
        // An id many lenses share: exiv2 tells them by the focal range beside it.
        QTest::newRow("Canon id only exiv2 knows")
                << Entries{{"make", "Canon"},
                           {"lensmodelraw", raw({{"Canon.LensID", "61182"}, {"Canon.Lens", "70 24 1"}})}}
                << "Canon RF 24-70mm F2.8 L IS USM";
        // The same id as in the earlier 24-70mm row, but with no Canon.Lens beside it, gives
        // another lens. The range, not the id, made the difference there.
        QTest::newRow("Canon id 137 alone") << Entries{{"make", "Canon"}, {"lensmodelraw", raw({{"Canon.LensID", "137"}})}}
                                            << "Canon EF 85mm f/1.2L";
        // When the type is text, the result is that text with "Canon " in front.
        QTest::newRow("Canon lens type text")
                << Entries{{"make", "Canon"}, {"lensmodelraw", raw({{"Canon.LensType", "EF-S 18-55mm"}})}}
                << "Canon EF-S 18-55mm";
        // A single character is too short to count as a name, so the result is empty rather than
        // "Canon 5".
        QTest::newRow("Canon one-character type") << Entries{{"make", "Canon"}, {"lensmodelraw", raw({{"Canon.LensType", "5"}})}}
                                                  << QString();
        // Type "3 23" stands for several lenses. At 50 mm a 100-300mm lens is ruled out, while
        // 28-300mm holds the value.
        QTest::newRow("Pentax picks the range holding 50")
                << Entries{{"make", "PENTAX RICOH"}, {"focallength", "50/1"},
                           {"lensmodelraw", raw({{"Pentax.LensType", "3 23"}})}}
                << "Sigma AF 28-300mm f/3.5-5.6 DL IF";
        // 150 lies within both 28-300 and 100-300, so the focal length no longer rules either out
        // and the expected name is the 100-300mm one.
        QTest::newRow("Pentax 150") << Entries{{"make", "PENTAX"}, {"focallength", "150/1"},
                                               {"lensmodelraw", raw({{"Pentax.LensType", "3 23"}})}}
                                    << "smc PENTAX-F 100-300mm f/4.5-5.6";
        // A RICOH make reads the Pentax entry too.
        QTest::newRow("Pentax type 0 0 is cut at or")
                << Entries{{"make", "RICOH"}, {"lensmodelraw", raw({{"Pentax.LensType", "0 0"}})}} << "M-42";
        QTest::newRow("Sony drops its name") << Entries{{"make", "SONY"}, {"lensmodelraw", raw({{"Sony.LensID", "44"}})}}
                                             << "50mm f/1.4 (SAL50F14)";
        QTest::newRow("Olympus type") << Entries{{"make", "OLYMPUS IMAGING CORP."},
                                                 {"lensmodelraw", raw({{"Olympus.Equipment.LensType", "0 0 1 16 0 0"}})}}
                                      << "Olympus M.Zuiko Digital ED 14-42mm f/3.5-5.6";
        // Three numbers instead of the six in the row above give no name, and the LensModel text
        // beside them is not used in their place.
        QTest::newRow("Olympus short type")
                << Entries{{"make", "OLYMPUS"},
                           {"lensmodelraw", raw({{"Olympus.Equipment.LensType", "0 0 1"},
                                                 {"Olympus.Equipment.LensModel", "Something"}})}}
                << QString();
        QTest::newRow("Samsung type 2") << Entries{{"make", "SAMSUNG"}, {"lensmodelraw", raw({{"Samsung.LensType", "2"}})}}
                                        << "Samsung NX 18-55mm f/3.5-5.6 OIS";
        QTest::newRow("Panasonic type as is")
                << Entries{{"make", "Panasonic"}, {"lensmodelraw", raw({{"Panasonic.LensType", "LUMIX G 20/F1.7"}})}}
                << "LUMIX G 20/F1.7";
        // This range is a top-level entry, not a maker note. Both apertures are 35/10 = 3.5, so
        // the text shows one number instead of 3.5-3.5.
        QTest::newRow("lens range when nothing else") << Entries{{"make", "Leica"}, {"lensspecification", "18/1 55/1 35/10 35/10"}}
                                                      << "18-55mm F/3.5";
        // Malformed maker notes name no lens.
        QTest::newRow("empty Canon id") << Entries{{"make", "Canon"}, {"lensmodelraw", raw({{"Canon.LensID", ""}})}}
                                        << QString();
        QTest::newRow("unknown Samsung type")
                << Entries{{"make", "SAMSUNG"}, {"lensmodelraw", raw({{"Samsung.LensType", "999"}})}} << QString();
        // The other seven values stay as in the row that finds a lens, so the unreadable type
        // alone is what empties the result.
        QVariantMap oddNikon = nikonManual;
        oddNikon["Nikon.LensType"] = "zz";
        QTest::newRow("Nikon data that is no number")
                << Entries{{"make", "NIKON"}, {"lensmodelraw", raw(oddNikon)}} << QString();
        // Mixes a non-number, a value above 255, a negative one and a count short of six.
        QTest::newRow("Olympus odd bytes")
                << Entries{{"make", "OLYMPUS"}, {"lensmodelraw", raw({{"Olympus.Equipment.LensType", "1 x 999 -4"}})}}
                << QString();
        // 279 = 256 + 23, so cutting it to eight bits would leave 23 and turn the type into "2
        // 23". The row expects no name instead.
        QTest::newRow("Pentax second byte past a byte")
                << Entries{{"make", "PENTAX"}, {"lensmodelraw", raw({{"Pentax.LensType", "2 279"}})}} << QString();
        // 50000110 still fits a 32-bit int, but multiplying it by 256 to make room for a second
        // byte gives 12800028160, far past 2147483647.
        QTest::newRow("Pentax type past an int")
                << Entries{{"make", "PENTAX"}, {"lensmodelraw", raw({{"Pentax.LensType", "50000110 1"}})}} << QString();
        // 256 cut to eight bits is 0, which would make this the different key "0 0 1 0 0 0".
        QTest::newRow("Olympus key past a byte")
                << Entries{{"make", "OLYMPUS"}, {"lensmodelraw", raw({{"Olympus.Equipment.LensType", "0 0 1 256 0 0"}})}}
                << QString();
    }
    void lensNames()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, lens);
        QCOMPARE(IMG::lensModelFromExif(exifWithEntries(entries)), lens);
    }

    // Ids outside the built-in rows are named as exiv2 names the same maker-note tag.
    void exiv2NamesOtherIds()
    {
        // With no entries there is no focal length or aperture to choose by, so the id text alone
        // has to yield the name.
        const IMG::Exif none = exifWithEntries({});
        QCOMPARE(IMG::sonyLensFromId("2", none), QStringLiteral("Minolta AF 28-70mm F2.8 G"));
        QCOMPARE(IMG::pentaxLensFromType("3 17", none), QStringLiteral("smc PENTAX-FA SOFT 85mm F2.8"));
        QCOMPARE(IMG::olympusLensFromType("0 0 1 1 0 0", none), QStringLiteral("Olympus Zuiko Digital 40-150mm F3.5-4.5"));
        // Ids neither knows name nothing.
        QCOMPARE(IMG::sonyLensFromId("64999", none), QString());
        // An unknown id gives an empty string, not the number as text.
        QCOMPARE(IMG::canonLensFromId("61000", none), QString());
    }

    // Arguments after the candidates are focal length, aperture and an optional lens range; 0
    // means the value is not known.
    void chooser()
    {
        // Both ranges hold 18 and 55 mm, so the focal length by itself cannot separate these two.
        const QStringList ab{"A 18-200mm f/3.5-6.3", "B 18-55mm f/3.5-5.6"};
        // 55 mm at f/5.6 is exactly the long end of B, whereas A reaches 6.3 at its own long end
        // of 200 mm.
        QCOMPARE(IMG::chooseLensCandidate(ab, 55, 5.6, std::nullopt), QStringLiteral("B 18-55mm f/3.5-5.6"));
        // 18 mm at f/3.5 is the short end of both, so the texts tie and the first in the list is
        // expected.
        QCOMPARE(IMG::chooseLensCandidate(ab, 18, 3.5, std::nullopt), QStringLiteral("A 18-200mm f/3.5-6.3"));
        // C comes first but starts at 70 mm, so 30 mm leaves B.
        QCOMPARE(IMG::chooseLensCandidate({"C 70-200mm f/2.8", "B 18-55mm f/3.5-5.6"}, 30, 0, std::nullopt),
                 QStringLiteral("B 18-55mm f/3.5-5.6"));
        // 30 lies within 18-55 and there is no rival, yet a candidate written "F3.5" rather than
        // "f/3.5" is not chosen.
        QCOMPARE(IMG::chooseLensCandidate({"D 18-55mm F3.5"}, 30, 0, std::nullopt), QString());
        const IMG::LensRange range{18, 55, 3.5, 5.6};
        // With neither focal length nor aperture known, the range decides: 18, 55, 3.5 and 5.6 are
        // exactly the numbers in B.
        QCOMPARE(IMG::chooseLensCandidate(ab, 0, 0, range), QStringLiteral("B 18-55mm f/3.5-5.6"));
    }

    void lensInfoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zoom") << "180/10 550/10 35/10 56/10" << "18-55mm F/3.5-5.6";
        // For a prime just the first aperture is shown; the differing 22/10 is dropped.
        QTest::newRow("prime") << "500/10 500/10 14/10 22/10" << "50mm F/1.4";
        QTest::newRow("constant aperture") << "18/1 55/1 35/10 35/10" << "18-55mm F/3.5";
        // 85/2 = 42.5 keeps its fraction, where whole values print without one.
        QTest::newRow("halves") << "85/2 85/2 18/10 18/10" << "42.5mm F/1.8";
        // Text without four parts comes back unchanged rather than empty.
        QTest::newRow("three parts") << "1 2 3" << "1 2 3";
    }
    void lensInfoText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(IMG::formatLensInfo(text), shown);
    }

    void pentaxLensInfoAperture_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<double>("aperture");
        QTest::newRow("65 is f/4") << 65 << 4.0;
        QTest::newRow("1 gives none") << 1 << 0.0;
        // 129 = 128 + 1, so its low seven bits equal the 1 of the row above, and both expect no
        // aperture.
        QTest::newRow("129 gives none") << 129 << 0.0;
    }
    void pentaxLensInfoAperture()
    {
        QFETCH(int, byte);
        QFETCH(double, aperture);
        QStringList bytes;
        for (int i = 0; i < 30; ++i)
            bytes.append("0");
        // Field 18 is the one that varies; the other 29 stay "0", so a non-zero aperture can come
        // from nowhere else.
        bytes[4 + 14] = QString::number(byte);
        const QVariantMap o = IMG::pentaxLensOptions(
                exifWithEntries({{"make", "PENTAX"}, {"model", "K-1"}, {"lensmodelraw", QVariantMap{{"Pentax.LensInfo", bytes.join(' ')}}}}));
        // The default of 0.0 makes a missing maxAperture and a stored 0 look the same, which is
        // how the rows express "none".
        QCOMPARE(o.value("maxAperture", 0.0).toDouble(), aperture);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below has to stay, because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstLensText)
#include "tst_lenstext.moc"
