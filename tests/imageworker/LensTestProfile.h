/*
 * Hands out a fixed XML lens database as bytes in memory, so a test can load it or write it to a
 * file without needing an installed one.
 */
#pragma once

#include <QByteArray>

// A small lensfun database written by the tests: two mounts (one compatible with the other),
// cameras on them and lenses with the calibrations and aperture ranges the tests need.
inline QByteArray lensTestProfile()
{
    // Genmount names Oldgen as compatible but Oldgen names nothing back, so the relation is
    // declared one way only. The lenses differ in what can be corrected: the zoom has distortion,
    // colour fringing and vignetting, the 50mm distortion only, the 20mm vignetting only, and the
    // 35mm no calibration at all. The 50mm and the 35mm give no largest f-number. Changing a name,
    // mount or number here changes what the tests that look for it find.
    return QByteArrayLiteral(R"(<lensdatabase version="1">
    <mount><name>Genmount</name><compat>Oldgen</compat></mount>
    <mount><name>Oldgen</name></mount>
    <camera><maker>Gencam</maker><model>GC 10</model><mount>Genmount</mount><cropfactor>1</cropfactor></camera>
    <camera><maker>Gencam</maker><model>gc 5</model><mount>Genmount</mount><cropfactor>1</cropfactor></camera>
    <camera><maker>Othercam</maker><model>Solo</model><mount>Oldgen</mount><cropfactor>1</cropfactor></camera>
    <lens>
        <maker>Genlens</maker><model>Genlens Zoom 24-70mm f/2.8</model><mount>Genmount</mount>
        <cropfactor>1</cropfactor><focal min="24" max="70"/><aperture min="2.8" max="22"/>
        <calibration>
            <distortion model="poly3" focal="24" k1="0.03"/>
            <tca model="linear" focal="24" kr="1.004" kb="0.996"/>
            <vignetting model="pa" focal="24" aperture="2.8" distance="10" k1="-0.5" k2="0.1" k3="-0.05"/>
        </calibration>
    </lens>
    <lens>
        <maker>Genlens</maker><model>Genlens Prime 50mm f/1.8</model><mount>Oldgen</mount>
        <cropfactor>1</cropfactor><focal value="50"/><aperture min="1.8"/>
        <calibration><distortion model="poly3" focal="50" k1="0.01"/></calibration>
    </lens>
    <lens>
        <maker>Genlens</maker><model>Genlens Odd 35mm f/1.9</model><mount>Oldgen</mount>
        <cropfactor>1</cropfactor><focal value="35"/><aperture min="1.9"/>
    </lens>
    <lens>
        <maker>Genlens</maker><model>Genlens Wide 20mm f/1.6</model><mount>Genmount</mount>
        <cropfactor>1</cropfactor><focal value="20"/><aperture min="1.6" max="16"/>
        <calibration>
            <vignetting model="pa" focal="20" aperture="1.6" distance="10" k1="-0.4" k2="0" k3="0"/>
        </calibration>
    </lens>
</lensdatabase>
)");
}
