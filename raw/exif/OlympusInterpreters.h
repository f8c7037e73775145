/*
 * Turns Olympus makernote values into display text. Most classes add only a constructor to
 * ChoiceInterpreter and take their conversion from it; the others override toString and work from
 * the tag they are given. Control arrives through Tag::valueToString, which calls the interpreter
 * named by the tag's row. None of the classes declares a toInt, so Tag::toInt ends in what the
 * base classes supply. The instances are const and several serve more than one row, so a
 * conversion has to rest on its Tag argument and not on anything remembered from an earlier tag.
 */
#pragma once

#include "raw/exif/Interpreter.h"

#include <map>
#include <string>

// The Olympus makernote interpreters: one global instance of each, which the Olympus tag
// attribute rows point at.

class OLColorSpaceInterpreter : public ChoiceInterpreter {
public:
    OLColorSpaceInterpreter();
};

class OLDevEngineInterpreter : public ChoiceInterpreter {
public:
    OLDevEngineInterpreter();
};

class OLExposureModeInterpreter : public ChoiceInterpreter {
public:
    OLExposureModeInterpreter();
};

class OLFlashModelInterpreter : public ChoiceInterpreter {
public:
    OLFlashModelInterpreter();
};

class OLFlashTypeInterpreter : public ChoiceInterpreter {
public:
    OLFlashTypeInterpreter();
};

class OLFocusModeInterpreter : public ChoiceInterpreter {
public:
    OLFocusModeInterpreter();
};

class OLImageQuality2Interpreter : public ChoiceInterpreter {
public:
    OLImageQuality2Interpreter();
};

class OLMeteringModeInterpreter : public ChoiceInterpreter {
public:
    OLMeteringModeInterpreter();
};

class OLPictureModeBWFilterInterpreter : public ChoiceInterpreter {
public:
    OLPictureModeBWFilterInterpreter();
};

class OLPictureModeInterpreter : public ChoiceInterpreter {
public:
    OLPictureModeInterpreter();
};

class OLPictureModeToneInterpreter : public ChoiceInterpreter {
public:
    OLPictureModeToneInterpreter();
};

class OLSceneModeInterpreter : public ChoiceInterpreter {
public:
    OLSceneModeInterpreter();
};

class OLWhitebalance2Interpreter : public ChoiceInterpreter {
public:
    OLWhitebalance2Interpreter();
};

class OLLensTypeInterpreter : public Interpreter {
public:
    OLLensTypeInterpreter();
    // The override compiles only while Interpreter's destructor is virtual.
    ~OLLensTypeInterpreter() override;
    std::string toString(const Tag& tag) const override;

private:
    // Since toString is const, a lookup has to use find() or at(): operator[] may insert and does
    // not compile on a const map. Each key holds one text, and insert() leaves an existing entry
    // as it was.
    std::map<std::string, std::string> m_lenses;
};

// "On" for any non-zero value, else "Off".
class OLOnOffInterpreter : public Interpreter {
public:
    std::string toString(const Tag& tag) const override;
};

// "Yes" for any non-zero value, else "No".
class OLYesNoInterpreter : public Interpreter {
public:
    std::string toString(const Tag& tag) const override;
};

// The f-number 2^(v / 512) with two significant digits.
class OLApertureInterpreter : public Interpreter {
public:
    // By this formula a value of 0 gives 1, 512 gives 2 and 768 gives 2^1.5, about 2.8.
    std::string toString(const Tag& tag) const override;
};

// The three signed 16-bit values as one setting, or "Unknown".
class OLNoiseFilterInterpreter : public Interpreter {
public:
    std::string toString(const Tag& tag) const override;
};

// Six lines, one a flag of the flash mode.
class OLFlashModeInterpreter : public Interpreter {
public:
    std::string toString(const Tag& tag) const override;
};

// Four lines, one a flag of the noise reduction.
class OLNoiseReductionInterpreter : public Interpreter {
public:
    std::string toString(const Tag& tag) const override;
};

namespace Olympus {

// The extern is needed because a const object at namespace scope is otherwise private to its
// source file, and the tag tables take these addresses from another one.
extern const OLColorSpaceInterpreter colorSpace;
extern const OLDevEngineInterpreter devEngine;
extern const OLExposureModeInterpreter exposureMode;
extern const OLFlashModelInterpreter flashModel;
extern const OLFlashTypeInterpreter flashType;
extern const OLFocusModeInterpreter focusMode;
extern const OLImageQuality2Interpreter imageQuality2;
extern const OLMeteringModeInterpreter meteringMode;
extern const OLPictureModeBWFilterInterpreter pictureModeBWFilter;
extern const OLPictureModeInterpreter pictureMode;
extern const OLPictureModeToneInterpreter pictureModeTone;
extern const OLSceneModeInterpreter sceneMode;
extern const OLWhitebalance2Interpreter whitebalance2;
// Its map is built at run time during static initialisation, so code that runs in another file's
// static initialisers must not count on it being ready.
extern const OLLensTypeInterpreter lensType;
extern const OLOnOffInterpreter onOff;
extern const OLYesNoInterpreter yesNo;
extern const OLApertureInterpreter aperture;
extern const OLNoiseFilterInterpreter noiseFilter;
extern const OLFlashModeInterpreter flashMode;
extern const OLNoiseReductionInterpreter noiseReduction;

} // namespace Olympus
